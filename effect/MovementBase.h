#pragma once
// A movement mode: how a number item's value runs through its points over the object's time.
//
// There is one object per mode, shared by every item that uses it; it holds no per-item state and is
// immutable once registered, so any thread may evaluate it (the render workers and the main thread at
// once). A mode reads the item's points, scale, range, flags, parameters and time curve, the members of
// the item's linked group, the section time and the frame context. Values are in the item's own units
// (point / scale).

#include <cstdint>
#include <string>
#include <vector>

#include "effect/FrameContext.h"

namespace Effect {

class EffectItemNumber;

class MovementBase {
public:
    virtual ~MovementBase() = default;
    MovementBase(const MovementBase&) = delete;
    MovementBase& operator=(const MovementBase&) = delete;

    // The item's value at the section time. The base throws "not implement.".
    virtual double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                            const FrameContext& context) const;
    // The section of the time; -1: the one stated in the section time.
    virtual std::int32_t getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const;
    // Where the object's midpoints lie, as fractions of its length (the time-control window marks them).
    virtual std::vector<double> getPointPositions(const ObjectFrames& object, const EffectItemNumber& item) const;
    // Whether the user may change point k through the item (shifting all values, dragging a point).
    virtual bool isMovablePoint(const EffectItemNumber& item, std::int32_t point) const;
    // Whether anchor effects may draw a motion path for an item with this mode.
    virtual bool hasMotionPath() const { return true; }

    // Whether items with this mode map the object position through their time curve.
    bool isTimeControlled() const { return timeControl != 0; }

    const wchar_t* name;                   // the registry key and menu name
    std::int32_t pointCount = -1;          // fixed point count, or -1 for one point per section point
    std::vector<double> defaultTimeCurve;  // the curve an item receives when the mode is chosen
    std::vector<double> defaultParams;     // the parameters an item receives when the mode is chosen
    std::vector<std::wstring> paramNames;  // display names of the parameters (script modes)
    std::int32_t accelerate = -1;          // 1 sets the item's accelerate flag, other values clear it
    std::int32_t decelerate = -1;          // the same for decelerate
    std::int32_t twoPoint = 0;             // 1 or more sets the item's ignore-midpoints flag
    std::uint8_t followsMidpoints = 1;     // the section of a frame is the object's own section
    std::uint8_t listed = 1;               // offered in the movement menu
    std::uint8_t timeControl = 0;          // the item maps the object position through its time curve

protected:
    explicit MovementBase(const wchar_t* name) : name(name) {}
};

}  // namespace Effect
