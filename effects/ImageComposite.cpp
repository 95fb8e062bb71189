#include "effects/ImageComposite.h"

#include "effects/OptionList.h"
#include "effects/SettingRefresh.h"
#include "effects/StillImageExtensions.h"
#include "system/FileName.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> ImageComposite::modeList() {
    static const OptionList list = makeOptionList({L"前方から合成", L"後方から合成", L"色情報を上書き",
                                                   L"輝度をアルファ値として上書き", L"輝度をアルファ値として乗算"});
    return list;
}

ImageComposite::ImageComposite() {
    declare(kFilter, kVideo, kVideo, L"加工", true);
    image.notifyOnChange = 1;
}

bool ImageComposite::itemCommand(ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged) return false;
    // Another image may show or hide the loop row.
    raiseSettingRefresh(request.section);
    return true;
}

void ImageComposite::updateItemVisibility() {
    const std::wstring& path = image.path();
    bool moving = false;
    if (!path.empty()) {
        // A temporary buffer is one image, however it is named.
        moving = !image.isTemporaryBuffer() && !StillImageExtensions::isStillImage(path);
    } else {
        moving = image.scene >= 0;
    }
    loopPlayback.hasControl = moving ? 1 : 0;
}

std::int32_t ImageComposite::getReferenceScene() const { return image.path().empty() ? image.scene : -1; }

bool ImageComposite::canDropFile(const std::vector<std::wstring>& paths) const {
    return paths.size() == 1 && System::FileName::findFilterIndex(image.fileFilter, paths.front()) > 0;
}

}  // namespace Effect
