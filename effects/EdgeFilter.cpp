#include "effects/EdgeFilter.h"

#include "effects/SettingRefresh.h"

namespace Effect {

EdgeFilter::EdgeFilter() {
    declare(kFilter, kVideo, kVideo, L"抽出", true);
    luminanceEdges.notifyOnChange = 1;
    alphaEdges.notifyOnChange = 1;
}

bool EdgeFilter::itemCommand(ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged) return false;
    if (luminanceEdges.value && alphaEdges.value) {
        // The check just turned on wins.
        if (request.item == &luminanceEdges) alphaEdges.value = 0;
        if (request.item == &alphaEdges) luminanceEdges.value = 0;
    }
    // The setting window shows the check that was cleared.
    raiseSettingRefresh(request.section);
    return true;
}

}  // namespace Effect
