#pragma once
// リサイズ: scales the image in pixels, by linear enlargement and area-average reduction in two separable
// passes or by nearest-pixel scaling. Its resampler also scales finished frames for export.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Effect {

class ResizeFilter : public BuiltinEffect<ResizeFilter> {
public:
    static constexpr wchar_t registryName[] = L"リサイズ";
    static constexpr char typeName[] = "class Effect::ResizeFilter";

    ResizeFilter() { declare(kFilter, kVideo, kVideo, L"変形", false); }

    // Items in declaration order.
    EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};  // percent
    // Percent, or with ピクセル数でサイズ指定 the target size in pixels at 拡大率 100.
    EffectItemNumber x{items, L"X", 100, 0, 10000, 0.001};
    EffectItemNumber y{items, L"Y", 100, 0, 10000, 0.001};
    EffectItemCheck nearest{items, L"補間なし", false};
    EffectItemCheck pixelSize{items, L"ピクセル数でサイズ指定", false};

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Scales a finished frame into a frame of another size (the export's output size): an exact copy between
    // equal sizes, else one separable pass per axis that changes (drawing thread).
    static void resample(Media::RenderBuffer& target, Media::RenderBuffer& source);

    // The image scaled to width × height by the factors of each axis: nearest-pixel sampling, or a linear
    // (enlarging) or area-average (reducing) pass per axis whose factor is not 1 (drawing thread).
    static std::unique_ptr<Media::ResourceBuffer> scaleImage(Media::ResourceBuffer& in, std::uint32_t width,
                                                             std::uint32_t height, double fx, double fy,
                                                             bool nearestPixel);
};

}  // namespace Effect
