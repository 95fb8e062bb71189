/*
 * Shows the program's error, confirmation and exception boxes and logs the error and exception
 * texts. The boxes all go through one local show(), which picks the owner window and blocks until
 * the user answers. The post functions instead hand the message to the event queue and return
 * without a box.
 */
#include "window/MessageBox.h"

#include "platform/ui/MessageBox.h"
#include "system/EventCommandType.h"
#include "system/Log.h"
#include "system/Utf8.h"
#include "window/ModalDisabler.h"
#include "window/Translation.h"
#include "window/WindowService.h"

namespace Dialog {

namespace {

using Platform::Ui::MessageBoxButtons;
using Platform::Ui::MessageBoxIcon;
using Platform::Ui::MessageBoxRequest;
using Platform::Ui::MessageBoxResult;

// Owned by the main window under a disabler while there is one; modal to the whole program before.
MessageBoxResult show(MessageBoxRequest request) {
    const Window::WindowHandle owner = Window::WindowService::mainWindowHandle();
    // The handle is tested as well as compared with null, so one whose window is already destroyed
    // falls through to the box without an owner.
    if (owner && Platform::Ui::isWindow(owner)) {
        request.owner = owner;
        // Lives until the box has returned its result; only then are the windows enabled again.
        Window::ModalDisabler disabler;
        return Platform::Ui::messageBox(request);
    }
    request.owner = 0;
    return Platform::Ui::messageBox(request);
}

// A null text becomes an empty string.
std::wstring wide(const char* text) { return System::utf8ToWide(text ? text : ""); }

}  // namespace

int messageBoxError(const char* text, const char* caption) {
    return static_cast<int>(
        show(MessageBoxRequest{wide(text), wide(caption), MessageBoxButtons::Ok, MessageBoxIcon::Error, 0, 0}));
}

void showErrorText(const std::string& text) {
    // Logged before the box opens, since the box blocks until it is closed. This overload shows
    // the text as it stands; the wide one below translates it for the box but logs it
    // untranslated.
    System::Log::error("Dialog::showError", "show error dialog.\n%s", text);
    messageBoxError(text.c_str(), kProductCaption);
}

void showErrorText(const std::wstring& text) {
    System::Log::error("Dialog::showError", L"show error dialog.\n%s", text);
    show(MessageBoxRequest{Window::translateMessage(text), wide(kProductCaption), MessageBoxButtons::Ok,
                           MessageBoxIcon::Error, 0, 0});
}

bool confirm(const wchar_t* text, bool okIsDefault) {
    const std::wstring shown = Window::translateMessage(text ? text : L"");
    // The number is the index of the default button: 0 is OK, 1 is Cancel. Any result other than
    // Ok counts as a refusal.
    return show(MessageBoxRequest{shown, wide(kProductCaption), MessageBoxButtons::OkCancel, MessageBoxIcon::Warning,
                                  okIsDefault ? 0 : 1, 0}) == MessageBoxResult::Ok;
}

void showException(const std::exception& exception) {
    System::Log::error("Dialog::showException", "show exception dialog.\n%s", exception.what());
    messageBoxError(exception.what(), kExceptionCaption);
}

void showFatalException(const std::exception& exception) {
    // The note is joined on first, so the log holds the same text as the box.
    const std::wstring text = System::ansiToWide(exception.what()) + kBackupNote;
    System::Log::error("Dialog::showException", L"show exception dialog.\n%s", text);
    show(MessageBoxRequest{text, wide(kExceptionCaption), MessageBoxButtons::Ok, MessageBoxIcon::Error, 0, 0});
}

void postErrorText(std::wstring text) {
    // When the command cannot be posted, the text goes to the log alone; no box is opened from
    // here.
    if (Event::postErrorCommand(text)) return;
    System::Log::error("Dialog::postError", L"show error dialog.\n%s", text);
}

void postException(const std::exception& exception) {
    if (Event::postExceptionCommand(Event::EventCommandType::ShowException, exception)) return;
    System::Log::error("Dialog::postException", "show exception dialog.\n%s", exception.what());
}

}  // namespace Dialog
