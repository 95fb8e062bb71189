/*
 * Draws a second picture, from a file, a temporary buffer or a scene, straight into the object's
 * image, so the result keeps the object's size. A file path takes precedence over a scene number
 * in each method that tells the two apart. The pre-load step and the drawing step hand the same
 * item and loop flag to the media loader. Drawing then turns zoom and position into a scale and
 * offset for one shader pass, and the chosen mode only selects the blend state and a type
 * constant.
 */
#include "effects/ImageComposite.h"

#include <algorithm>

#include "edit/Scene.h"
#include "effects/FilterPasses.h"
#include "effects/MediaFileImage.h"
#include "effects/OptionList.h"
#include "effects/SettingRefresh.h"
#include "effects/StillImageExtensions.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"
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
        // Without a path a scene number from 0 up is a moving source; a negative one means nothing
        // is chosen, so the loop row hides.
        moving = image.scene >= 0;
    }
    loopPlayback.hasControl = moving ? 1 : 0;
}

std::int32_t ImageComposite::getReferenceScene() const { return image.path().empty() ? image.scene : -1; }

bool ImageComposite::canDropFile(const std::vector<std::wstring>& paths) const {
    // The size test comes first, so front() is not reached for an empty list.
    return paths.size() == 1 && System::FileName::findFilterIndex(image.fileFilter, paths.front()) > 0;
}

std::shared_ptr<ImageComposite::CommonResource> ImageComposite::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    FilterPasses::loadPass(shared->pass, "ImageComposite.hlsl", nullptr, "Effect::ImageComposite::createResource");
    shared->constants.create();
    return shared;
}

void ImageComposite::preInputVideo(Render::RenderSection& section) {
    MediaFileImage::preLoad(image, section, loopPlayback.value != 0);
}

bool ImageComposite::isReferenceScene(const Edit::Scene& scene) const {
    return image.path().empty() && image.scene >= 0 && static_cast<std::int64_t>(scene.id) == image.scene;
}

bool ImageComposite::getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const {
    // At rate 30000 and scale 1001, frame 30 gives 1.001 seconds. A rate of zero gives 0 instead
    // of a division by zero.
    out = scene.videoRate > 0 ? static_cast<double>(frame) * scene.videoScale / scene.videoRate : 0.0;
    return true;
}

void ImageComposite::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                 std::unique_ptr<Media::ResourceBuffer>&& in) {
    // Taking the input first means that each early return below hands the object's image on
    // unchanged.
    out = std::move(in);
    // A movement may give any number: one that is no number counts 0, an infinite one the nearer end of
    // the item's range, so that no NaN reaches the image.
    const double z = FilterPasses::finiteValue(zoom, section) * 0.01;
    const std::int32_t type = mode.value;
    // A zoom of 0 would divide by zero below, and a type outside 0 to 4 would index past kBlends.
    if (!out || out->empty() || z == 0 || type < 0 || type > 4) return;
    if (image.path().empty() && image.scene < 0) return;
    std::unique_ptr<Media::ResourceBuffer> source = MediaFileImage::get(image, section, loopPlayback.value != 0);
    if (!source || source->empty()) return;
    CommonResource* shared = commonResource();
    if (!shared)
        throw System::Exception::fromMessage("Effect::ImageComposite::filterVideo", "shaders not created.", nullptr);
    Constants& c = shared->constants.data;
    c = Constants{};
    c.type = type;
    // A tiny zoom or a far position puts the image beyond every pixel; held where the shader's position
    // times scale plus offset stays a float, it samples nothing there instead of infinities.
    static constexpr double kFar = 1e30;
    // The clamp must precede the cast, as a double beyond float's range has no defined float
    // value.
    auto held = [](double v) { return static_cast<float>(std::clamp(v, -kFar, kFar)); };
    c.scale[0] = c.scale[1] = held(1 / z);
    // Makes the two centres meet, shifted by X. A 200 wide image at 50% on a 400 wide object with
    // X 40 gets scale 2 and offset 100 - 240 / 0.5 = -380, so object pixel 240 reads texel 100,
    // the image's middle.
    c.offset[0] = held(source->width / 2.0 - (out->width / 2.0 + FilterPasses::finiteValue(x, section)) / z);
    c.offset[1] = held(source->height / 2.0 - (out->height / 2.0 + FilterPasses::finiteValue(y, section)) / z);
    shared->constants.update();
    // Indexed by the mode's number, so the order must follow modeList.
    static constexpr std::size_t kBlends[5] = {FilterPasses::kBlendOver, FilterPasses::kBlendUnder,
                                               FilterPasses::kBlendSourceInsideAlpha,
                                               FilterPasses::kBlendColourMaskTakeAlpha, FilterPasses::kBlendMask};
    FilterPasses::bindSampler(loopImage.value ? FilterPasses::kSamplerLinearWrap : FilterPasses::kSamplerLinearBorder);
    shared->pass.draw(*out, *source, shared->constants,
                      FilterPasses::blendState(kBlends[static_cast<std::size_t>(type)]));
}

}  // namespace Effect
