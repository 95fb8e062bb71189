#pragma once
// App::PresetColors: the preset colours that colour tags of texts name (<#name>), for the text drawing on
// the render thread. The palettes change only on the main thread, inside the palette UI's runEdit; the
// hand-over rebuilds an immutable name → colour copy at the end of every such edit, before the edit
// closes and the preview draws again, and the render thread reads only the copy, never the palette manager.

#include "effect/PaletteManager.h"

namespace App {

class PresetColors {
public:
    // The palette UI whose runEdit also renews the copy after its body, inside the edit.
    static Effect::PaletteManager::Ui renewingAfterEdits(Effect::PaletteManager::Ui ui);
    // Copies the registry's preset colours (main thread) and installs the text drawing's lookup.
    static void install();
    // Takes the lookup back and drops the copy.
    static void remove();
};

}  // namespace App
