#pragma once
// Component::LaneScale: the timeline's pixel/frame scale, one view of a scene: its left frame L and
// zoom Z (10000 = one pixel per frame; 1 and more). The lane, the time ruler, the rows and the tempo
// grid all measure with it, so that a frame stands at the same x everywhere.
//
//     x of frame f       ((f - L) * Z + 5000) / 10000, in 64 bits, the division truncating toward zero
//     frame at x         L + x * 10000 / Z, truncating toward zero (left of the edge too), within 32 bits
//     frames in w px     w * 10000 / Z
//     snap reach         80000 / Z + 1 frames: 8 pixels and one frame
//
// A value type; any thread.

#include <cstdint>

namespace Edit {
class Scene;
}

namespace Component {

struct LaneScale {
    static constexpr std::int32_t kOnePixelPerFrame = 10000;

    LaneScale() = default;
    LaneScale(std::int32_t leftFrame, std::int32_t zoom);
    // The scene's view: its left frame and zoom.
    static LaneScale of(const Edit::Scene& scene);

    // The pixels a run of frames covers, rounded: (frames * Z + 5000) / 10000.
    std::int64_t pixelsOf(std::int64_t frames) const;
    // The x of a frame's left edge from the lane's left edge (clamped to 32 bits).
    std::int32_t xOfFrame(std::int64_t frame) const;
    // The x of the middle of a frame's cell, truncated.
    std::int32_t midXOfFrame(std::int64_t frame) const;
    // The frame at x, clamped to the 32-bit axis.
    std::int32_t frameAtX(std::int32_t x) const;
    // The whole frames a width of pixels shows; exactFramesIn without rounding.
    std::int64_t framesIn(std::int64_t pixels) const;
    double exactFramesIn(double pixels) const;
    // The frame after the last one a lane of the width shows: L + 1 + framesIn(width).
    std::int64_t rightFrame(std::int32_t width) const;
    // Frames of snapping reach.
    std::int32_t snapReach() const;

    std::int32_t leftFrame = 0;
    std::int32_t zoom = kOnePixelPerFrame;
};

}  // namespace Component
