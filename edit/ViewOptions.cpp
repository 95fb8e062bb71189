/*
 * Keeps the shared option set; a reader running during reset can see it half cleared.
 */
#include "edit/ViewOptions.h"

namespace Edit {

ViewOptions& ViewOptions::instance() {
    static ViewOptions options;
    return options;
}

void ViewOptions::reset() {
    gridXY.store(0);
    cameraGrid.store(0);
    cameraFreeView.store(0);
    visibleClippingObject.store(0);
}

}  // namespace Edit
