#include "effects/ResizeFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "effects/FilterPasses.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

constexpr std::uint32_t kSampleShader = 11;
constexpr std::uint32_t kEnlargeX = 20;
constexpr std::uint32_t kEnlargeY = 21;
constexpr std::uint32_t kReduceX = 22;
constexpr std::uint32_t kReduceY = 23;
constexpr std::size_t kPointClampSampler = 6;

// A new side of factor × side pixels, rounded half away from zero. A script may scale by any number: the
// side is held at the largest an image can have before it becomes an integer, so that no factor overflows
// the count.
std::int32_t scaledSide(double factor, std::uint32_t side) {
    const double pixels = std::round(factor * side);
    return pixels < 1 ? 0 : static_cast<std::int32_t>(std::min(pixels, double(Media::ResourceBuffer::kMaxSize)));
}

Shader::BuiltinShaderList& shaderSet() {
    Shader::BuiltinShaderList* set = Shader::BuiltinShaderList::current();
    if (!set) throw std::runtime_error("Effect::ResizeFilter: no built-in shaders.");
    return *set;
}

// Fills the pass constants shared by the four resampling shaders: ratio = 1 / factor of the axis, limit =
// the last source index along it.
Shader::BuiltinShaderList& passConstants(double factor, std::uint32_t sourceLength) {
    Shader::BuiltinShaderList& set = shaderSet();
    std::uint8_t* bytes = set.smallConstants.data.bytes;
    std::memset(bytes, 0, sizeof(set.smallConstants.data.bytes));
    const float ratio = static_cast<float>(1.0 / factor);
    const std::int32_t limit = static_cast<std::int32_t>(sourceLength) - 1;
    std::memcpy(bytes, &ratio, 4);
    std::memcpy(bytes + 4, &limit, 4);
    set.smallConstants.update();
    return set;
}

std::uint32_t horizontalShader(double factor) { return factor > 1 ? kEnlargeX : kReduceX; }
std::uint32_t verticalShader(double factor) { return factor > 1 ? kEnlargeY : kReduceY; }

// One resampling pass between two images of the pixel format.
std::unique_ptr<Media::ResourceBuffer> passImage(Media::ResourceBuffer& source, std::uint32_t shader, double factor,
                                                 std::uint32_t sourceLength, std::uint32_t width,
                                                 std::uint32_t height) {
    auto target = std::make_unique<Media::ResourceBuffer>(width, height);
    Shader::BuiltinShaderList& set = passConstants(factor, sourceLength);
    set.pixelShader(shader).draw(*target, source, set.smallConstants, nullptr);
    return target;
}

// A pass from one frame into another: the constants are bound here, the draw binds the source's view.
void passFrame(Media::RenderBuffer& target, Media::RenderBuffer& source, std::uint32_t shader, double factor,
               std::uint32_t sourceLength) {
    Shader::BuiltinShaderList& set = passConstants(factor, sourceLength);
    Media::PixelShader& pixel = set.pixelShader(shader);
    pixel.service->context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &set.smallConstants.buffer);
    pixel.drawViewToRender(target, source.createShaderResourceView(), nullptr);
}

}  // namespace

void ResizeFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (!in) return;
    const std::uint32_t w = in->width, h = in->height;
    // A script may move the items to any number: one that is no number scales by 0 (the object is not
    // drawn) and an infinite one acts as the nearer end of the item's range.
    const double s = FilterPasses::finiteValue(zoom, section) * 0.01;
    double sx = 0, sy = 0;
    if (pixelSize.value) {
        sx = w ? FilterPasses::pixelCount(FilterPasses::finiteValue(x, section)) / static_cast<double>(w) : 0;
        sy = h ? FilterPasses::pixelCount(FilterPasses::finiteValue(y, section)) / static_cast<double>(h) : 0;
    } else {
        sx = FilterPasses::finiteValue(x, section) * 0.01;
        sy = FilterPasses::finiteValue(y, section) * 0.01;
    }
    const double fx = s * sx, fy = s * sy;
    if (fx == 1 && fy == 1) {
        out = std::move(in);
        return;
    }
    if (fx <= 0 || fy <= 0) return;
    const std::int32_t newWidth = scaledSide(fx, w), newHeight = scaledSide(fy, h);
    if (newWidth < 1 || newHeight < 1) return;
    const auto nw = static_cast<std::uint32_t>(newWidth), nh = static_cast<std::uint32_t>(newHeight);
    out = scaleImage(*in, nw, nh, fx, fy, nearest.value != 0);
}

std::unique_ptr<Media::ResourceBuffer> ResizeFilter::scaleImage(Media::ResourceBuffer& in, std::uint32_t width,
                                                                std::uint32_t height, double fx, double fy,
                                                                bool nearestPixel) {
    if (nearestPixel) {
        Media::Direct3DService& service = *in.service;
        auto target = std::make_unique<Media::ResourceBuffer>(width, height);
        if (service.samplerStates) service.bindPixelSampler0(service.samplerStates->get(kPointClampSampler));
        shaderSet().pixelShader(kSampleShader).drawNoConstant(*target, in, nullptr);
        return target;
    }
    std::unique_ptr<Media::ResourceBuffer> horizontal;
    if (fx != 1) horizontal = passImage(in, horizontalShader(fx), fx, in.width, width, in.height);
    Media::ResourceBuffer& afterX = horizontal ? *horizontal : in;
    if (fy == 1) return horizontal ? std::move(horizontal) : afterX.clone();
    return passImage(afterX, verticalShader(fy), fy, afterX.height, afterX.width, height);
}

void ResizeFilter::resample(Media::RenderBuffer& target, Media::RenderBuffer& source) {
    if (target.width == source.width && target.height == source.height) {
        source.service->context->copyResource(target.texture, source.texture);
        return;
    }
    const double rx = static_cast<double>(target.width) / source.width;
    const double ry = static_cast<double>(target.height) / source.height;
    if (target.width == source.width) {
        passFrame(target, source, verticalShader(ry), ry, source.height);
        return;
    }
    if (target.height == source.height) {
        passFrame(target, source, horizontalShader(rx), rx, source.width);
        return;
    }
    Media::ResourceBuffer temporary(target.width, source.height);
    {
        Shader::BuiltinShaderList& set = passConstants(rx, source.width);
        set.pixelShader(horizontalShader(rx)).drawRenderToResourceConstant(temporary, source, set.smallConstants);
    }
    Shader::BuiltinShaderList& set = passConstants(ry, source.height);
    set.pixelShader(verticalShader(ry)).drawToRender(target, temporary, set.smallConstants, nullptr);
}

}  // namespace Effect
