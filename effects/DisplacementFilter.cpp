#include "effects/DisplacementFilter.h"

#include "effects/OptionList.h"
#include "effects/SettingRefresh.h"
#include "effects/StillImageExtensions.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> DisplacementFilter::methodList() {
    static const OptionList list =
        makeOptionList({{kMove, L"移動変形"}, {kScale, L"拡大変形"}, {kRotate, L"回転変形"}});
    return list;
}

DisplacementFilter::DisplacementFilter() {
    declare(kFilter, kVideo, kVideo, L"変形", true);
    method.notifyOnChange = 1;
    map.fitSceneLength = &fitSceneLength;
    // A new instance shows the rows of its default method.
    updateItemVisibility();
}

bool DisplacementFilter::itemCommand(ItemCommandRequest& request) {
    if (request.kind == ItemCommandRequest::ItemChanged) raiseSettingRefresh(request.section);
    // The flags do the refresh; the request is left to the caller's own handling.
    return false;
}

void DisplacementFilter::updateItemVisibility() {
    moveX.hasControl = method.value == kMove ? 1 : 0;
    moveY.hasControl = method.value == kMove ? 1 : 0;
    scale.hasControl = method.value == kScale ? 1 : 0;
    scaleAspect.hasControl = method.value == kScale ? 1 : 0;
    turn.hasControl = method.value == kRotate ? 1 : 0;
}

bool DisplacementFilter::canDropFile(const std::vector<std::wstring>& paths) const {
    return paths.size() == 1 && StillImageExtensions::isStillImage(paths.front());
}

}  // namespace Effect
