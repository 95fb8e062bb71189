/*
 * Each dialog here is filled with its rows, run modally by create, and read back only when create
 * returns true, so a cancelled dialog leaves the caller's variables as they were. The dialog
 * object owns its items, so the values are copied out before it goes out of scope. The choice menu
 * has the same shape, with callbacks that write a local index instead of items that hold values.
 */
#include "window/dialog/OutputSettingDialogs.h"

#include <algorithm>

#include "window/model/PopupMenu.h"

namespace Dialog {

namespace {

// The entry equal to the name, else the first.
std::int32_t indexOf(const std::vector<std::wstring>& list, const std::wstring& name) {
    // The comparison is exact: "YUY2" gives 2, while "yuy2" or an empty list gives 0.
    const auto found = std::find(list.begin(), list.end(), name);
    return found == list.end() ? 0 : static_cast<std::int32_t>(found - list.begin());
}

// The dialog owns the returned list, so the pointer is good only as long as the dialog is.
DialogItemListBox* addList(DialogTemplate& dialog, const wchar_t* label, const std::vector<std::wstring>& entries,
                           std::int32_t selected) {
    DialogItemListBox* list = dialog.addListBox(label, selected);
    for (const std::wstring& entry : entries) list->addString(entry);
    return list;
}

}  // namespace

const std::vector<std::wstring>& AviFileSaveDialog::videoTypes() {
    // The order matters: a list's selected index is turned back into a name through this same
    // vector.
    static const std::vector<std::wstring> names{L"RGB24bit", L"RGBA32bit", L"YUY2"};
    return names;
}

const std::vector<std::wstring>& AviFileSaveDialog::audioTypes() {
    static const std::vector<std::wstring> names{L"PCM16bit", L"PCM(float)32bit"};
    return names;
}

bool AviFileSaveDialog::show(const std::wstring& title, ControlHandle saveDialog, std::wstring& videoType,
                             std::wstring& audioType) {
    AviFileSaveDialog dialog;
    // Only the pointer is kept, so the string must outlive create.
    dialog.title = title.c_str();
    dialog.ownerDialog = saveDialog;
    DialogItemListBox* video = addList(dialog, L"Video", videoTypes(), indexOf(videoTypes(), videoType));
    DialogItemListBox* audio = addList(dialog, L"Audio", audioTypes(), indexOf(audioTypes(), audioType));
    if (!dialog.create()) return false;
    const auto pick = [](const std::vector<std::wstring>& list, std::int32_t index, std::wstring& out) {
        // An index outside the list, such as -1, leaves the caller's name unchanged.
        if (index >= 0 && index < static_cast<std::int32_t>(list.size())) out = list[static_cast<std::size_t>(index)];
    };
    pick(videoTypes(), video->selected, videoType);
    pick(audioTypes(), audio->selected, audioType);
    return true;
}

InputIntegerDialog::InputIntegerDialog(const wchar_t* label, std::int32_t value, std::int32_t minimum,
                                       std::int32_t maximum) {
    // The item belongs to items; integer only points at it.
    integer = addItem<DialogItemInteger>(label, value, minimum, maximum);
}

bool InputIntegerDialog::show(const std::wstring& title, const wchar_t* label, std::int32_t& value,
                              std::int32_t minimum, std::int32_t maximum, ControlHandle ownerDialog) {
    // A value of 150 in a range of 1 to 100 opens as 100. std::clamp needs minimum <= maximum.
    InputIntegerDialog dialog(label, std::clamp(value, minimum, maximum), minimum, maximum);
    dialog.title = title.c_str();
    dialog.ownerDialog = ownerDialog;
    if (!dialog.create()) return false;
    value = dialog.integer->value;
    return true;
}

bool ImageSaveSettingDialog::show(const std::wstring& title, ControlHandle saveDialog, std::int32_t& transparent,
                                  std::int32_t& quality) {
    ImageSaveSettingDialog dialog;
    dialog.title = title.c_str();
    dialog.ownerDialog = saveDialog;
    // Every nonzero value selects the second entry and comes back as 1 on OK.
    DialogItemListBox* list = addList(dialog, L"PNG透明色", {L"なし", L"あり"}, transparent != 0 ? 1 : 0);
    auto* integer = dialog.addItem<DialogItemInteger>(L"JPEG品質", std::clamp(quality, 1, 100), 1, 100);
    if (!dialog.create()) return false;
    transparent = list->selected != 0 ? 1 : 0;
    quality = integer->value;
    return true;
}

std::int32_t showChoiceMenu(const std::vector<std::wstring>& items, std::int32_t checked) {
    Window::PopupMenu menu;
    std::int32_t chosen = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // chosen is captured by reference and stays -1 unless a callback runs; index is copied, so
        // that each item keeps its own.
        Window::BaseMenu::Item item =
            menu.setRadioCheck(menu.insertItem(items[i], [&chosen, index] { chosen = index; }));
        // A checked value outside the list, such as -1, marks no item.
        Window::BaseMenu::checkItem(item, index == checked);
    }
    menu.show();
    return chosen;
}

}  // namespace Dialog
