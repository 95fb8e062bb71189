/*
 * Checks stroke properties and turns the dash style into a list of alternating dash and gap
 * lengths, then stores both in a new style. A solid line keeps the list empty.
 */
#include "platform/draw2d/StrokeStyle.h"

#include <cmath>

namespace Platform::Draw2d {

HResult StrokeStyle::create(const StrokeStyleProperties& properties, const float* dashes, std::size_t dashCount,
                            std::shared_ptr<StrokeStyle>* out) {
    // Written as a negated comparison so that NaN is refused too; infinity passes it and needs the
    // isfinite test.
    if (!(properties.miterLimit >= 1.0f) || !std::isfinite(properties.miterLimit) ||
        !std::isfinite(properties.dashOffset))
        return E_INVALIDARG;
    std::vector<float> pattern;
    switch (properties.dashStyle) {
        case DashStyle::Solid:
            break;
        case DashStyle::Dash:
            pattern = {2, 2};
            break;
        case DashStyle::Dot:
            // The dash has zero length, so only its caps can give a dot any extent.
            pattern = {0, 2};
            break;
        case DashStyle::DashDot:
            pattern = {2, 2, 0, 2};
            break;
        case DashStyle::DashDotDot:
            pattern = {2, 2, 0, 2, 0, 2};
            break;
        case DashStyle::Custom: {
            if (!dashes || dashCount == 0) return E_INVALIDARG;
            bool any = false;
            for (std::size_t i = 0; i < dashCount; ++i) {
                // Single zeros are allowed, for dots; the check after the loop refuses a pattern
                // of nothing else.
                if (!(dashes[i] >= 0) || !std::isfinite(dashes[i])) return E_INVALIDARG;
                any = any || dashes[i] > 0;
                pattern.push_back(dashes[i]);
            }
            if (!any) return E_INVALIDARG;
            // An odd count repeats once more, so that dashes and gaps alternate over the whole line.
            if (pattern.size() % 2 == 1) pattern.insert(pattern.end(), pattern.begin(), pattern.end());
            break;
        }
    }
    // The constructor is private, which rules out make_shared. Every refusal returns before this
    // point, leaving *out untouched.
    std::shared_ptr<StrokeStyle> style(new StrokeStyle());
    style->properties_ = properties;
    style->dashes_ = std::move(pattern);
    *out = std::move(style);
    return S_OK;
}

}  // namespace Platform::Draw2d
