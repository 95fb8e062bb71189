#pragma once
// The movement modes with a closed formula over at most two points:
// - 移動無し (`NoMove`): the first point at every time; one point per item.
// - 再生範囲 (`MovieRange`): the same value; two points, not listed (media inputs use it for their
//   playback position and read its two points themselves).
// - 直線移動 (`LinearMove`): a straight line through each section, eased at the object's start and end by
//   the accelerate and decelerate flags.
// - 瞬間移動 (`TeleportationMove`): the section's first point for the whole section.
// - 移動量指定 (`SpeedMove`): the first point plus the second point (a speed per frame) times the time.
// Immutable; any thread.

#include "effect/MovementBase.h"

namespace Effect {

class NoMove : public MovementBase {
public:
    NoMove();
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;

protected:
    explicit NoMove(const wchar_t* name) : MovementBase(name) {}
};

class MovieRange : public NoMove {
public:
    MovieRange();
};

class LinearMove : public MovementBase {
public:
    LinearMove();
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;
};

class TeleportationMove : public MovementBase {
public:
    TeleportationMove();
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;
    // Every point but the last (the object's end point, which never shows).
    bool isMovablePoint(const EffectItemNumber& item, std::int32_t point) const override;
};

class SpeedMove : public MovementBase {
public:
    SpeedMove();
    double getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                    const FrameContext& context) const override;
    // Only the start value: shifting all values keeps the speed.
    bool isMovablePoint(const EffectItemNumber& item, std::int32_t point) const override;
};

}  // namespace Effect
