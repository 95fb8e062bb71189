#pragma once
// 単色化: tints the object's image towards one colour.

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class MonochromeFilter : public BuiltinEffect<MonochromeFilter> {
public:
    static constexpr wchar_t registryName[] = L"単色化";
    static constexpr char typeName[] = "class Effect::MonochromeFilter";

    MonochromeFilter() { declare(kFilter, kVideo, kVideo, L"色調整", true); }

    // Items in declaration order.
    EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
    EffectItemColor color{items, L"色", 0xffffff};
    EffectItemCheck keepLuminance{items, L"輝度を保持する", true};  // move only the chroma
};

}  // namespace Effect
