#pragma once
// What the main menus and the panels take from parts they may not include: the settings dialogs behind
// the Setting menu's items, the information lists of the Etc menu, the common plug-ins' menu entries, the
// edit preview's pane for the zoom items, and the edit preview's hand-offs (its frames to the histogram,
// its grid item to the grid dialog, dropped installables to the module service). Handed over before the
// menus are built and taken back before the services go.

#include "app/ServiceStack.h"

namespace App {

void acquireMenuHooks(ServiceStack& services);

void installMenuHooks();
void removeMenuHooks();

}  // namespace App
