#pragma once
// 特定色域変換: replaces the colours in a hue and saturation range around a "before" colour by an "after"
// colour, keeping the pixels' relative luminance.

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class ColorChangeFilter : public BuiltinEffect<ColorChangeFilter> {
public:
    static constexpr wchar_t registryName[] = L"特定色域変換";
    static constexpr char typeName[] = "class Effect::ColorChangeFilter";

    // The passes' constants (slot b0), 48 bytes.
    struct Constants {
        float afterY = 0, afterU = 0, afterV = 0;
        float beforeY = 0.001f;  // at least 0.001: dark pixels never divide by zero
        float beforeU = 0, beforeV = 0;
        std::int32_t range = 0;  // 境界補正: the box radius
        float divie = 1;         // 1 / (2 range + 1)²
        float correct = 0;       // 色彩補正
        // The before colour's key range (クロマキー's keyH, keyS, lenH and lenS), for the pass without
        // 境界補正, which makes each pixel's key map itself.
        float keyH = 0, keyS = 0.001f, lenH = 0, lenS = 0;
        float padding[3] = {0, 0, 0};
    };
    static_assert(sizeof(Constants) == 64);

    struct CommonResource {
        Media::PixelShader convert;
        Media::PixelShader convertDirect;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    ColorChangeFilter() {
        declare(kFilter, kVideo, kVideo, L"色調整", true);
        before.noColor = 1;
    }

    // Selects the range with the registered クロマキー's key map, then converts into a new image; either
    // colour unset passes the image through. Without a registered クロマキー it throws "default effect not
    // found", which fails only the object.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber hueRange{items, L"色相範囲", 16, 0, 256, 1};
    EffectItemNumber saturationRange{items, L"彩度範囲", 96, 0, 256, 1};
    EffectItemNumber boundary{items, L"境界補正", 1, 0, 8, 1};
    EffectItemColor before{items, L"変換前の色", 0x000000, EffectItemColor::kTypeOptional};  // starts unset
    EffectItemColor after{items, L"変換後の色", 0xffffff, EffectItemColor::kTypeOptional};
    EffectItemCheck colorCorrection{items, L"色彩補正", false};
};

}  // namespace Effect
