#include "effect/LinearMovements.h"

#include "effect/EffectItemNumber.h"
#include "effect/MovementMath.h"

namespace Effect {

NoMove::NoMove() : MovementBase(L"移動無し") {
    pointCount = 1;
    accelerate = -1;
    decelerate = -1;
    twoPoint = 0;
}

double NoMove::getValue(const EffectItemNumber& item, const Render::SectionTime&, const FrameContext&) const {
    return item.pointValue(0);
}

MovieRange::MovieRange() : NoMove(L"再生範囲") {
    pointCount = 2;
    accelerate = -1;
    decelerate = -1;
    twoPoint = 0;
    listed = 0;
}

LinearMove::LinearMove() : MovementBase(L"直線移動") {
    pointCount = -1;
    accelerate = 0;
    decelerate = 0;
    twoPoint = 0;
}

double LinearMove::getValue(const EffectItemNumber& item, const Render::SectionTime& time, const FrameContext&) const {
    const std::int64_t i = time.index;
    double a = item.pointValue(i);
    double b = item.pointValue(i + 1);
    if (i + 1 < 1) a = b = item.pointValue(0);
    const bool easeIn = (item.flags & EffectItemNumber::kAccelerate) && i == 0;
    const bool easeOut = (item.flags & EffectItemNumber::kDecelerate) && i == static_cast<std::int64_t>(time.count) - 1;
    return MovementMath::linear(a, b, time.time / time.length, easeIn, easeOut);
}

TeleportationMove::TeleportationMove() : MovementBase(L"瞬間移動") {
    pointCount = -1;
    accelerate = -1;
    decelerate = -1;
    twoPoint = -1;
}

double TeleportationMove::getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                                   const FrameContext&) const {
    return item.pointValue(time.index);
}

bool TeleportationMove::isMovablePoint(const EffectItemNumber& item, std::int32_t point) const {
    return static_cast<std::int64_t>(point) < static_cast<std::int64_t>(item.values().size()) - 1;
}

SpeedMove::SpeedMove() : MovementBase(L"移動量指定") {
    pointCount = -1;
    accelerate = -1;
    decelerate = -1;
    twoPoint = 2;
}

double SpeedMove::getValue(const EffectItemNumber& item, const Render::SectionTime& time, const FrameContext&) const {
    // No speed keeps the start value at any time, an infinite one included.
    const double speed = item.pointValue(1);
    return speed == 0.0 ? item.pointValue(0) : item.pointValue(0) + speed * time.time;
}

bool SpeedMove::isMovablePoint(const EffectItemNumber&, std::int32_t point) const { return point == 0; }

}  // namespace Effect
