#pragma once
// The fonts of the program's dialogs: the controls take the regular dialog font of the shared render
// resources (made from style.conf's Font key "Control"), bold texts and confirm buttons its bold variant.
// Main thread only.

namespace Resource {
class GdiFontList;
}

namespace Dialog {

// From now on, dialogs and the text measured for their layout use these fonts. Nothing without a window
// system.
void applyDialogFonts(const Resource::GdiFontList& fonts);

}  // namespace Dialog
