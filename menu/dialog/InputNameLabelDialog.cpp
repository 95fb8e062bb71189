/*
 * Asks for a name and a label in two variants that differ in the label field and in who chooses
 * the name's caption. Both fill the fields from the caller's strings and write back only after OK.
 */
#include "menu/dialog/InputNameLabelDialog.h"

namespace Dialog {

bool InputNameLabelDialog::input(std::wstring& name, std::wstring& label, const std::vector<std::wstring>& labels) {
    DialogItemNameText* nameItem = addItem<DialogItemNameText>(L"パレット名", name);
    DialogItemNameComboBox* labelItem = addLabelComboBox(label);
    // The known labels are set before create, so the box has them when the dialog opens.
    labelItem->list = labels;
    if (!create()) return false;
    name = nameItem->text;
    label = labelItem->text;
    return true;
}

bool InputNameLabelFolderDialog::input(const wchar_t* caption, std::wstring& name, std::wstring& label,
                                       const std::vector<std::wstring>& labels) {
    DialogItemNameText* nameItem = addItem<DialogItemNameText>(caption, name);
    auto* labelItem = addItem<DialogItemNameFolderComboBox>(L"ラベル", label);
    labelItem->list = labels;
    if (!create()) return false;
    name = nameItem->text;
    label = labelItem->text;
    return true;
}

}  // namespace Dialog
