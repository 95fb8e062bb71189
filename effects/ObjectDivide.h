#pragma once
// オブジェクト分割: cuts the image into a grid of pieces, each drawn as a separate object where it lay.

#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ObjectDivide : public BuiltinEffect<ObjectDivide> {
public:
    static constexpr wchar_t registryName[] = L"オブジェクト分割";
    static constexpr char typeName[] = "class Effect::ObjectDivide";

    ObjectDivide() { declare(kFilter, kVideo, kVideo, L"配置", false); }

    // Items in declaration order.
    EffectItemNumber columns{items, L"横分割数", 10, 1, 100, 1};
    EffectItemNumber rows{items, L"縦分割数", 10, 1, 100, 1};
};

}  // namespace Effect
