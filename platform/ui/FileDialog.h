#pragma once
// The open-file, save-file and folder dialogs of the window system. Unattended runs (Application.h) never
// show one: it takes its scripted answer (TestHooks.h), else it is cancelled, and logs its request.
// Main thread only.

#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Platform::Ui {

struct FileFilter {
    std::wstring description;
    std::vector<std::wstring> patterns;  // "*.png", "*.*"
};

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    WindowHandle owner = 0;
    std::wstring title;     // empty: the window system's own title
    std::wstring folder;    // initial folder; empty: the window system's choice
    std::wstring fileName;  // initial file name (Open, Save)
    std::vector<FileFilter> filters;
    int filterIndex = -1;           // preselected filter, from 0; -1: the first
    std::wstring defaultSuffix;     // appended to a typed name without extension (no dot); empty: none
    bool fileMustExist = false;     // Open
    bool confirmOverwrite = false;  // Save
};

enum class FileDialogStatus { Chosen, Cancelled, InvalidFileName };

struct FileDialogResult {
    FileDialogStatus status = FileDialogStatus::Cancelled;
    std::wstring path;  // the chosen file or folder
};

// A name that no file here can have (a control character, or longer than a file name may be): the dialog
// refuses to open with it and answers InvalidFileName.
bool isValidFileName(const std::wstring& name);

FileDialogResult runFileDialog(const FileDialogRequest& request);

}  // namespace Platform::Ui
