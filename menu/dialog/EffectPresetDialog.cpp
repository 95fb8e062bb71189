/*
 * Shows the items an effect preset can take and lets the user tick them. The rows point straight
 * into the caller's target records, so a tick is written there at once, while name, label and
 * range are copied back only after OK. When the range box changes, hookProcedure has fillRows
 * rebuild the rows from the same records.
 */
#include "menu/dialog/EffectPresetDialog.h"

#include <memory>

#include "effect/EffectTranslation.h"

namespace Dialog {

namespace Ui = Platform::Ui;

EffectPresetDialog::EffectPresetItem::EffectPresetItem(Effect::EffectPresetTarget* effectRecord,
                                                       Effect::EffectPresetTargetItem* itemRecord)
    : effect(effectRecord), item(itemRecord) {}

// Each column has its own buffer, so the pointer returned for one column outlasts a call for the
// other; a new call for the same column replaces its text.
const wchar_t* EffectPresetDialog::EffectPresetItem::getText(std::int32_t column) {
    if (column == 0) {
        itemText_ = Effect::translateInSection(item->name, effect->key);
        return itemText_.c_str();
    }
    // The name the effect goes by everywhere else: its own section's word first, as the title has it.
    effectText_ = Effect::translateInSection(effect->key, effect->key);
    return effectText_.c_str();
}

// Rows keep raw pointers into targets_, so its target and item vectors must not grow or shrink
// while the list is in use. With two targets of three items each and only one marked include,
// range 0 gives 3 rows and range 1 gives 6.
void EffectPresetDialog::fillRows(bool all) {
    list->rows.clear();
    for (Effect::EffectPresetTarget& target : targets_->targets) {
        if (!all && !target.include) continue;
        for (Effect::EffectPresetTargetItem& item : target.items)
            list->addRow(std::make_unique<EffectPresetItem>(&target, &item));
    }
    shownRange_ = all ? 1 : 0;
}

bool EffectPresetDialog::show(Effect::EffectPresetManager::PresetDialogValues& values) {
    targets_ = &values.targets;
    title = values.title.c_str();
    auto* name = addItem<DialogItemNameText>(L"プリセット名", values.name);
    DialogItemNameComboBox* label = addLabelComboBox(values.label);
    label->list = values.labels;
    range = addListBox(L"対象範囲", values.all ? 1 : 0);
    range->addString(L"自身の項目のみ");
    range->addString(L"自身以降のフィルタ効果を含める");
    list = addListView<EffectPresetItem>(480, false, true);
    list->tickBoxes = 1;
    list->addColumn(L"対象項目", 400);
    list->addColumn(L"", 200);
    fillRows(values.all);
    message = L"対象項目から外すとプリセット適用時に元の値が維持されます";
    if (!create(kMinimumWidth)) return false;
    values.name = name->text;
    values.label = label->text;
    values.all = range->selected != 0;
    return true;
}

// The high word of wParam carries the notification code and lParam the control it came from.
// Returns true only when the rows were rebuilt.
bool EffectPresetDialog::hookProcedure(ControlHandle, Ui::DialogMessage message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
    if (message != Ui::DialogMessage::Command || (wParam >> 16) != Ui::NotifySelectionChanged) return false;
    if (!range || static_cast<ControlHandle>(lParam) != range->control || !list || !list->control) return false;
    const int chosen = Ui::comboSelection(range->control);
    // No selection, or the range already shown, needs no rebuild.
    if (chosen < 0 || chosen == shownRange_) return false;
    // An open cell edit has to end first, because fillRows destroys the rows it could belong to.
    list->endCellEdit();
    fillRows(chosen != 0);
    list->reloadRows();
    return true;
}

bool showEffectPresetDialog(Effect::EffectPresetManager::PresetDialogValues& values) {
    EffectPresetDialog dialog;
    return dialog.show(values);
}

}  // namespace Dialog
