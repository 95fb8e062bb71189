#pragma once
// フィルタオブジェクト: a control object whose filters apply to the whole frame drawn so far by the layers
// above it, and to the sound mixed so far. It has no items of its own.

#include "effects/BuiltinEffect.h"

namespace Effect {

class FilterObject : public BuiltinEffect<FilterObject> {
public:
    FilterObject();

    // Marks its registry entry as the filter-object entry.
    void onRegister(EffectDefine& define) override;
};

}  // namespace Effect
