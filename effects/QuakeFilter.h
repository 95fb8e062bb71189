#pragma once
// 振動: shakes the whole object; the image passes unchanged and only the object's placement moves.

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class QuakeFilter : public BuiltinEffect<QuakeFilter> {
public:
    static constexpr wchar_t registryName[] = L"振動";
    static constexpr char typeName[] = "class Effect::QuakeFilter";

    QuakeFilter() { declare(kFilter, kVideo, kVideo, L"アニメーション効果", false); }

    // Adds the shake at the section's time to its view's position; the image passes unchanged.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // What an object is shaken by: its frames, layer and index seed the hash, so that objects differ and
    // replays of a frame agree.
    struct Seed {
        std::int32_t firstFrame = 0, lastFrame = 0;
        std::int32_t layer = 0, index = 0;
    };
    // The three random fractions (each in [0, 1]) of the octave with salt `salt` in the period `count`.
    static std::array<float, 3> randomFractions(const Seed& seed, std::int32_t salt, std::int32_t count);
    // The (x, y, z) offset framesSinceStart frames after the object's first frame, for a period of n frames.
    static std::array<double, 3> offset(const Seed& seed, double framesSinceStart, std::int32_t n, double x, double y,
                                        double z, bool random, bool complex);

    // Items in declaration order: the largest offsets in pixels, and the period in frames.
    EffectItemNumber x{items, L"X", 10, -500, 500, 1};
    EffectItemNumber y{items, L"Y", 10, -500, 500, 1};
    EffectItemNumber z{items, L"Z", 0, -500, 500, 1};
    EffectItemNumber period{items, L"周期", 1, 1, 100, 1};
    EffectItemCheck randomStrength{items, L"ランダムに強さを変える", true};
    EffectItemCheck complex{items, L"複雑に振動", false};  // octaves of halved periods added
};

}  // namespace Effect
