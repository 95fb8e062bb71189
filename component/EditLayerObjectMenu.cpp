#include "component/EditLayerObjectControl.h"

namespace Component {

void EditLayerObjectControl::procContextMenu(int, int) {}

}  // namespace Component
