/*
 * Answers the selection rules by asking afresh on each call and keeps no state of its own. Ctrl
 * and Shift come from the platform's key state and need no dispatcher. The other answers come from
 * WindowMouseService, whose instance may be null and is checked before each use.
 */
#include "window/SelectionInputSource.h"

#include "platform/ui/Input.h"
#include "window/WindowMouseService.h"

namespace Window {

bool SelectionInputSource::isCtrlDown() const { return Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Control); }

bool SelectionInputSource::isShiftDown() const { return Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Shift); }

bool SelectionInputSource::isDragging() const {
    const WindowMouseService* dispatcher = WindowMouseService::instance();
    return dispatcher && dispatcher->isDragStarted();
}

bool SelectionInputSource::isDoubleClickPress() const {
    const WindowMouseService* dispatcher = WindowMouseService::instance();
    return dispatcher && dispatcher->isDoubleClick();
}

bool SelectionInputSource::hasFocusControl() const {
    const WindowMouseService* dispatcher = WindowMouseService::instance();
    return dispatcher && dispatcher->focus() != nullptr;
}

bool SelectionInputSource::hasKeyHoldTarget() const {
    const WindowMouseService* dispatcher = WindowMouseService::instance();
    return dispatcher && dispatcher->keyWatch() != nullptr;
}

std::uint32_t SelectionInputSource::getKeyHoldCode() const {
    const WindowMouseService* dispatcher = WindowMouseService::instance();
    // Zero also stands for no watch, so hasKeyHoldTarget is the one to ask whether a watch exists.
    return dispatcher && dispatcher->keyWatch() ? static_cast<std::uint32_t>(dispatcher->keyWatchCode()) : 0;
}

void SelectionInputSource::setKeyHoldTarget(WindowMouse* control, std::uint32_t code) {
    // Without a dispatcher the request is dropped and nothing is remembered for later.
    if (WindowMouseService* dispatcher = WindowMouseService::instance())
        dispatcher->watchKeyRelease(control, static_cast<std::int32_t>(code));
}

}  // namespace Window
