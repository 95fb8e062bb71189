#pragma once
// What the application gives the tool windows (colour, text, time) while they exist: the name and label
// questions of the dialogs layer, and the text window's start of an edit for the Edit menu.

namespace App {

class Lifecycle;

// Installed by the colour window's row of the service table; taken back when the window goes.
void installSettingWindowHooks(Lifecycle& lifecycle);

}  // namespace App
