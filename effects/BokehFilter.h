#pragma once
// レンズブラー: a blur over a window shaped like a figure of the figure list, with the highlights
// brightened first as the light strength of ぼかし does.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"
#include "media/resource/ResourceService.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class BokehFilter : public BuiltinEffect<BokehFilter>, protected Resource::FigureResource {
public:
    static constexpr wchar_t registryName[] = L"レンズブラー";
    static constexpr char typeName[] = "class Effect::BokehFilter";

    // The window passes' constants (slot b0), 32 bytes.
    struct Constants {
        float offset[2] = {};        // output pixel to the window's corner (texture coordinates when sampled)
        float step[2] = {};          // between two samples (sampled pass only)
        float ratio[2] = {};         // pixels to texture coordinates (sampled pass only)
        std::int32_t sampleNum = 0;  // the window's side d
        float padding = 0;
    };
    static_assert(sizeof(Constants) == 32);

    // Windows up to this side are summed texel by texel; larger ones on a reduced image.
    static constexpr std::int32_t kDirectWindow = 80;
    static constexpr std::int32_t kCircle = 1;  // the figure used when 形状 gives no mask

    // A figure drawn as a window mask, and whether any of its texels covers.
    struct Mask {
        std::shared_ptr<Media::ResourceBuffer> image;
        bool covered = false;
    };

    struct CommonResource {
        Media::PixelShader expand;    // transparent outside, the image grows by the radius
        Media::PixelShader sameSize;  // edges repeated, the size kept
        Media::PixelShader sampled;   // large windows, on the reduced image
        Media::ConstantBuffer<Constants> constants;
        // The highlight transform around the blur, shared with ぼかし's light strength.
        Media::PixelShader raiseLight;
        Media::PixelShader lowerLight;
        // The masks by (figure, side): the figure list is fixed once loaded, so each is drawn once.
        std::mutex maskLock;
        std::map<std::pair<std::int32_t, std::int32_t>, Mask> masks;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    BokehFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // The window blur of `input` (consumed) with figure `figure`, radius r, the size kept or grown by r.
    std::unique_ptr<Media::ResourceBuffer> lensBlur(std::unique_ptr<Media::ResourceBuffer> input, std::int32_t figure,
                                                    std::int32_t r, bool keep);

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};  // window radius, pixels
    EffectItemNumber lightStrength{items, L"光の強さ", 32, 0, 60, 0.1};
    // The figures of the render resources by index; 1 is 円.
    EffectItemSelect shape{items, L"形状", 1, EffectItemSources::current().figureList()};
    EffectItemCheck keepSize{items, L"サイズ固定", false};

private:
    // The d × d mask of the figure; 円 with one warning per object when the figure gives none.
    std::shared_ptr<Media::ResourceBuffer> windowMask(CommonResource& shared, std::int32_t figure, std::int32_t d);
    bool shapeWarned = false;
};

}  // namespace Effect
