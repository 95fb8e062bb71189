#include "window/model/PopupMenu.h"

#include <utility>

namespace Window {

namespace {

PopupMenu::Tracker& installedTracker() {
    static PopupMenu::Tracker tracker;
    return tracker;
}

std::function<MenuPoint()>& installedCursorSource() {
    static std::function<MenuPoint()> source;
    return source;
}

std::function<void()>& installedMenuDoneHook() {
    static std::function<void()> hook;
    return hook;
}

bool menuActive = false;
MenuPoint menuPoint;

// Sets the active flag for a scope and restores it after, also when the scope is left by an exception.
class ActiveScope {
public:
    ActiveScope() : previous_(menuActive) { menuActive = true; }
    ~ActiveScope() { menuActive = previous_; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

private:
    bool previous_;
};

}  // namespace

void PopupMenu::setTracker(Tracker tracker) { installedTracker() = std::move(tracker); }

void PopupMenu::setCursorSource(std::function<MenuPoint()> source) { installedCursorSource() = std::move(source); }

void PopupMenu::setMenuDoneHook(std::function<void()> hook) { installedMenuDoneHook() = std::move(hook); }

bool PopupMenu::isMenuActive() { return menuActive; }

MenuPoint PopupMenu::getMenuPoint() { return menuPoint; }

std::uint32_t PopupMenu::show(const std::function<void()>& afterClose) {
    if (const auto& source = installedCursorSource()) return showAt(source(), afterClose);
    return showAt(menuPoint, afterClose);
}

std::uint32_t PopupMenu::showAt(MenuPoint point, const std::function<void()>& afterClose) {
    menuPoint = point;

    std::uint32_t chosen = 0;
    {
        ActiveScope active;
        // A copy: the tracker may install another one while the menu is open.
        const Tracker tracker = installedTracker();
        if (tracker) chosen = tracker(*this, menuPoint);
    }
    if (afterClose) afterClose();
    if (chosen != 0) {
        ActiveScope active;
        runCommand(chosen);
    }
    // Also without a choice: a key released while the menu was open is reported now. A copy: the command
    // may replace the hook.
    if (const std::function<void()> hook = installedMenuDoneHook()) hook();
    return chosen;
}

}  // namespace Window
