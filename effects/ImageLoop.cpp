#include "effects/ImageLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effectShaders.h"
#include "effects/FilterPasses.h"
#include "effects/SeparateObjects.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace {

constexpr const char* kPlace = "Effect::ImageLoop::filterVideo";
constexpr std::size_t kLinearWrapSampler = 2;

struct TileConstants {
    float inverseSourceSize[2];
    float offset[2];
};
static_assert(sizeof(TileConstants) <= sizeof(Shader::BuiltinShaderList::SmallConstants));

std::int32_t copiesOf(double value) { return std::clamp(FilterPasses::pixelCount(value), 1, 100); }

// An offset in texture units. The sampler wraps, so only the offset's remainder of a whole side counts: it
// is taken in double precision, so that an offset far past the side keeps its fraction of a pixel in the
// float constant. A script may move the item to any number: no number is no offset and an infinite one is
// the item's far end, so that the image never fills with NaN.
float tileOffset(const EffectItemNumber& item, const FrameContext& context, std::uint32_t side) {
    const double pixels = FilterPasses::finiteValue(item, context);
    return static_cast<float>(std::fmod(pixels, static_cast<double>(side)) / side);
}

// The source repeated over a width × height image, shifted by the offset in texture units.
std::unique_ptr<Media::ResourceBuffer> tiled(Media::PixelShader& shader, Media::ResourceBuffer& source,
                                             std::uint32_t width, std::uint32_t height, float ox, float oy) {
    Shader::BuiltinShaderList* shaders = Shader::BuiltinShaderList::current();
    if (!shaders) throw System::Exception::fromMessage(kPlace, "built-in shaders not created.", nullptr);
    Media::Direct3DService& service = *source.service;
    if (service.samplerStates) service.bindPixelSampler0(service.samplerStates->get(kLinearWrapSampler));
    TileConstants values{{1.0f / static_cast<float>(source.width), 1.0f / static_cast<float>(source.height)}, {ox, oy}};
    auto& constants = shaders->smallConstants;
    constants.data = {};
    std::memcpy(constants.data.bytes, &values, sizeof(values));
    constants.update();
    auto target = Media::ResourceBuffer::makeOverwritten(width, height);
    shader.draw(*target, source, constants, nullptr);
    return target;
}

}  // namespace

std::shared_ptr<ImageLoop::CommonResource> ImageLoop::makeCommonResource() {
    if (!Media::Direct3DService::instance()) return nullptr;
    auto resource = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "ImageLoop.hlsl", "tile");
    if (!code) throw System::Exception::fromMessage("Effect::ImageLoop", "pass not built in.", nullptr);
    resource->tile.loadFromMemory(code->data(), code->size());
    return resource;
}

void ImageLoop::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                            std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    CommonResource* resource = commonResource();
    if (!resource) throw System::Exception::fromMessage(kPlace, "shaders not created.", nullptr);
    const std::uint32_t w = in->width, h = in->height;
    const std::int32_t nx = copiesOf(columns.getValue(section)), ny = copiesOf(rows.getValue(section));
    const float ox = tileOffset(offsetX, section, w), oy = tileOffset(offsetY, section, h);

    if (!separate.value) {
        out =
            tiled(resource->tile, *in, w * static_cast<std::uint32_t>(nx), h * static_cast<std::uint32_t>(ny), ox, oy);
        return;
    }
    beginSeparateObjects(section, nx * ny);
    const std::unique_ptr<Media::ResourceBuffer> scrolled = tiled(resource->tile, *in, w, h, ox, oy);
    in.reset();
    for (std::int32_t j = 0; j < ny; ++j)
        for (std::int32_t i = 0; i < nx; ++i)
            drawSeparateObject(section, *this, scrolled->clone(), (i - (nx - 1) / 2.0) * w, (j - (ny - 1) / 2.0) * h);
    endSeparateObjects(section, w * static_cast<std::uint32_t>(nx), h * static_cast<std::uint32_t>(ny));
}

}  // namespace Effect
