/*
 * Flips an image and inverts its colours or alpha, in up to three shader passes that run in that
 * order. Each pass draws into a fresh image that becomes the input of the next, so only the chosen
 * ones cost a draw. The shaders are loaded once into a common resource, while the constants go
 * through a small buffer shared with the built-in shaders.
 */
#include "effects/BasicInvert.h"

#include <cstring>

#include "effectShaders.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::BasicInvert::filterVideo";

void load(Media::PixelShader& shader, const char* entry) {
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "BasicInvert.hlsl", entry);
    if (!code) throw System::Exception::fromMessage("Effect::BasicInvert", "pass not built in.", nullptr);
    shader.loadFromMemory(code->data(), code->size());
}

// One pass over the whole image into a new image of the same size, which replaces the input.
template <typename T>
void pass(std::unique_ptr<Media::ResourceBuffer>& image, Media::PixelShader& shader, const T& values) {
    // The values are copied as raw bytes into the shared buffer, so a larger struct would write
    // past its end.
    static_assert(sizeof(T) <= sizeof(Shader::BuiltinShaderList::SmallConstants));
    Shader::BuiltinShaderList* shaders = Shader::BuiltinShaderList::current();
    if (!shaders) throw System::Exception::fromMessage(kPlace, "built-in shaders not created.", nullptr);
    auto& constants = shaders->smallConstants;
    // The buffer is shared: clearing it keeps bytes of an earlier, larger set of values from
    // reaching this pass.
    constants.data = {};
    std::memcpy(constants.data.bytes, &values, sizeof(T));
    constants.update();
    auto next = Media::ResourceBuffer::makeOverwritten(image->width, image->height);
    // The draw reads the old image, so that one may be replaced only afterwards.
    shader.draw(*next, *image, constants, nullptr);
    image = std::move(next);
}

struct FlipConstants {
    std::int32_t offset[2];
    std::int32_t step[2];
};

struct ColourConstants {
    float offset;
    float step;
    float invert;
};

}  // namespace

std::shared_ptr<BasicInvert::CommonResource> BasicInvert::makeCommonResource() {
    // Without a Direct3D service there is nothing to load into; filterVideo throws if it then
    // finds no resource.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto resource = std::make_shared<CommonResource>();
    load(resource->flip, "flip");
    load(resource->colour, "colour");
    load(resource->alpha, "alpha");
    return resource;
}

void BasicInvert::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    const bool flips = flipVertical.value || flipHorizontal.value;
    const bool colours = invertLuminance.value || invertHue.value;
    // Tested before the shaders are fetched, so an effect with nothing switched on, or with a null
    // or empty image, hands its input on even when they could not be made.
    if ((!flips && !colours && !invertAlpha.value) || !in || in->empty()) {
        out = std::move(in);
        return;
    }
    CommonResource* resource = commonResource();
    if (!resource) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    std::unique_ptr<Media::ResourceBuffer> image = std::move(in);
    if (flips) {
        const std::int32_t w = static_cast<std::int32_t>(image->width), h = static_cast<std::int32_t>(image->height);
        FlipConstants c{};
        // An axis is mirrored by offset + step * position: at width 4 the offset is 3 and the step
        // -1, so column 0 pairs with 3 and column 3 with 0. An axis left alone gets 0 and 1, which
        // changes nothing.
        c.offset[0] = flipHorizontal.value ? w - 1 : 0;
        c.offset[1] = flipVertical.value ? h - 1 : 0;
        c.step[0] = flipHorizontal.value ? -1 : 1;
        c.step[1] = flipVertical.value ? -1 : 1;
        pass(image, resource->flip, c);
    }
    if (colours) {
        // Offset 1 with step -1 amounts to 1 - v, so 0.2 becomes 0.8; 0 with 1 keeps v. Both
        // colour switches share this one pass.
        const ColourConstants c{invertLuminance.value ? 1.0f : 0.0f, invertLuminance.value ? -1.0f : 1.0f,
                                invertHue.value ? -1.0f : 1.0f};
        pass(image, resource->colour, c);
    }
    if (invertAlpha.value) pass(image, resource->alpha, ColourConstants{});
    out = std::move(image);
}

}  // namespace Effect
