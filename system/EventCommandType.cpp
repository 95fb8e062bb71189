#include "system/EventCommandType.h"

#include <memory>

#include "platform/ui/Window.h"
#include "system/Clipboard.h"
#include "system/Exception.h"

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

bool postExceptionCommand(EventCommandType code, const std::exception& exception) {
    auto copy = std::make_unique<System::Exception::Error>(exception.what());
    if (!postEventCommand(code, reinterpret_cast<std::intptr_t>(copy.get()))) return false;
    copy.release();  // now owned by the message
    return true;
}

bool postErrorCommand(std::wstring text) {
    auto copy = std::make_unique<std::wstring>(std::move(text));
    if (!postEventCommand(EventCommandType::ShowError, reinterpret_cast<std::intptr_t>(copy.get()))) return false;
    copy.release();  // now owned by the message
    return true;
}

bool postClipboardImageCommand(System::OwnedClipboardImage image) {
    auto copy = std::make_unique<System::OwnedClipboardImage>(std::move(image));
    if (!postEventCommand(EventCommandType::SetClipboardImage, reinterpret_cast<std::intptr_t>(copy.get())))
        return false;
    copy.release();  // now owned by the message
    return true;
}

}  // namespace Event
