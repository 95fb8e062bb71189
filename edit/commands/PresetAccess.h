#pragma once
// The edit model's side of effect presets and palettes. The effect library sits below the edit model and
// sees an object only through Effect::PresetObject and the edit section only through the functions given
// here; this file provides both over the edit service, and the dialogs and menus the preset and palette
// operations show.
//
// Applying a preset is one edit command: one edit section on the current scene with one undo group, so a
// single undo gives back the exact previous effect lists and values of every object it changed.
// Main thread only.

#include <memory>

#include "effect/EffectPresetManager.h"
#include "effect/PaletteManager.h"

namespace Effect {
class EffectBase;
class EffectDefine;
}  // namespace Effect

namespace Edit {

class Object;

// An Edit::Object as the preset operations see it. The record functions push undo records into the undo
// group of the open edit section (a record asked for outside one throws, as it could never be undone).
class PresetObject : public Effect::PresetObject {
public:
    explicit PresetObject(std::shared_ptr<Object> object);

    std::vector<std::shared_ptr<Effect::EffectBase>> effects() const override;
    std::uint32_t sectionCount() const override;
    void recordEffectList() override;
    void recordEffectValues(const std::shared_ptr<Effect::EffectBase>& effect) override;
    void removeLastEffect() override;
    // Sets the effect of that key through the object's own registry.
    std::shared_ptr<Effect::EffectBase> setEffect(Effect::EffectDefine& define) override;
    void tidyEffects() override;

    const std::shared_ptr<Object>& object() const { return object_; }

private:
    std::shared_ptr<Object> object_;
};

class PresetAccess {
public:
    // runEdit: the edit command around applying a preset (edit counted, player stopped, exclusive section
    // on the current scene, one undo group, the object as target, the setting window rebuilt, the time,
    // colour and text windows refreshed, object-updated raised at the close). otherSelected: the other
    // selected objects of the current scene.
    static Effect::PresetEditAccess editAccess();
    // The preset menu as a popup menu, the overwrite question and the error dialogs. The create dialog
    // belongs to the object setting window, which adds it (without one, creating counts as cancelled).
    static Effect::EffectPresetManager::Ui presetUi();
    // The palette manager's error, exception and question dialogs, and the edit section of a parameter
    // change around its reloads (the section's body runs alone while there is no edit service).
    static Effect::PaletteManager::Ui paletteUi();

    // Shows the preset menu of an effect of the object and runs the chosen command, with the registry
    // service, presetUi (its presetDialog replaced when one is given) and editAccess.
    static void showPresetMenu(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                               bool all,
                               std::function<bool(Effect::EffectPresetManager::PresetDialogValues&)> presetDialog = {});
};

}  // namespace Edit
