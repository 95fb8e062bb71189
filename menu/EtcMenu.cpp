#include <string>

#include "component/DataFolders.h"
#include "menu/MainMenus.h"
#include "menu/SettingDialogs.h"
#include "platform/ui/Desktop.h"
#include "system/FileName.h"
#include "system/MessageBox.h"

namespace Menu {

namespace {

void openDataFolder(const wchar_t* variable) {
    std::wstring path = variable;
    System::FileName::expand(path);
    // The shell's answer is all the user sees; a missing folder is passed on unchanged.
    Platform::Ui::openFolder(path);
}

void showVersion() {
    Dialog::MessageBoxOptions box;
    box.caption = L"バージョン情報";
    box.text = L"Mobrix Tavlek2 2.0beta38\n\nThe Mobrix Tavlek2 developers";
    box.icon = Dialog::MessageBoxIcon::Information;
    Dialog::showMessageBox(box);
}

}  // namespace

void EtcMenu::build() {
    Window::WindowMenu& menu = slot();
    // The three information lists are list view dialogs that other parts bring; greyed until then.
    for (const wchar_t* label : {L"プラグイン情報", L"スクリプト情報", L"パッケージ情報"}) {
        plainItem(
            menu, label,
            [label] {
                if (const SettingDialogOpener* opener = findSettingDialogOpener(label)) (*opener)(label);
            },
            [label] { return findSettingDialogOpener(label) != nullptr; });
    }
    menu.insertSeparator();
    {
        Window::WindowMenu folders(menu, L"アプリケーションデータ");
        for (const Component::DataFolder& entry : Component::kDataFolders) {
            const wchar_t* folder = entry.folder;
            plainItem(folders, entry.label, [folder] { openDataFolder(folder); });
        }
    }
    menu.insertSeparator();
    plainItem(menu, L"バージョン情報", &showVersion);
}

}  // namespace Menu
