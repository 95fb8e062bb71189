/*
 * Makes popup menus displayable by installing the window layer's popup display.
 */
#include "app/MenuDisplayHooks.h"

#include "window/MenuDisplay.h"

namespace App {

void installMenuDisplay(Lifecycle&) { Window::installPopupMenuDisplay(); }

}  // namespace App
