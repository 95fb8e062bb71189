#pragma once
// 放射ブラー: every pixel is averaged along its path towards a centre point. Its routine is shared with
// the flash filter and a scene-change kernel through the registered prototype.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BlurFilter : public BuiltinEffect<BlurFilter> {
public:
    static constexpr wchar_t registryName[] = L"放射ブラー";
    static constexpr char typeName[] = "class Effect::BlurFilter";

    BlurFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    // Items in declaration order.
    EffectItemNumber range{items, L"範囲", 20, 0, 80, 0.01};  // streak length, percent of the distance
    EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.1};     // centre, pixels from the image centre
    EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.1};
    EffectItemCheck keepSize{items, L"サイズ固定", false};
};

}  // namespace Effect
