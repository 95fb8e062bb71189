#pragma once
// 座標 (基本効果): Moves the object: X, Y and Z are added to its position.

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class BasicMove : public BuiltinEffect<BasicMove> {
public:
    static constexpr wchar_t registryName[] = L"座標";
    static constexpr char typeName[] = "class Effect::BasicMove";

    BasicMove() { declare(kFilter, kVideo, kVideo, L"基本効果", false); }

    // Items in declaration order.
    EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
    EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
    EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
    EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
};

}  // namespace Effect
