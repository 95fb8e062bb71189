#pragma once
// 色ずれ: two of the three colour channels shifted in opposite directions, like a misregistered print.

#include <cstdint>
#include <memory>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class ColorShiftFilter : public BuiltinEffect<ColorShiftFilter> {
public:
    static constexpr wchar_t registryName[] = L"色ずれ";
    static constexpr char typeName[] = "class Effect::ColorShiftFilter";

    // 赤緑A (0), 赤青A, 緑青A, 赤緑B, 赤青B, 緑青B (5). The A kinds scale the shifted colour by its coverage.
    static std::shared_ptr<const EffectItemSelect::SharedList> typeList();

    // The shift pass's constants (slot b0), 48 bytes; the channels' offsets in texture coordinates (the
    // passes that load texels take them back to whole pixels).
    struct Constants {
        float inverseSize[2] = {};
        float offset[2] = {};  // output pixel to input pixel (minus the growth)
        float offsetR[2] = {};
        float offsetG[2] = {};
        float offsetB[2] = {};
        float alpha = 1;        // 強さ: the mix of the shifted over the unshifted image
        std::int32_t mode = 0;  // 0: the A kinds, 1: the B kinds
    };
    static_assert(sizeof(Constants) == 48);

    // The passes by [whole pixels][強さ below 100]: shiftFull, shift, shiftWholeFull, shiftWhole.
    struct CommonResource {
        Media::PixelShader passes[2][2];
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    ColorShiftFilter();

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber width{items, L"ずれ幅", 5, 0, 2000, 0.1};      // pixels
    EffectItemNumber angle{items, L"角度", 90, -3600, 3600, 0.01};  // degrees; 90 shifts horizontally
    EffectItemNumber strength{items, L"強さ", 100, 0, 100, 1};
    EffectItemSelect type{items, L"色ずれの種類", 0, typeList()};
};

}  // namespace Effect
