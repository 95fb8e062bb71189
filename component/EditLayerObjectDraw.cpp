#include "component/EditLayerObjectControl.h"

namespace Component {

void EditLayerObjectControl::procPaint() {}
void EditLayerObjectControl::drawLayer(std::int32_t) {}
void EditLayerObjectControl::drawPlayerCursor() {}
bool EditLayerObjectControl::restorePlayerCursor() { return false; }
void EditLayerObjectControl::drawDropCursor(std::int32_t) {}

}  // namespace Component
