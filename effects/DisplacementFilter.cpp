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
#include "effects/StillImageExtensions.h"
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
    return paths.size() == 1 && StillImageExtensions::isStillImage(paths.front());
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

bool DisplacementFilter::isReferenceScene(const Edit::Scene& scene) const {
    return map.scene >= 0 && static_cast<std::int64_t>(scene.id) == map.scene;
}

bool DisplacementFilter::getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const {
    out = MaskImage::objectSeconds(map, scene, frame, out);
    return true;
}

void DisplacementFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                     std::unique_ptr<Media::ResourceBuffer>&& in) {
    out = std::move(in);
    if (!out) return;
    const double r = rotation.getValue(section) * std::numbers::pi / 180;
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
        image = EffectService::requireDefaultEffect<BokashiFilter>().execute(std::move(image), blurring, 0,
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
    Constants& c = shared->constants.data;
    c.type = kind;
    c.offset[0] = static_cast<float>(-w / 2 - x.getValue(section));
    c.offset[1] = static_cast<float>(-h / 2 - y.getValue(section));
    c.inverseMaskSize[0] = 1 / mw;
    c.inverseMaskSize[1] = 1 / mh;
    c.angleS = static_cast<float>(std::sin(r));
    c.angleC = static_cast<float>(std::cos(r));
    if (kind == kMove) {
        c.len[0] = static_cast<float>(2 * moveX.getValue(section));
        c.len[1] = static_cast<float>(2 * moveY.getValue(section));
    } else if (kind == kScale) {
        float sx = static_cast<float>(scale.getValue(section) / 100), sy = sx;
        const auto e = static_cast<float>(scaleAspect.getValue(section) / 100);
        if (e > 0) sx *= 1 - e;
        if (e < 0) sy *= 1 + e;
        c.len[0] = scaleLength(sx);
        c.len[1] = scaleLength(sy);
    } else {
        c.len[0] = static_cast<float>(turn.getValue(section) / 100 * (-4 * std::numbers::pi));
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
