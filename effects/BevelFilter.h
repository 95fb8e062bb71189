#pragma once
// 凸エッジ: lightens the inner edges facing the light and darkens the opposite ones, so the shape looks
// raised.

#include <cstdint>
#include <memory>

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class BevelFilter : public BuiltinEffect<BevelFilter> {
public:
    static constexpr wchar_t registryName[] = L"凸エッジ";
    static constexpr char typeName[] = "class Effect::BevelFilter";

    // The edge pass's constants (slot b0), 16 bytes.
    struct Constants {
        float step[2] = {};  // towards the light, one pixel
        float depth = 0;     // the brightening of one unit of alpha difference
        std::int32_t sampleNum = 0;
    };
    static_assert(sizeof(Constants) == 16);
    struct CommonResource {
        Media::PixelShader edge;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    BevelFilter() { declare(kFilter, kVideo, kVideo, L"装飾", false); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber width{items, L"幅", 4, 0, 100, 1};  // pixels
    EffectItemNumber height{items, L"高さ", 1, 0, 3, 0.01};
    EffectItemNumber angle{items, L"角度", 45, -3600, 3600, 0.01};  // light direction, degrees
};

}  // namespace Effect
