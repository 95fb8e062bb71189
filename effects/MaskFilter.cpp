#include "effects/MaskFilter.h"

#include <algorithm>
#include <cmath>

#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effectShaders.h"
#include "effects/BokashiFilter.h"
#include "effects/FilterPasses.h"
#include "effects/MaskImage.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr std::size_t kMaskBlend = 8;   // multiply colour and alpha by the shader's alpha
constexpr std::size_t kEraseBlend = 9;  // multiply them by one minus it
constexpr std::size_t kLinearTransparentBorder = 0;

}  // namespace

MaskFilter::MaskFilter() {
    declare(kFilter, kVideo, kVideo, L"クリッピング", true);
    mask.fitSceneLength = &fitSceneLength;
}

std::shared_ptr<MaskFilter::CommonResource> MaskFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "MaskFilter.hlsl");
    if (!code) {
        throw System::Exception::fromMessage("Effect::MaskFilter::createResource", "shader not embedded.", nullptr);
    }
    shared->mask.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

bool MaskFilter::canDropFile(const std::vector<std::wstring>& paths) const {
    return MaskImage::takesDroppedFiles(paths);
}

void MaskFilter::preInputVideo(Render::RenderSection& section) { MaskImage::preLoad(mask, section); }

bool MaskFilter::isReferenceScene(const Edit::Scene& scene) const { return MaskImage::showsScene(mask, scene); }

bool MaskFilter::getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const {
    return MaskImage::referenceSceneTime(mask, scene, frame, out);
}

void MaskFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    out = std::move(in);
    if (!out) return;
    // A script may move the rows to any number: the turn and the place are held to numbers the shader
    // can work with, so that no NaN reaches its constants; an infinite size or blur is the row's largest,
    // and a finite one past it no more than the largest side an image may have.
    const double r = FilterPasses::turnAngle(rotation.getValue(section)) * 3.14159265358979323846 / 180;
    const std::int32_t side = FilterPasses::pixelExtent(FilterPasses::finiteValue(size, section));
    const double a = aspect.getValue(section) * 0.01;
    const bool fit = fitImage.value != 0, inverted = invert.value != 0;
    if (side <= 0 || (!fit && (a <= -1 || a >= 1))) {
        // Nothing of the mask is left: everything goes, or, inverted, everything stays.
        static constexpr float kTransparent[4] = {0, 0, 0, 0};
        if (!inverted) out->clear(kTransparent);
        return;
    }
    const auto request = static_cast<std::uint32_t>(side);
    std::unique_ptr<Media::ResourceBuffer> image = MaskImage::get(mask, section, request, request);
    if (!image || image->empty()) return;
    CommonResource* shared = commonResource();
    if (!shared)
        throw System::Exception::fromMessage("Effect::MaskFilter::filterVideo", "shaders not created.", nullptr);

    const double k = static_cast<double>(side) / std::max(image->width, image->height);
    const std::int32_t soft = FilterPasses::pixelExtent(FilterPasses::finiteValue(blur, section));
    if (soft > 0) {
        image =
            EffectService::getDefaultEffect<BokashiFilter>().execute(std::move(image), soft, 0, BokashiFilter::kExpand);
    }
    double mw = image->width * k, mh = image->height * k;
    if (fit) {
        mw = out->width;
        mh = out->height;
    } else if (a > 0) {
        mw *= 1 - a;
    } else if (a < 0) {
        mh *= 1 + a;
    }
    Constants& c = shared->constants.data;
    c.offset[0] = -static_cast<float>(out->width) / 2 - FilterPasses::pixelPosition(x.getValue(section));
    c.offset[1] = -static_cast<float>(out->height) / 2 - FilterPasses::pixelPosition(y.getValue(section));
    c.inverseMaskSize[0] = static_cast<float>(1 / mw);
    c.inverseMaskSize[1] = static_cast<float>(1 / mh);
    c.angleS = static_cast<float>(std::sin(r));
    c.angleC = static_cast<float>(std::cos(r));
    shared->constants.update();
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    d3d.bindPixelSampler0(d3d.samplerStates->get(kLinearTransparentBorder));
    shared->mask.draw(*out, *image, shared->constants, d3d.blendStates->get(inverted ? kEraseBlend : kMaskBlend));
}

}  // namespace Effect
