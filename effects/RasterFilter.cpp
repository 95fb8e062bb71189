#include "effects/RasterFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "edit/Scene.h"
#include "effectShaders.h"
#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::RasterFilter::filterVideo";
constexpr const char* kEntries[6] = {"horizontalSine", "verticalSine",   "horizontalRandom",
                                     "verticalRandom", "horizontalMean", "verticalMean"};
constexpr std::uint32_t kWindowFormat = 16;  // R32G32_FLOAT: a line's window as two whole numbers

}  // namespace

std::shared_ptr<RasterFilter::CommonResource> RasterFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    for (std::size_t i = 0; i < shared->shaders.size(); ++i) {
        const Platform::Gpu::EmbeddedShader* code =
            effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "RasterFilter.hlsl", kEntries[i]);
        if (!code) {
            throw System::Exception::fromMessage("Effect::RasterFilter::createResource", "shader not embedded.",
                                                 kEntries[i]);
        }
        shared->shaders[i].loadFromMemory(code->data(), code->size());
    }
    shared->constants.create();
    return shared;
}

void RasterFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // The image grows by the amplitude on both sides: one below zero shifts nothing.
    const std::int32_t amp = FilterPasses::pixelExtent(amplitude.getValue(section));
    const std::int32_t h = FilterPasses::pixelCount(wavelength.getValue(section));
    if (amp == 0 || h == 0) {
        out = std::move(in);
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    const bool isVertical = vertical.value != 0, isRandom = random.value != 0;
    // Inside a filter object the image is the frame and keeps its size. Elsewhere it grows by the amplitude
    // on both sides, held where the grown side is still the largest an image can have: both ends are cut
    // alike, so that the image stays in the middle (a buffer cut at its limit keeps only the grown image's
    // start, and the object's centre moves).
    const bool keep = section.filterObjectMode != 0;
    std::uint32_t outWidth = in->width, outHeight = in->height;
    std::uint32_t& grownSide = isVertical ? outHeight : outWidth;
    const std::uint32_t room =
        (Media::ResourceBuffer::kMaxSize - std::min(grownSide, Media::ResourceBuffer::kMaxSize)) / 2;
    const std::int32_t growth = keep ? 0 : std::min(amp, static_cast<std::int32_t>(room));
    grownSide += 2 * static_cast<std::uint32_t>(growth);
    const double perFrame = section.scene && section.scene->videoRate > 0
                                ? static_cast<double>(section.scene->videoScale) / section.scene->videoRate
                                : 0.0;
    const double elapsed = (section.time - section.object.firstFrame) * perFrame;
    const auto len = static_cast<std::int32_t>(isVertical ? in->width : in->height);
    Constants& c = shared->constants.data;
    c.type = (isRandom ? 2 : 0) + (isVertical ? 1 : 0);
    // The shaders read a line from its amplitude before the output pixel, less the growth.
    c.offset = amp - growth;
    c.length = static_cast<float>(amp);
    // The whole periods added keep the phase positive; the wave is centred on the image.
    // A 周期 that a script moves to no number stands still as 0 does and an infinite one runs at the
    // nearer end of the range: either would put no number into the phase and blank every line.
    c.cycle =
        static_cast<float>(elapsed * FilterPasses::finiteValue(cycle, section) * h + ((len / h) + 1) * h - len / 2.0);
    c.PI2divideRange = static_cast<float>(2 * std::numbers::pi / h);
    c.divideRange = 1.0f / static_cast<float>(h);
    shared->constants.update();
    // The windows of the lines, one texel each: a column for rows, a row for columns.
    Media::ResourceBuffer windows(isVertical ? outWidth : 1, isVertical ? 1 : outHeight, kWindowFormat);
    Media::PixelShader& wave = shared->shaders[static_cast<std::size_t>(c.type)];
    if (!isRandom) {
        wave.draw(windows, *in, shared->constants, nullptr);
    } else {
        Resource::ResourceService* resources = Resource::ResourceService::instance();
        // The amplitudes come from the smoothed noise texture, so that neighbouring waves change gently.
        std::shared_ptr<Media::ResourceBuffer> amplitudes = resources ? resources->noiseTexture.get() : nullptr;
        if (!amplitudes) throw System::Exception::fromMessage(kPlace, "no noise texture.", nullptr);
        Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1,
                                                                  &shared->constants.buffer);
        wave.draw2(windows, *in, *amplitudes, nullptr);
    }
    auto output = Media::ResourceBuffer::makeOverwritten(outWidth, outHeight);
    Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1,
                                                              &shared->constants.buffer);
    shared->shaders[isVertical ? 5 : 4].draw2(*output, *in, windows, nullptr);
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
