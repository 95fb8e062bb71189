#include "effects/DisplacementFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effectShaders.h"
#include "effects/BokashiFilter.h"
#include "effects/FilterPasses.h"
#include "effects/MaskImage.h"
#include "effects/OptionList.h"
#include "effects/SettingRefresh.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr std::size_t kLinearTransparentBorder = 0;

void load(Media::PixelShader& shader, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "DisplacementFilter.hlsl", entry);
    if (!code) {
        throw System::Exception::fromMessage("Effect::DisplacementFilter::createResource", "shader not embedded.",
                                             entry);
    }
    shader.loadFromMemory(code->data(), code->size());
}

// The move of one unit of map colour for a scale factor s.
float scaleLength(float s) { return s > 0 ? 2 / (s + 1) - 2 : -2 * s; }

}  // namespace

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
    return MaskImage::takesDroppedFiles(paths);
}

std::shared_ptr<DisplacementFilter::CommonResource> DisplacementFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    load(shared->moveScale, "moveScale");
    load(shared->rotate, "rotate");
    shared->constants.create();
    return shared;
}

void DisplacementFilter::preInputVideo(Render::RenderSection& section) { MaskImage::preLoad(map, section); }

bool DisplacementFilter::isReferenceScene(const Edit::Scene& scene) const { return MaskImage::showsScene(map, scene); }

bool DisplacementFilter::getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const {
    return MaskImage::referenceSceneTime(map, scene, frame, out);
}

void DisplacementFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                     std::unique_ptr<Media::ResourceBuffer>&& in) {
    out = std::move(in);
    if (!out) return;
    // A script may move any item to any number. A turn that is no number or infinite turns nothing.
    double degrees = rotation.getValue(section);
    if (!std::isfinite(degrees)) degrees = 0;
    const double r = degrees * std::numbers::pi / 180;
    const std::int32_t mapSize = FilterPasses::pixelExtent(size.getValue(section));
    const auto a = static_cast<float>(aspect.getValue(section) * 0.01);
    const bool fit = fitImage.value != 0;
    if (mapSize <= 0 || (!fit && (a <= -1 || a >= 1))) return;
    const auto side = static_cast<std::uint32_t>(mapSize);
    std::unique_ptr<Media::ResourceBuffer> image = MaskImage::get(map, section, side, side);
    if (!image) return;
    // An unknown method (a script or a hand-edited file) draws nothing; without a map the image still
    // passes unchanged, as for every other method.
    const std::int32_t kind = method.value;
    if (kind != kMove && kind != kScale && kind != kRotate) {
        out.reset();
        return;
    }
    const float k = static_cast<float>(mapSize) / static_cast<float>(std::max(image->width, image->height));
    const std::int32_t blurring = FilterPasses::pixelCount(blur.getValue(section));
    // Without ぼかし registered this fails the object only.
    if (blurring > 0)
        image = EffectService::getDefaultEffect<BokashiFilter>().execute(std::move(image), blurring, 0,
                                                                         BokashiFilter::kExpand);
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::DisplacementFilter::filterVideo", "shaders not created.",
                                             nullptr);
    }
    const float w = static_cast<float>(out->width), h = static_cast<float>(out->height);
    float mw = static_cast<float>(image->width) * k, mh = static_cast<float>(image->height) * k;
    if (fit) {
        mw = w;
        mh = h;
    } else if (a > 0) {
        mw *= 1 - a;
    } else if (a < 0) {
        mh *= 1 + a;
    }
    // The other items: one that is no number counts 0 and an infinite one the nearer end of its range. The
    // map centre is held far out, past any image, and so is the farthest a pixel can move (for the scale
    // method the movement is the length times the pixel's distance from the map centre): a move or turn
    // the shader cannot hold in a float puts no number, or a texel the sampler cannot address, into the
    // image, while any held one already takes the pixel far outside the image.
    const auto value = [&section](const EffectItemNumber& item) { return FilterPasses::finiteValue(item, section); };
    constexpr double kFarthestMove = 16777216.0;
    Constants& c = shared->constants.data;
    c.type = kind;
    c.offset[0] = FilterPasses::pixelPosition(-w / 2 - value(x));
    c.offset[1] = FilterPasses::pixelPosition(-h / 2 - value(y));
    c.inverseMaskSize[0] = 1 / mw;
    c.inverseMaskSize[1] = 1 / mh;
    c.angleS = static_cast<float>(std::sin(r));
    c.angleC = static_cast<float>(std::cos(r));
    if (kind == kMove) {
        c.len[0] = ControlMath::heldWithin(2 * value(moveX), kFarthestMove);
        c.len[1] = ControlMath::heldWithin(2 * value(moveY), kFarthestMove);
    } else if (kind == kScale) {
        float sx = static_cast<float>(value(scale) / 100), sy = sx;
        const float e = ControlMath::heldWithin(value(scaleAspect) / 100, 1.0e30);
        if (e > 0) sx *= 1 - e;
        if (e < 0) sy *= 1 + e;
        // The farthest a pixel of the output lies from the map centre, along each axis.
        const double reachX = std::max({std::fabs(c.offset[0]), std::fabs(c.offset[0] + w), 1.0f});
        const double reachY = std::max({std::fabs(c.offset[1]), std::fabs(c.offset[1] + h), 1.0f});
        c.len[0] = ControlMath::heldWithin(scaleLength(sx), kFarthestMove / reachX);
        c.len[1] = ControlMath::heldWithin(scaleLength(sy), kFarthestMove / reachY);
    } else {
        c.len[0] = ControlMath::heldWithin(value(turn) / 100 * (-4 * std::numbers::pi), kFarthestMove);
    }
    shared->constants.update();
    auto output = Media::ResourceBuffer::makeOverwritten(out->width, out->height);
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (d3d.samplerStates) d3d.bindPixelSampler0(d3d.samplerStates->get(kLinearTransparentBorder));
    d3d.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared->constants.buffer);
    (kind == kRotate ? shared->rotate : shared->moveScale).draw2(*output, *out, *image, nullptr);
    out = std::move(output);
}

}  // namespace Effect
