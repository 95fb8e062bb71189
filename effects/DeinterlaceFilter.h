#pragma once
// インターレース解除: rebuilds the rows of one field from their neighbours, or blends both fields.

#include <memory>

#include "effect/EffectItemSelect.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class DeinterlaceFilter : public BuiltinEffect<DeinterlaceFilter> {
public:
    static constexpr wchar_t registryName[] = L"インターレース解除";
    static constexpr char typeName[] = "class Effect::DeinterlaceFilter";

    // 解除方法: 0 奇数, 1 偶数, 2 二重化.
    static std::shared_ptr<const EffectItemSelect::SharedList> methodList();

    DeinterlaceFilter();

    // Items in declaration order.
    EffectItemSelect method{items, L"解除方法", 0, methodList()};
};

}  // namespace Effect
