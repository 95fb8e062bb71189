#pragma once
// ライト: a coloured light made from the object's own shape, outside its edges, inside them, or entering
// from the edges as a back light.

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "effects/RunningSums.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class LightFilter : public BuiltinEffect<LightFilter> {
public:
    static constexpr wchar_t registryName[] = L"ライト";
    static constexpr char typeName[] = "class Effect::LightFilter";

    // The box passes' constants (slot b0), 32 bytes.
    struct Constants {
        float color[4] = {};     // the light's colour, applied by the coverage passes
        std::int32_t range = 0;  // the box radius r
        float divive = 0;        // the weight of one texel: scale / (2r + 1)
        // How far the outer light's image grows on each side: r, or less where the grown image would pass
        // the largest side an image can have.
        std::int32_t growth[2] = {};
    };
    static_assert(sizeof(Constants) == 32);

    // Spreads from this radius on sum their boxes through running sums: a box then costs about
    // log8(side) + 2 passes of up to eight loads a pixel instead of one pass of 2r + 1 loads.
    static constexpr std::int32_t kRunningSumRadius = 24;

    struct CommonResource {
        Media::PixelShader expandHorizontal;      // all channels, 2 × growth wider
        Media::PixelShader expandVertical;        // coverage, 2 × growth taller
        Media::PixelShader horizontal;            // all channels, same size
        Media::PixelShader verticalCoverage;      // same size
        Media::PixelShader verticalTransparency;  // same size, outside fully transparent
        Media::ConstantBuffer<Constants> constants;
        RunningSums::Passes sums;  // the boxes of wide spreads
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    LightFilter() { declare(kFilter, kVideo, kVideo, L"光効果", false); }

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 300, 0.1};
    EffectItemNumber spread{items, L"拡散", 25, 0, 500, 1};     // pixels
    EffectItemNumber ratio{items, L"比率", 0, -100, 100, 0.1};  // +100 outside only, -100 inside only
    EffectItemCheck backLight{items, L"逆光", false};
    EffectItemColor color{items, L"色", 0xffffff};
};

}  // namespace Effect
