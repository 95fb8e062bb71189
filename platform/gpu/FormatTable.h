#pragma once
// How each DXGI format of the layer is kept in OpenGL: the internal format, the client layout of its rows,
// the swizzle that makes sampling read what Direct3D reads, and the image format of unordered access.
// Internal to platform/gpu (GL enums are plain numbers here so that no GL header leaks out).
// Thread-safe: a constant table.

#include <cstdint>

#include "platform/gpu/GpuTypes.h"

namespace Platform::Gpu::Detail {

enum class Storage : std::uint8_t {
    Direct,       // rows are uploaded and read back as they are
    AlphaOnly,    // A8: kept as RGBA8 (0, 0, 0, a); only alpha is uploaded, read back and sampled
    PackedPairs,  // G8R8_G8B8: kept as RGBA8 per pixel (U, Y, V, 1); pairs are expanded and packed by the CPU
};

struct FormatInfo {
    Format format = Format::Unknown;
    const char* name = "";
    std::uint32_t internalFormat = 0;        // GL internal format
    std::uint32_t clientFormat = 0;          // GL pixel transfer format of our rows
    std::uint32_t clientType = 0;            // GL pixel transfer type of our rows
    std::uint32_t bytesPerPixel = 0;         // size of one pixel in our rows (G8R8_G8B8: 2, half a block)
    std::uint32_t storedBytesPerPixel = 0;   // size of one pixel in the GL texture
    std::int32_t swizzle[4] = {0, 0, 0, 0};  // GL swizzle of red, green, blue, alpha; all 0: none
    const char* imageFormat = nullptr;       // GLSL image format qualifier, null when no unordered access
    std::uint32_t imageInternalFormat = 0;
    bool renderable = false;
    bool textureFormat = false;  // usable as a 2-D texture (vertex formats are not)
    Storage storage = Storage::Direct;
    std::uint32_t componentCount = 0;
};

// The entry of a format, or null for a format the layer does not keep.
const FormatInfo* findFormat(Format format);

}  // namespace Platform::Gpu::Detail
