#pragma once
// カラーキー: makes transparent the pixels within a luminance and colour-difference box around a
// reference colour.

#include <cstdint>
#include <memory>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "effects/RunningSums.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class ColorKeyFilter : public BuiltinEffect<ColorKeyFilter> {
public:
    static constexpr wchar_t registryName[] = L"カラーキー";
    static constexpr char typeName[] = "class Effect::ColorKeyFilter";

    // The passes' constants (slot b0), 32 bytes.
    struct Constants {
        float key[3] = {0, 0, 0};  // Y, U, V of 基準色
        std::int32_t range = 0;    // 境界補正: the box radius
        float len[3] = {0, 0, 0};  // half-widths of the box in Y, U, V
        float divie = 1;           // 1 / (2 range + 1)²
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader mask;
        // The box of 境界補正 in two passes with the same sums: the mask summed along rows, then those sums
        // along columns (a 161 × 161 box read per pixel would take seconds on a software renderer).
        Media::PixelShader boundaryRows;
        Media::PixelShader boundaryColumns;
        // Wide boxes: the row sums as differences of running sums, then the columns the same way.
        Media::PixelShader boundaryFromSums;
        RunningSums::Passes sums;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // From this 境界補正 on, the box sums through running sums: a fixed dozen passes of at most eight
    // loads a pixel instead of two passes of 2n + 1 loads. The mask's sums are whole numbers, which the
    // 32-bit sums hold exactly, so both ways give the same picture.
    static constexpr std::int32_t kRunningSumRadius = 16;

    ColorKeyFilter() {
        declare(kFilter, kVideo, kVideo, L"抽出", false);
        keyColor.noColor = 1;
    }

    // Multiplies the image in place by a mask that is 0 inside the box; unset 基準色 passes it through.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order (ranges on a 0 to 4096 scale).
    EffectItemNumber luminanceRange{items, L"輝度範囲", 400, 0, 4096, 1};
    EffectItemNumber differenceRange{items, L"色差範囲", 400, 0, 4096, 1};
    EffectItemNumber boundary{items, L"境界補正", 1, 0, 80, 1};
    // Unset until the user picks one; the filter passes the image through while it is unset.
    EffectItemColor keyColor{items, L"基準色", 0x000000, EffectItemColor::kTypeOptional};
};

}  // namespace Effect
