#pragma once
// Moving rows of pixels between client memory (rows of the DXGI format, top row first, any pitch) and GL
// textures, including the formats kept differently in GL (alpha-only and packed pairs, see FormatTable).
// Internal to platform/gpu. Needs the device's context current on the calling thread.

#include <cstddef>
#include <cstdint>

#include "platform/gpu/FormatTable.h"

namespace Platform::Gpu::Detail {

void copyRows(std::uint8_t* target, std::uint32_t targetPitch, const std::uint8_t* source, std::uint32_t sourcePitch,
              std::uint32_t rowBytes, std::uint32_t rows);

// Writes a w x h block at (x, y) of the texture from rows of pitch bytes.
void uploadRows(const FormatInfo& info, std::uint32_t texture, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                std::uint32_t h, const void* data, std::uint32_t pitch);

// The most bytes one read call of the driver takes (its size is a signed 32-bit count): a taller block is
// read in bands of rows. A variable so that a test can make bands of a small texture.
inline std::size_t maxReadCallBytes = 0x7FFFFFFF;

// Reads a w x h block at (x, y) of the texture into rows of pitch bytes.
void readRows(const FormatInfo& info, std::uint32_t texture, std::uint32_t x, std::uint32_t y, std::uint32_t w,
              std::uint32_t h, void* data, std::uint32_t pitch);

}  // namespace Platform::Gpu::Detail
