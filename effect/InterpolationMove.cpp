#include "effect/InterpolationMove.h"

#include <algorithm>

#include "effect/EffectItemNumber.h"
#include "effect/MovementMath.h"

namespace Effect {

using MovementMath::Vec3;

InterpolationMove::InterpolationMove() : MovementBase(L"補間移動") {
    pointCount = -1;
    accelerate = 1;
    decelerate = 1;
    twoPoint = -1;
}

double InterpolationMove::getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                                   const FrameContext& context) const {
    const std::int64_t i = time.index;
    const std::int64_t n = time.count;
    const double t = time.time;
    const double L = time.length;
    const MovementMath::Coordinates coordinates(item);

    // Four points around the section; the outer ones are extrapolated at the object's ends unless the
    // flag asks for the gentler start or end of a repeated end point.
    const Vec3 rawA = coordinates.point(i - 1);
    Vec3 A = rawA;
    const Vec3 B = coordinates.point(i);
    const Vec3 C = coordinates.point(i + 1);
    Vec3 D = coordinates.point(i + 2);
    if (i < 1 && !(item.flags & EffectItemNumber::kAccelerate)) A = B * (5.0 / 3.0) - C + D * (1.0 / 3.0);
    if (i >= n - 1 && !(item.flags & EffectItemNumber::kDecelerate)) D = C * (5.0 / 3.0) - B + rawA * (1.0 / 3.0);

    // Neighbour lengths of the object's sections.
    const double previous = i <= 0 ? L : context.object.sectionLength(i - 1);
    const double following = i >= n - 1 ? L : context.object.sectionLength(i + 1);

    // Time warp: a cubic in time with control values 0, kIn, 1 - kOut, 1.
    const double u = t / L;
    const double kIn = 0.75 * L / std::max(previous + L, 1.0);
    const double kOut = 0.75 * L / std::max(following + L, 1.0);
    const double w = MovementMath::bezier(0.0, kIn, 1.0 - kOut, 1.0, u);

    // Tangents of the item's coordinate, leaning towards the neighbour on the shorter chord's side.
    const double d1 = (B - A).length();
    const double d2 = (C - B).length();
    const double d3 = (D - C).length();
    const double tb = (d1 * (C.x - B.x) + d2 * (B.x - A.x)) / std::max(d1 + d2, 0.0001);
    const double tc = (d2 * (D.x - C.x) + d3 * (C.x - B.x)) / std::max(d2 + d3, 0.0001);
    return MovementMath::bezier(B.x, B.x + tb / 3.0, C.x - tc / 3.0, C.x, w);
}

}  // namespace Effect
