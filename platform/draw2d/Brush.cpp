/*
 * Builds linear gradient brushes whose stops are held in ascending position order.
 */
#include "platform/draw2d/Brush.h"

#include <algorithm>

namespace Platform::Draw2d {

HResult LinearGradientBrush::create(std::vector<GradientStop> stops, ExtendMode extend,
                                    std::shared_ptr<LinearGradientBrush>* out) {
    if (stops.empty()) return E_INVALIDARG;
    // Stability keeps the caller's order for equal positions: red then blue, both at 0.5, stay in
    // that order.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
    std::shared_ptr<LinearGradientBrush> brush(new LinearGradientBrush());
    brush->stops_ = std::move(stops);
    brush->extend_ = extend;
    *out = std::move(brush);
    return S_OK;
}

}  // namespace Platform::Draw2d
