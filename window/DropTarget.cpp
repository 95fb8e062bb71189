#include "window/DropTarget.h"

#include <memory>
#include <unordered_map>

#include "platform/ui/FileDrop.h"
#include "system/Exception.h"

namespace Window::DropTarget {

namespace {

using Platform::Ui::Message;

std::unordered_map<Platform::Ui::WindowHandle, std::unique_ptr<DropData>>& targets() {
    static std::unordered_map<Platform::Ui::WindowHandle, std::unique_ptr<DropData>> map;
    return map;
}

}  // namespace

void Register(Platform::Ui::WindowHandle window) {
    auto data = std::make_unique<DropData>();
    DropData* target = data.get();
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
            const Message message =
                phase == Platform::Ui::FileDragPhase::Drop ? Message::FileDrop : Message::FileDragOver;
            Platform::Ui::sendMessage(window, message, 0, reinterpret_cast<std::intptr_t>(target));
            return target->accepted;
        });
    if (!registered) throw System::Exception::fromLastError("RegisterDragDrop", "Window::DropTarget::Register");
    targets()[window] = std::move(data);
}

void Revoke(Platform::Ui::WindowHandle window) {
    const bool revoked = Platform::Ui::revokeFileDrop(window);
    targets().erase(window);
    if (!revoked) throw System::Exception::fromLastError("RevokeDragDrop", "Window::DropTarget::Revoke");
}

}  // namespace Window::DropTarget
