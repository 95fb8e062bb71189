#include "effects/QuakeFilter.h"

#include <cmath>
#include <numbers>

#include "edit/Scene.h"
#include "effect/OutputView.h"
#include "effects/FilterPasses.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

using U64 = std::uint64_t;

// One step of the mixing of the hash: shifts and exclusive-ors of fixed patterns.
U64 scramble(U64 y) {
    y = (y << 17) ^ y ^ 0x137BD137BD137BD1ull;
    y = (y >> 19) ^ y ^ 0x37BD137BD137BD13ull;
    y = (y << 41) ^ y ^ 0x7BD137BD137BD137ull;
    return (y >> 47) ^ y ^ 0xBD137BD137BD137Bull;
}

U64 next(U64 x) { return scramble(x * 97555u - (x / 135829u) * 135829u); }

float fraction(U64 r) { return static_cast<float>(r % 4294967297ull) * 2.3283064e-10f; }

// The octave's key: the object's frames, index and layer, and the salt, packed in 32 bits.
U64 keyOf(const QuakeFilter::Seed& seed, std::int32_t salt) {
    std::uint32_t k = static_cast<std::uint32_t>(seed.lastFrame);
    k = (k << 4) ^ static_cast<std::uint32_t>(seed.index);
    k = (k << 4) ^ static_cast<std::uint32_t>(seed.firstFrame);
    k = (k << 8) ^ static_cast<std::uint32_t>(salt) ^ static_cast<std::uint32_t>(seed.layer);
    return static_cast<U64>(static_cast<std::int64_t>(static_cast<std::int32_t>(k)));
}

}  // namespace

std::array<float, 3> QuakeFilter::randomFractions(const Seed& seed, std::int32_t salt, std::int32_t count) {
    const U64 k = keyOf(seed, salt);
    const U64 i = static_cast<U64>(static_cast<std::int64_t>(count));
    U64 h = k * 135829u + i * 97553u;
    h = ((h << 17) ^ h ^ 0x137BD137BD137BD1ull) + k;
    h = ((h >> 19) ^ h ^ 0x37BD137BD137BD13ull) + i;
    h = ((h << 41) ^ h ^ 0x7BD137BD137BD137ull) + k;
    h = ((h >> 47) ^ h ^ 0xBD137BD137BD137Bull) + i;
    const U64 r1 = next(h), r2 = next(r1), r3 = next(r2);
    return {fraction(r1), fraction(r2), fraction(r3)};
}

std::array<double, 3> QuakeFilter::offset(const Seed& seed, double framesSinceStart, std::int32_t n, double x, double y,
                                          double z, bool random, bool complex) {
    std::array<double, 3> sum{};
    auto octave = [&](std::int32_t period, std::int32_t salt, double weight) {
        const double e = framesSinceStart / period;
        const auto count = static_cast<std::int32_t>(e);
        double phi = (e - count) * std::numbers::pi;
        if (count % 2 != 0) phi += std::numbers::pi;
        // At whole frames the sine of a one-frame period is always 0: such a period takes the cosine.
        const double w = period == 1 ? std::cos(phi) : std::sin(phi);
        std::array<float, 3> u{1, 1, 1};
        if (random) u = randomFractions(seed, salt, count);
        sum[0] += u[0] * x * w / weight;
        sum[1] += u[1] * y * w / weight;
        sum[2] += u[2] * z * w / weight;
    };
    if (n < 1) return sum;
    if (!complex) {
        octave(n, 0, 1);
        return sum;
    }
    std::int32_t salt = 0;
    double weight = 1;
    for (std::int32_t period = n; period >= 1; period /= 2, salt += 3571, weight *= 2) octave(period, salt, weight);
    return sum;
}

void QuakeFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    out = std::move(in);
    const Seed seed{section.object.firstFrame, section.object.lastFrame, section.layer(), section.individualIndex};
    const std::int32_t n = FilterPasses::pixelCount(period.getValue(section));
    // Frames since the start, as the elapsed seconds over the seconds of one frame.
    const double frames = section.time - section.object.firstFrame;
    // A script may move the strengths to any number: one that is no number shakes nothing and an infinite
    // one shakes by the nearer end of the range, so that no infinity times a sine of 0 puts NaN into the
    // object's position.
    const std::array<double, 3> d =
        offset(seed, frames, n, FilterPasses::finiteValue(x, section), FilterPasses::finiteValue(y, section),
               FilterPasses::finiteValue(z, section), randomStrength.value != 0, complex.value != 0);
    // A strength past any float (finite, so kept) shakes the object far out, held there as a move is.
    section.view.values[OutputView::kPositionX] += ControlMath::heldPosition(d[0]);
    section.view.values[OutputView::kPositionY] += ControlMath::heldPosition(d[1]);
    section.view.values[OutputView::kPositionZ] += ControlMath::heldPosition(d[2]);
}

}  // namespace Effect
