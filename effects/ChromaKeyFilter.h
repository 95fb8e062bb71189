#pragma once
// クロマキー: makes transparent the pixels within a hue and saturation range around a reference colour,
// with spill correction. Its key map also selects the range of 特定色域変換.

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "effects/RunningSums.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class ChromaKeyFilter : public BuiltinEffect<ChromaKeyFilter> {
public:
    static constexpr wchar_t registryName[] = L"クロマキー";
    static constexpr char typeName[] = "class Effect::ChromaKeyFilter";

    // The passes' constants (slot b0), 48 bytes.
    struct Constants {
        float keyH = 0;  // the key's hue as a fraction of a half turn
        float keyS = 0.001f;
        float lenH = 0;
        float lenS = 0;
        float keyU = 0;
        float keyV = 0;
        std::int32_t range = 0;  // 境界補正: the box radius
        float divie = 1;         // 1 / (2 range + 1)²
        float correct = 0;       // 色彩補正
        float transparent = 1;   // 0 with 透過補正
        float padding[2] = {0, 0};
    };
    static_assert(sizeof(Constants) == 48);

    struct CommonResource {
        Media::PixelShader keyMap;
        Media::PixelShader apply;
        Media::PixelShader applyBoundary;
        Media::PixelShader boundaryRows;
        Media::PixelShader boundaryColumns;
        // Wide boxes: the rows' box sums as differences of running sums, then the columns the same way.
        Media::PixelShader boundaryFromSums;
        RunningSums::Passes sums;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // From this 境界補正 on (only a movement gives one past the item's 8), the box sums through running
    // sums: a fixed number of passes of a few loads a pixel instead of two passes of n + 1 loads, so that a
    // wide box cannot keep the drawing thread for hours, and in 32-bit sums, which the wide box's means in
    // the working format's half floats would blur.
    static constexpr std::int32_t kRunningSumRadius = 16;

    // The constants for a key colour (straight RGB, 0..1) and the item values.
    static Constants keyConstants(float r, float g, float b, double hueRange, double saturationRange,
                                  std::int32_t boundary, bool correct, bool transparent);

    ChromaKeyFilter() {
        declare(kFilter, kVideo, kVideo, L"抽出", false);
        keyColor.noColor = 1;
    }

    // Keys a pixel away unless 基準色 is unset; the size stays.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // A new image of the input's size (the working format) holding per pixel: x the distance of its
    // colour from the key, y and z its U and V, w its opacity from the key range (0 inside). With a
    // boundary > 0 (境界補正), w is instead the corrected weight max(0, (s × o / (2b + 1)² − 1) × b + 1), o the
    // opacity and s its sum over the box of side 2b + 1 around the pixel (transparent outside the image).
    // Uploads the constants and leaves them bound at b0. 特定色域変換 calls it on the registered prototype.
    std::unique_ptr<Media::ResourceBuffer> makeKeyMap(Media::ResourceBuffer& input, float r, float g, float b,
                                                      double hueRange, double saturationRange, std::int32_t boundary,
                                                      bool correct, bool transparent);

    // Items in declaration order.
    EffectItemNumber hueRange{items, L"色相範囲", 16, 0, 256, 1};
    EffectItemNumber saturationRange{items, L"彩度範囲", 96, 0, 256, 1};
    EffectItemNumber boundary{items, L"境界補正", 1, 0, 8, 1};
    // Unset until the user picks one; the filter passes the image through while it is unset.
    EffectItemColor keyColor{items, L"基準色", 0x000000, EffectItemColor::kTypeOptional};
    EffectItemCheck colorCorrection{items, L"色彩補正", false};
    EffectItemCheck transparencyCorrection{items, L"透過補正", false};
};

}  // namespace Effect
