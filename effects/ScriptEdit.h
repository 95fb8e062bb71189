#pragma once
// スクリプト制御: a filter whose script the user types into its one text item; the object's image is handed
// to the script engine and what the script makes of it goes on down the chain.

#include "effect/EffectItemText.h"
#include "effects/BuiltinEffect.h"

namespace Effect {

class ScriptEdit : public BuiltinEffect<ScriptEdit> {
public:
    static constexpr wchar_t registryName[] = L"スクリプト制御";
    static constexpr char typeName[] = "class Effect::ScriptEdit";

    ScriptEdit() { declare(kFilter, kVideo, kVideo, L"アニメーション効果", false); }

    // Items in declaration order. The script is read from the item at every run.
    EffectItemText script{items, L"スクリプト"};
};

}  // namespace Effect
