#pragma once
// オブジェクト分割: cuts the image into a grid of pieces, each drawn as a separate object where it lay.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ObjectDivide : public BuiltinEffect<ObjectDivide> {
public:
    ObjectDivide();

    // Items in declaration order.
    EffectItemNumber columns{items, L"横分割数", 10, 1, 100, 1};
    EffectItemNumber rows{items, L"縦分割数", 10, 1, 100, 1};
};

}  // namespace Effect
