#pragma once
// The program's message boxes: the one builder every box goes through (showMessageBox), the standard error
// boxes, the application-exception box and OK/Cancel confirmations, and the way for other threads to have an
// error or exception shown on the main thread.
//
// Every box is owned by the window of the modal host (Dialog::ModalHost: the main window, under the window
// service's modal disabler); before the main window exists (start-up failures) a box is modal to the whole
// program, without an owner. Formatted texts keep at most 1023 characters (longer ones are cut). Wide texts
// are translated through the Message table while a language is loaded. In unattended runs (tests, CI) a box
// takes its scripted answer or its default button and logs its text.
//
// Threads: the boxes run on the main thread. postError and postException may be called from any thread:
// they only format and post. showError and showException called on another thread do the same, so that
// the error still reaches the user.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "platform/ui/MessageBox.h"
#include "system/Format.h"

namespace Dialog {

using MessageBoxButtons = Platform::Ui::MessageBoxButtons;
using MessageBoxIcon = Platform::Ui::MessageBoxIcon;
using MessageBoxResult = Platform::Ui::MessageBoxResult;

inline constexpr const char* kProductCaption = "Mobrix Tavlek2";
inline constexpr const char* kExceptionCaption = "Mobrix Tavlek2 [2.0beta38] : Application Exception";
// Appended to the text of an exception that ends the program.
inline constexpr const wchar_t* kBackupNote = L"\n\nプロジェクトをバックアップしてアプリケーションを終了します";
inline constexpr std::size_t kTextLimit = 1023;

// One box: its text, caption, buttons, icon and default button (an index from 0), and whether the text is
// translated through the Message table first.
struct MessageBoxOptions {
    std::wstring text;
    std::wstring caption = L"Mobrix Tavlek2";
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    int defaultButton = 0;
    bool translate = false;
};

// Shows the box, owned by the modal host's window under its scope while there is one; returns the pressed
// button.
MessageBoxResult showMessageBox(MessageBoxOptions options);

// An error box with the text and caption; returns the pressed button (1 = OK).
int messageBoxError(const char* text, const char* caption);

// Logs the text at ERROR ("show error dialog.\n%s", place "Dialog::showError") and shows it in an error box
// captioned "Mobrix Tavlek2". The wide form translates the formatted text first.
void showErrorText(const std::string& text);
void showErrorText(const std::wstring& text);
template <typename... A>
void showError(const char* format, const A&... args) {
    showErrorText(System::formatLimited(kTextLimit, std::string_view(format), args...));
}
template <typename... A>
void showError(const wchar_t* format, const A&... args) {
    showErrorText(System::formatLimited(kTextLimit, std::wstring_view(format), args...));
}

// An OK/Cancel box with a warning icon captioned "Mobrix Tavlek2"; Cancel is the default button (Enter
// cancels) unless okIsDefault. True when OK was pressed.
bool confirm(const wchar_t* text, bool okIsDefault);
// The number of termination signals so far: a box during which it grew was ended by one, with its cancel
// answer, which no user gave.
std::uint32_t terminationSignalCount();

// Logs "show exception dialog.\n%s" (place "Dialog::showException") and shows the exception's text in an
// error box captioned with the exception caption.
void showException(const std::exception& exception);
// Runs a command the user started (a menu entry, a press or key on a panel, a dialog button). A failure the
// system reports as its own error (System::Exception::Error, which covers what the platform layer throws
// for files) is shown like showException and the editor goes on: whatever edit section the command had
// open was closed as one undo step on the way out. Memory running out is shown the same way. Other exceptions
// are faults of the program and pass on to the main loop's guard. False when the command failed.
bool runUserCommand(const std::function<void()>& command);

// The form the main loop's guard uses before the program backs the project up and ends: the text with the
// backup note, logged like showException.
void showFatalException(const std::exception& exception);

// Formats the text and posts it to the main window, which shows it with showError as plain text (a percent
// sign in it stays). Without a main window the text goes to the log only.
void postErrorText(std::wstring text);
template <typename... A>
void postError(const wchar_t* format, const A&... args) {
    postErrorText(System::formatLimited(kTextLimit, std::wstring_view(format), args...));
}
// Posts a copy of the exception's text to the main window, which shows it like showException. Without a
// main window the text goes to the log only.
void postException(const std::exception& exception);

}  // namespace Dialog
