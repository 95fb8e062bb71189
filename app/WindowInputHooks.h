#pragma once
// The input dispatcher and the shortcut table of the windows, and the edit service's selection input
// that they answer.

#include "app/ServiceStack.h"

namespace App {

// After the window service: the dispatcher takes the main window's cursor and input method.
void connectMainWindowInput(ServiceStack& services);
// After the edit service: its Ctrl-click selection rules read the dispatcher and the key state; the
// source is taken back before the edit service goes.
void installSelectionInput(ServiceStack& services);

}  // namespace App
