#pragma once
// 透明度 (基本効果): Fades the object by 透明度 percent.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BasicAlpha : public BuiltinEffect<BasicAlpha> {
public:
    BasicAlpha();

    EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
};

}  // namespace Effect
