#pragma once
// The time-controlled modes move an item through its points at an even pace along the path, whatever
// the midpoints' frames: a section's share of the object's time is its share of the path length. The
// object position is first mapped through the item's time curve.
// - 直線移動(時間制御) (`LinearSpeed`): straight lines, eased by the accelerate and decelerate flags.
// - 補間移動(時間制御) (`InterpolationSpeed`): the smooth curve of 補間移動 with timing from the chords.
// Each value rebuilds the segment lengths from the item (linear in the number of points), caching and
// allocating nothing. Immutable; any thread.

#include <cstdint>
#include <vector>

#include "effect/MovementBase.h"

namespace Effect {

class LinearSpeed : public MovementBase {
public:
    LinearSpeed();
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;
    std::int32_t getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const override;
    std::vector<double> getPointPositions(const ObjectFrames& object, const EffectItemNumber& item) const override;
};

class InterpolationSpeed : public MovementBase {
public:
    InterpolationSpeed();
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;
    std::int32_t getSectionIndex(const EffectItemNumber& item, const Render::SectionTime& time) const override;
    std::vector<double> getPointPositions(const ObjectFrames& object, const EffectItemNumber& item) const override;
};

}  // namespace Effect
