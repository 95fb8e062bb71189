#pragma once
// ローテーション (基本効果): Turns the image by quarter turns (1 clockwise, −1 counter-clockwise, 2 half a turn).

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BasicRotate : public BuiltinEffect<BasicRotate> {
public:
    static constexpr wchar_t registryName[] = L"ローテーション";
    static constexpr char typeName[] = "class Effect::BasicRotate";

    BasicRotate() { declare(kFilter, kVideo, kVideo, L"基本効果", true); }

    EffectItemNumber quarterTurns{items, L"90度回転", 0, -4, 4, 1};
};

}  // namespace Effect
