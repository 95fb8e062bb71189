#include "window/DropTarget.h"

#include <memory>

#include "platform/ui/FileDrop.h"
#include "system/Exception.h"

namespace Window::DropTarget {

using Platform::Ui::Message;

void Register(Platform::Ui::WindowHandle window) {
    // Held by the receiver: a procedure that ends the target while it answers still finds the data.
    const auto target = std::make_shared<DropData>();
    const bool registered = Platform::Ui::registerFileDrop(
        window,
        [window, target](Platform::Ui::FileDragPhase phase, const std::vector<std::wstring>& files, int x, int y) {
            if (phase == Platform::Ui::FileDragPhase::Leave) {
                target->files.clear();
                Platform::Ui::sendMessage(window, Message::FileDragLeave, 0, 0);
                return false;
            }
            target->files = files;
            target->x = x;
            target->y = y;
            target->accepted = false;
            target->locked = false;
            const Message message =
                phase == Platform::Ui::FileDragPhase::Drop ? Message::FileDrop : Message::FileDragOver;
            Platform::Ui::sendMessage(window, message, 0, reinterpret_cast<std::intptr_t>(target.get()));
            return target->accepted;
        });
    if (!registered) throw System::Exception::fromLastError("RegisterDragDrop", "Window::DropTarget::Register");
}

void Revoke(Platform::Ui::WindowHandle window) {
    if (!Platform::Ui::revokeFileDrop(window))
        throw System::Exception::fromLastError("RevokeDragDrop", "Window::DropTarget::Revoke");
}

}  // namespace Window::DropTarget
