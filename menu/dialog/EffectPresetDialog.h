#pragma once
// Dialog::EffectPresetDialog: creating an effect preset: its name, label, the range of effects it takes and
// a list of the items with a tick box each (ticked: stored in the preset). The ticks live in the caller's
// records, so switching the range rebuilds the rows without losing them. Main thread only.

#include <string>
#include <vector>

#include "effect/EffectPresetManager.h"
#include "window/dialog/DialogItemListView.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

class EffectPresetDialog : public DialogTemplate {
public:
    // One item of one effect: the item's name and the effect's, both translated for the effect.
    class EffectPresetItem : public DialogItemListViewBase::Item {
    public:
        EffectPresetItem(Effect::EffectPresetTarget* effect, Effect::EffectPresetTargetItem* item);
        const wchar_t* getText(std::int32_t column) override;
        void loadEditor(std::int32_t, DialogItem&) override {}
        void storeEditor(std::int32_t, DialogItem&) override {}
        void setCheck(bool ticked) override { item->include = ticked; }
        bool getCheck() override { return item->include; }

        Effect::EffectPresetTarget* effect;
        Effect::EffectPresetTargetItem* item;

    private:
        std::wstring itemText_;
        std::wstring effectText_;
    };

    static constexpr std::int32_t kMinimumWidth = 640;

    // values.title is the title; name, label and range come back on OK (the ticks are already in
    // values.targets). The effect records of range 0 are those marked include.
    bool show(Effect::EffectPresetManager::PresetDialogValues& values);
    bool hookProcedure(ControlHandle dialog, Platform::Ui::DialogMessage message, std::uintptr_t wParam,
                       std::intptr_t lParam) override;

    DialogItemListBox* range = nullptr;
    DialogItemListView<EffectPresetItem>* list = nullptr;

private:
    void fillRows(bool all);

    Effect::EffectPresetTargetList* targets_ = nullptr;
    int shownRange_ = -1;
};

// The preset create dialog that the preset menus take (Edit::PresetAccess::showPresetMenu's presetDialog).
bool showEffectPresetDialog(Effect::EffectPresetManager::PresetDialogValues& values);

}  // namespace Dialog
