#pragma once
// The program's one drop-down list: a borderless list window over everything that drop-down controls
// fill and show under themselves. The pointer selects the item under it as it moves; presses, Escape, the
// wheel and the loss of focus go to the owner's procedure first, which answers whether it handled them
// (else the list's own handling runs). Created on first use. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace Platform::Ui {

struct PopupListInput {
    enum class Kind { FocusLost, Escape, LeftPress, Wheel };
    Kind kind = Kind::FocusLost;
    bool control = false;  // LeftPress: Ctrl was held
    int wheelDelta = 0;    // Wheel: positive away from the user
};
// True when the input was handled (the list's own handling is skipped).
using PopupListProc = std::function<bool(const PopupListInput& input)>;

// Creates the list on first use and sets its procedure and the dialog controls' font (setDialogFont,
// DialogWindow.h); false off the main thread or without a window system (errno set).
bool createPopupList(PopupListProc proc);
int popupListAddString(const std::wstring& text);  // the new item's index, -1 without a list
void popupListReset();
int popupListCount();
int popupListItemHeight();
int popupListSelection();  // -1: none
void popupListSetSelection(int index);
int popupListTopIndex();
void popupListSetTopIndex(int index);
// Places the list (screen coordinates), shows it over everything and gives it the focus.
void popupListShow(int x, int y, int width, int height);
void popupListHide();
bool popupListVisible();
Rect popupListRect();

}  // namespace Platform::Ui

namespace Platform::Ui::Testing {

// Synthesised input of the list as the desktop delivers it.
void popupListHover(int index);
// A left click (press and release) on the line.
void popupListPress(int index, bool control);
// The pointer moved to, or a left click at, a point of the list's lines area (in that area's coordinates),
// which need not lie on a line.
void popupListHoverAt(int x, int y);
void popupListPressAt(int x, int y, bool control);
// The lines area's size.
int popupListViewHeight();
void popupListEscape();
void popupListWheel(int delta);
// A wheel turned over the list's scroll bar (or over its lines when it has none); a sideways turn (a
// touchpad's or a tilted wheel's) has deltaY 0.
void popupListWheelAt(int deltaX, int deltaY, bool overScrollBar);
void popupListLoseFocus();
// The Down (down) or Up arrow key pressed in the list.
void popupListArrowKey(bool down);
// Whether the line is shown selected (highlighted).
bool popupListRowHighlighted(int index);
// The list as drawn now, 0xAARRGGBB row by row (for screenshots); empty when it is not shown.
std::vector<std::uint32_t> grabPopupList(int* width, int* height);

}  // namespace Platform::Ui::Testing
