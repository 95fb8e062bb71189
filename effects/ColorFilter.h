#pragma once
// 色調補正: brightness, contrast, hue, luminance and saturation of the object's image. Its one pass is
// effects/ColorFilter.hlsl, whose constants are laid out by Constants.

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class ColorFilter : public BuiltinEffect<ColorFilter> {
public:
    static constexpr wchar_t registryName[] = L"色調補正";
    static constexpr char typeName[] = "class Effect::ColorFilter";

    // The pass's constants (slot b0), 32 bytes in HLSL packing.
    struct Constants {
        float brightness = 0;  // (明るさ x 0.01 - 1.5) x contrast + 0.5
        float contrast = 1;    // コントラスト x 0.01
        float hue = 0;         // 色相 in radians
        float luminance = 1;   // 輝度 x 0.01
        float chroma = 1;      // 彩度 x 0.01
        std::int32_t processSaturate = 1;
        std::int32_t processYUV = 0;  // hue, luminance or chroma differ from their neutral values
        std::int32_t padding = 0;
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader pass;
        Media::ConstantBuffer<Constants> constants;
    };
    // Null in a process without a GPU service; a pass that cannot be made throws.
    static std::shared_ptr<CommonResource> makeCommonResource();

    ColorFilter() { declare(kFilter, kVideo, kVideo, L"色調整", true); }

    // The items at the object's time as the pass's constants.
    Constants constantsAt(const Render::RenderSection& section) const;
    // One pass into a new image of the input's size.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order (percent items: 100 leaves the image as it is).
    EffectItemNumber brightness{items, L"明るさ", 100, 0, 200, 0.01};
    EffectItemNumber contrast{items, L"コントラスト", 100, 0, 200, 0.01};
    EffectItemNumber hue{items, L"色相", 0, -3600, 3600, 0.01};  // degrees
    EffectItemNumber luminance{items, L"輝度", 100, 0, 200, 0.01};
    EffectItemNumber saturation{items, L"彩度", 100, 0, 200, 0.01};
    EffectItemCheck saturate{items, L"飽和する", true};  // clamp the result to 0..1
};

}  // namespace Effect
