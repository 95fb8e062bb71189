/*
 * Two settings dialogs and a table of dialog openers. Each dialog's constructor fills its controls
 * from the current options, or from fallback values when the service is absent; show runs the
 * dialog and writes the controls back only when create answers true. The table maps a menu label
 * to the function that opens its dialog, and a label without an entry counts as not available.
 */
#include "menu/SettingDialogs.h"

#include <algorithm>
#include <map>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "media/Direct3DService.h"
#include "system/Singleton.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

namespace {

Edit::EditService* edit() { return System::Singleton<Edit::EditService>::instance(); }

// The option's value is the list index itself: 0 selects 無効 and 1 selects 有効, so the two strings
// must keep this order.
DialogItemListBox* offOn(DialogTemplate& dialog, const wchar_t* label, std::int32_t selected) {
    DialogItemListBox* box = dialog.addListBox(label, selected);
    box->addString(L"無効");
    box->addString(L"有効");
    return box;
}

}  // namespace

BackupDialog::BackupDialog(const wchar_t* dialogTitle) {
    title = dialogTitle;
    Edit::EditService* service = edit();
    // The options belong to the service; the pointer is used only while the controls are being
    // filled.
    const Edit::EditOptions* options = service ? &service->options() : nullptr;
    editResume = offOn(*this, L"編集レジューム", options ? options->editResume.value() : 0);
    autoBackup = offOn(*this, L"自動バックアップ", options ? options->autoBackup.value() : 1);
    interval = addItem<DialogItemInteger>(L"バックアップの間隔(分)", options ? options->autoBackupInterval.value() : 5,
                                          1, 1000);
    backupMax = addItem<DialogItemInteger>(L"バックアップファイルの最大数",
                                           options ? options->autoBackupFileMax.value() : 20, 1, 100);
    historyMax =
        addItem<DialogItemInteger>(L"ファイル履歴の最大数", options ? options->historyFileMax.value() : 10, 1, 100);
}

bool BackupDialog::show() {
    if (!create()) return false;
    if (Edit::ProjectCommands* projects = System::Singleton<Edit::ProjectCommands>::instance())
        apply(*projects, editResume->selected, autoBackup->selected, interval->value, backupMax->value,
              historyMax->value);
    return true;
}

// Works on plain numbers instead of the controls, so it needs no open dialog. The options are
// stored first, then both histories are brought in line with them.
void BackupDialog::apply(Edit::ProjectCommands& projects, std::int32_t resume, std::int32_t backup,
                         std::int32_t minutes, std::int32_t backups, std::int32_t history) {
    Edit::EditOptions& options = projects.edit.options();
    options.editResume = resume;
    options.autoBackup = backup;
    options.autoBackupInterval = minutes;
    options.autoBackupFileMax = backups;
    options.historyFileMax = history;
    // The clamp covers callers other than the dialog, whose field already limits the value to 1 to
    // 100. A history of 250 would be stored as 250 in the options but cap the list at 100.
    projects.projectHistory.setMaxCount(std::clamp(history, 0, 100));
    // Trimming follows the new maximum, so that entries beyond a lowered limit go now and not at
    // some later change.
    projects.projectHistory.trim();
    projects.backupHistory.setMaxCount(std::clamp(backups, 0, 100));
    projects.backupHistory.trim();
    // Comes after the backup switch and interval have been stored, so the timer update can see the
    // new values.
    projects.backupHistory.updateTimer();
}

DislpaySettingDialog::DislpaySettingDialog(const wchar_t* dialogTitle) {
    title = dialogTitle;
    const Media::Direct3DService* d3d = System::Singleton<Media::Direct3DService>::instance();
    // The list index is the stored mode: 0 for the fixed size, 1 for the enlarged one, which is
    // also the choice shown without a Direct3D service.
    highDpi = addListBox(L"高DPI表示", d3d ? d3d->highDpiMode.value() : 1);
    highDpi->addString(L"固定サイズ表示");
    highDpi->addString(L"拡大サイズ表示");
    addStatic(L"アプリケーションの再起動後に反映されます");
}

bool DislpaySettingDialog::show() {
    if (!create()) return false;
    if (Media::Direct3DService* d3d = System::Singleton<Media::Direct3DService>::instance())
        d3d->highDpiMode = highDpi->selected;
    // The views that follow the cursor draw again.
    if (Edit::EditService* service = edit(); service && service->getCurrentScene())
        service->setCurrentFrame(service->getCurrentScene()->getCursorFrame());
    return true;
}

}  // namespace Dialog

namespace Menu {

namespace {

// A static inside the function is created on first use, so an opener can be registered before
// other globals are ready.
std::map<std::wstring, SettingDialogOpener>& openers() {
    static std::map<std::wstring, SettingDialogOpener> table;
    return table;
}

}  // namespace

// An empty opener removes the label, so a lookup then gives null instead of a function that cannot
// be called.
void setSettingDialogOpener(const std::wstring& label, SettingDialogOpener opener) {
    if (opener)
        openers()[label] = std::move(opener);
    else
        openers().erase(label);
}

// The pointer leads into the map. Adding other labels leaves it valid, but removing this label
// does not, so look it up again for each use instead of keeping it.
const SettingDialogOpener* findSettingDialogOpener(const std::wstring& label) {
    const auto found = openers().find(label);
    return found == openers().end() ? nullptr : &found->second;
}

}  // namespace Menu
