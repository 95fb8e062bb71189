#include "effects/BasicRotate.h"

#include <array>
#include <cmath>

#include "edit/Scene.h"
#include "effectShaders.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

void load(Media::PixelShader& shader, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "BasicRotate.hlsl", entry);
    if (!code) throw System::Exception::fromMessage("Effect::BasicRotate", "pass not built in.", nullptr);
    shader.loadFromMemory(code->data(), code->size());
}

// The count rounded to whole turns (halves away from zero) as quarter turns clockwise in 0 to 3. A script may
// give any number: the remainder is taken of the whole number itself, however large, so that no bound on the
// count changes the direction, and no number or an endless one turns nothing.
std::int32_t clockwiseTurns(double count) {
    if (!std::isfinite(count)) return 0;
    const double remainder = std::fmod(std::round(count), 4.0);
    return (static_cast<std::int32_t>(remainder) + 4) % 4;
}

}  // namespace

std::shared_ptr<BasicRotate::CommonResource> BasicRotate::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto resource = std::make_shared<CommonResource>();
    load(resource->straight, "straight");
    load(resource->transposed, "transposed");
    resource->constants.create();
    return resource;
}

void BasicRotate::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    const std::int32_t turns = clockwiseTurns(quarterTurns.getValue(section));
    if (turns == 0 || !in || in->empty()) {
        out = std::move(in);
        return;
    }
    CommonResource* resource = commonResource();
    if (!resource) {
        throw System::Exception::fromMessage("Effect::BasicRotate::filterVideo", "shaders not created.", nullptr);
    }
    const std::int32_t w = static_cast<std::int32_t>(in->width), h = static_cast<std::int32_t>(in->height);
    Constants& c = resource->constants.data;
    std::unique_ptr<Media::ResourceBuffer> turned;
    if (turns == 2) {
        c = {{w - 1, h - 1}, {-1, -1}};
        turned = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
    } else if (!section.filterObjectMode || w == h) {
        // Output (x, y) reads (y, h - 1 - x) turning clockwise, (w - 1 - y, x) counter-clockwise.
        c = turns == 1 ? Constants{{0, h - 1}, {1, -1}} : Constants{{w - 1, 0}, {-1, 1}};
        turned = Media::ResourceBuffer::makeOverwritten(in->height, in->width);
    } else {
        // The image is the frame, which keeps its size: the turned frame (h x w) is centred on it, output
        // (x, y) showing its pixel (x + dx, y + dy), and what it does not cover shows the background.
        const std::int32_t dx = (h - w) / 2, dy = (w - h) / 2;
        c = turns == 1 ? Constants{{dy, h - 1 - dx}, {1, -1}} : Constants{{w - 1 - dy, dx}, {-1, 1}};
        turned = Media::ResourceBuffer::makeOverwritten(in->width, in->height);
        resource->constants.update();
        resource->transposed.draw(*turned, *in, resource->constants, nullptr);
        std::array<float, 4> colour = {0, 0, 0, 0};
        if (section.scene) {
            const auto& bg = section.scene->background;
            colour = {bg[0] * bg[3], bg[1] * bg[3], bg[2] * bg[3], bg[3]};
        }
        // The turned frame covers x in [-dx, h - dx) and y in [-dy, w - dy).
        turned->clearRect(colour.data(), 0, 0, -dx, h);
        turned->clearRect(colour.data(), h - dx, 0, w, h);
        turned->clearRect(colour.data(), 0, 0, w, -dy);
        turned->clearRect(colour.data(), 0, w - dy, w, h);
        out = std::move(turned);
        return;
    }
    resource->constants.update();
    (turns == 2 ? resource->straight : resource->transposed).draw(*turned, *in, resource->constants, nullptr);
    out = std::move(turned);
}

}  // namespace Effect
