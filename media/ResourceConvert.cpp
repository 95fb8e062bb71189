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

    ResourceBuffer source(0, 0);
    source.uploadImage(image);
    ConstantBufferCommon constants;
    if (block) {
        constants.create(block, sizeof(YUVformat::Block));
        service_.context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
    }
    shaders_.pixelShader(shaderNumber).drawNoConstant(destination, source, nullptr);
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
