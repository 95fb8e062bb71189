#include "effects/CameraLightBloom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "effect/EffectService.h"
#include "effectShaders.h"
#include "effects/BokashiFilter.h"
#include "effects/LightPasses.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::CameraLightBloom::controlVideo";
// Built-in copy shader; blend state: colour × factor added, alpha by the source alpha times the factor.
constexpr std::uint32_t kCopyShader = 2;
constexpr std::size_t kBlendAddByFactor = 14;
// From this radius on a box pass slides a running sum along each line (ぼかし's compute passes, the same
// sums up to float rounding): the direct sums cost 2 × radius + 1 loads a pixel, which at 拡散 400 made the
// bloom most of a camera frame's time on the software rasterizer.
constexpr std::int32_t kRunningSumRadius = 16;

void load(Media::PixelShader& shader, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "CameraLightBloom.hlsl", entry);
    if (!code) throw System::Exception::fromMessage(kPlace, "shader not embedded.", entry);
    shader.loadFromMemory(code->data(), code->size());
}

struct BoxConstants {
    std::int32_t range = 0;
    float divive = 1;
    float padding[2] = {0, 0};
};
static_assert(sizeof(BoxConstants) == 16);

}  // namespace

std::shared_ptr<CameraLightBloom::CommonResource> CameraLightBloom::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    load(shared->boxHorizontal, "boxHorizontal");
    load(shared->boxVertical, "boxVertical");
    return shared;
}

std::array<std::int32_t, 5> CameraLightBloom::radii(std::int32_t r) { return {r / 16, r / 16, r / 8, r / 4, r / 2}; }

void CameraLightBloom::controlVideo(Render::RenderSection& section) {
    const double s = strength.getValue(section) * 0.01;
    // A script may give any spread: one that is no number adds nothing, one beyond the integers spreads as
    // far as the largest integer (the boxes stop at the image's sides anyway).
    const double spreadValue = spread.getValue(section);
    if (!(s > 0) || !(spreadValue >= 0.5)) return;
    const auto r = static_cast<std::int32_t>(
        std::lround(std::min(spreadValue, static_cast<double>(std::numeric_limits<std::int32_t>::max()))));
    Media::RenderBuffer* frame = section.view.target;
    if (r < 1 || !frame || !frame->texture) return;
    CommonResource* shared = commonResource();
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    Media::Direct3DService& service = Media::Direct3DService::Get();
    if (!shared || !list || !service.blendStates)
        throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);

    std::unique_ptr<Media::ResourceBuffer> a;
    {
        std::unique_ptr<Media::ResourceBuffer> copy = frame->copyToResource(true);
        a = LightPasses::extractLight(*copy, 1.0f, 1.0f, 1.0f);
    }
    const auto b = Media::ResourceBuffer::makeOverwritten(a->width, a->height);
    // However strong a script makes the glow, its weight stays within the largest value the frame's half
    // floats hold: the pixels without light above white add 0 × weight, which must stay 0 and not become a
    // NaN, and the light above white (at most 1) adds no more than the frame can hold.
    constexpr double kLargestHalf = 65504;
    const auto weight = static_cast<float>(std::min(static_cast<double>(r) * s / 800.0, kLargestHalf));
    const float factor[4] = {weight, weight, weight, weight};
    const std::shared_ptr<Platform::Gpu::BlendState> add = service.blendStates->get(kBlendAddByFactor);
    const std::array<std::int32_t, 5> steps = radii(r);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::int32_t k = steps[i];
        if (k >= kRunningSumRadius) {
            a = EffectService::getDefaultEffect<BokashiFilter>().executeBox(
                std::move(a), k, BokashiFilter::kTransparent, BokashiFilter::Path::Compute);
        } else if (k > 0) {
            BoxConstants constants;
            constants.range = k;
            constants.divive = 1.0f / static_cast<float>(2 * k + 1);
            std::memcpy(list->smallConstants.data.bytes, &constants, sizeof(constants));
            list->smallConstants.update();
            service.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &list->smallConstants.buffer);
            shared->boxHorizontal.drawNoConstant(*b, *a, nullptr);
            shared->boxVertical.drawNoConstant(*a, *b, nullptr);
        }
        if (i > 0) list->pixelShader(kCopyShader).drawToRenderBlendFactor(*frame, *a, add, factor);
    }
}

}  // namespace Effect
