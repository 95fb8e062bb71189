#pragma once
// The built-in reader of still images through the imaging service ("WIC image file reader"): PNG, JPEG,
// BMP (also the compressed and palette ones the BMP/TGA reader rejects), GIF (first frame), and whatever
// extension the user adds. Images come as format 28 (8-bit RGBA). No scratch buffer and no lock: every call
// makes its own decoder on the calling thread.

#include <memory>
#include <string>

#include "plugin/InputPlugin.h"

namespace Plugin {

class WindowsImageReader : public InputPlugin {
public:
    WindowsImageReader();
    // A file the imaging component cannot decode at all throws (ending the search of readers).
    std::shared_ptr<InputFile> open(const std::wstring& path, std::uint32_t track) override;

    class WindowsImageFile : public InputFile {
    public:
        std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override;
        std::wstring path;
    };
};

}  // namespace Plugin
