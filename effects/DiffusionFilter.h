#pragma once
// 拡散光: a soft, brightened copy of the object laid over it.

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class DiffusionFilter : public BuiltinEffect<DiffusionFilter> {
public:
    static constexpr wchar_t registryName[] = L"拡散光";
    static constexpr char typeName[] = "class Effect::DiffusionFilter";

    // Its constants sit in the built-in list's shared 16 bytes: int32 pair offset, float level.
    struct CommonResource {
        Media::PixelShader diffusion;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    DiffusionFilter() { declare(kFilter, kVideo, kVideo, L"光効果", true); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 50, 0, 100, 0.1};
    EffectItemNumber spread{items, L"拡散", 12, 0, 500, 1};  // blur radius, pixels
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
