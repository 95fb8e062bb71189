#pragma once
// インターレース解除: rebuilds the rows of one field from their neighbours, or blends both fields.

#include <memory>

#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "media/PixelShader.h"

namespace Effect {

class DeinterlaceFilter : public BuiltinEffect<DeinterlaceFilter> {
public:
    static constexpr wchar_t registryName[] = L"インターレース解除";
    static constexpr char typeName[] = "class Effect::DeinterlaceFilter";

    // 解除方法: 0 奇数, 1 偶数, 2 二重化.
    static std::shared_ptr<const EffectItemSelect::SharedList> methodList();

    struct CommonResource {
        Media::PixelShader pass;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    DeinterlaceFilter();

    // One pass into a new image of the input's size.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemSelect method{items, L"解除方法", 0, methodList()};
};

}  // namespace Effect
