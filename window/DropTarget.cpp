/*
 * Ties a window to the platform's file drag and drop and turns each phase of a drag into a message
 * sent to that window. One DropData per registration, shared with the callback, carries the files
 * and position in and the receiver's answer back out.
 */
#include "window/DropTarget.h"

#include <memory>

#include "platform/ui/FileDrop.h"
#include "system/Exception.h"

namespace Window::DropTarget {

using Platform::Ui::Message;

void Register(Platform::Ui::WindowHandle window) {
    // Held by the receiver: a procedure that ends the target while it answers still finds the data.
    const auto target = std::make_shared<DropData>();
    const std::int32_t registered = Platform::Ui::registerFileDrop(
        window,
        [window, target](Platform::Ui::FileDragPhase phase, const std::vector<std::wstring>& files, int x, int y) {
            if (phase == Platform::Ui::FileDragPhase::Leave) {
                // Only the file list is emptied here; position and flags keep their last values
                // until the next enter, move or drop overwrites them.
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
    // A negative HRESULT is a failure; zero and positive success codes such as S_FALSE (1) pass.
    if (registered < 0)
        throw System::Exception::fromHResult("RegisterDragDrop", "Window::DropTarget::Register", registered);
}

void Revoke(Platform::Ui::WindowHandle window) {
    if (const std::int32_t revoked = Platform::Ui::revokeFileDrop(window); revoked < 0)
        throw System::Exception::fromHResult("RevokeDragDrop", "Window::DropTarget::Revoke", revoked);
}

}  // namespace Window::DropTarget
