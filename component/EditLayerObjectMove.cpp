#include "component/EditLayerObjectControl.h"

namespace Component {

std::int32_t EditLayerObjectControl::snapFrame(std::int32_t frame) { return frame; }

}  // namespace Component
