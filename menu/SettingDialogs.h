#pragma once
// The two dialogs only the Setting menu opens, and the openers of the other settings dialogs.
//
// Dialog::BackupDialog edits the resume, auto-backup and history settings of section "Edit"; OK stores
// them, trims both histories to their new maxima (0 to 100) and restarts or stops the auto-backup timer.
// Dialog::DislpaySettingDialog edits the Direct3D service's HighDpiMode, read at the next start.
// Main thread only.

#include <functional>
#include <string>

#include "window/dialog/DialogTemplate.h"

namespace Edit {
class ProjectCommands;
}  // namespace Edit

namespace Dialog {

class DialogItemListBox;
class DialogItemInteger;

class BackupDialog : public DialogTemplate {
public:
    explicit BackupDialog(const wchar_t* title);
    // Shows the dialog; on OK stores the values and applies them (apply). False on Cancel.
    bool show();
    // Stores the five values and applies them to the histories and the timer.
    static void apply(Edit::ProjectCommands& projects, std::int32_t editResume, std::int32_t autoBackup,
                      std::int32_t interval, std::int32_t backupMax, std::int32_t historyMax);

    DialogItemListBox* editResume = nullptr;
    DialogItemListBox* autoBackup = nullptr;
    DialogItemInteger* interval = nullptr;
    DialogItemInteger* backupMax = nullptr;
    DialogItemInteger* historyMax = nullptr;
};

class DislpaySettingDialog : public DialogTemplate {
public:
    explicit DislpaySettingDialog(const wchar_t* title);
    bool show();

    DialogItemListBox* highDpi = nullptr;
};

}  // namespace Dialog

namespace Menu {

// The settings dialogs that other parts of the program bring, by their menu label ("ショートカットキーの設定",
// ...): each opener gets the label as the dialog's title. A label without an opener gives a greyed item.
using SettingDialogOpener = std::function<void(const wchar_t* title)>;
void setSettingDialogOpener(const std::wstring& label, SettingDialogOpener opener);
const SettingDialogOpener* findSettingDialogOpener(const std::wstring& label);

}  // namespace Menu
