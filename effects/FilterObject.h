#pragma once
// フィルタオブジェクト: a control object whose filters apply to the whole frame drawn so far by the layers
// above it, and to the sound mixed so far. It has no items of its own.

#include "effects/BuiltinEffect.h"

namespace Effect {

class FilterObject : public BuiltinEffect<FilterObject> {
public:
    static constexpr wchar_t registryName[] = L"フィルタオブジェクト";
    static constexpr char typeName[] = "class Effect::FilterObject";

    FilterObject();

    // Marks its registry entry as the filter-object entry.
    void onRegister(EffectDefine& define) override;
};

}  // namespace Effect
