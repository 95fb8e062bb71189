#pragma once
// Media::ResourceConvert: the pixel-format conversions on the GPU. Images arrive as 8-bit RGBA, BGRA or
// BGRX, 16-bit RGBA, half-float RGBA, packed YUV 4:2:2 (YUY2) or 16-bit YUV (YC48) and become buffers in the
// working format; finished frames leave as YUY2 or YC48 images for export. The YUV matrices come from
// Media::YUVformat. A short-lived object made on the stack for one conversion.
// Drawing thread only (it draws with the immediate context).

#include <cstdint>
#include <memory>

namespace Shader {
class BuiltinShaderList;
}

namespace Media {

class Direct3DService;
class ImageBuffer;
class RenderBuffer;
class ResourceBuffer;

// The options of an input conversion: the colour setting number (1-based index into the YUV-to-RGB table;
// 0 picks the setting by picture height) and the full-range flag (non-zero: full range).
struct ConvertOptions {
    std::uint32_t colorSetting = 0;
    std::uint32_t fullRange = 0;
};

class ResourceConvert {
public:
    ResourceConvert();

    // Whether convert serves destinations of the format (only the working format 10).
    static bool servesDestinationFormat(std::uint32_t format);

    // Converts the image into destination, which must be in format 10 (R16G16B16A16_FLOAT); a destination
    // of another size takes the image's size (each side cut to 16384) and a new texture. Throws
    // "unsupported convert format." with the note "DXGI format %d -> %d" for pairs it does not serve.
    void convert(const ImageBuffer& image, ResourceBuffer& destination, const ConvertOptions& options);

    // A new image of format 13 (YC48) or 107 (YUY2) from a frame in format 10, with the output colour
    // setting and range of the Direct3D service.
    std::shared_ptr<ImageBuffer> convertToImage(RenderBuffer& frame, std::uint32_t format);

    // Rows in each band of an input conversion of an image with that pitch: at most 64 MiB of source rows,
    // an even number of at least 2; the whole height when the image is smaller.
    static std::uint32_t bandRows(std::uint32_t pitch, std::uint32_t height);

private:
    Direct3DService& service_;
    Shader::BuiltinShaderList& shaders_;
};

}  // namespace Media
