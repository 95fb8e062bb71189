#pragma once
// ランダム移動 (`RandomMove`): the item wanders between its first two point values. Every N frames (the
// first parameter, 15 by default) it takes a new pseudo-random target and glides between targets on a
// smooth curve. The sequence depends only on the item (name and range), the object (layer, first frame,
// individual-object index) and the time, so a frame renders the same way in preview, playback and export,
// on any thread. No generator state is kept.

#include <cstdint>

#include "effect/MovementBase.h"

namespace Effect {

class RandomMove : public MovementBase {
public:
    RandomMove();
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;
    bool hasMotionPath() const override { return false; }

    // The seed of an item on an object: the item's seed mixed with the individual-object index, the
    // object's first frame and the layer.
    static std::uint32_t objectSeed(std::uint32_t itemSeed, const FrameContext& context);
    // The hash of a seed and an index, from 0 to 1.
    static double hash(std::int32_t seed, std::int32_t index);
};

}  // namespace Effect
