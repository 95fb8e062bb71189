#include "component/LaneScale.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "edit/Scene.h"

namespace Component {

namespace {

std::int32_t clampToInt(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The pixels of the snapping reach, before the one frame it adds.
constexpr std::int64_t kSnapPixels = 8;

}  // namespace

LaneScale::LaneScale(std::int32_t leftFrame, std::int32_t zoom) : leftFrame(leftFrame), zoom(std::max(zoom, 1)) {}

LaneScale LaneScale::of(const Edit::Scene& scene) { return LaneScale(scene.displayFrame, scene.frameZoom.zoom); }

std::int64_t LaneScale::pixelsOf(std::int64_t frames) const {
    return (frames * zoom + kOnePixelPerFrame / 2) / kOnePixelPerFrame;
}

std::int32_t LaneScale::xOfFrame(std::int64_t frame) const { return clampToInt(pixelsOf(frame - leftFrame)); }

std::int32_t LaneScale::midXOfFrame(std::int64_t frame) const {
    return clampToInt(((2 * (frame - leftFrame) + 1) * zoom) / (2 * kOnePixelPerFrame));
}

std::int32_t LaneScale::frameAtX(std::int32_t x) const {
    // Wide, then held to the frame type: a pointer dragged far right of a view at the last frames would
    // otherwise wrap to a frame before the first.
    return clampToInt(std::int64_t{leftFrame} + framesIn(x));
}

std::int64_t LaneScale::framesIn(std::int64_t pixels) const { return pixels * kOnePixelPerFrame / zoom; }

double LaneScale::exactFramesIn(double pixels) const { return pixels * kOnePixelPerFrame / zoom; }

std::int64_t LaneScale::rightFrame(std::int32_t width) const { return std::int64_t{leftFrame} + 1 + framesIn(width); }

std::int32_t LaneScale::snapReach() const { return static_cast<std::int32_t>(framesIn(kSnapPixels)) + 1; }

}  // namespace Component
