#pragma once
// Dialog::ConfirmTrustModule: the warnings shown before a plug-in or script file is trusted or installed and
// before a package is removed. A headline with the warning icon, the affected file or files, the malware
// warning and the restart note sit above one wide confirm button and a narrow refuse button. The dialog is a
// confirmation: only a press on the confirm button answers yes; Enter does nothing, and the refuse button,
// Escape and the close box answer no. The caller sets the title. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "window/dialog/DialogItemListView.h"
#include "window/dialog/DialogTemplate.h"

namespace Dialog {

class ConfirmTrustModule : public DialogTemplate {
public:
    // One row of the file list: one text, shown in every column.
    class PackageFileView : public DialogItemListViewBase::Item {
    public:
        explicit PackageFileView(std::wstring text) : text(std::move(text)) {}
        const wchar_t* getText(std::int32_t) override { return text.c_str(); }
        void loadEditor(std::int32_t, DialogItem&) override {}
        void storeEditor(std::int32_t, DialogItem&) override {}

        std::wstring text;
    };

    enum Marker : std::uint32_t { NoMarker = 0, Overwrite = 1, Delete = 2 };

    // A file of an installation or removal, relative to the application data folder.
    struct FileRecord {
        std::wstring path;
        std::uint32_t marker = NoMarker;
        std::uint8_t conflict = 0;  // another installed package owns the file
    };

    static constexpr const wchar_t* kInstallTitle = L"プラグイン・スクリプトのインストール";
    static constexpr const wchar_t* kUninstallTitle = L"プラグイン・スクリプトのアンインストール";
    static constexpr const wchar_t* kTrustTitle = L"スクリプト・プラグインの追加";
    static constexpr std::int32_t kFileListHeight = 128;

    // One dropped file to install (its path below the plug-in or script folder); overwrite when a file of
    // that name exists there. Over the main window.
    bool showTrust(const std::wstring& fileName, bool overwrite);
    // Several files or a package; name, information and description may be empty. Over the main window.
    bool showInstall(const std::vector<FileRecord>& files, const std::wstring& packageName,
                     const std::wstring& packageInfo, const std::wstring& packageDescription);
    // Removal of installed packages, over the list dialog it was asked from (0: over the main window).
    bool showUninstall(ControlHandle listDialog, const std::vector<FileRecord>& files, const std::wstring& packageName,
                       const std::wstring& packageInfo);
    // A plug-in or script file found that was not seen before. Over the main window.
    bool showTrustAdded(const std::wstring& fileName);

    // The markers appended to file texts: " (word)" with the word translated.
    static std::wstring overwriteMarker();
    static std::wstring deleteMarker();
    static std::wstring conflictMarker();

    // Set by the layouts, for the callers that look at what was shown.
    DialogItemListView<PackageFileView>* fileList = nullptr;

private:
    void addHeadline(const wchar_t* text, float iconScale);
    void addFileName(const std::wstring& fileName, bool overwrite);
    void addPackage(const std::wstring& packageName, const std::wstring& packageInfo);
    void addFileList(const std::vector<FileRecord>& files, bool markers);
    void addWarningLines();
    void addBoldLine(const wchar_t* text);
    bool run(const wchar_t* confirmText, const wchar_t* refuseText, Platform::Ui::WindowHandle owner);
};

// The four questions with their titles, each on a dialog of its own: true when the user confirmed.
bool confirmInstallFile(const std::wstring& fileName, bool overwrite);
bool confirmInstallPackage(const std::vector<ConfirmTrustModule::FileRecord>& files, const std::wstring& packageName,
                           const std::wstring& packageInfo, const std::wstring& packageDescription);
bool confirmUninstallPackage(ControlHandle listDialog, const std::vector<ConfirmTrustModule::FileRecord>& files,
                             const std::wstring& packageName, const std::wstring& packageInfo);
bool confirmTrustAddedFile(const std::wstring& fileName);

}  // namespace Dialog
