#pragma once
// The program's one tooltip window: a borderless text in the desktop's tooltip colours that stays where it
// is put until hidden (its timing belongs to the caller). The text is shown as it stands: line breaks
// break lines, nothing else wraps, "&" is an ordinary character. Created on first use. Main thread only.

#include <string>

#include "platform/ui/Window.h"

namespace Platform::Ui {

// Shows the text with the window's top-left corner at the screen point; false off the main thread or
// without a window system (errno set).
bool showToolTipWindow(int x, int y, const std::wstring& text);
void hideToolTipWindow();
bool isToolTipWindowVisible();
// The window's rectangle in screen coordinates (empty before the first show).
Rect toolTipWindowRect();
std::wstring toolTipWindowText();
// The height of the pointer's shape, for placing a tip under the pointer.
int cursorHeight();

}  // namespace Platform::Ui
