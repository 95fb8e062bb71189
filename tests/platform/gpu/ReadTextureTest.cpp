// Reading a texture straight into memory gives the bytes a staging copy and a map give, for the working
// format and for 8-bit BGRA (which the driver swizzles), at the staging pitch and at a wider one; a
// pitch shorter than a row is refused; a band of rows gives those rows, and a band past the last row is
// refused. All of it holds as well when the driver's calls are cut into bands of rows (as a block of more
// than 2 GiB is read).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/GpuPass.h"
#include "platform/gpu/PixelRows.h"

namespace {

using GpuTest::Image;

TEST(ReadTextureTest, GivesTheStagingBytesAtAnyPitch) {
    GpuTest::Pass pass;
    ASSERT_TRUE(pass.ok());
    Image image(5, 3);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) image.set(x, y, 0.1f * x, 0.3f * y, 0.5f, 1.0f);
    const std::size_t whole = Platform::Gpu::Detail::maxReadCallBytes;
    struct Restore {
        std::size_t bytes;
        ~Restore() { Platform::Gpu::Detail::maxReadCallBytes = bytes; }
    } restore{whole};
    // One call for the block; a row a call; two rows, then one (40-byte rows); bands by the pitch.
    for (const std::size_t callBytes : {whole, std::size_t{1}, std::size_t{100}})
        for (const auto format : {Platform::Gpu::Format::R16G16B16A16_Float, Platform::Gpu::Format::B8G8R8A8_UNorm}) {
            Platform::Gpu::Detail::maxReadCallBytes = callBytes;
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " calls of " + std::to_string(callBytes) +
                         " bytes");
            const bool half = format == Platform::Gpu::Format::R16G16B16A16_Float;
            auto texture = half ? pass.texture(image) : pass.texture(Image(5, 3), format);
            if (!half) {
                const float colour[4] = {0.25f, 0.5f, 0.75f, 1};
                pass.context().clearRenderTargetView(pass.target(texture), colour);
            }
            std::uint32_t stagingPitch = 0;
            const std::vector<std::uint8_t> staged = pass.readRaw(texture, &stagingPitch);
            const std::uint32_t rowBytes = 5 * (half ? 8 : 4);
            for (const std::uint32_t pitch : {stagingPitch, rowBytes + 12}) {
                std::vector<std::uint8_t> read(std::size_t(pitch) * 3, 0xAB);
                ASSERT_EQ(pass.context().readTexture(texture, read.data(), pitch), Platform::Gpu::S_OK);
                for (std::uint32_t y = 0; y < 3; ++y)
                    EXPECT_EQ(std::memcmp(&read[y * pitch], &staged[y * stagingPitch], rowBytes), 0) << "row " << y;
            }
            std::vector<std::uint8_t> tooShort(std::size_t(rowBytes) * 3);
            EXPECT_EQ(pass.context().readTexture(texture, tooShort.data(), rowBytes - 1), Platform::Gpu::E_INVALIDARG);
            for (const std::uint32_t first : {0u, 1u, 2u}) {
                std::vector<std::uint8_t> band(std::size_t(rowBytes) * 2, 0xAB);
                const std::uint32_t rows = first == 2 ? 1 : 2;
                ASSERT_EQ(pass.context().readTextureRows(texture, first, rows, band.data(), rowBytes),
                          Platform::Gpu::S_OK);
                for (std::uint32_t r = 0; r < rows; ++r)
                    EXPECT_EQ(std::memcmp(&band[r * rowBytes], &staged[(first + r) * stagingPitch], rowBytes), 0)
                        << "band from " << first << " row " << r;
            }
            EXPECT_EQ(pass.context().readTextureRows(texture, 2, 2, tooShort.data(), rowBytes),
                      Platform::Gpu::E_INVALIDARG);
            EXPECT_EQ(pass.context().readTextureRows(texture, 4, 0, tooShort.data(), rowBytes),
                      Platform::Gpu::E_INVALIDARG);
        }
}

}  // namespace
