// The table of the half-float conversion is taken only from a pass that treats each channel alike; the
// clamped conversion refuses NaN, which it leaves to the pass; the vector form is used only where it
// agrees with the table, and then gives the table's bytes, row tails included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "media/HalfToUnorm.h"

namespace {

constexpr std::uint32_t kSide = Media::HalfToUnorm::kTableSide;

// The read-back of a pass that gives every channel of texel i the byte i & 255.
std::vector<std::uint8_t> drawnTable() {
    std::vector<std::uint8_t> rows(std::size_t(kSide) * kSide * 4);
    for (std::uint32_t i = 0; i < kSide * kSide; ++i)
        for (std::uint32_t c = 0; c < 4; ++c) rows[i * 4 + c] = static_cast<std::uint8_t>(i);
    return rows;
}

TEST(HalfToUnormTest, ATableIsTakenOnlyFromAPassThatTreatsTheChannelsAlike) {
    Media::HalfToUnorm conversion;
    std::vector<std::uint8_t> rows = drawnTable();
    ASSERT_TRUE(conversion.setTable(rows.data(), kSide * 4));
    EXPECT_TRUE(conversion.hasTable());
    rows[(300 * 4) + 2] ^= 1;  // blue of one texel differs from its red
    EXPECT_FALSE(conversion.setTable(rows.data(), kSide * 4));
    EXPECT_FALSE(conversion.hasTable());
}

TEST(HalfToUnormTest, TheClampedConversionRefusesNaNInAnyChannel) {
    Media::HalfToUnorm conversion;
    const std::vector<std::uint8_t> rows = drawnTable();
    ASSERT_TRUE(conversion.setTable(rows.data(), kSide * 4));
    // Two pixels: 0.25 premultiplied by one half, then red above its alpha (clamped to it).
    std::vector<std::uint16_t> texels = {0x3400, 0x3400, 0x3400, 0x3800, 0x3c00, 0x0000, 0x0000, 0x3801};
    std::uint8_t out[8] = {};
    ASSERT_TRUE(conversion.toBgraClamped(texels.data(), 16, out, 8, 2, 1));
    const std::uint8_t expected[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << "byte " << i;
    for (std::size_t channel = 0; channel < 4; ++channel) {
        std::vector<std::uint16_t> withNaN = texels;
        withNaN[4 + channel] = 0x7e00;
        EXPECT_FALSE(conversion.toBgraClamped(withNaN.data(), 16, out, 8, 2, 1)) << "channel " << channel;
    }
    // Infinity is a value like any other.
    texels[4] = 0x7c00;
    EXPECT_TRUE(conversion.toBgraClamped(texels.data(), 16, out, 8, 2, 1));
}

// The read-back of what an 8-bit target keeps of each half: clamped to 0..1 (NaN 0), times 255, rounded
// to even; the software rasterizer's own table is this one.
std::vector<std::uint8_t> unormTable() {
    std::vector<std::uint8_t> rows(std::size_t(kSide) * kSide * 4);
    for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
        const std::uint32_t sign = (i & 0x8000u) << 16, exponent = (i >> 10) & 0x1f, mantissa = i & 0x3ff;
        float value;
        if (exponent == 0x1f)
            value = mantissa ? NAN : (sign ? -INFINITY : INFINITY);
        else if (exponent == 0)
            value = std::ldexp(float(mantissa), -24) * (sign ? -1.0f : 1.0f);
        else
            value = std::ldexp(float(mantissa | 0x400), int(exponent) - 25) * (sign ? -1.0f : 1.0f);
        const float clamped = !(value > 0) ? 0.0f : value > 1 ? 1.0f : value;
        for (std::uint32_t c = 0; c < 4; ++c)
            rows[i * 4 + c] = static_cast<std::uint8_t>(std::nearbyint(clamped * 255));
    }
    return rows;
}

TEST(HalfToUnormTest, TheVectorFormIsUsedOnlyWhereItAgreesWithTheTable) {
    Media::HalfToUnorm conversion;
    const std::vector<std::uint8_t> unorm = unormTable();
    ASSERT_TRUE(conversion.setTable(unorm.data(), kSide * 4));
    EXPECT_EQ(conversion.usesVectors(), Media::HalfToUnorm::cpuHasVectors());
    // A table the vector form does not give leaves the table alone to convert.
    const std::vector<std::uint8_t> other = drawnTable();
    ASSERT_TRUE(conversion.setTable(other.data(), kSide * 4));
    EXPECT_FALSE(conversion.usesVectors());
}

TEST(HalfToUnormTest, TheVectorFormGivesTheTableBytes) {
    if (!Media::HalfToUnorm::cpuHasVectors()) GTEST_SKIP() << "no AVX2 and F16C on this CPU";
    Media::HalfToUnorm vectors, table(false);
    const std::vector<std::uint8_t> unorm = unormTable();
    ASSERT_TRUE(vectors.setTable(unorm.data(), kSide * 4));
    ASSERT_TRUE(table.setTable(unorm.data(), kSide * 4));
    ASSERT_TRUE(vectors.usesVectors());
    ASSERT_FALSE(table.usesVectors());
    // Rows of 29 pixels (three groups of eight and a tail), padded, of halves spread over every value
    // with NaN left out, premultiplied and above their alpha by turns.
    constexpr std::uint32_t width = 29, height = 40, sourcePitch = width * 8 + 24, targetPitch = width * 4 + 12;
    std::vector<std::uint16_t> texels(sourcePitch / 2 * height);
    std::uint32_t seed = 7;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width * 4; ++x) {
            seed = seed * 1103515245u + 12345u;
            auto h = static_cast<std::uint16_t>(seed >> 12);
            if ((h & 0x7fff) > 0x7c00) h &= 0xfc00;
            texels[y * sourcePitch / 2 + x] = x % 4 == 3 && y % 2 ? 0x3800 : h;
        }
    for (const bool clamped : {false, true}) {
        SCOPED_TRACE(clamped ? "clamped" : "opaque");
        std::vector<std::uint8_t> fromVectors(targetPitch * height, 0xee), fromTable(targetPitch * height, 0xee);
        if (clamped) {
            ASSERT_TRUE(
                vectors.toBgraClamped(texels.data(), sourcePitch, fromVectors.data(), targetPitch, width, height));
            ASSERT_TRUE(table.toBgraClamped(texels.data(), sourcePitch, fromTable.data(), targetPitch, width, height));
        } else {
            vectors.toBgrx(texels.data(), sourcePitch, fromVectors.data(), targetPitch, width, height);
            table.toBgrx(texels.data(), sourcePitch, fromTable.data(), targetPitch, width, height);
        }
        EXPECT_EQ(fromVectors, fromTable);
    }
    // Three bytes a pixel, bottom row first: the opaque bytes without the 255, rows reversed, and nothing
    // written into the rows' padding or past the last pixel of a group of eight.
    constexpr std::uint32_t packedPitch = width * 3 + 5;
    std::vector<std::uint8_t> bgrx(targetPitch * height);
    table.toBgrx(texels.data(), sourcePitch, bgrx.data(), targetPitch, width, height);
    std::vector<std::uint8_t> expected(packedPitch * height, 0xee);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t c = 0; c < 3; ++c)
                expected[(height - 1 - y) * packedPitch + x * 3 + c] = bgrx[y * targetPitch + x * 4 + c];
    for (const Media::HalfToUnorm* form : {&vectors, &table}) {
        SCOPED_TRACE(form->usesVectors() ? "packed, vectors" : "packed, table");
        std::vector<std::uint8_t> packed(packedPitch * height, 0xee);
        form->toBgr(texels.data(), sourcePitch, packed.data() + (height - 1) * packedPitch,
                    -std::ptrdiff_t(packedPitch), width, height);
        EXPECT_EQ(packed, expected);
    }
    // A NaN in a group of eight is refused by the vector form too.
    texels[sourcePitch / 2 * 3 + 9] = 0x7e01;
    std::vector<std::uint8_t> out(targetPitch * height);
    EXPECT_FALSE(vectors.toBgraClamped(texels.data(), sourcePitch, out.data(), targetPitch, width, height));
}

}  // namespace
