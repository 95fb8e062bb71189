#pragma once
// モザイク: averages the object's image in square blocks, optionally with a tile bevel.

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/PixelShader.h"

namespace Effect {

class MosaicFilter : public BuiltinEffect<MosaicFilter> {
public:
    static constexpr wchar_t registryName[] = L"モザイク";
    static constexpr char typeName[] = "class Effect::MosaicFilter";

    struct CommonResource {
        Media::PixelShader expand;
        Media::PixelShader expandTiles;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    // サイズ as a block size in pixels: rounded, no number as 0, and one far past any image held at 2^22
    // (the passes then never count beyond 32 bits, and each pixel sums at most one side of its source).
    static std::int32_t blockSize(double value);

    MosaicFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

    // Block means by two box reductions, then each block spread over its pixels; サイズ below 2 passes the
    // image through.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber size{items, L"サイズ", 12, 1, 2000, 1};  // block size in pixels
    EffectItemCheck tiled{items, L"タイル風", false};
};

}  // namespace Effect
