#pragma once
// Component::BeatGrid: the tempo grid of a scene on the timeline's view, as the lane draws it and snaps
// to it. Lines stand every numerator / denominator frames (numerator video rate × 60, denominator video
// scale × beats per minute; bar lines multiply the numerator by the beats per bar), moved by the offset
// frame (video rate × tempo offset / video scale): line i lies at frame ceil(i × numerator / denominator
// + offset). A grid is shown only while its lines stand at least 6 pixels apart at the view's zoom.

#include <cstdint>

#include "component/LaneScale.h"

namespace Edit {
class Scene;
}

namespace Component {

struct BeatGrid {
    // The beat lines, and the bar lines (beat lines times the beats per bar), of the scene's tempo on its
    // current view.
    static BeatGrid beats(const Edit::Scene& scene);
    static BeatGrid bars(const Edit::Scene& scene);

    // The frame of line i (clamped to the 32-bit frames).
    std::int32_t lineFrame(std::int64_t index) const;
    // The index of the line at or before the frame's place, truncated toward zero.
    std::int64_t lineIndexAt(std::int32_t frame) const;
    // The index of the last line that lies at or before the frame.
    std::int64_t lastLineAt(std::int32_t frame) const;
    // The index of the nearest line (halves away from zero).
    std::int64_t nearestLineIndex(std::int32_t frame) const;
    // Positive numerator and denominator, and lines 0 and 1 at least 6 pixels apart.
    bool isVisible() const;

    double numerator = 0.0;
    double denominator = 0.0;
    double offset = 0.0;
    LaneScale scale;  // the view the spacing is measured on
};

}  // namespace Component
