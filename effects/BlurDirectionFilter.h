#pragma once
// 方向ブラー: the image averaged along a line in both directions (angle 0 vertical, 90 horizontal).

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BlurDirectionFilter : public BuiltinEffect<BlurDirectionFilter> {
public:
    static constexpr wchar_t registryName[] = L"方向ブラー";
    static constexpr char typeName[] = "class Effect::BlurDirectionFilter";

    BlurDirectionFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 20, 0, 1000, 1};         // pixels
    EffectItemNumber angle{items, L"角度", 50, -3600, 3600, 0.01};  // degrees
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
