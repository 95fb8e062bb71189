#pragma once
// The window system's file-open, file-save and folder dialogs, owned by the modal host's window (the main
// window) and run under its scope (Dialog::ModalHost).
//
// Filters are pairs of a description and a pattern list ("*.png;*.jpg"), each part ended by a NUL and the
// whole ended by an empty part, as System::FileName reads them. A path that ends with a separator names
// the folder to open in, with an empty name; a file path opens in its folder with its name preselected and
// the filter entry whose patterns hold its extension selected. An initial file path keeps at most 259
// characters (a folder path is kept whole). A cancelled or failed dialog returns false and leaves the path unchanged.
// Main thread only.

#include <cstdint>
#include <string>

namespace Dialog {

class FileDialogTemplate;

// Extra flags of the save dialog that are honoured here.
inline constexpr std::uint32_t kOverwritePrompt = 0x00000002;  // ask before replacing an existing file
inline constexpr std::uint32_t kFileMustExist = 0x00001000;    // accept only an existing file

inline constexpr std::size_t kPathLimit = 259;

// The open dialog, with the window system's own title.
bool openFileDialog(std::wstring& path, const std::wstring& filter);
// The save dialog with a title (translated through the Dialog table); with useDefaultExtension a name
// typed without extension gets the selected entry's first extension.
bool saveFileDialog(std::wstring& path, const std::wstring& filter, const wchar_t* title, bool useDefaultExtension,
                    std::uint32_t extraFlags);
// The same with an extension panel under the dialog's controls (system/FileDialogTemplate.h); null: none.
bool saveFileDialog(std::wstring& path, const std::wstring& filter, const wchar_t* title, FileDialogTemplate* hook,
                    bool useDefaultExtension, std::uint32_t extraFlags);
// The folder picker, opening in path when that folder exists; true when a folder was chosen.
bool selectFolder(std::wstring& path);

}  // namespace Dialog
