/*
 * Builds the warning questions for plug-in and script files out of one small set of row helpers.
 * Each show method adds its rows from top to bottom in the order of its calls and ends in run,
 * which adds the two buttons, opens the dialog and returns the answer. The show methods add rows
 * and never remove them, so each confirm function below makes a fresh dialog, sets its title and
 * asks one question with it.
 */
#include "menu/dialog/ConfirmTrustModule.h"

#include <cmath>
#include <memory>

#include "window/dialog/DialogItems.h"

namespace Dialog {

namespace Ui = Platform::Ui;

namespace {

constexpr const wchar_t* kInstallHeadline = L"下記のプラグインまたはスクリプトのファイルをインストールします";
constexpr const wchar_t* kUninstallHeadline = L"下記のプラグインまたはスクリプトのファイルをアンインストールします";
constexpr const wchar_t* kAddedHeadline = L"下記のプラグインまたはスクリプトのファイルが追加されています";
constexpr const wchar_t* kWarning1 =
    L"プラグインやスクリプトは有用ですがマルウェア等のプログラムが含まれるリスクがあります";
constexpr const wchar_t* kWarning2 = L"信頼できる開発元から提供されていることを確認して使用してください";
constexpr const wchar_t* kInstallRestart = L"※インストール後にアプリケーションを再起動します";
constexpr const wchar_t* kUninstallRestart = L"※アンインストール後にアプリケーションを再起動します";
constexpr const wchar_t* kDeleteIfUnused = L"※使用しない場合はファイルを削除してください";
constexpr const wchar_t* kTrustConfirm = L"このプラグイン・スクリプトを信頼して使用する";
constexpr const wchar_t* kUninstallConfirm = L"このプラグイン・スクリプトをアンインストールする";
// The icon is drawn from pixels of this side and scaled to its row.
constexpr int kIconPixels = 64;

// Only the word goes through translate; the leading space and the brackets are added afterwards,
// so they are no part of the text that is looked up.
std::wstring marker(const wchar_t* word) { return L" (" + translate(word) + L")"; }

}  // namespace

std::wstring ConfirmTrustModule::overwriteMarker() { return marker(L"上書き"); }
std::wstring ConfirmTrustModule::deleteMarker() { return marker(L"削除"); }
std::wstring ConfirmTrustModule::conflictMarker() { return marker(L"パッケージの競合"); }

// The layouts naming a single file pass a scale of 1.0, the ones with a file list 2.25.
void ConfirmTrustModule::addHeadline(const wchar_t* text, float iconScale) {
    DialogItemStatic* headline = addStatic(nullptr, text);
    headline->icon = Ui::warningIconPixels(kIconPixels);
    // Without pixels the side is set to 0, so that the item never states a size of 64 for an empty
    // icon.
    headline->iconPixels = headline->icon.empty() ? 0 : kIconPixels;
    headline->iconScale = iconScale;
}

// The marker is joined to the name before the row is made, so both share one bold, bordered row:
// "a.lua" with overwrite reads "a.lua (上書き)" where the word has no translation.
void ConfirmTrustModule::addFileName(const std::wstring& fileName, bool overwrite) {
    DialogItemStatic* name = addStatic(nullptr, overwrite ? fileName + overwriteMarker() : fileName);
    name->bold = 1;
    name->extraStyle = Ui::StyleBorder;
}

// An empty name or information adds no row at all, so files without a package leave no gap under
// the headline.
void ConfirmTrustModule::addPackage(const std::wstring& packageName, const std::wstring& packageInfo) {
    if (!packageName.empty()) addStatic(nullptr, packageName)->bold = 1;
    if (!packageInfo.empty()) addStatic(nullptr, packageInfo);
}

// Builds one row per file in the order given. With markers off, the overwrite and delete words are
// left out, but a conflict is still shown. The marker is compared as a whole value, so a file gets
// at most one of the two words, and the conflict word may follow it: path, then " (削除)", then "
// (パッケージの競合)" when untranslated.
void ConfirmTrustModule::addFileList(const std::vector<FileRecord>& files, bool markers) {
    fileList = addListView<PackageFileView>(kFileListHeight, false, false);
    fileList->addColumn(L"");
    for (const FileRecord& file : files) {
        std::wstring text = file.path;
        if (markers && file.marker == Overwrite) text += overwriteMarker();
        if (markers && file.marker == Delete) text += deleteMarker();
        if (file.conflict) text += conflictMarker();
        fileList->addRow(std::make_unique<PackageFileView>(std::move(text)));
    }
}

void ConfirmTrustModule::addWarningLines() {
    addStatic(nullptr, kWarning1);
    addStatic(nullptr, kWarning2);
}

void ConfirmTrustModule::addBoldLine(const wchar_t* text) { addStatic(nullptr, text)->bold = 1; }

// Must be the last step of a layout: the buttons follow the rows already added, and create opens
// the dialog with what is there. The mode is set before create so that it holds while the dialog
// is open.
bool ConfirmTrustModule::run(const wchar_t* confirmText, const wchar_t* refuseText, Ui::WindowHandle owner) {
    addConfirmButton(confirmText, refuseText);
    mode = Confirmation;
    return create(0, owner);
}

bool ConfirmTrustModule::showTrust(const std::wstring& fileName, bool overwrite) {
    addHeadline(kInstallHeadline, 1.0f);
    addMargin(4);
    addFileName(fileName, overwrite);
    addMargin(8);
    addWarningLines();
    addMargin(4);
    addBoldLine(kInstallRestart);
    addMargin(8);
    return run(kTrustConfirm, L"インストールしない", 0);
}

bool ConfirmTrustModule::showInstall(const std::vector<FileRecord>& files, const std::wstring& packageName,
                                     const std::wstring& packageInfo, const std::wstring& packageDescription) {
    addHeadline(kInstallHeadline, 2.25f);
    addMargin(4);
    addPackage(packageName, packageInfo);
    // The description gets a text item with a fixed height of 128, so its length does not change
    // the height asked for; an empty one adds nothing.
    if (!packageDescription.empty()) addItem<DialogItemStaticText>(nullptr, packageDescription)->height = 128;
    addFileList(files, true);
    addMargin(8);
    addWarningLines();
    addMargin(4);
    addBoldLine(kInstallRestart);
    addMargin(8);
    return run(kTrustConfirm, L"インストールしない", 0);
}

// The malware warning is left out here, since the files are going away; only the restart note
// stands above the buttons.
bool ConfirmTrustModule::showUninstall(ControlHandle listDialog, const std::vector<FileRecord>& files,
                                       const std::wstring& packageName, const std::wstring& packageInfo) {
    // The list dialog is handed over through this member, because run gets 0 as its owner window.
    // It has to be set before run opens the dialog.
    ownerDialog = listDialog;
    addHeadline(kUninstallHeadline, 2.25f);
    addMargin(4);
    addPackage(packageName, packageInfo);
    // A removal replaces nothing: only the conflict marker applies.
    addFileList(files, false);
    addMargin(8);
    addBoldLine(kUninstallRestart);
    addMargin(8);
    return run(kUninstallConfirm, L"アンインストールしない", 0);
}

// Asks about a file that is already in place: there is no overwrite marker and no restart note,
// and the last line tells the user to delete the file if it is not wanted.
bool ConfirmTrustModule::showTrustAdded(const std::wstring& fileName) {
    addHeadline(kAddedHeadline, 1.0f);
    addMargin(4);
    addFileName(fileName, false);
    addMargin(8);
    addWarningLines();
    addMargin(4);
    addBoldLine(kDeleteIfUnused);
    addMargin(8);
    return run(kTrustConfirm, L"使用しない", 0);
}

bool confirmInstallFile(const std::wstring& fileName, bool overwrite) {
    ConfirmTrustModule dialog;
    dialog.title = ConfirmTrustModule::kInstallTitle;
    return dialog.showTrust(fileName, overwrite);
}

// Passes empty package texts on as they are; showInstall leaves out the rows for them.
bool confirmInstallPackage(const std::vector<ConfirmTrustModule::FileRecord>& files, const std::wstring& packageName,
                           const std::wstring& packageInfo, const std::wstring& packageDescription) {
    ConfirmTrustModule dialog;
    dialog.title = ConfirmTrustModule::kInstallTitle;
    return dialog.showInstall(files, packageName, packageInfo, packageDescription);
}

bool confirmUninstallPackage(ControlHandle listDialog, const std::vector<ConfirmTrustModule::FileRecord>& files,
                             const std::wstring& packageName, const std::wstring& packageInfo) {
    ConfirmTrustModule dialog;
    dialog.title = ConfirmTrustModule::kUninstallTitle;
    return dialog.showUninstall(listDialog, files, packageName, packageInfo);
}

bool confirmTrustAddedFile(const std::wstring& fileName) {
    ConfirmTrustModule dialog;
    dialog.title = ConfirmTrustModule::kTrustTitle;
    return dialog.showTrustAdded(fileName);
}

}  // namespace Dialog
