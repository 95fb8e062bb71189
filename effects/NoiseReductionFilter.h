#pragma once
// ノイズ除去: smooths small differences between neighbouring pixels and keeps the edges.

#include <memory>

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/PixelShader.h"

namespace Effect {

class NoiseReductionFilter : public BuiltinEffect<NoiseReductionFilter> {
public:
    static constexpr wchar_t registryName[] = L"ノイズ除去";
    static constexpr char typeName[] = "class Effect::NoiseReductionFilter";

    struct CommonResource {
        Media::PixelShader pass;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    NoiseReductionFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

    // One pass into a new image of the input's size.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
    EffectItemNumber range{items, L"範囲", 2, 1, 8, 1};
    EffectItemNumber threshold{items, L"しきい値", 20, 0, 200, 1};
};

}  // namespace Effect
