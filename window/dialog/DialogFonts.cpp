#include "window/dialog/DialogFonts.h"

#include <cstdlib>

#include "media/resource/ResourceService.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"

namespace Dialog {

void applyDialogFonts(const Resource::GdiFontList& fonts) {
    if (!Platform::Ui::ensureApplication()) return;
    // The height is a character height (negative, as the font list keeps it): its size is the pixel size.
    // The bold font is the same family and size, which the controls make bold where they need it.
    Platform::Ui::setDialogFont(fonts.regular.family, std::abs(fonts.regular.height), false);
}

}  // namespace Dialog
