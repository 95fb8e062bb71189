#pragma once
// A movement mode that gives one value whatever the item's points, as a track-bar script may: also one
// past the item's range, which the item's own points can never hold.

#include "effect/MovementBase.h"

namespace FilterTest {

class FixedMovement : public Effect::MovementBase {
public:
    explicit FixedMovement(double value) : MovementBase(L"固定値"), value_(value) {}
    double getValue(const Effect::EffectItemNumber&, const Render::SectionTime&,
                    const Effect::FrameContext&) const override {
        return value_;
    }

private:
    double value_;
};

}  // namespace FilterTest
