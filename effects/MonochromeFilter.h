#pragma once
// 単色化: tints the object's image towards one colour.

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Effect {

class MonochromeFilter : public BuiltinEffect<MonochromeFilter> {
public:
    static constexpr wchar_t registryName[] = L"単色化";
    static constexpr char typeName[] = "class Effect::MonochromeFilter";

    // The pass's constants (slot b0), 32 bytes.
    struct Constants {
        float level[4] = {0, 0, 0, 0};  // how far Y, U and V move towards the colour (w not read)
        float yuv[3] = {0, 0, 0};       // the colour as Y, U, V
        float padding = 0;
    };
    static_assert(sizeof(Constants) == 32);

    struct CommonResource {
        Media::PixelShader pass;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    MonochromeFilter() { declare(kFilter, kVideo, kVideo, L"色調整", true); }

    // One pass on the premultiplied colour into a new image of the input's size.
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
    EffectItemColor color{items, L"色", 0xffffff};
    EffectItemCheck keepLuminance{items, L"輝度を保持する", true};  // move only the chroma
};

}  // namespace Effect
