#include "effects/MaskFilter.h"

#include "effects/StillImageExtensions.h"

namespace Effect {

MaskFilter::MaskFilter() {
    declare(kFilter, kVideo, kVideo, L"クリッピング", true);
    mask.fitSceneLength = &fitSceneLength;
}

bool MaskFilter::canDropFile(const std::vector<std::wstring>& paths) const {
    return paths.size() == 1 && StillImageExtensions::isStillImage(paths.front());
}

}  // namespace Effect
