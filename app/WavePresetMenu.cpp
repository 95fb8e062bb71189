/*
 * Builds a popup menu from the preset table of the waveform effect and applies the chosen row as
 * one edit. Installing puts showWavePresetMenu in the effect's static slot; a chosen row then runs
 * applyPreset, which opens an update section, records the effect for undo and only then changes
 * it.
 */
#include "app/WavePresetMenu.h"

#include <algorithm>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effects/WaveImageInput.h"
#include "system/Singleton.h"
#include "window/model/PopupMenu.h"

namespace App {

namespace {

void applyPreset(Effect::WaveImageInput& effect, const Effect::WaveImageInput::Preset& row) {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    // The undo record needs the shared effect: it is one of the setting window's object's effects.
    std::shared_ptr<Effect::EffectBase> shared;
    // The local shared_ptr keeps the focus object alive while its effects are searched.
    if (const std::shared_ptr<Edit::Object> object = section.scene ? section.scene->focusObject.load() : nullptr) {
        const auto found = std::find_if(object->effects.begin(), object->effects.end(),
                                        [&](const auto& e) { return e.get() == &effect; });
        if (found != object->effects.end()) shared = *found;
    }
    // Pushed before applyPreset below, so the record is made while the effect still has its old
    // values.
    if (shared) section.openUndoGroup().pushEffectUpdate(shared);
    effect.applyPreset(row);
    section.refreshSettingValues = 1;
    section.notifyObjectUpdated = 1;
}

}  // namespace

void showWavePresetMenu(Effect::WaveImageInput& effect) {
    Window::PopupMenu menu;
    // Both captures are references, so the effect and the preset rows must live until the chosen
    // action has run.
    for (const Effect::WaveImageInput::Preset& row : Effect::WaveImageInput::presets())
        menu.insertItem(row.name, [&effect, &row] { applyPreset(effect, row); });
    menu.show();
}

void installWavePresetMenu() { Effect::WaveImageInput::presetMenu = showWavePresetMenu; }

void removeWavePresetMenu() { Effect::WaveImageInput::presetMenu = {}; }

}  // namespace App
