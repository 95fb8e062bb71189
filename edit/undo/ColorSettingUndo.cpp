/*
 * Lets undo records reach the colour window without keeping it alive. Window and records share one
 * heap cell holding the window's address; the destructor clears it, and capture and restore test
 * it first.
 */
#include "edit/undo/ColorSettingUndo.h"

#include "edit/UpdateSection.h"

namespace Component {

ColorSettingUndoTarget::ColorSettingUndoTarget() : live_(std::make_shared<ColorSettingUndoTarget*>(this)) {}

// A copy gets its own cell; sharing one would let either destructor cut off the other's records.
ColorSettingUndoTarget::ColorSettingUndoTarget(const ColorSettingUndoTarget&) : ColorSettingUndoTarget() {}

ColorSettingUndoTarget::~ColorSettingUndoTarget() { *live_ = nullptr; }

void ColorSettingUndoUpdate::capture(const ColorSetting& setting) {
    if (const ColorSettingUndoTarget* window = setting.window()) window->getUndoColors(current, previous);
}

// True means the two states differ; neither is modified.
bool ColorSettingUndoUpdate::commit(ColorSettingUndoUpdate& before, ColorSettingUndoUpdate& after) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(before.current[i] == after.current[i])) return true;
        if (!(before.previous[i] == after.previous[i])) return true;
    }
    return false;
}

void ColorSettingUndoUpdate::restore(Edit::UpdateSection& section, const std::shared_ptr<ColorSetting>& setting) const {
    section.refreshSettingValues = 1;
    section.refreshColorSetting = 1;
    if (ColorSettingUndoTarget* window = setting->window()) window->setUndoColors(current, previous);
}

}  // namespace Component
