#pragma once
// What the application gives the tool windows (colour, text, time) while they exist: the name and label
// questions of the dialogs layer, and the object setting window's rows that open them.

namespace App {

class Lifecycle;

// Installed by the colour window's row of the service table.
void installToolWindowHooks(Lifecycle& lifecycle);

}  // namespace App
