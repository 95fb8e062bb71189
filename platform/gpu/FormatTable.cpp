#include "platform/gpu/FormatTable.h"

#include <epoxy/gl.h>

namespace Gpu::Detail {

namespace {

constexpr FormatInfo kFormats[] = {
    {Format::R16G16B16A16_Float, "R16G16B16A16_FLOAT", GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, 8, {0, 0, 0, 0},
     "rgba16f", GL_RGBA16F, true, true, Storage::Direct, 4},
    {Format::R16G16B16A16_UNorm, "R16G16B16A16_UNORM", GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, 8, {0, 0, 0, 0},
     "rgba16", GL_RGBA16, true, true, Storage::Direct, 4},
    {Format::R16G16B16A16_SNorm, "R16G16B16A16_SNORM", GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, 8, 8, {0, 0, 0, 0},
     "rgba16_snorm", GL_RGBA16_SNORM, true, true, Storage::Direct, 4},
    {Format::R32G32B32A32_Float, "R32G32B32A32_FLOAT", GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 16, {0, 0, 0, 0},
     "rgba32f", GL_RGBA32F, true, true, Storage::Direct, 4},
    {Format::R8G8B8A8_UNorm, "R8G8B8A8_UNORM", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 4, {0, 0, 0, 0}, "rgba8",
     GL_RGBA8, true, true, Storage::Direct, 4},
    // BGRA rows are swapped by the driver on upload and read-back; the texture itself is RGBA.
    {Format::B8G8R8A8_UNorm, "B8G8R8A8_UNORM", GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 4, {0, 0, 0, 0}, "rgba8",
     GL_RGBA8, true, true, Storage::Direct, 4},
    // The fourth byte is kept but never seen: sampling reads alpha 1.
    {Format::B8G8R8X8_UNorm, "B8G8R8X8_UNORM", GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 4,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, "rgba8", GL_RGBA8, true, true, Storage::Direct, 4},
    {Format::R32_Float, "R32_FLOAT", GL_R32F, GL_RED, GL_FLOAT, 4, 4, {0, 0, 0, 0}, "r32f", GL_R32F, true, true,
     Storage::Direct, 1},
    {Format::R32G32_Float, "R32G32_FLOAT", GL_RG32F, GL_RG, GL_FLOAT, 8, 8, {0, 0, 0, 0}, "rg32f", GL_RG32F, true,
     true, Storage::Direct, 2},
    // A render target of a single alpha channel must blend with the destination's alpha, which GL_R8 cannot
    // give: the texture is RGBA8 and sampling shows (0, 0, 0, a).
    {Format::A8_UNorm, "A8_UNORM", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, 4, {GL_ZERO, GL_ZERO, GL_ZERO, GL_ALPHA},
     "rgba8", GL_RGBA8, true, true, Storage::AlphaOnly, 1},
    {Format::G8R8_G8B8_UNorm, "G8R8_G8B8_UNORM", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2, 4,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, nullptr, 0, false, true, Storage::PackedPairs, 4},
    // Formats of vertex elements only.
    {Format::R32G32B32_Float, "R32G32B32_FLOAT", 0, 0, 0, 12, 12, {0, 0, 0, 0}, nullptr, 0, false, false,
     Storage::Direct, 3},
    {Format::R32_UInt, "R32_UINT", GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4, 4, {0, 0, 0, 0}, "r32ui", GL_R32UI,
     false, true, Storage::Direct, 1},
    {Format::R32_SInt, "R32_SINT", GL_R32I, GL_RED_INTEGER, GL_INT, 4, 4, {0, 0, 0, 0}, "r32i", GL_R32I, false, true,
     Storage::Direct, 1},
};

}  // namespace

const FormatInfo* findFormat(Format format) {
    for (const FormatInfo& info : kFormats) {
        if (info.format == format) return &info;
    }
    return nullptr;
}

}  // namespace Gpu::Detail
