#pragma once
// シャープ: sharpens the object's image by unsharp masking against a blurred copy.

#include <memory>

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class ShapeFilter : public BuiltinEffect<ShapeFilter> {
public:
    static constexpr wchar_t registryName[] = L"シャープ";
    static constexpr char typeName[] = "class Effect::ShapeFilter";

    struct CommonResource {
        Media::PixelShader pass;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    ShapeFilter() { declare(kFilter, kVideo, kVideo, L"加工", true); }

    // Unsharp masking against a copy blurred by the registered ぼかし at a fixed size; without a registered
    // ぼかし it throws "default effect not found", which fails only the object.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 50, 0, 800, 0.1};
    EffectItemNumber range{items, L"範囲", 5, 0, 100, 1};  // blur radius in pixels
};

}  // namespace Effect
