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
#include "media/ComputeShader.h"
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

    // The running-sum window's constants (slot b0 of the row sums and of the run window), 48 bytes.
    struct RunConstants {
        float scale[4] = {};     // integer steps a unit of each channel in the row sums
        float offset[2] = {};    // output pixel to the window's corner
        std::int32_t width = 0;  // the image's size
        std::int32_t height = 0;
        std::int32_t spanCount = 0;    // runs of more than one texel, first in the list
        std::int32_t singleCount = 0;  // runs of one texel
        float inverseWeights = 0;      // 1 / the sum of the mask
        std::int32_t side = 0;         // the window's side d
    };
    static_assert(sizeof(RunConstants) == 48);

    // The reduced window's running-sum constants (slot b0 of its sums and its window), 64 bytes.
    struct ReducedConstants {
        float scale[4] = {};      // integer steps a unit of each channel in the sums
        float originX = 0;        // reduced texel position of the first lattice column (t = 0)
        float stepX = 0;          // reduced texels a pixel along x
        float originY = 0;        // reduced texel position of lattice row w = 0
        float stepY = 0;          // reduced texels a pixel along y
        std::int32_t stride = 0;  // s: the pixels between two samples of the window
        std::int32_t count = 0;   // lattice columns summed
        std::int32_t reducedWidth = 0;
        std::int32_t reducedHeight = 0;
        std::int32_t unused = 0;
        std::int32_t clampEdges = 0;  // 1: edges repeated, 0: transparent outside
        float inverseWeights = 0;     // 1 / the sum of the mask
        std::int32_t side = 0;        // the mask's side d'
    };
    static_assert(sizeof(ReducedConstants) == 64);

    // Windows up to this side are summed texel by texel; larger ones on a reduced image.
    static constexpr std::int32_t kDirectWindow = 80;
    static constexpr std::int32_t kCircle = 1;  // the figure used when 形状 gives no mask

    // Runs a window's list holds (kMaxRuns of effects/BokehFilterRuns.hlsl: 64 KiB of constants).
    static constexpr std::int32_t kMaxRuns = 4096;
    // Registers at the list's end that say where each mask row's runs start (kRowStartRegisters).
    static constexpr std::int32_t kRowStartRegisters = 64;
    // A figure drawn as a window mask, and whether any of its texels covers. Its runs: the stretches of
    // equal non-zero weight along its rows as four floats each (mask row, first column, one past the
    // last, weight), those of more than one texel first, each part in row order, in a constant buffer of
    // kMaxRuns registers whose last kRowStartRegisters say where each row's runs start in either part;
    // and the sum of the weights.
    struct Mask {
        std::shared_ptr<Media::ResourceBuffer> image;
        bool covered = false;
        Media::ConstantBufferCommon runs;
        std::int32_t spanCount = 0;
        std::int32_t singleCount = 0;
        float weights = 0;
    };

    struct CommonResource {
        Media::PixelShader expand;    // transparent outside, the image grows by the radius
        Media::PixelShader sameSize;  // edges repeated, the size kept
        Media::PixelShader sampled;   // large windows, on the reduced image
        Media::ConstantBuffer<Constants> constants;
        // Direct windows through the row sums of the image and the mask's runs.
        Media::ComputeShader rowSums;
        Media::PixelShader runsExpand;  // transparent outside
        Media::PixelShader runsKept;    // edges repeated
        Media::ConstantBuffer<RunConstants> runConstants;
        // Large windows through strided sums of the reduced image's resampled rows.
        Media::ComputeShader strideSums;
        Media::PixelShader reducedRuns;
        Media::ConstantBuffer<ReducedConstants> reducedConstants;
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
    const Mask& windowMask(CommonResource& shared, std::int32_t figure, std::int32_t d);
    // The direct window of `mask` over `input` into `output` through the row sums of `input`; offX, offY
    // place the window's corner as the direct passes' offset does.
    void runWindow(CommonResource& shared, const Mask& mask, Media::ResourceBuffer& input,
                   Media::ResourceBuffer& output, float offX, float offY, bool keep);
    // The reduced window of `mask` over `reduced` into `output` through strided sums sumsWidth wide, with
    // the constants already in the common resource's reducedConstants.
    void reducedRunWindow(CommonResource& shared, const Mask& mask, Media::ResourceBuffer& reduced,
                          Media::ResourceBuffer& output, std::uint32_t sumsWidth);
    bool shapeWarned = false;
};

}  // namespace Effect
