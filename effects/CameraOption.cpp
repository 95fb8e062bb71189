/*
 * Leaves the pixels alone: filterVideo writes the two item values into the section's view and
 * moves the image straight through.
 */
#include "effects/CameraOption.h"

#include "effects/OptionList.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

std::shared_ptr<const EffectItemSelect::SharedList> CameraOption::orientationList() {
    // Built once, on the first call; later calls reuse it.
    static const OptionList list = makeOptionList({{0, L"標準"}, {kFaceCamera, L"カメラの方を向く"}});
    return list;
}

CameraOption::CameraOption() { declare(kFilter, kVideo, kVideo, L"カメラ制御", false); }

void CameraOption::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    section.view.setOrientation(orientation.value);
    section.view.setCullBackFaces(cullBackFaces.value != 0);
    // Ownership moves to out, so a null input comes out as null.
    out = std::move(in);
}

}  // namespace Effect
