#pragma once
// Stroke styles of the 2-D drawing layer: caps, line join, miter limit and dashes. Dash and gap lengths
// are in units of the stroke width, as are the predefined dash patterns (dash 2/2, dot 0/2, dash-dot
// 2/2/0/2, dash-dot-dot 2/2/0/2/0/2).
// The drawing library has one cap for the whole stroke: the start cap stands for all three, and the
// triangle cap is drawn as a round cap. A miter join whose length passes the limit becomes a bevel.
// Thread-safe: immutable once made.

#include <memory>
#include <vector>

#include "platform/draw2d/Draw2dTypes.h"

namespace Platform::Draw2d {

struct StrokeStyleProperties {
    CapStyle startCap = CapStyle::Flat;
    CapStyle endCap = CapStyle::Flat;
    CapStyle dashCap = CapStyle::Flat;
    LineJoin lineJoin = LineJoin::Miter;
    // The limit of the miter length as a multiple of half the stroke width; at least 1.
    float miterLimit = 10.0f;
    DashStyle dashStyle = DashStyle::Solid;
    float dashOffset = 0.0f;
};

class StrokeStyle {
public:
    // dashes are read only for DashStyle::Custom. Negative or non-finite lengths, a custom style without
    // dashes or with all-zero dashes, and a miter limit below 1 fail with E_INVALIDARG.
    static HResult create(const StrokeStyleProperties& properties, const float* dashes, std::size_t dashCount,
                          std::shared_ptr<StrokeStyle>* out);

    const StrokeStyleProperties& properties() const { return properties_; }
    // The dash pattern in units of the stroke width; empty for a solid line.
    const std::vector<float>& dashes() const { return dashes_; }

private:
    StrokeStyle() = default;
    StrokeStyleProperties properties_;
    std::vector<float> dashes_;
};

}  // namespace Platform::Draw2d
