/*
 * Computes the wandering value from scratch on each call. Time divided by the interval gives a
 * target number and a fraction; objectSeed and hash turn four neighbouring numbers into values
 * between the item's two points, and a Bezier curve joins the middle two. Frames can therefore be
 * evaluated in any order.
 */
#include "effect/RandomMove.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectItemNumber.h"
#include "effect/MovementMath.h"
#include "system/Math.h"

namespace Effect {

RandomMove::RandomMove() : MovementBase(L"ランダム移動") {
    pointCount = -1;
    accelerate = -1;
    decelerate = -1;
    twoPoint = 2;
    defaultParams = {15.0};
}

std::uint32_t RandomMove::objectSeed(std::uint32_t itemSeed, const FrameContext& context) {
    const auto individual = static_cast<std::uint32_t>(context.individualIndex);
    const auto first = static_cast<std::uint32_t>(context.object.firstFrame);
    // With an item seed of 0, individual 1, first frame 2 and layer 3 give 0x010203; larger values
    // overlap into the higher bytes.
    return itemSeed ^ (((individual << 8) ^ first) << 8) ^ context.layerIndex;
}

double RandomMove::hash(std::int32_t seed, std::int32_t index) {
    // Both widened with sign extension; unsigned 64-bit arithmetic with wrap-around.
    const auto s = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    const auto n = static_cast<std::uint64_t>(static_cast<std::int64_t>(index));
    std::uint64_t x = s * 135829u + n * 97553u;
    x = ((x << 17) ^ x ^ 0x137bd137bd137bd1ull) + s;
    x = ((x >> 19) ^ x ^ 0x37bd137bd137bd13ull) + n;
    x = ((x << 41) ^ x ^ 0x7bd137bd137bd137ull) + s;
    x = ((x >> 47) ^ x ^ 0xbd137bd137bd137bull) + n;
    // Modulo 2^64 this equals x * 97554 + x % 135829.
    std::uint64_t y = x * 97555u - (x / 135829u) * 135829u;
    y = (y << 17) ^ y ^ 0x137bd137bd137bd1ull;
    y = (y >> 19) ^ y ^ 0x37bd137bd137bd13ull;
    y = (y << 41) ^ y ^ 0x7bd137bd137bd137ull;
    const std::uint64_t h = (y >> 47) ^ y ^ 0xbd137bd137bd137bull;
    // The remainder runs from 0 to 2^32, so the result can be exactly 1.
    const float r = static_cast<float>(h % 4294967297ull) * 0x1p-32f;
    return static_cast<double>(r);
}

double RandomMove::getValue(const EffectItemNumber& item, const Render::SectionTime& time,
                            const FrameContext& context) const {
    const std::vector<double>& parameters = item.effectiveParams();
    double interval = parameters.empty() ? 1.0 : std::trunc(parameters[0]);
    // The negated test also catches NaN; 0.5, truncated to 0, becomes 1, so the division below is
    // never by zero.
    if (!(interval >= 1.0)) interval = 1.0;
    const auto seed = static_cast<std::int32_t>(objectSeed(item.getRandomSeed(), context));

    // The targets are numbered in 32 bits: a time far outside (a particle's emission time from a script,
    // say) is held where its neighbours j - 1 … j + 2 still have numbers, and one that is no number is 0.
    double x = time.time / interval;
    x = std::isnan(x) ? 0.0 : std::clamp(x, -2147483647.0, 2147483645.0);
    const double whole = std::trunc(x);
    const auto j = static_cast<std::int32_t>(whole);
    const double f = x - whole;

    const double lo = item.pointValue(0);
    const double hi = item.pointValue(1);
    const auto target = [&](std::int32_t k) { return lo + (hi - lo) * hash(seed, k); };
    // At time 37.5 with interval 15, j is 2 and f is 0.5: halfway from target 2 to target 3, with
    // targets 1 and 4 only shaping the curve.
    const double v0 = target(j - 1), v1 = target(j), v2 = target(j + 1), v3 = target(j + 2);
    const double c1 = System::Math::smoothMiddle(v0, v1, v2);
    const double c2 = System::Math::smoothMiddle(v3, v2, v1);
    return MovementMath::bezier(v1, c1, c2, v2, f);
}

}  // namespace Effect
