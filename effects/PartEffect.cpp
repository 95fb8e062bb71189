#include "effects/PartEffect.h"

#include "effects/StillImageExtensions.h"

namespace Effect {

PartEffect::PartEffect() {
    declare(kControl, kVideo, kVideo, L"画面効果", false);
    mask.fitSceneLength = &fitSceneLength;
    // Works on the frame drawn so far: the walk flushes the camera-sorted objects before it.
    readsFrame = 1;
}

bool PartEffect::canDropFile(const std::vector<std::wstring>& paths) const {
    return paths.size() == 1 && StillImageExtensions::isStillImage(paths.front());
}

}  // namespace Effect
