#include "app/SettingWindowHooks.h"

#include "component/setting/SettingDialogs.h"
#include "menu/dialog/InputNameLabelDialog.h"

namespace App {

void installSettingWindowHooks(Lifecycle&) {
    Component::SettingDialogs& dialogs = Component::SettingDialogs::instance();
    dialogs.nameLabel = [](const std::wstring& title, std::wstring& name, std::wstring& label,
                           const std::vector<std::wstring>& labels) {
        Dialog::InputNameLabelDialog dialog;
        dialog.title = title.c_str();
        return dialog.input(name, label, labels);
    };
    dialogs.nameLabelFolder = [](const std::wstring& title, const wchar_t* caption, std::wstring& name,
                                 std::wstring& label, const std::vector<std::wstring>& labels) {
        Dialog::InputNameLabelFolderDialog dialog;
        dialog.title = title.c_str();
        return dialog.input(caption, name, label, labels);
    };
}

}  // namespace App
