#pragma once
// Media::ImageService is the program's one entry to image files: it decodes PNG, JPEG, GIF and BMP files
// into Media::ImageBuffers of format 28 (R8G8B8A8, straight alpha), tells whether a file can be decoded,
// and encodes pixels into PNG and JPEG files (72 dpi). A save encodes in memory first and then replaces the
// file through System::File, so a failed export never destroys the file that was there. A failure throws
// as the imaging call that meets it ("factory->CreateDecoderFromFilename" for a file that is missing or
// does not decode, "converter->CopyPixels" for picture data that does not, "stream->InitializeFromFilename"
// for a file that cannot be made) at the operation's place; the log keeps the file and the reason.
//
// A service singleton made by the entry function. Thread-safe: the caches' loaders, the export worker and
// the main thread call it at the same time; it keeps no state.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/ImageBuffer.h"

namespace Media {

class ImageService {
public:
    // The pixel layouts a save reads (the 32-bit formats of the imaging component).
    enum class SourceFormat {
        PBGRA32,  // B, G, R, A premultiplied (images of format 87 drawn by the program)
        BGR32,    // B, G, R and an unused byte (format 88)
        RGBA32,   // R, G, B, A straight (format 28, as decoded)
    };
    enum class Container { Png, Jpeg };

    // One encoder option: "ImageQuality" (0 to 1) for JPEG files.
    struct EncoderOption {
        std::wstring name;
        float value = 0;
    };

    // The lower-case extensions (without the point) of the files it decodes.
    static const std::vector<std::wstring>& fileExtensions();

    ImageService() = default;
    ImageService(const ImageService&) = delete;
    ImageService& operator=(const ImageService&) = delete;

    // The first frame of an image file as an image of format 28 with the default pitch.
    std::shared_ptr<ImageBuffer> loadFromFile(const std::wstring& path) const;

    // Whether the file decodes to 32-bit RGBA; format (28), width and height of its first frame. A file
    // that cannot be opened or decoded throws.
    bool canLoadFile(const std::wstring& path, std::uint32_t* format, std::uint32_t* width,
                     std::uint32_t* height) const;

    // Writes one image. option may be null.
    void saveToFile(const std::wstring& path, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                    std::uint32_t pitch, SourceFormat source, Container container,
                    const EncoderOption* option = nullptr) const;

    // A JPEG file of an image of format 88 (87 and 28 are accepted too) at quality percent.
    void saveJpegFile(const ImageBuffer& image, const std::wstring& path, std::int32_t quality) const;

    // saveToFile and saveJpegFile in two steps, for writers that encode on other threads and write the
    // files in order: the file's bytes (path only names the file in the error), then the file itself,
    // replaced in one step.
    std::vector<std::uint8_t> encode(const std::wstring& path, const std::uint8_t* pixels, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t pitch, SourceFormat source,
                                     Container container, const EncoderOption* option = nullptr) const;
    std::vector<std::uint8_t> encodeJpeg(const ImageBuffer& image, const std::wstring& path,
                                         std::int32_t quality) const;
    static void writeEncoded(const std::wstring& path, const std::vector<std::uint8_t>& encoded);

    // PNG images kept in the program under their names (the icons of the windows). The module that
    // embeds them hands its table over once at start-up, before any window loads an icon; the table's
    // data must outlive the service.
    struct Resource {
        const wchar_t* name;
        const std::uint8_t* data;
        std::size_t size;
    };
    void setResources(const Resource* table, std::size_t count);

    // The named PNG resource as a premultiplied 2-D bitmap for the target. A missing or empty resource, an
    // image that does not decode and a failed bitmap throw.
    std::shared_ptr<Platform::Draw2d::Bitmap> loadFromResource(const std::wstring& name,
                                                               Platform::Draw2d::RenderTarget& target) const;

private:
    const Resource* resources_ = nullptr;
    std::size_t resourceCount_ = 0;
};

}  // namespace Media
