#pragma once
// Edit::FrameZoom: the timeline zoom of a scene, in 1/10000 pixel per frame (10000 is one pixel per
// frame), with a limiter that keeps it in range, and the 27 fixed zoom levels of the zoom steps.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>

namespace Edit {

class FrameZoom {
public:
    using Limiter = std::function<void(std::int32_t& zoom)>;

    static constexpr std::int32_t kMinimum = 20;
    static constexpr std::int32_t kMaximum = 100000;
    static constexpr std::array<std::int32_t, 27> kLevels = {
        20,   30,   40,   50,   75,   100,   150,   200,   300,   400,   500,   750,   1000,  1500,
        2000, 3000, 4000, 5000, 7500, 10000, 15000, 20000, 30000, 40000, 50000, 75000, 100000};

    FrameZoom() = default;
    explicit FrameZoom(std::int32_t zoom) : zoom(zoom) {}

    // The index of the first level not below zoom; 27 when zoom exceeds every level.
    std::int32_t getLevelIndex() const;
    // The zoom so many levels away (a zoom between two levels counts from the lower one, a zoom above
    // every level from one past the last), clamped to the levels, with the clamping limiter attached.
    FrameZoom getStepZoom(std::int32_t steps) const;
    // Stores the limiter and applies it once.
    void setLimit(Limiter function);
    // Sets the zoom through the limiter.
    void setZoom(std::int32_t value);

    // The limiter of scenes: clamps to kMinimum .. kMaximum.
    static void clampZoom(std::int32_t& zoom);

    std::int32_t zoom = 10000;
    Limiter limiter;
};

}  // namespace Edit
