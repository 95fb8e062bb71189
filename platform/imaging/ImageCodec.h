#pragma once
// The imaging layer: decodes the first frame of PNG, JPEG, GIF and BMP data into 32-bit pixels and encodes
// 32-bit pixels as PNG or JPEG, all in memory (the caller reads and writes the files). Colour images come
// out in one of the three 4-byte layouts the program exchanges; nothing here knows the program's image
// class. Failures throw Platform::Imaging::ImagingError with a text that names the format and the reason.
// Thread-safe: every call works on its own state.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform::Imaging {

enum class ContainerFormat { Unknown, Png, Jpeg, Gif, Bmp };

// 4-byte pixel layouts, in memory order.
enum class PixelLayout {
    Rgba,   // R, G, B, A with straight (not premultiplied) alpha
    Pbgra,  // B, G, R, A with premultiplied alpha
    Bgrx,   // B, G, R and an unused byte (opaque)
};

class ImagingError : public std::runtime_error {
public:
    enum class Kind {
        UnknownFormat,  // not one of the supported containers
        Corrupt,        // malformed data
        Truncated,      // the data ends early
        Unsupported,    // a valid file using a feature this layer does not read
        TooLarge,       // more pixels than the layer accepts
        InvalidArgument,
        Failed,  // the library failed for another reason
    };
    ImagingError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Largest accepted edge and pixel count of a decoded image.
inline constexpr std::uint32_t kMaxDimension = 65535;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 28;

struct ImageInfo {
    ContainerFormat format = ContainerFormat::Unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Set by decode for a JPEG stream that ends early: the pixels hold the part the data has, the rest as
    // the decoder fills it (grey), and `partial` tells why.
    bool partial = false;
};

// The container of data by its signature; Unknown when none matches.
ContainerFormat detectFormat(const std::uint8_t* data, std::size_t size);
const char* formatName(ContainerFormat format);

// Format and size of the first frame, from the headers.
ImageInfo readInfo(const std::uint8_t* data, std::size_t size);

// Decodes the first frame into pixels: info.height rows of pitch bytes (pitch ≥ 4 × width), top row first,
// in the given layout. A JPEG cut short inside its picture data decodes as far as the data goes
// (ImageInfo::partial); other files cut short throw Truncated. bufferSize is the size of pixels and must hold pitch ×
// height bytes. Pixels outside the frame of an animation's first image are transparent.
ImageInfo decode(const std::uint8_t* data, std::size_t size, PixelLayout layout, std::uint8_t* pixels,
                 std::size_t pitch, std::size_t bufferSize);

// A PNG file of width × height pixels (rows pitch bytes apart, top row first) at 72 dpi: 8-bit RGBA for
// the alpha layouts, 8-bit RGB for Bgrx.
std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                    std::size_t pitch, PixelLayout source);

// A baseline JPEG file (4:2:0, 72 dpi) at quality 0..1; alpha is ignored.
std::vector<std::uint8_t> encodeJpeg(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                     std::size_t pitch, PixelLayout source, float quality);

}  // namespace Platform::Imaging
