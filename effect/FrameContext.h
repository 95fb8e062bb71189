#pragma once
// The timeline facts that number items and movement modes read when they compute a value at a frame.
//
// The effect framework sits below the edit model and the render workers, so it does not see
// `Edit::Object` or the render section itself. It reads these small records instead:
// - `Effect::ObjectFrames`: an object's first and last frame and its midpoints (a view, nothing copied);
// - `Render::SectionTime`: where a frame lies within the object's sections;
// - `Effect::FrameContext`: the part of the render section that items and modes read (the object, the
//   frame and time, the section time, the layer and individual-object index). The render section derives
//   from it, so `item.getValue(section)` takes the render section as it is.
// Plain values: any thread may build and read them.

#include <cstdint>
#include <span>

namespace Render {

class RenderSection;

// Where a frame lies within an object's sections.
struct SectionTime {
    std::int32_t index = 0;   // section index: midpoints at or before the frame (0 before the first)
    std::uint32_t count = 1;  // number of sections: midpoints + 1
    double time = 0.0;        // frames since the start of the section (fractional)
    std::int32_t length = 1;  // frames of the section, at least 1
    double position = 0.0;    // frames since the object start / max(object length, 1)
};

}  // namespace Render

namespace Effect {

// An object's frame range and midpoints (frames relative to the first frame, ascending).
struct ObjectFrames {
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
    std::span<const std::int32_t> midpoints;

    std::int32_t length() const { return lastFrame - firstFrame; }
    std::uint32_t sectionCount() const { return static_cast<std::uint32_t>(midpoints.size()) + 1; }
    // The frames of section k as the curve movement counts them: the whole length without midpoints,
    // midpoint[0] for k = 0, the difference of midpoints inside, length - last midpoint otherwise.
    // Not clamped to 1.
    std::int32_t sectionLength(std::int64_t k) const;
};

// The section time of an object at an integer frame and a fractional time (both in frames of the scene):
// the section follows the integer frame, the times within it follow the fractional time.
Render::SectionTime makeSectionTime(const ObjectFrames& object, std::int32_t frame, double time);

// The integer frame of a fractional time: its truncation, held to the 32-bit frame range (NaN gives 0), so
// a time from a script or a derived computation far outside the scene still picks the first or last section.
std::int32_t frameOfTime(double time);

// The whole object as one section (items that ignore their midpoints use it).
Render::SectionTime makeWholeObjectTime(const ObjectFrames& object, double time);

// What number items and movement modes read of the render section.
struct FrameContext {
    FrameContext() = default;
    FrameContext(const FrameContext&) = default;
    FrameContext(FrameContext&&) = default;
    FrameContext& operator=(const FrameContext&) = default;
    FrameContext& operator=(FrameContext&&) = default;
    virtual ~FrameContext() = default;

    // The render section this context is part of; null for a context made outside a render (the setting
    // window's and the timeline's evaluations). Script movements hand it to their run.
    virtual Render::RenderSection* renderSection() const { return nullptr; }

    ObjectFrames object;
    std::int32_t frame = 0;            // the integer frame being rendered
    double time = 0.0;                 // the time in frames (fractional)
    Render::SectionTime sectionTime;   // the object's section time at that time
    std::uint32_t layerIndex = 0;      // layer of the object, from 0
    std::int32_t individualIndex = 0;  // the individual-object index (the script variable index)

    // A context for the object at a time, with the section time filled in.
    static FrameContext at(const ObjectFrames& object, double time, std::uint32_t layerIndex = 0,
                           std::int32_t individualIndex = 0);
};

}  // namespace Effect
