#include "media/ImageService.h"

#include <exception>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imaging/ImageCodec.h"
#include "platform/os/HResult.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Media {

namespace {

using Platform::Imaging::ImagingError;

// The code a failure of the imaging layer reports, as the platform's imaging calls give it for such data.
std::int32_t hresultOf(const ImagingError& error) {
    switch (error.kind()) {
        case ImagingError::Kind::TooLarge:
            return Platform::Os::E_OUTOFMEMORY;
        case ImagingError::Kind::InvalidArgument:
            return Platform::Os::E_INVALIDARG;
        case ImagingError::Kind::Failed:
            return Platform::Os::E_FAIL;
        default:
            return System::Exception::hresultFromError(Platform::Os::ERROR_INVALID_DATA);
    }
}

// A failure is thrown as the failure of the imaging call that meets it, with that call's text and the
// operation's place, as every failed platform call is, and the file in its note; the log keeps the
// decoder's own reason too.
[[noreturn]] void callFailed(const char* call, const char* place, const std::wstring& path, std::int32_t hresult,
                             const char* reason) {
    System::Log::warn(place, L"image file %s: %s", path, reason);
    throw System::Exception::fromHResult(call, place, hresult, System::wideToUtf8(path));
}

[[noreturn]] void callFailed(const char* call, const char* place, const std::wstring& path, const ImagingError& error) {
    callFailed(call, place, path, hresultOf(error), error.what());
}

// An error's text with the file it met as the last line of its note, unless the text names it already.
std::string namingFile(const std::string& text, const std::string& file) {
    if (text.find(file) != std::string::npos) return text;
    constexpr std::string_view kNote = "\n\n[Note]\n", kPlace = "\n\n[Place]\n";
    std::string out = text;
    std::size_t at = out.find(kPlace);
    if (at == std::string::npos) at = out.size();
    out.insert(at, out.find(kNote) < at ? "\n" + file : std::string(kNote) + file);
    if (out.size() > System::Exception::kTextLimit) {
        // Cut as every error text is, without leaving half a character.
        out.resize(System::Exception::kTextLimit);
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    }
    return out;
}

// The bytes of an image file. The decoder is made from the file, so a file that cannot be opened or read
// fails where the decoder is made.
std::vector<std::uint8_t> readWholeFile(const std::wstring& path, const char* place) {
    constexpr const char* kCall = "factory->CreateDecoderFromFilename";
    System::File file;
    if (const std::int32_t error = file.tryOpen(path, System::File::kRead)) {
        const std::int32_t hresult = System::Exception::hresultFromError(error);
        callFailed(kCall, place, path, hresult, System::Exception::messageOf(hresult).c_str());
    }
    std::vector<std::uint8_t> bytes;
    const char* failure = nullptr;
    std::int32_t hresult = Platform::Os::E_OUTOFMEMORY;
    try {
        const std::uint64_t size = file.getSize();
        if (size > UINT32_MAX) {
            failure = "the file is too large";
        } else {
            bytes.resize(static_cast<std::size_t>(size));
            if (!bytes.empty()) file.readBlock(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (const std::exception&) {
        failure = "the file can not be read";
        hresult = System::Exception::hresultFromError(Platform::Os::ERROR_READ_FAULT);
    }
    if (failure) callFailed(kCall, place, path, hresult, failure);
    return bytes;
}

Platform::Imaging::PixelLayout layoutOf(ImageService::SourceFormat source) {
    switch (source) {
        case ImageService::SourceFormat::PBGRA32:
            return Platform::Imaging::PixelLayout::Pbgra;
        case ImageService::SourceFormat::BGR32:
            return Platform::Imaging::PixelLayout::Bgrx;
        case ImageService::SourceFormat::RGBA32:
            break;
    }
    return Platform::Imaging::PixelLayout::Rgba;
}

// A file cut short is shown as far as it goes, and said once per file and run: a cache that loads it
// again (after evicting it) adds no further line.
void warnPartialOnce(const char* place, const std::wstring& path) {
    static std::mutex mutex;
    static std::set<std::wstring> warned;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!warned.insert(path).second) return;
    }
    System::Log::warn(place, L"image file ends early; the part it holds is shown. [%s]", path);
}

}  // namespace

std::shared_ptr<ImageBuffer> ImageService::loadFromFile(const std::wstring& path) const {
    constexpr const char* kPlace = "Media::ImageService::loadFromFile";
    const std::vector<std::uint8_t> bytes = readWholeFile(path, kPlace);
    Platform::Imaging::ImageInfo info;
    try {
        info = Platform::Imaging::readInfo(bytes.data(), bytes.size());
    } catch (const ImagingError& e) {
        callFailed("factory->CreateDecoderFromFilename", kPlace, path, e);
    }
    auto image = ImageBuffer::makeShared(ImageFormat::kRGBA, info.width, info.height, 0);
    try {
        const Platform::Imaging::ImageInfo decoded = Platform::Imaging::decode(
            bytes.data(), bytes.size(), Platform::Imaging::PixelLayout::Rgba, image->data(), image->pitch, image->size);
        if (decoded.partial) warnPartialOnce(kPlace, path);
    } catch (const ImagingError& e) {
        callFailed("converter->CopyPixels", kPlace, path, e);
    }
    return image;
}

const std::vector<std::wstring>& ImageService::fileExtensions() {
    // The containers of the imaging layer's decoders.
    static const std::vector<std::wstring> extensions = {L"bmp", L"gif", L"jpeg", L"jpg", L"png"};
    return extensions;
}

bool ImageService::canLoadFile(const std::wstring& path, std::uint32_t* format, std::uint32_t* width,
                               std::uint32_t* height) const {
    constexpr const char* kPlace = "Media::ImageService::canLoadFile";
    const std::vector<std::uint8_t> bytes = readWholeFile(path, kPlace);
    try {
        const Platform::Imaging::ImageInfo info = Platform::Imaging::readInfo(bytes.data(), bytes.size());
        if (format) *format = ImageFormat::kRGBA;
        if (width) *width = info.width;
        if (height) *height = info.height;
        // Every frame the decoders read converts to 32-bit RGBA.
        return true;
    } catch (const ImagingError& e) {
        callFailed("factory->CreateDecoderFromFilename", kPlace, path, e);
    }
}

std::vector<std::uint8_t> ImageService::encode(const std::wstring& path, const std::uint8_t* pixels,
                                               std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                                               SourceFormat source, Container container,
                                               const EncoderOption* option) const {
    constexpr const char* kPlace = "Media::ImageService::saveToFile";
    try {
        if (container == Container::Jpeg) {
            float quality = 0.9f;
            if (option && option->name == L"ImageQuality") quality = option->value;
            return Platform::Imaging::encodeJpeg(pixels, width, height, pitch, layoutOf(source), quality);
        }
        return Platform::Imaging::encodePng(pixels, width, height, pitch, layoutOf(source));
    } catch (const ImagingError& e) {
        // Pixels that cannot be taken fail where the bitmap is made of them; the rest where the encoder
        // writes the frame.
        callFailed(
            e.kind() == ImagingError::Kind::InvalidArgument ? "factory->CreateBitmapFromMemory" : "frame->WriteSource",
            kPlace, path, e);
    }
}

void ImageService::writeEncoded(const std::wstring& path, const std::vector<std::uint8_t>& encoded) {
    System::File file;
    if (const std::int32_t error = file.tryOpen(path, System::File::kReplace)) {
        const std::int32_t hresult = System::Exception::hresultFromError(error);
        callFailed("stream->InitializeFromFilename", "Media::ImageService::saveToFile", path, hresult,
                   System::Exception::messageOf(hresult).c_str());
    }
    try {
        file.write(encoded.data(), static_cast<std::uint32_t>(encoded.size()));
        file.commit();
    } catch (const std::exception& e) {
        // A write that fails (a full disk) names no file by itself; a writer of many files (a numbered
        // sequence) must say which one failed.
        throw System::Exception::Error(namingFile(e.what(), System::wideToUtf8(path)));
    }
}

void ImageService::saveToFile(const std::wstring& path, const std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height, std::uint32_t pitch, SourceFormat source, Container container,
                              const EncoderOption* option) const {
    // Encoded completely before the file is touched; the file is then replaced in one step.
    writeEncoded(path, encode(path, pixels, width, height, pitch, source, container, option));
}

std::vector<std::uint8_t> ImageService::encodeJpeg(const ImageBuffer& image, const std::wstring& path,
                                                   std::int32_t quality) const {
    SourceFormat source;
    switch (image.format) {
        case ImageFormat::kBGRX:
        case ImageFormat::kBGRA:
            source = SourceFormat::BGR32;
            break;
        case ImageFormat::kRGBA:
            source = SourceFormat::RGBA32;
            break;
        default:
            throw System::Exception::fromMessageFormat(
                "Media::ImageService::saveJpegFile", "image format not supported.", L"dxgi format = %d", image.format);
    }
    const EncoderOption option{L"ImageQuality", static_cast<float>(quality) / 100.0f};
    return encode(path, image.data(), image.width, image.height, image.pitch, source, Container::Jpeg, &option);
}

void ImageService::saveJpegFile(const ImageBuffer& image, const std::wstring& path, std::int32_t quality) const {
    writeEncoded(path, encodeJpeg(image, path, quality));
}

void ImageService::setResources(const Resource* table, std::size_t count) {
    resources_ = table;
    resourceCount_ = table ? count : 0;
}

std::shared_ptr<Platform::Draw2d::Bitmap> ImageService::loadFromResource(
    const std::wstring& name, Platform::Draw2d::RenderTarget& /*target*/) const {
    constexpr const char* kPlace = "Media::ImageService::loadFromResource";
    const Resource* found = nullptr;
    for (std::size_t i = 0; i < resourceCount_ && !found; ++i) {
        if (resources_[i].name && name == resources_[i].name) found = &resources_[i];
    }
    if (!found) {
        throw System::Exception::fromHResult("FindResource", kPlace,
                                             System::Exception::hresultFromError(Platform::Os::ERROR_FILE_NOT_FOUND));
    }
    if (!found->data || found->size == 0) {
        throw System::Exception::fromHResult("SizeofResource", kPlace,
                                             System::Exception::hresultFromError(Platform::Os::ERROR_INVALID_DATA));
    }
    // A picture that does not decode fails as the imaging call that would meet it: its headers when the
    // decoder is made, its pixels when the frame is taken. The log keeps the resource and the reason.
    const auto undecodable = [&](const char* call, const ImagingError& e) {
        System::Log::warn(kPlace, L"the picture of resource %s does not decode: %s", name, e.what());
        return System::Exception::fromHResult(call, kPlace,
                                              System::Exception::hresultFromError(Platform::Os::ERROR_INVALID_DATA));
    };
    Platform::Imaging::ImageInfo info;
    try {
        info = Platform::Imaging::readInfo(found->data, found->size);
    } catch (const ImagingError& e) {
        throw undecodable("factory->CreateDecoderFromStream", e);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(info.width) * info.height * 4);
    try {
        Platform::Imaging::decode(found->data, found->size, Platform::Imaging::PixelLayout::Pbgra, pixels.data(),
                                  static_cast<std::size_t>(info.width) * 4, pixels.size());
    } catch (const ImagingError& e) {
        throw undecodable("decoder->GetFrame", e);
    }
    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
    const Platform::Draw2d::HResult hr = Platform::Draw2d::Bitmap::create(
        info.width, info.height, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, pixels.data(),
        static_cast<std::size_t>(info.width) * 4, Platform::Draw2d::PixelOrder::Bgra,
        Platform::Draw2d::AlphaMode::Premultiplied, &bitmap);
    if (Platform::Draw2d::failed(hr))
        throw System::Exception::fromHResult("target->CreateBitmapFromWicBitmap", kPlace, hr);
    return bitmap;
}

}  // namespace Media
