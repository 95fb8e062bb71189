#pragma once
// スクリプト制御: a filter whose script the user types into its one text item; the object's image is handed
// to the script engine and what the script makes of it goes on down the chain.

#include "effect/EffectItemText.h"
#include "effects/BuiltinEffect.h"
#include "effects/ScriptEffect.h"

namespace Effect {

class ScriptEdit : public BuiltinEffect<ScriptEdit, ScriptEffect> {
public:
    static constexpr wchar_t registryName[] = L"スクリプト制御";
    static constexpr char typeName[] = "class Effect::ScriptEdit";

    ScriptEdit() { declare(kFilter, kVideo, kVideo, L"アニメーション効果", false); }

    // Items in declaration order. The script is read from the item at every run.
    EffectItemText script{items, L"スクリプト"};

    // The shared resource holds only the default engine (the text comes from the items at every run).
    static std::shared_ptr<CommonResource> makeCommonResource();
    void createResource() override;
    void shareResource(const EffectBase& prototype) override;

    // Runs the item's text on a fresh restricted state (project text never gets the system libraries).
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
};

}  // namespace Effect
