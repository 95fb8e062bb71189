/*
 * Moves blocks of pixels between client rows of any pitch and a GL texture, in both directions.
 * Formats stored directly go through in their own layout, while alpha-only and packed-pair formats
 * pass through a temporary RGBA buffer of four bytes a pixel. Uploads take one texture call; reads
 * are cut into bands of rows that are fetched one after another. Both directions set GL's row
 * length for a padded block and put it back to 0, which the calls on tightly packed buffers rely
 * on.
 */
#include "platform/gpu/PixelRows.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Platform::Gpu::Detail {

// Copies rowBytes of each row and leaves any padding in the target untouched. The two blocks must
// not overlap, since memcpy does the work.
void copyRows(std::uint8_t* target, std::uint32_t targetPitch, const std::uint8_t* source, std::uint32_t sourcePitch,
              std::uint32_t rowBytes, std::uint32_t rows) {
    // With no padding on either side the rows are contiguous, so one copy covers them all.
    if (targetPitch == rowBytes && sourcePitch == rowBytes) {
        std::memcpy(target, source, static_cast<std::size_t>(rowBytes) * rows);
        return;
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::memcpy(target + static_cast<std::size_t>(r) * targetPitch,
                    source + static_cast<std::size_t>(r) * sourcePitch, rowBytes);
    }
}

void uploadRows(const FormatInfo& info, std::uint32_t texture, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                std::uint32_t h, const void* data, std::uint32_t pitch) {
    if (w == 0 || h == 0 || !data) return;
    const auto* source = static_cast<const std::uint8_t*>(data);
    if (pitch == 0) pitch = w * info.bytesPerPixel;
    if (info.storage == Storage::Direct) {
        // GL counts the row length in pixels, so it can only express a pitch that is a whole
        // number of them. With 4-byte pixels a pitch of 1024 becomes 256, while 1022 has to be
        // repacked into tight rows first.
        if (pitch % info.bytesPerPixel == 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / info.bytesPerPixel));
            glTextureSubImage2D(texture, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w),
                                static_cast<GLsizei>(h), info.clientFormat, info.clientType, source);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        } else {
            std::vector<std::uint8_t> tight(static_cast<std::size_t>(w) * info.bytesPerPixel * h);
            copyRows(tight.data(), w * info.bytesPerPixel, source, pitch, w * info.bytesPerPixel, h);
            glTextureSubImage2D(texture, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w),
                                static_cast<GLsizei>(h), info.clientFormat, info.clientType, tight.data());
        }
        return;
    }
    std::vector<std::uint8_t> expanded(static_cast<std::size_t>(w) * 4 * h);
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint8_t* in = source + static_cast<std::size_t>(r) * pitch;
        std::uint8_t* out = expanded.data() + static_cast<std::size_t>(r) * w * 4;
        if (info.storage == Storage::AlphaOnly) {
            for (std::uint32_t i = 0; i < w; ++i) {
                out[4 * i + 0] = 0;
                out[4 * i + 1] = 0;
                out[4 * i + 2] = 0;
                out[4 * i + 3] = in[i];
            }
        } else {
            // Blocks of Y0 U Y1 V; each pixel becomes (U, Y, V, 1).
            for (std::uint32_t i = 0; i < w; ++i) {
                // Two neighbouring pixels share one 4-byte block. Pixel 5 uses the block at byte
                // 8: its Y is block[2], and its U and V are the same bytes that pixel 4 gets.
                const std::uint8_t* block = in + (i / 2) * 4;
                out[4 * i + 0] = block[1];
                out[4 * i + 1] = block[(i % 2) * 2];
                out[4 * i + 2] = block[3];
                out[4 * i + 3] = 255;
            }
        }
    }
    glTextureSubImage2D(texture, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w),
                        static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, expanded.data());
}

namespace {

// One read call: rows [y, y + h) of the block into rows of pitch bytes from target.
void readBand(const FormatInfo& info, std::uint32_t texture, std::uint32_t x, std::uint32_t y, std::uint32_t w,
              std::uint32_t h, std::uint8_t* target, std::uint32_t pitch) {
    if (info.storage == Storage::Direct) {
        const std::uint32_t rowBytes = w * info.bytesPerPixel;
        if (pitch % info.bytesPerPixel == 0) {
            glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / info.bytesPerPixel));
            // The last row ends without padding, so the size given to the driver stops there: 3
            // rows of 1000 bytes at pitch 1024 make 3048. This needs h to be at least 1, which
            // readRows ensures.
            const std::size_t bytes = static_cast<std::size_t>(pitch) * (h - 1) + rowBytes;
            glGetTextureSubImage(texture, 0, static_cast<GLint>(x), static_cast<GLint>(y), 0, static_cast<GLsizei>(w),
                                 static_cast<GLsizei>(h), 1, info.clientFormat, info.clientType,
                                 static_cast<GLsizei>(bytes), target);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        } else {
            std::vector<std::uint8_t> tight(static_cast<std::size_t>(rowBytes) * h);
            glGetTextureSubImage(texture, 0, static_cast<GLint>(x), static_cast<GLint>(y), 0, static_cast<GLsizei>(w),
                                 static_cast<GLsizei>(h), 1, info.clientFormat, info.clientType,
                                 static_cast<GLsizei>(tight.size()), tight.data());
            copyRows(target, pitch, tight.data(), rowBytes, rowBytes, h);
        }
        return;
    }
    std::vector<std::uint8_t> expanded(static_cast<std::size_t>(w) * 4 * h);
    glGetTextureSubImage(texture, 0, static_cast<GLint>(x), static_cast<GLint>(y), 0, static_cast<GLsizei>(w),
                         static_cast<GLsizei>(h), 1, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(expanded.size()),
                         expanded.data());
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint8_t* in = expanded.data() + static_cast<std::size_t>(r) * w * 4;
        std::uint8_t* out = target + static_cast<std::size_t>(r) * pitch;
        if (info.storage == Storage::AlphaOnly) {
            for (std::uint32_t i = 0; i < w; ++i) out[i] = in[4 * i + 3];
        } else {
            // Packs two pixels into one block, taking U and V from the first and only Y from the
            // second. For i = 2 the block at byte 4 gets input bytes 9, 8, 13 and 10.
            for (std::uint32_t i = 0; i + 1 < w; i += 2) {
                std::uint8_t* block = out + (i / 2) * 4;
                block[0] = in[4 * i + 1];
                block[1] = in[4 * i + 0];
                block[2] = in[4 * (i + 1) + 1];
                block[3] = in[4 * i + 2];
            }
        }
    }
}

}  // namespace

void readRows(const FormatInfo& info, std::uint32_t texture, std::uint32_t x, std::uint32_t y, std::uint32_t w,
              std::uint32_t h, void* data, std::uint32_t pitch) {
    if (w == 0 || h == 0 || !data) return;
    auto* target = static_cast<std::uint8_t*>(data);
    // A call's bytes: the rows it reads at the larger of the pitch and what the driver writes for a row (the
    // expanded formats read four bytes a pixel); a band is at least one row.
    const std::size_t rowBytes =
        static_cast<std::size_t>(w) * (info.storage == Storage::Direct ? info.bytesPerPixel : 4);
    const std::size_t perRow = std::max<std::size_t>(pitch, rowBytes);
    // At the default limit, rows of 65536 bytes give bands of 32767, so 40000 rows take two calls,
    // of 32767 and 7233 rows.
    const std::size_t bandRows = std::max<std::size_t>(1, maxReadCallBytes / perRow);
    for (std::uint32_t first = 0; first < h;) {
        const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>(bandRows, h - first));
        // Texture row and target address advance by the same count, so the bands join without a
        // gap.
        readBand(info, texture, x, y + first, w, rows, target + static_cast<std::size_t>(first) * pitch, pitch);
        first += rows;
    }
}

}  // namespace Platform::Gpu::Detail
