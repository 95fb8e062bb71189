#include "effects/LightFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "effectShaders.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FilterPasses.h"
#include "effects/LightPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::LightFilter::filterVideo";
constexpr std::size_t kOverBlend = 0;           // the object over its light
constexpr std::size_t kAddByTargetAlpha = 19;   // light added where the object is, alpha kept
constexpr std::uint32_t kOffsetCopyShader = 5;  // T(x, y) = source(x + offset)

void load(Media::PixelShader& shader, const char* entry, const char* file = "LightFilter.hlsl") {
    const Platform::Gpu::EmbeddedShader* code = effectShaders.find(Platform::Gpu::ShaderStage::Pixel, file, entry);
    if (!code)
        throw System::Exception::fromMessage("Effect::LightFilter::createResource", "shader not embedded.", entry);
    shader.loadFromMemory(code->data(), code->size());
}

}  // namespace

std::shared_ptr<LightFilter::CommonResource> LightFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    load(shared->expandHorizontal, "expandHorizontal");
    load(shared->expandVertical, "expandVertical");
    load(shared->horizontal, "horizontal");
    load(shared->verticalCoverage, "verticalCoverage");
    load(shared->verticalTransparency, "verticalTransparency");
    shared->constants.create();
    RunningSums::load(shared->sums, "Effect::LightFilter::createResource");
    return shared;
}

void LightFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    // An object with nothing to draw keeps its empty image: it casts no light.
    if (FilterPasses::passesEmptyImage(out, in)) return;
    CommonResource* shared = commonResource();
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!shared || !list) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    // A strength moved to infinity counts as the item's far end, and one past it is held at the brightest
    // light: an infinite light times an empty box is NaN.
    const float a =
        ControlMath::heldWithin(FilterPasses::finiteValue(strength, section), 100.0 * LightPasses::kBrightestLight) *
        0.01f;
    float inner = a, outer = a;
    // A spread below zero (a script's) spreads nothing.
    const std::int32_t r = std::max(0, FilterPasses::pixelCount(spread.getValue(section)));
    const float p = static_cast<float>(ratio.getValue(section)) * 0.01f;
    if (p > 0) inner = (1 - p) * a;
    if (p < 0) outer = (p + 1) * a;
    Constants& c = shared->constants.data;
    const std::array<float, 4> colour = ExpandedColorFilter::lookupColor(section, *this, color);
    for (int i = 0; i < 4; ++i) c.color[i] = colour[i];
    c.range = r;
    const float box = 1.0f / static_cast<float>(2 * r + 1);
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    const std::uint32_t w = in->width, h = in->height;
    // The outer light grows the image by r on every side. A side that would pass the largest image grows
    // only as far as that side allows, alike at both ends: a buffer cut at its limit would keep the grown
    // image's start only, and the object would leave the middle of its light and of the drawn image.
    const auto growth = [r](std::uint32_t side) {
        const std::uint64_t grown = std::uint64_t{side} + 2 * static_cast<std::uint64_t>(r);
        return static_cast<std::int32_t>((std::min<std::uint64_t>(grown, Media::ResourceBuffer::kMaxSize) - side) / 2);
    };
    const std::int32_t gx = growth(w), gy = growth(h);
    c.growth[0] = gx;
    c.growth[1] = gy;
    const std::uint32_t grownWidth = w + 2 * static_cast<std::uint32_t>(gx);
    const std::uint32_t grownHeight = h + 2 * static_cast<std::uint32_t>(gy);

    // The object over its outer light, in the middle of the grown image.
    const auto placeOver = [&](Media::ResourceBuffer& grown) {
        const std::int32_t offset[2] = {-gx, -gy};
        std::memset(list->smallConstants.data.bytes, 0, sizeof(list->smallConstants.data.bytes));
        std::memcpy(list->smallConstants.data.bytes, offset, sizeof(offset));
        list->smallConstants.update();
        list->pixelShader(kOffsetCopyShader).draw(grown, *in, list->smallConstants, d3d.blendStates->get(kOverBlend));
    };
    // Wide spreads: the same boxes through running sums. The first box of each light holds one value a
    // texel (the colour is applied by the second), in 32-bit floats. Both lights start from the column
    // sums of the object's alpha, which the inner light leaves as it was.
    if (r >= kRunningSumRadius) {
        RunningSums::Passes& sums = shared->sums;
        std::copy(colour.begin(), colour.end(), sums.constants.data.color);
        std::unique_ptr<Media::ResourceBuffer> columns;
        if (inner > 0 || outer > 0) columns = RunningSums::build(sums, *in, true, 3);
        if (inner > 0) {
            Media::ResourceBuffer light(w, h, RunningSums::kFormat);
            RunningSums::box(sums, backLight.value ? sums.boxTransparency : sums.boxScalar, *columns, light, true, -r,
                             r, h, box);
            if (!backLight.value) inner *= 0.5f;
            auto rows = RunningSums::build(sums, light, false, 0);
            RunningSums::box(sums, sums.boxColour, *rows, *in, false, -r, r, w, inner * box,
                             d3d.blendStates->get(kAddByTargetAlpha));
        }
        if (outer > 0) {
            Media::ResourceBuffer tall(w, grownHeight, RunningSums::kFormat);
            RunningSums::box(sums, sums.boxScalar, *columns, tall, true, -gy - r, -gy + r, h, box);
            auto rows = RunningSums::build(sums, tall, false, 0);
            auto grown = Media::ResourceBuffer::makeOverwritten(grownWidth, grownHeight);
            RunningSums::box(sums, sums.boxColour, *rows, *grown, false, -gx - r, -gx + r, w, outer * box);
            placeOver(*grown);
            in = std::move(grown);
        }
        out = std::move(in);
        return;
    }
    if (inner > 0) {
        c.divive = box;
        shared->constants.update();
        const auto light = Media::ResourceBuffer::makeOverwritten(w, h);
        (backLight.value ? shared->verticalTransparency : shared->verticalCoverage)
            .draw(*light, *in, shared->constants, nullptr);
        // The coverage light shows on both sides of the edge; inside it counts half.
        if (!backLight.value) inner *= 0.5f;
        c.divive = inner * box;
        shared->constants.update();
        shared->horizontal.draw(*in, *light, shared->constants, d3d.blendStates->get(kAddByTargetAlpha));
    }
    if (outer > 0) {
        c.divive = box;
        shared->constants.update();
        const auto tall = Media::ResourceBuffer::makeOverwritten(w, grownHeight);
        shared->expandVertical.draw(*tall, *in, shared->constants, nullptr);
        c.divive = outer * box;
        shared->constants.update();
        auto grown = Media::ResourceBuffer::makeOverwritten(grownWidth, grownHeight);
        shared->expandHorizontal.draw(*grown, *tall, shared->constants, nullptr);
        placeOver(*grown);
        in = std::move(grown);
    }
    out = std::move(in);
}

}  // namespace Effect
