#pragma once
// What tests use to drive the boxes and dialogs of an unattended run (Application.h isUnattended) and to
// see what they showed. Each box or dialog takes the oldest scripted answer of its kind; without one a box
// takes its default button and a file dialog is cancelled. A scripted box answer that is none of the box's
// buttons is ignored in favour of the default. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"

namespace Platform::Ui {

// Where the layer's own lines go (unattended boxes and dialogs, termination signals): the program hands
// them to its logger; without a sink they go to standard error.
void setLogSink(std::function<void(const std::string& text)> sink);

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

struct MessageBoxRecord {
    MessageBoxRequest request;
    MessageBoxResult answer;
    bool ownerEnabled;  // whether the owner window took input while the box was open
};

struct FileDialogRecord {
    FileDialogRequest request;
    FileDialogResult answer;
    bool ownerEnabled;
};

void scriptMessageBoxAnswer(MessageBoxResult answer);
void scriptFileDialogAnswer(FileDialogResult answer);
// The boxes and dialogs shown since the last call (the most recent 256 are kept), oldest first.
std::vector<MessageBoxRecord> takeMessageBoxes();
std::vector<FileDialogRecord> takeFileDialogs();
// As if another program kept the clipboard open.
void holdClipboard(bool held);
bool clipboardHeld();
// The window's client area as the desktop would show it now: a paint runs (with its Paint message) and
// its pixels come back as 0xAARRGGBB values, row by row; empty for an unknown window.
std::vector<std::uint32_t> grabWindow(WindowHandle window, int* width, int* height);
// The client area as the window shows it now, without a paint: what the program presented last, so a
// part it forgot to draw again shows as it was. Pixels and sizes as grabWindow gives them.
std::vector<std::uint32_t> shownWindowImage(WindowHandle window, int* width, int* height);
// The pixel height of the toolkit's own font, which its menu bar, boxes and file browser use.
int interfaceFontPixelHeight();
// The paints of a window since it was made: all of them, those that ran its procedure (Paint messages;
// a change presented outside a paint shows the kept image and sends none) and the client rectangle the
// last one covered. Zero for an unknown window.
struct PaintRecord {
    std::uint64_t paints = 0;
    std::uint64_t procPaints = 0;
    Rect lastArea;
};
PaintRecord paintRecord(WindowHandle window);
// The icon the window shows (its own or the program's) at the size asked for in *width, as 0xAARRGGBB
// pixels row by row; *width and *height get the picture's size. Empty when it shows none.
std::vector<std::uint32_t> windowIcon(WindowHandle window, int* width, int* height);
// The window's client area in screen coordinates as the window system has it now (maximised too).
Rect currentClientGeometry(WindowHandle window);
// The caption the window system shows for the window (empty for an unknown or never shown window).
std::wstring shownWindowTitle(WindowHandle window);
// Drops scripted answers and records and lets the clipboard go.
void reset();

}  // namespace Platform::Ui::Testing
