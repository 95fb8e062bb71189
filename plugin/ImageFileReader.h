#pragma once
// The built-in reader of uncompressed 24-bit and 32-bit BMP and TGA images ("Uncompressed Image File
// Reader"), which needs no imaging component. Files it rejects (compressed or palette images) fall through
// to the image reader for ".bmp". Its files are still images; each read opens the file anew.

#include <memory>
#include <string>

#include "plugin/InputPlugin.h"

namespace Plugin {

class ImageFileReader : public InputPlugin {
public:
    ImageFileReader();
    std::shared_ptr<InputFile> open(const std::wstring& path, std::uint32_t track) override;

    class InputBmpImageFile : public InputFile {
    public:
        bool open(const std::wstring& path);
        std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;

        std::wstring path;
        std::uint32_t dataOffset = 0;
        bool topDown = false;  // rows stored top row first (negative height)
    };

    class InputTgaImageFile : public InputFile {
    public:
        bool open(const std::wstring& path);
        std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;

        std::wstring path;
        std::uint32_t dataOffset = 0;
        std::uint32_t imageSize = 0;
        std::uint32_t rowBytes = 0;
        std::int32_t rowStep = -1;  // +1 when rows are stored top to bottom
    };
};

}  // namespace Plugin
