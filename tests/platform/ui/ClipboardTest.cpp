/*
 * Puts text and bitmaps on the clipboard, reads them back, and checks what is refused. Bitmaps are
 * compared as whole blocks, header included, with blocks built by the same helper. The fixture
 * holds the clipboard open around its tests, while the last test starts without it to check the
 * open and close rules. Refusals must return false and also set errno.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TestHooks.h"

namespace {

namespace Clip = Platform::Ui::Clipboard;

// A packed bitmap: header and rows as given (bottom-up when height > 0).
std::vector<std::uint8_t> packed(int width, int height, int bits, const std::vector<std::uint8_t>& rows) {
    // Header fields not written below stay zero, and equality checks depend on them too.
    std::vector<std::uint8_t> block(40 + rows.size(), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        // Low byte first: 40 is stored as 40, 0, 0, 0.
        for (int i = 0; i < 4; ++i) block[at + i] = std::uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, std::uint32_t(width));
    put32(8, std::uint32_t(height));
    block[12] = 1;
    block[14] = std::uint8_t(bits);
    put32(20, std::uint32_t(rows.size()));
    std::copy(rows.begin(), rows.end(), block.begin() + 40);
    return block;
}

class LayerClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(Clip::open(0));
    }
    void TearDown() override {
        Clip::close();
        Platform::Ui::Testing::reset();
    }
};

TEST_F(LayerClipboardTest, TextRoundTrip) {
    ASSERT_TRUE(Clip::setText(L"クリップ text\n2"));
    ASSERT_TRUE(Clip::hasText());
    // The fallback makes missing text fail the comparison instead of reading an empty optional.
    EXPECT_EQ(Clip::text().value_or(L"?"), L"クリップ text\n2");
    EXPECT_FALSE(Clip::hasImage());
}

TEST_F(LayerClipboardTest, BitmapRoundTripKeepsPixelsAndOrder) {
    // 2 x 2, 32 bits: last image row first in the block.
    const std::vector<std::uint8_t> rows = {
        1, 2, 3, 255, 4,  5,  6,  128,  // bottom row
        7, 8, 9, 0,   10, 11, 12, 255,  // top row
    };
    ASSERT_TRUE(Clip::setBitmap(packed(2, 2, 32, rows)));
    EXPECT_FALSE(Clip::hasText());
    ASSERT_TRUE(Clip::hasImage());
    const std::vector<std::uint8_t> back = Clip::bitmap();
    // Alpha 128 and 0 must come back with their colour bytes unscaled, even for the fully
    // transparent pixel 7, 8, 9.
    EXPECT_EQ(back, packed(2, 2, 32, rows));
}

TEST_F(LayerClipboardTest, TwentyFourBitRowsWithPaddingBecomeOpaque) {
    // 3 x 1, 24 bits: 9 bytes of colour, 3 of padding.
    const std::vector<std::uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE};
    // Rows are padded to a multiple of 4 bytes, so 3 * 3 = 9 becomes 12.
    ASSERT_TRUE(Clip::setBitmap(packed(3, 1, 24, rows)));
    EXPECT_EQ(Clip::bitmap(), packed(3, 1, 32, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}));
}

TEST_F(LayerClipboardTest, MalformedBitmapsAreRefused) {
    const std::vector<std::uint8_t> row = {1, 2, 3, 4};
    // Each block after the first has one defect: 1 x 2 at 32 bits needs 8 bytes but gets 4, while
    // the 8-bit row has its full padded length.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {1, 2, 3},              // shorter than a header
        packed(1, 2, 32, row),  // a row missing
        packed(1, 1, 8, row),   // palette bitmap
        packed(0, 1, 32, row),  // no width
    };
    for (const auto& block : bad) {
        // Cleared on each pass so that an EINVAL left by the previous block cannot satisfy the
        // check.
        errno = 0;
        EXPECT_FALSE(Clip::setBitmap(block));
        EXPECT_EQ(errno, EINVAL);
    }
}

TEST(LayerClipboardOpen, HeldOrUnopenedClipboardFails) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    errno = 0;
    // Not opened yet gives EACCES, whereas a clipboard held elsewhere gives EBUSY below.
    EXPECT_FALSE(Clip::setText(L"x"));
    EXPECT_EQ(errno, EACCES);
    Platform::Ui::Testing::holdClipboard(true);
    errno = 0;
    EXPECT_FALSE(Clip::open(0));
    EXPECT_EQ(errno, EBUSY);
    Platform::Ui::Testing::holdClipboard(false);
    ASSERT_TRUE(Clip::open(0));
    // Opening does not nest: the second call fails, and one close matches the one successful open.
    EXPECT_FALSE(Clip::open(0)) << "already open";
    Clip::close();
}

}  // namespace
