#pragma once
// 斜めクリッピング: cuts the image along a straight line through a centre point, or keeps (positive 幅) or
// removes (negative 幅) a band around that line. The image keeps its size. Its routine also draws the
// straight-line transition masks.

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class LineClipFilter : public BuiltinEffect<LineClipFilter> {
public:
    static constexpr wchar_t registryName[] = L"斜めクリッピング";
    static constexpr char typeName[] = "class Effect::LineClipFilter";

    LineClipFilter() { declare(kFilter, kVideo, kVideo, L"クリッピング", true); }

    // Items in declaration order. The centre is in pixels from the image centre.
    EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
    EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
    EffectItemNumberGroup center{items, L"Group", {&centerX, &centerY}};
    EffectItemNumber angle{items, L"角度", 0, -3600, 3600, 0.01};  // degrees; 0 keeps the upper side
    EffectItemNumber blur{items, L"ぼかし", 1, 0, 2000, 1};        // pixels
    EffectItemNumber width{items, L"幅", 0, -2000, 2000, 1};       // pixels; 0 cuts along the line
};

}  // namespace Effect
