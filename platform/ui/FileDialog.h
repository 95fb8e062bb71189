#pragma once
// The open-file, save-file and folder dialogs of the window system. A name typed in a folder that does not
// exist is refused with a box and the dialog stays open. Unattended runs (Application.h) never show one:
// it takes its scripted answer (TestHooks.h), else it is cancelled, and logs its request.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DialogWindow.h"
#include "platform/ui/Window.h"

namespace Platform::Ui {

struct FileFilter {
    std::wstring description;
    std::vector<std::wstring> patterns;  // "*.png", "*.*"
};

enum class FileDialogKind { Open, Save, Folder };

// An extension panel under the save dialog's own controls: a container that createControl fills. opened
// runs once the panel exists, with the panel, the file dialog and the dialog's accept button (controls
// whose geometry controlScreenRect gives); the procedure then gets the commands of the panel's controls,
// Size whenever the panel's size changes and Destroy before it goes. Unattended, the panel is made as well
// and takes the oldest scripted dialog answer (DialogWindow.h) before the file dialog takes its own, so a
// test can read and change the panel's controls; endDialog on the panel cancels the file dialog.
struct FileDialogPanel {
    std::function<void(ControlHandle panel, ControlHandle fileDialog, ControlHandle acceptButton)> opened;
    DialogProc procedure;
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    WindowHandle owner = 0;
    std::wstring title;     // empty: the window system's own title
    std::wstring folder;    // initial folder; empty: the window system's choice
    std::wstring fileName;  // initial file name (Open, Save)
    std::vector<FileFilter> filters;
    int filterIndex = -1;                    // preselected filter, from 0; -1: the first
    std::wstring defaultSuffix;              // appended to a typed name without extension (no dot); empty: none
    bool fileMustExist = false;              // Open
    bool confirmOverwrite = false;           // Save
    std::shared_ptr<FileDialogPanel> panel;  // Save: the extension panel, or none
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

// The height of an extension panel (its width follows the dialog).
void setPanelHeight(ControlHandle panel, int height);

}  // namespace Platform::Ui
