#include "effects/GroupControl.h"

namespace Effect {

GroupControl::GroupControl() {
    declare(L"グループ制御", kControl, kVideo, kVideo, L"オブジェクト制御", false);
    setPlacementItems(&position, &zoom, &rotationZ);
}

}  // namespace Effect
