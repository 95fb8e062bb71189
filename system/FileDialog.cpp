/*
 * Turns a caller's path and filter text into a request for the platform's file dialog, runs it,
 * and writes the chosen path back into the same string. prepare builds what opening and saving
 * share, the save dialog then adjusts that request, and run shows it and reports whether a path
 * was chosen. The string is both input and output, so it is read completely before a result
 * replaces it. The folder picker fills a smaller request itself.
 */
#include "system/FileDialog.h"

#include <filesystem>

#include "platform/ui/FileDialog.h"
#include "system/FileDialogTemplate.h"
#include "system/FileName.h"
#include "system/ModalHost.h"
#include "system/Translation.h"

namespace Dialog {

namespace {

using Platform::Ui::FileDialogKind;
using Platform::Ui::FileDialogRequest;
using Platform::Ui::FileDialogStatus;

// Stops at an empty description. A pair counts only when both of its parts are ended by a NUL, so
// the text must carry the last pattern list's NUL within its length.
std::vector<Platform::Ui::FileFilter> parseFilter(const std::wstring& filter) {
    std::vector<Platform::Ui::FileFilter> entries;
    std::size_t at = 0;
    while (at < filter.size()) {
        const std::size_t descriptionEnd = filter.find(L'\0', at);
        if (descriptionEnd == at || descriptionEnd == std::wstring::npos) break;
        const std::size_t patternsEnd = filter.find(L'\0', descriptionEnd + 1);
        if (patternsEnd == std::wstring::npos) break;
        Platform::Ui::FileFilter entry;
        entry.description = filter.substr(at, descriptionEnd - at);
        const std::wstring patterns = filter.substr(descriptionEnd + 1, patternsEnd - descriptionEnd - 1);
        std::size_t start = 0;
        while (start <= patterns.size()) {
            // For "*.png;*.jpg" (11 characters) the first end is 5 and the next start 6; then no
            // ";" is left, end becomes 11, and start 12 ends the loop. Empty pieces are skipped.
            const std::size_t end = std::min(patterns.find(L';', start), patterns.size());
            if (end > start) entry.patterns.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        entries.push_back(std::move(entry));
        at = patternsEnd + 1;
    }
    return entries;
}

// The common preparation of the open and save dialogs.
FileDialogRequest prepare(FileDialogKind kind, const std::wstring& path, const std::wstring& filter) {
    FileDialogRequest request;
    request.kind = kind;
    request.owner = modalOwner();
    // A folder is opened as given, however long; only a name goes through the dialog's name buffer.
    const std::wstring buffer = path.substr(0, kPathLimit);
    if (!path.empty() && System::FileName::isSeparator(path.back())) {
        request.folder = path;
    } else if (!buffer.empty()) {
        const std::size_t separator = buffer.find_last_of(L"\\/");
        if (separator == std::wstring::npos) {
            request.fileName = buffer;
        } else {
            request.folder = buffer.substr(0, separator + 1);
            request.fileName = buffer.substr(separator + 1);
        }
    }
    System::FileName::normalizeSeparators(request.folder);
    request.filters = parseFilter(filter);
    // The filter follows the extension the caller's path has, also when the name buffer cuts it off.
    const std::int32_t index = System::FileName::findFilterIndex(filter, path);
    // findFilterIndex counts from 1 and the request from 0, so no match gives -1 here. With the
    // pairs "*.png" and "*.jpg;*.jpeg", the path "a.jpeg" gives index 2, filterIndex 1 and the
    // suffix "jpg", the first extension of that pair.
    request.filterIndex = index - 1;
    // The default extension comes from the entry that is selected: the matching one, else the first.
    std::wstring extension = System::FileName::getFilterExtension(filter, index > 0 ? index - 1 : 0);
    if (extension == L"*") extension.clear();
    request.defaultSuffix = extension;
    return request;
}

// Runs the dialog; a name the dialog refuses opens it once more with an empty name.
bool run(FileDialogRequest request, std::wstring& path) {
    Platform::Ui::FileDialogResult result = Platform::Ui::runFileDialog(request);
    // Retried once at most, and only when there was a name to drop; the folder, filters and panel
    // stay the same for the second opening.
    if (result.status == FileDialogStatus::InvalidFileName && !request.fileName.empty()) {
        request.fileName.clear();
        result = Platform::Ui::runFileDialog(request);
    }
    if (result.status != FileDialogStatus::Chosen) return false;
    path = result.path;
    return true;
}

}  // namespace

bool openFileDialog(std::wstring& path, const std::wstring& filter) {
    bool chosen = false;
    // The request is prepared inside the modal scope, and path is read by prepare before run may
    // overwrite it.
    runModal([&] { chosen = run(prepare(FileDialogKind::Open, path, filter), path); });
    return chosen;
}

bool saveFileDialog(std::wstring& path, const std::wstring& filter, const wchar_t* title, bool useDefaultExtension,
                    std::uint32_t extraFlags) {
    return saveFileDialog(path, filter, title, nullptr, useDefaultExtension, extraFlags);
}

bool saveFileDialog(std::wstring& path, const std::wstring& filter, const wchar_t* title, FileDialogTemplate* hook,
                    bool useDefaultExtension, std::uint32_t extraFlags) {
    bool chosen = false;
    runModal([&] {
        FileDialogRequest request = prepare(FileDialogKind::Save, path, filter);
        request.title = Window::translateDialog(title ? title : L"");
        if (!useDefaultExtension) request.defaultSuffix.clear();
        request.confirmOverwrite = (extraFlags & kOverwritePrompt) != 0;
        request.fileMustExist = (extraFlags & kFileMustExist) != 0;
        if (hook) {
            auto panel = std::make_shared<Platform::Ui::FileDialogPanel>();
            // The callbacks hold the caller's bare pointer, so the hook must outlive the dialog.
            // Since run may open the same request twice, attach must cope with being called again
            // on one hook.
            panel->opened = [hook](Platform::Ui::ControlHandle made, Platform::Ui::ControlHandle dialog,
                                   Platform::Ui::ControlHandle saveButton) { hook->attach(made, dialog, saveButton); };
            panel->procedure = [hook](Platform::Ui::ControlHandle made, Platform::Ui::DialogMessage message,
                                      std::uintptr_t wParam, std::intptr_t lParam) {
                return hook->hookProc(made, static_cast<std::uint32_t>(message), wParam, lParam);
            };
            request.panel = std::move(panel);
        }
        chosen = run(std::move(request), path);
    });
    return chosen;
}

bool selectFolder(std::wstring& path) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Folder;
    request.owner = modalOwner();
    if (!path.empty()) {
        std::wstring folder = path;
        System::FileName::normalizeSeparators(folder);
        // With an error_code, a missing or unreadable folder yields false instead of an exception,
        // and the request then names no start folder.
        std::error_code error;
        if (std::filesystem::is_directory(std::filesystem::path(folder), error)) request.folder = folder;
    }
    const Platform::Ui::FileDialogResult result = Platform::Ui::runFileDialog(request);
    if (result.status != FileDialogStatus::Chosen) return false;
    path = result.path;
    return true;
}

}  // namespace Dialog
