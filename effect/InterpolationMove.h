#pragma once
// 補間移動 (`InterpolationMove`): a smooth curve through all points. For a member of a linked number group
// (X, Y, Z of a position) the curve is shaped in 2 or 3 dimensions, so the bends follow the real distances
// between the points; the value is always the item's own coordinate. The timing is warped at every point
// so that the speed does not jump where sections of different length meet. Immutable; any thread.

#include "effect/MovementBase.h"

namespace Effect {

class InterpolationMove : public MovementBase {
public:
    InterpolationMove();
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;
};

}  // namespace Effect
