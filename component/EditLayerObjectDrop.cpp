#include "component/EditLayerObjectControl.h"

namespace Component {

bool EditLayerObjectControl::procDragOver(int, int, Window::DropTarget::DropData*) { return false; }
bool EditLayerObjectControl::procDrop(int, int, Window::DropTarget::DropData*) { return false; }
void EditLayerObjectControl::procDragLeave() {}

}  // namespace Component
