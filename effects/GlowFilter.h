#pragma once
// グロー: the bright parts of the object spread as a soft halo or as star-shaped streaks.

#include <cstdint>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"
#include "media/ConstantBufferCommon.h"
#include "media/PixelShader.h"

namespace Media {
class ResourceBuffer;
}

namespace Effect {

class GlowFilter : public BuiltinEffect<GlowFilter> {
public:
    static constexpr wchar_t registryName[] = L"グロー";
    static constexpr char typeName[] = "class Effect::GlowFilter";

    // 形状 values.
    static constexpr std::int32_t kShapeNormal = 0;  // a halo; the others are streaks
    static constexpr std::int32_t kShapeLine = 6;

    // 通常 (0), クロス(4本) ... クロス(12本), ライン (6).
    static std::shared_ptr<const EffectItemSelect::SharedList> shapeList();

    // The streak pass's constants (slot b0), 32 bytes.
    struct Constants {
        float offset[2] = {};  // output pixel to light pixel
        float step[2] = {};    // one sample along the streak
        float stepRatio = 1;   // the backward arm's length relative to the forward one
        std::int32_t sampleNum = 0;
        float padding[2] = {};
    };
    static_assert(sizeof(Constants) == 32);
    struct CommonResource {
        Media::PixelShader streak;
        Media::ConstantBuffer<Constants> constants;
    };
    static std::shared_ptr<CommonResource> makeCommonResource();

    GlowFilter();

    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // Reads only its input: inside a filter object it may be given the frame itself.
    bool readsFrameWhileFiltering() const override { return false; }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 40, 0, 500, 0.01};
    EffectItemNumber spread{items, L"拡散", 50, 0, 500, 1};         // pixels
    EffectItemNumber angle{items, L"角度", 25, -3600, 3600, 0.01};  // degrees, of the streaks
    EffectItemNumber threshold{items, L"しきい値", 80, 0, 200, 0.1};
    EffectItemNumber ratio{items, L"比率", 100, 0, 100, 0.1};  // length of the secondary streaks
    EffectItemNumber blur{items, L"ぼかし", 1, 0, 50, 1};
    EffectItemSelect shape{items, L"形状", 1, shapeList()};
    EffectItemColor lightColor{items, L"光色", 0x000000, EffectItemColor::kTypeOptional};  // starts unset
    EffectItemCheck lightOnly{items, L"光成分のみ", false};
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
