#include "media/ResourceConvert.h"

#include <algorithm>

#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/YUVformat.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "system/Exception.h"

namespace Media {

namespace {

constexpr const char* kPlace = "Media::ResourceConvert::convert";
constexpr std::uint32_t kWorkingFormat = 10;
constexpr std::uint32_t kPackedPairs = 69;  // G8R8_G8B8_UNORM: how YUY2 images are uploaded
// Images of more bytes than this are converted in bands of rows (frames of video up to 4K stay whole).
constexpr std::uint64_t kBandBytes = std::uint64_t(64) << 20;

[[noreturn]] void unsupported(std::uint32_t from, std::uint32_t to) {
    throw System::Exception::fromMessageFormat(kPlace, "unsupported convert format.", L"DXGI format %d -> %d", from,
                                               to);
}

Shader::BuiltinShaderList& shaderSet() {
    Shader::BuiltinShaderList* set = Shader::BuiltinShaderList::current();
    if (!set) throw System::Exception::fromMessage(kPlace, "built-in shader set not loaded.", nullptr);
    return *set;
}

// The record a choice names, limited to the last one of the table.
const YUVformat::ColorRecord& record(const YUVformat::Table& table, std::uint32_t index) {
    if (table.empty()) throw System::Exception::fromMessage(kPlace, "no yuv color setting", nullptr);
    return table[std::min<std::size_t>(index, table.size() - 1)];
}

}  // namespace

ResourceConvert::ResourceConvert() : service_(Direct3DService::Get()), shaders_(shaderSet()) {}

bool ResourceConvert::servesDestinationFormat(std::uint32_t format) { return format == kWorkingFormat; }

void ResourceConvert::convert(const ImageBuffer& image, ResourceBuffer& destination, const ConvertOptions& options) {
    const std::uint32_t sourceFormat = image.format == ImageFormat::kYUY2 ? kPackedPairs : image.format;
    const std::uint32_t targetFormat = destination.getFormat();
    if (!servesDestinationFormat(targetFormat)) unsupported(sourceFormat, targetFormat);

    std::uint32_t shaderNumber = 0;
    const YUVformat::Block* block = nullptr;
    switch (sourceFormat) {
        case 10:
        case 11:
            shaderNumber = 2;
            break;
        case 28:
        case 87:
            shaderNumber = 12;
            break;
        case 88:
            shaderNumber = 14;
            break;
        case 13:
        case kPackedPairs: {
            const YUVformat::Table& table = YUVformat::yuvToRgbTable();
            const std::uint32_t index = options.colorSetting != 0 ? options.colorSetting - 1
                                                                  : YUVformat::findColorTableIndex(table, image.height);
            const YUVformat::ColorRecord& r = record(table, index);
            block = sourceFormat == 13 ? &r.bit16 : options.fullRange ? &r.full8 : &r.limited8;
            shaderNumber = 0;
            break;
        }
        default:
            unsupported(sourceFormat, targetFormat);
    }

    const std::uint32_t width = std::min(image.width, ResourceBuffer::kMaxSize);
    const std::uint32_t height = std::min(image.height, ResourceBuffer::kMaxSize);
    if (destination.width != width || destination.height != height || !destination.texture) {
        destination.release();
        destination.width = width;
        destination.height = height;
        if (width == 0 || height == 0) return;  // nothing to convert
        destination.createTexture2D(nullptr);
    }
    if (width == 0 || height == 0) return;

    ConstantBufferCommon constants;
    if (block) {
        constants.create(block, sizeof(YUVformat::Block));
        service_.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
    }
    PixelShader& shader = shaders_.pixelShader(shaderNumber);
    // Only the top-left part that the destination holds goes up: a texture is at most 16384 a side, so a
    // wider or taller picture would fail whole. The source rows keep the image's pitch. A packed-pair
    // texture needs an even width; the rows of an odd-width YUY2 picture already hold its last pair whole,
    // and the passes read the source texel under each destination pixel, so the extra column is never read.
    const std::uint32_t sourceWidth = sourceFormat == kPackedPairs ? (width + 1) & ~std::uint32_t{1} : width;
    const std::uint32_t rows = bandRows(image.pitch, height);
    if (rows >= height) {
        ResourceBuffer source(0, 0, sourceFormat);
        source.width = sourceWidth;
        source.height = height;
        source.createTexture2D(image.data(), image.pitch);
        shader.drawNoConstant(destination, source, nullptr);
        return;
    }
    // A big picture goes up in bands of rows: the whole image never lies on the device a second time in
    // its own format beside the converted one. Every format here converts pixel by pixel, so a band gives
    // the rows the whole image would.
    destination.ownTexture();
    // One source and one converted band serve every band, so that no storage is left over per band.
    ResourceBuffer source(0, 0, sourceFormat);
    source.width = sourceWidth;
    source.height = rows;
    source.createTexture2D(image.data(), image.pitch);
    const std::unique_ptr<ResourceBuffer> band = ResourceBuffer::makeOverwritten(width, rows);
    for (std::uint32_t top = 0; top < height; top += rows) {
        const std::uint32_t count = std::min(rows, height - top);
        if (top != 0) {
            const Platform::Gpu::Box rowsBox{0, 0, 0, sourceWidth, count, 1};
            service_.context->updateSubresource(source.texture, 0, &rowsBox,
                                                image.data() + std::size_t(top) * image.pitch, image.pitch, 0);
        }
        shader.drawNoConstant(*band, source, nullptr);
        const Platform::Gpu::Box box{0, 0, 0, width, count, 1};
        service_.context->copySubresourceRegion(destination.texture, 0, 0, top, 0, band->texture, 0, &box);
    }
}

std::uint32_t ResourceConvert::bandRows(std::uint32_t pitch, std::uint32_t height) {
    if (pitch == 0) return height;
    // Pairs of rows, so that a band never splits what 4:2:0 sources share.
    const std::uint64_t rows = std::max<std::uint64_t>(2, (kBandBytes / pitch) & ~std::uint64_t{1});
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, height));
}

std::shared_ptr<ImageBuffer> ResourceConvert::convertToImage(RenderBuffer& frame, std::uint32_t format) {
    if (frame.getFormat() != kWorkingFormat || (format != ImageFormat::kYC48 && format != ImageFormat::kYUY2)) {
        unsupported(frame.getFormat(), format);
    }
    const YUVformat::Table& table = YUVformat::rgbToYuvTable();
    const std::uint32_t named = YUVformat::getColorSpaceIndex(service_.outputYUVColorSpace);
    const std::uint32_t index = named != 0 ? named - 1 : YUVformat::findColorTableIndex(table, frame.height);
    const YUVformat::ColorRecord& r = record(table, index);
    const bool sixteenBit = format == ImageFormat::kYC48;
    const YUVformat::Block& block = sixteenBit ? r.bit16 : service_.outputYUVColorRange != 0 ? r.full8 : r.limited8;

    RenderBuffer target(sixteenBit ? ImageFormat::kYC48 : ImageFormat::kRGBA);
    target.createTexture2D(frame.width, frame.height);
    ConstantBufferCommon constants;
    constants.create(&block, sizeof block);
    service_.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
    shaders_.pixelShader(1).drawViewToRender(target, frame.createShaderResourceView(), nullptr);
    return sixteenBit ? target.copyToImage() : target.copyToImageYUY2();
}

}  // namespace Media
