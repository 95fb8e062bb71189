#include "window/ListBox.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ui/Input.h"
#include "platform/ui/PopupList.h"
#include "system/Exception.h"
#include "system/MessageBox.h"

namespace Window {

namespace {

struct ListState {
    bool open = false;
    const void* owner = nullptr;
    std::int32_t current = -1;
    std::unordered_map<std::int32_t, std::function<void()>> commands;
};

ListState& state() {
    static ListState list;
    return list;
}

bool listProc(const Platform::Ui::PopupListInput& input) {
    using Kind = Platform::Ui::PopupListInput::Kind;
    switch (input.kind) {
        case Kind::FocusLost:
            ListBox::close();
            return true;
        case Kind::Escape:
            ListBox::close();
            return false;
        case Kind::LeftPress:
            ListBox::choose();
            // With Ctrl the list stays open, so that several items can be chosen in a row.
            if (input.control) return false;
            ListBox::close();
            return true;
        case Kind::Wheel: {
            const std::int32_t top = Platform::Ui::popupListTopIndex();
            Platform::Ui::popupListSetTopIndex(input.wheelDelta >= 0 ? std::max(top - 2, 0) : top + 2);
            return true;
        }
    }
    return false;
}

}  // namespace

ListBox::ListBox() {
    if (!Platform::Ui::createPopupList(listProc))
        throw System::Exception::fromLastError("CreateWindowExW", "Window::ListBox::initialize");
    close();
    // close() empties an open list; one that was closed may still hold the items of an unfinished filling.
    Platform::Ui::popupListReset();
    state().commands.clear();
    state().current = -1;
}

std::int32_t ListBox::addItem(const std::wstring& text, std::function<void()> command) {
    const std::int32_t index = Platform::Ui::popupListAddString(text);
    if (index >= 0) state().commands[index] = std::move(command);
    return index;
}

void ListBox::setCurrentIndex(std::int32_t index) { state().current = index; }

std::int32_t ListBox::listHeight(std::int32_t mainWindowHeight, std::int32_t count, std::int32_t itemHeight) {
    return std::min(std::max(mainWindowHeight / 4, 256), count * itemHeight) + 4;
}

std::int32_t ListBox::listTop(std::int32_t y, std::int32_t height, std::int32_t anchorHeight,
                              std::int32_t screenBottom) {
    return y + height + anchorHeight > screenBottom ? y - height : y + anchorHeight;
}

void ListBox::show(Platform::Ui::WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t anchorHeight, const void* owner) {
    ListState& list = state();
    if (list.open) return;
    list.open = true;
    list.owner = owner;
    // The window's client area starts below its menu bar.
    std::int32_t screenX = x;
    std::int32_t screenY = y;
    Platform::Ui::clientToScreen(window, screenX, screenY);
    // The main window as it is now: a maximised window offers its whole height.
    const std::int32_t height = listHeight(Platform::Ui::windowScreenRect(Platform::Ui::mainWindow()).height,
                                           Platform::Ui::popupListCount(), Platform::Ui::popupListItemHeight());
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    const std::int32_t top = listTop(screenY, height, anchorHeight, screen.y + screen.height);
    Platform::Ui::popupListShow(screenX, top, width, height);
    Platform::Ui::popupListSetSelection(list.current);
    Platform::Ui::popupListSetTopIndex(list.current);
}

void ListBox::close() {
    ListState& list = state();
    if (!list.open) return;
    list.open = false;
    Platform::Ui::popupListHide();
    Platform::Ui::popupListReset();
    list.commands.clear();
    list.current = 0;
}

void ListBox::choose() {
    ListState& list = state();
    if (!list.open) return;
    const auto found = list.commands.find(Platform::Ui::popupListSelection());
    if (found == list.commands.end() || !found->second) return;
    // A copy: the function may close the list, which clears the table. A choice whose edit fails shows its
    // error and the editor goes on; the list closes after it as after any choice.
    const std::function<void()> command = found->second;
    Dialog::runUserCommand(command);
}

void ListBox::moveSelection(std::int32_t delta) {
    const std::int32_t selected = Platform::Ui::popupListSelection();
    if (selected < 0 || !state().open) return;
    const std::int32_t count = Platform::Ui::popupListCount();
    const std::int32_t line = std::clamp(selected + delta, 0, std::max(count - 1, 0));
    // Past either end the selection stays: choosing its line again would be an edit that changes nothing.
    if (line == selected) return;
    Platform::Ui::popupListSetSelection(line);
    choose();
}

bool ListBox::isOpen() { return state().open; }

const void* ListBox::owner() { return state().owner; }

std::int32_t ListBox::currentIndex() { return state().current; }

}  // namespace Window
