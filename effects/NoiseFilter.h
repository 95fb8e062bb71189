#pragma once
// ノイズ: multiplies the object's alpha and colour, or only its brightness, by an animated procedural
// noise.

#include <array>
#include <cstdint>
#include <memory>

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class NoiseFilter : public BuiltinEffect<NoiseFilter> {
public:
    static constexpr wchar_t registryName[] = L"ノイズ";
    static constexpr char typeName[] = "class Effect::NoiseFilter";

    // 合成モード: 0 アルファ値と乗算, 1 明るさと乗算.
    static std::shared_ptr<const EffectItemSelect::SharedList> blendList();
    // ノイズの種類: 0 Type1 ... 5 Type6.
    static std::shared_ptr<const EffectItemSelect::SharedList> typeList();

    // The pass's constants (slot b0), 48 bytes.
    struct Constants {
        float step[3] = {0.02734375f, 0.06640625f, 0.12109375f};  // added per octave
        std::int32_t type = 0;                                    // ノイズの種類
        float offset[2] = {0, 0};
        float cycle[2] = {1, 1};
        float accelerate = 0;  // 変化速度 × seconds × 3: the third coordinate
        float level = 1;       // 強さ × 0.01
        float limit = 0;       // しきい値 × 0.01
        float limitRatio = 1;  // 1 / (1 - limit)
    };
    static_assert(sizeof(Constants) == 48);

    struct CommonResource {
        Media::PixelShader pass;
        Media::PixelShader corners;  // the noise texture's cells, four lattice values a texel
        Media::ConstantBuffer<Constants> constants;
        // The two noise textures when the process has no shared render resources (tools, tests).
        std::shared_ptr<Media::ResourceBuffer> noiseTexture;
        std::shared_ptr<Media::ResourceBuffer> randomTexture;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // The pattern's offsets for a seed: two draws of std::mt19937 seeded with it, each raw 32-bit value /
    // 2^32, so that a seed gives the same pattern with every standard library.
    static std::array<float, 2> seedOffsets(std::int32_t seed);

    NoiseFilter();

    // Multiplies the image in place by the noise (its alpha and colour, or only its colour).
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 200, 0.1};
    EffectItemNumber speedX{items, L"速度X", 0, -800, 800, 0.1};
    EffectItemNumber speedY{items, L"速度Y", 0, -800, 800, 0.1};
    EffectItemNumber changeSpeed{items, L"変化速度", 0, 0, 800, 0.1};
    EffectItemNumber cycleX{items, L"周期X", 1, 0, 100, 0.01};
    EffectItemNumber cycleY{items, L"周期Y", 1, 0, 100, 0.01};
    EffectItemNumber threshold{items, L"しきい値", 0, 0, 100, 0.1};
    EffectItemInteger seed{items, L"シード", 0, 0, 100};
    EffectItemSelect blendMode{items, L"合成モード", 0, blendList()};
    EffectItemSelect noiseType{items, L"ノイズの種類", 0, typeList()};
};

}  // namespace Effect
