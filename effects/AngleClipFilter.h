#pragma once
// 扇クリッピング: cuts a fan (a circular sector) out of the image around a centre point. The image keeps
// its size. Its routine also draws the clock-hand transition masks.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class AngleClipFilter : public BuiltinEffect<AngleClipFilter> {
public:
    static constexpr wchar_t registryName[] = L"扇クリッピング";
    static constexpr char typeName[] = "class Effect::AngleClipFilter";

    AngleClipFilter() { declare(kFilter, kVideo, kVideo, L"クリッピング", true); }

    // Items in declaration order. The centre is in pixels from the image centre; angles in degrees.
    EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber baseAngle{items, L"基準角", 0, -3600, 3600, 0.01};
    EffectItemNumber rangeAngle{items, L"範囲角", 90, -360, 360, 0.01};
    EffectItemNumber blur{items, L"ぼかし", 1, 0, 2000, 1};  // pixels
    EffectItemCheck centred{items, L"基準角を中央にする", false};
};

}  // namespace Effect
