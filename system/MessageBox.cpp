/*
 * Funnels errors, exceptions and confirmations into one box builder, which picks the owner and
 * runs the box under the modal host. The show functions for errors and exceptions first check the
 * thread: off the main thread they hand over to the post functions, which queue an event and fall
 * back to the log when that fails. On the main thread they log before showing, so the text is
 * recorded while the box is still open.
 */
#include "system/MessageBox.h"

#include <new>

#include "platform/os/HResult.h"
#include "platform/ui/Application.h"
#include "platform/ui/TerminationSignals.h"
#include "system/EventCommandType.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/ModalHost.h"
#include "system/Translation.h"
#include "system/Utf8.h"

namespace Dialog {

namespace {

// A null text becomes an empty one.
std::wstring wide(const char* text) { return System::utf8ToWide(text ? text : ""); }

}  // namespace

MessageBoxResult showMessageBox(MessageBoxOptions options) {
    Platform::Ui::MessageBoxRequest request{
        options.translate ? Window::translateMessage(options.text) : std::move(options.text),
        std::move(options.caption),
        options.buttons,
        options.icon,
        options.defaultButton,
        0};
    const Platform::Ui::WindowHandle owner = modalOwner();
    // Without a live owner window the box runs directly, outside the host's modal scope.
    if (!owner || !Platform::Ui::isWindow(owner)) return Platform::Ui::messageBox(request);
    request.owner = owner;
    // The box's answer leaves the callback through this variable; it stays None if the host
    // returns without running the callback.
    MessageBoxResult result = MessageBoxResult::None;
    runModal([&] { result = Platform::Ui::messageBox(request); });
    return result;
}

int messageBoxError(const char* text, const char* caption) {
    return static_cast<int>(
        showMessageBox({wide(text), wide(caption), MessageBoxButtons::Ok, MessageBoxIcon::Error, 0, false}));
}

void showErrorText(const std::string& text) {
    // From another thread the text goes to the main thread, which logs and shows it.
    if (!Platform::Ui::isMainThread()) return postErrorText(System::utf8ToWide(text));
    System::Log::error("Dialog::showError", "show error dialog.\n%s", text);
    // This path passes the text on untranslated, unlike the wide overload below, which asks for
    // translation.
    messageBoxError(text.c_str(), kProductCaption);
}

void showErrorText(const std::wstring& text) {
    if (!Platform::Ui::isMainThread()) return postErrorText(text);
    System::Log::error("Dialog::showError", L"show error dialog.\n%s", text);
    showMessageBox({text, wide(kProductCaption), MessageBoxButtons::Ok, MessageBoxIcon::Error, 0, true});
}

bool confirm(const wchar_t* text, bool okIsDefault) {
    // Buttons count from 0, so 1 makes Cancel the default. Any result other than Ok, None
    // included, reads as a refusal.
    return showMessageBox({text ? text : L"", wide(kProductCaption), MessageBoxButtons::OkCancel,
                           MessageBoxIcon::Warning, okIsDefault ? 0 : 1, true}) == MessageBoxResult::Ok;
}

std::uint32_t terminationSignalCount() { return Platform::Ui::terminationSignalCount(); }

void showException(const std::exception& exception) {
    if (!Platform::Ui::isMainThread()) return postException(exception);
    System::Log::error("Dialog::showException", "show exception dialog.\n%s", exception.what());
    messageBoxError(exception.what(), kExceptionCaption);
}

bool runUserCommand(const std::function<void()>& command) {
    try {
        // An empty function counts as a command that succeeded.
        if (command) command();
        // Only these two kinds are caught; a handler for std::exception here would keep program
        // faults from reaching the main loop's guard.
        return true;
    } catch (const System::Exception::Error& error) {
        showException(error);
        return false;
    } catch (const std::bad_alloc&) {
        // Memory ran out for what the command asked (a size or a file too large for this machine): the
        // command failed, the program did not, and the editor goes on.
        showException(
            System::Exception::fromHResult("operator new", "Dialog::runUserCommand", Platform::Os::E_OUTOFMEMORY));
        return false;
    }
}

void showFatalException(const std::exception& exception) {
    // The note is joined to the text before logging, so the log and the box show the same words.
    // There is no thread check here: the box opens on the calling thread.
    const std::wstring text = System::ansiToWide(exception.what()) + kBackupNote;
    System::Log::error("Dialog::showException", L"show exception dialog.\n%s", text);
    showMessageBox({text, wide(kExceptionCaption), MessageBoxButtons::Ok, MessageBoxIcon::Error, 0, false});
}

void postErrorText(std::wstring text) {
    // The text is passed without a move because the log line below still needs it when posting
    // fails.
    if (Event::postErrorCommand(text)) return;
    System::Log::error("Dialog::postError", L"show error dialog.\n%s", text);
}

void postException(const std::exception& exception) {
    // True means the event was queued, not that the box has been shown; only a failed post is
    // logged here.
    if (Event::postExceptionCommand(Event::EventCommandType::ShowException, exception)) return;
    System::Log::error("Dialog::postException", "show exception dialog.\n%s", exception.what());
}

}  // namespace Dialog
