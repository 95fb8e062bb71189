#include "effects/PartEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effectShaders.h"
#include "effects/AnchorEffects.h"
#include "effects/BokashiFilter.h"
#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "effects/MaskImage.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/SamplerStateList.h"
#include "platform/gpu/DeviceContext.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::PartEffect::controlVideo";
constexpr std::size_t kMaskBlend = 6;      // copy × mask + frame × (1 − mask)
constexpr std::size_t kInvertedBlend = 5;  // copy × (1 − mask) + frame × mask
constexpr std::size_t kNoBlend = 4;
constexpr std::size_t kLinearTransparentBorder = 0;
constexpr std::uint32_t kOffsetCopyShader = 5;  // out(p) = in(p + offset), transparent outside
constexpr std::int32_t kBackgroundFigure = 0;   // 背景: the whole frame

bool namesBackground(const EffectItemMaskSelect& mask) { return mask.figure == kBackgroundFigure && mask.scene < 0; }

// The whole filtered copy into the frame without blending: transparent where the copy does not reach.
void copyWhole(Media::RenderBuffer& frame, Media::ResourceBuffer& result, std::int32_t ox, std::int32_t oy) {
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!list) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    const std::int32_t offset[2] = {ox, oy};
    std::memset(list->smallConstants.data.bytes, 0, sizeof(list->smallConstants.data.bytes));
    std::memcpy(list->smallConstants.data.bytes, offset, sizeof(offset));
    list->smallConstants.update();
    list->pixelShader(kOffsetCopyShader)
        .drawToRender(frame, result, list->smallConstants, Media::Direct3DService::Get().blendStates->get(kNoBlend));
}

// The offset from a frame pixel to its pixel of the filtered copy, rounded to the nearest integer with
// halves away from zero. A filter's placement (a script may leave any number there) can put the copy
// past any image: held far out, where the copy still misses the frame, instead of wrapping around the
// integers back onto it; one that is no number counts 0, as a position does.
std::int32_t copyOffset(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0e9f, 1.0e9f)));
}

}  // namespace

PartEffect::PartEffect() {
    declare(kControl, kVideo, kVideo, L"画面効果", false);
    mask.fitSceneLength = &fitSceneLength;
    // Works on the frame drawn so far: the walk flushes the camera-sorted objects before it.
    readsFrame = 1;
}

std::shared_ptr<PartEffect::CommonResource> PartEffect::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "PartEffect.hlsl");
    if (!code)
        throw System::Exception::fromMessage("Effect::PartEffect::createResource", "shader not embedded.", nullptr);
    shared->composite.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

bool PartEffect::canDropFile(const std::vector<std::wstring>& paths) const {
    return MaskImage::takesDroppedFiles(paths);
}

bool PartEffect::isReferenceScene(const Edit::Scene& scene) const { return MaskImage::showsScene(mask, scene); }

bool PartEffect::getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const {
    return MaskImage::referenceSceneTime(mask, scene, frame, out);
}

void PartEffect::preInputVideo(Render::RenderSection& section) { MaskImage::preLoad(mask, section); }

void PartEffect::getOutputView(OutputView& out, Render::RenderSection& section) {
    out = section.view;
    for (int i : {OutputView::kPositionX, OutputView::kPositionY, OutputView::kPositionZ, OutputView::kRotationX,
                  OutputView::kRotationY, OutputView::kRotationZ, OutputView::kCenterX, OutputView::kCenterY,
                  OutputView::kCenterZ})
        out.values[static_cast<std::size_t>(i)] = 0;
    for (int i : {OutputView::kScaleX, OutputView::kScaleY, OutputView::kScaleZ})
        out.values[static_cast<std::size_t>(i)] = 1;
}

void PartEffect::controlVideo(Render::RenderSection& section) {
    // The filters work on the flat frame: no camera, no group.
    section.view.setCameraObject(nullptr);
    section.view.setGroupObject(nullptr);
    Media::RenderBuffer* frame = section.view.target;
    if (!frame || !frame->texture) return;
    getOutputView(section.view, section);
    std::unique_ptr<Media::ResourceBuffer> copy = frame->copyToResource(true);
    section.collectFilterObjects(Render::RenderSection::kVideo);
    section.collectObjectOptions();
    std::unique_ptr<Media::ResourceBuffer> result = section.filterVideo(std::move(copy));
    // A copy filtered to no size has nothing to write back, as one filtered away.
    if (!result || result->empty()) return;

    // The result lies centred on the frame, moved by the view's position minus its centre as the filters
    // left them (an enlarging filter is read from its margin inwards).
    const float fw = static_cast<float>(frame->width), fh = static_cast<float>(frame->height);
    const auto& v = section.view.values;
    const std::int32_t ox = copyOffset((static_cast<float>(result->width) - fw) * 0.5f + v[OutputView::kCenterX] -
                                       v[OutputView::kPositionX]);
    const std::int32_t oy = copyOffset((static_cast<float>(result->height) - fh) * 0.5f + v[OutputView::kCenterY] -
                                       v[OutputView::kPositionY]);
    const bool inverted = invert.value != 0;

    if (namesBackground(mask)) {
        if (!inverted) copyWhole(*frame, *result, ox, oy);
        return;
    }
    const double r = ControlMath::heldAngle(rotation.getValue(section)) * 3.14159265358979323846 / 180;
    const std::int32_t side = FilterPasses::pixelExtent(size.getValue(section));
    const double a = aspect.getValue(section) * 0.01;
    // No number lies inside the range of shapes either.
    if (side <= 0 || !(a > -1 && a < 1)) {
        // No mask at all: nothing is filtered, or, inverted, everything is.
        if (inverted) copyWhole(*frame, *result, ox, oy);
        return;
    }
    const auto request = static_cast<std::uint32_t>(side);
    std::unique_ptr<Media::ResourceBuffer> image = MaskImage::get(mask, section, request, request);
    // A mask that cannot be had (a missing file, scene or temporary image) leaves the frame as it is.
    if (!image || image->empty()) return;
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);

    const double k = static_cast<double>(side) / std::max(image->width, image->height);
    const std::int32_t soft = FilterPasses::pixelCount(blur.getValue(section));
    if (soft > 0) {
        image =
            EffectService::getDefaultEffect<BokashiFilter>().execute(std::move(image), soft, 0, BokashiFilter::kExpand);
        if (!image || image->empty()) return;
    }
    double mw = image->width * k, mh = image->height * k;
    if (a > 0) mw *= 1 - a;
    if (a < 0) mh *= 1 + a;
    maskWidth = static_cast<std::int32_t>(std::lround(mw));
    maskHeight = static_cast<std::int32_t>(std::lround(mh));

    Constants& c = shared->constants.data;
    c.offset[0] = ox;
    c.offset[1] = oy;
    c.offsetMask[0] =
        static_cast<float>(-static_cast<double>(frame->width) / 2 - ControlMath::heldPosition(x.getValue(section)));
    c.offsetMask[1] =
        static_cast<float>(-static_cast<double>(frame->height) / 2 - ControlMath::heldPosition(y.getValue(section)));
    c.inverseMaskSize[0] = static_cast<float>(1 / mw);
    c.inverseMaskSize[1] = static_cast<float>(1 / mh);
    c.angleS = static_cast<float>(std::sin(r));
    c.angleC = static_cast<float>(std::cos(r));
    shared->constants.update();
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    d3d.bindPixelSampler0(d3d.samplerStates->get(kLinearTransparentBorder));
    d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared->constants.buffer);
    shared->composite.draw2ToRender(*frame, *result, *image,
                                    d3d.blendStates->get(inverted ? kInvertedBlend : kMaskBlend));
}

void PartEffect::makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                            std::uint32_t width, std::uint32_t height) {
    if (namesBackground(mask)) return;
    MoveXYAnchorEffect::makeAnchor(section, entry, width, height);
}

void PartEffect::addMaskOutline(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                std::uint32_t index, std::uint32_t flags) {
    const float px = ControlMath::heldPosition(x.getValue(section));
    const float py = ControlMath::heldPosition(y.getValue(section));
    const double r = ControlMath::heldAngle(rotation.getValue(section)) * 3.14159265358979323846 / 180;
    const auto s = static_cast<float>(std::sin(r)), c = static_cast<float>(std::cos(r));
    const Media::Matrix4 placement = AnchorEffects::placementMatrix(section);
    // The outline turns as the mask does: a local corner (u, v) lies at (u c − v s, u s + v c) + (X, Y).
    Media::Matrix4 turn = Media::Matrix4::identity();
    turn.m[0][0] = c;
    turn.m[0][1] = s;
    turn.m[1][0] = -s;
    turn.m[1][1] = c;
    turn.m[3][0] = px;
    turn.m[3][1] = py;
    const Media::Float4 position{px, py, 0, 1};
    AnchorEffects::addBoundsAnchor(*this, section, entry, index, flags, static_cast<float>(maskWidth),
                                   static_cast<float>(maskHeight), position, Media::multiplyMatrix(turn, placement),
                                   placement);
}

void PartEffect::setCurrentAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                  std::uint32_t index, std::uint32_t flags) {
    if (!section.anchorList) return;
    const bool moves = x.values().size() >= 2 || y.values().size() >= 2;
    const bool focus = AnchorEffects::isFocusObject(section);
    if (moves || !focus) flags |= Anchor::AnchorFlag::kNotDrawn;
    addMaskOutline(section, entry, index, flags);
    const Media::Float4 centre{ControlMath::heldPosition(x.getValue(section)),
                               ControlMath::heldPosition(y.getValue(section)), 0, 1};
    section.anchorList->addCrossMarker(section.currentObject, entry, centre, AnchorEffects::placementMatrix(section),
                                       focus ? 0u : Anchor::AnchorFlag::kNotDrawn);
}

void PartEffect::setSectionAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                  std::int32_t k, std::uint32_t flags) {
    if (!section.anchorList || !section.currentObject || k < 0) return;
    const auto boundaries = static_cast<std::int64_t>(section.currentObject->sections.size());
    bool movable = false;
    for (const EffectItemNumber* item : {&x, &y}) {
        const auto n = static_cast<std::int64_t>(item->values().size());
        // Inside the object a moving item must have one point per section point.
        if (k >= 1 && k <= boundaries && n >= 2 && n != boundaries + 2) return;
        if (item->movement() && item->movement()->isMovablePoint(*item, k)) movable = true;
    }
    if (!movable) return;
    const std::int32_t frame = AnchorEffects::sectionPointFrame(*section.currentObject, k);
    AnchorEffects::moveSectionTo(section, frame, frame);
    addMaskOutline(section, entry, static_cast<std::uint32_t>(k), flags);
}

}  // namespace Effect
