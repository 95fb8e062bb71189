/*
 * Offers still images as one-frame videos: open asks the imaging service only for format and size
 * and keeps the path, and readVideo has the service load the picture from that path.
 */
#include "plugin/WindowsImageReader.h"

#include "media/ImageService.h"
#include "system/Singleton.h"

using namespace std::string_literals;

namespace Plugin {
namespace {

const Media::ImageService& imageService() {
    // Looked up on each call, so the fallback, built on first need, gives way once the singleton
    // exists.
    if (const Media::ImageService* service = System::Singleton<Media::ImageService>::instance()) return *service;
    // Before (or without) the service table the decoders work as well.
    static const Media::ImageService fallback;
    return fallback;
}

}  // namespace

WindowsImageReader::WindowsImageReader() {
    name = L"WIC image file reader";
    // The s suffix keeps the embedded nulls; a bare literal would end after "PngFile (*.png)".
    fileFilter =
        L"PngFile (*.png)\0*.png\0JpegFile (*.jpg)\0*.jpg\0BmpFile (*.bmp)\0*.bmp\0GifFile (*.gif)\0*.gif\0\0"s;
    flags = kVideo | kImage;
}

std::shared_ptr<InputFile> WindowsImageReader::open(const std::wstring& path, std::uint32_t) {
    std::uint32_t format = 0, width = 0, height = 0;
    if (!imageService().canLoadFile(path, &format, &width, &height)) return {};
    auto file = std::make_shared<WindowsImageFile>();
    file->path = path;
    file->flags = InputFile::kVideo;
    file->frameCount = 1;
    file->rate = 1;
    file->scale = 1;
    file->imageFormat = format;
    file->width = width;
    file->height = height;
    return file;
}

// The frame number is ignored, since frameCount is 1.
std::shared_ptr<Media::ImageBuffer> WindowsImageReader::WindowsImageFile::readVideo(std::int32_t) {
    return imageService().loadFromFile(path);
}

}  // namespace Plugin
