#include "system/EventCommandType.h"

#include <memory>

#include "platform/ui/Window.h"
#include "system/Clipboard.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Event {

bool postEventCommand(std::uint32_t code, std::intptr_t payload) {
    return Platform::Ui::postUserMessage(static_cast<std::uintptr_t>(code), payload);
}

bool postEventCommand(EventCommandType code, std::intptr_t payload) {
    return postEventCommand(static_cast<std::uint32_t>(code), payload);
}

bool sendEventCommand(EventCommandType code, std::intptr_t payload) {
    if (Platform::Ui::mainWindow() == 0) return false;
    Platform::Ui::sendUserMessage(static_cast<std::uintptr_t>(code), payload);
    return true;
}

namespace {

// Posts a payload that the message owns from now on. A message that reaches no main window after all (the
// window was closed while it was queued) releases its payload there, after `dropped` has said what is lost.
template <typename T, typename Dropped>
bool postOwned(EventCommandType code, std::unique_ptr<T> payload, Dropped dropped) {
    T* raw = payload.get();
    const auto undelivered = [raw, dropped] {
        const std::unique_ptr<T> owned(raw);
        dropped(*owned);
    };
    if (!Platform::Ui::postUserMessage(static_cast<std::uintptr_t>(code), reinterpret_cast<std::intptr_t>(raw),
                                       undelivered))
        return false;
    payload.release();  // now owned by the message
    return true;
}

}  // namespace

bool postExceptionCommand(EventCommandType code, const std::exception& exception) {
    return postOwned(code, std::make_unique<System::Exception::Error>(exception.what()),
                     [code](const System::Exception::Error& error) {
                         // A worker's failure was logged where it happened.
                         if (code == EventCommandType::ShowException)
                             System::Log::error("Dialog::postException", "show exception dialog.\n%s", error.what());
                     });
}

bool postErrorCommand(std::wstring text) {
    return postOwned(
        EventCommandType::ShowError, std::make_unique<std::wstring>(std::move(text)),
        [](const std::wstring& shown) { System::Log::error("Dialog::postError", L"show error dialog.\n%s", shown); });
}

bool postClipboardImageCommand(System::OwnedClipboardImage image) {
    return postOwned(EventCommandType::SetClipboardImage,
                     std::make_unique<System::OwnedClipboardImage>(std::move(image)),
                     [](const System::OwnedClipboardImage&) {});
}

}  // namespace Event
