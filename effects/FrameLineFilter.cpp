/*
 * Draws a frame round an image into a new buffer, in one colour or tiled with a pattern image.
 * filterVideo turns the items into whole pixels, derives the output size, fills the constant block
 * of the common resource and runs one of its two passes. Which pass runs depends only on whether
 * the pattern yields an image at that moment. The other methods serve the pattern, which is either
 * a file or a scene: they queue its loading, name the scene and accept a dropped file.
 */
#include "effects/FrameLineFilter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "edit/Scene.h"
#include "effectShaders.h"
#include "effects/FilterPasses.h"
#include "effects/MediaFileImage.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"
#include "system/FileName.h"

namespace Effect {

namespace {

void load(Media::PixelShader& shader, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "FrameLineFilter.hlsl", entry);
    if (!code) {
        throw System::Exception::fromMessage("Effect::FrameLineFilter::createResource", "shader not embedded.", entry);
    }
    shader.loadFromMemory(code->data(), code->size());
}

std::int32_t nearest(double v) { return FilterPasses::pixelCount(v); }

}  // namespace

FrameLineFilter::FrameLineFilter() { declare(kFilter, kVideo, kVideo, L"装飾", false); }

// A file path wins over a scene: once a path is set, the stored scene number is ignored.
std::int32_t FrameLineFilter::getReferenceScene() const { return pattern.path().empty() ? pattern.scene : -1; }

bool FrameLineFilter::canDropFile(const std::vector<std::wstring>& paths) const {
    return paths.size() == 1 && System::FileName::findFilterIndex(pattern.fileFilter, paths.front()) > 0;
}

void FrameLineFilter::preInputVideo(Render::RenderSection& section) {
    MediaFileImage::preLoad(pattern, section, false, cacheService);
}

bool FrameLineFilter::isReferenceScene(const Edit::Scene& scene) const {
    // Without the first test, the -1 that stands for no scene would match a scene whose id is -1.
    return getReferenceScene() >= 0 && static_cast<std::int64_t>(scene.id) == getReferenceScene();
}

bool FrameLineFilter::getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const {
    // Frame 60 at rate 30 and scale 1 gives 2.0; a rate of 0 or less gives 0 instead of a division
    // by zero.
    out = scene.videoRate > 0 ? frame * static_cast<double>(scene.videoScale) / scene.videoRate : 0.0;
    return true;
}

std::shared_ptr<FrameLineFilter::CommonResource> FrameLineFilter::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    load(shared->frame, "frame");
    load(shared->patternFrame, "patternFrame");
    shared->constants.create();
    return shared;
}

void FrameLineFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    // A line width below 0 (a script's) draws no line, as 0 does, rather than cutting into the image.
    const std::int32_t s = FilterPasses::pixelExtent(size.getValue(section)), gx = nearest(x.getValue(section)),
                       gy = nearest(y.getValue(section));
    // Both sides grow, so a 100 pixel width with X 5 and line width 10 becomes 130. A negative gap
    // shrinks it: X -70 gives -20, and the result is no image at all.
    const std::int64_t w = static_cast<std::int64_t>(in->width) + 2 * (gx + s);
    const std::int64_t h = static_cast<std::int64_t>(in->height) + 2 * (gy + s);
    if (w < 1 || h < 1) {
        in.reset();
        out.reset();
        return;
    }
    CommonResource* shared = commonResource();
    if (!shared) {
        throw System::Exception::fromMessage("Effect::FrameLineFilter::filterVideo", "shaders not created.", nullptr);
    }
    const std::int32_t r = nearest(roundness.getValue(section));
    auto output = Media::ResourceBuffer::makeOverwritten(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    Constants& c = shared->constants.data;
    // The item's own colour: the frame does not follow the extended colour setting.
    const std::array<float, 4> ink = color.storedColor();
    std::copy(ink.begin(), ink.end(), c.color);
    // The input lies (x + s, y + s) in, unless the output was held at the largest side; then it stays in the
    // output's middle, and the frame round it.
    const auto inset = [](std::uint32_t inner, std::uint32_t outer) {
        // The casts come before the subtraction because unsigned operands would wrap when the
        // output is larger. 100 inside 130 gives -15, so output pixel 15 reads input pixel 0.
        return (static_cast<std::int32_t>(inner) - static_cast<std::int32_t>(outer)) / 2;
    };
    const std::int32_t ox = inset(in->width, output->width), oy = inset(in->height, output->height);
    c.center[0] = static_cast<float>(in->width) / 2 - static_cast<float>(ox);
    c.center[1] = static_cast<float>(in->height) / 2 - static_cast<float>(oy);
    c.offset[0] = static_cast<float>(ox);
    c.offset[1] = static_cast<float>(oy);
    // Continuing that example, the centre is 50 + 15 = 65 and this is 50.5 + 15 = 65.5, half a
    // pixel beyond half the width.
    c.dist[0] = static_cast<float>(in->width + 1) / 2 + static_cast<float>(gx + s);
    c.dist[1] = static_cast<float>(in->height + 1) / 2 + static_cast<float>(gy + s);
    // Held to half the shorter side: a 130 x 70 output with a roundness of 50 gets 35.
    c.radius = static_cast<float>(std::min<std::int64_t>({h / 2, w / 2, r}));
    c.len = static_cast<float>(s);
    shared->constants.update();
    std::unique_ptr<Media::ResourceBuffer> tile = MediaFileImage::get(pattern, section, false, cacheService);
    if (tile) {
        // draw2 is not handed the constants as draw is, so they are bound to slot 0 here first.
        Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1,
                                                                  &shared->constants.buffer);
        shared->patternFrame.draw2(*output, *in, *tile, nullptr);
    } else {
        shared->frame.draw(*output, *in, shared->constants, nullptr);
    }
    in.reset();
    out = std::move(output);
}

}  // namespace Effect
