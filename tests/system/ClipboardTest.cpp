/*
 * Checks the system clipboard class through text and image round trips, the exact bytes of the
 * packed bitmap, and the two ways a failure shows. The fixture installs a main window whose
 * procedure collects the exception dialogs posted to it, so a test can tell a failure with a
 * dialog from a silent one. Images go through packBitmap on their way to the clipboard, and tests
 * read them back with the platform calls between an explicit open and close. The last test needs
 * no window and checks that the clipboard object holds the clipboard open for exactly its own
 * lifetime.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "system/Clipboard.h"
#include "system/EventCommandType.h"

namespace {

using System::Clipboard;
using System::ClipboardImage;

// Joins four bytes with the lowest first, so 40, 0, 0, 0 reads as 40. The block must reach at
// least to at + 3, as nothing here checks the range.
std::uint32_t read32(const std::vector<std::uint8_t>& block, std::size_t at) {
    return std::uint32_t(block[at]) | std::uint32_t(block[at + 1]) << 8 | std::uint32_t(block[at + 2]) << 16 |
           std::uint32_t(block[at + 3]) << 24;
}

// A main window that keeps the event commands posted to it.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
        // The procedure captures this, so the window must not outlive the fixture; TearDown
        // destroys it.
        window = Platform::Ui::createWindow(
            {},
            [this](Platform::Ui::WindowHandle w, Platform::Ui::Message m, std::uintptr_t wp,
                   std::intptr_t lp) -> std::intptr_t {
                if (m != Platform::Ui::Message::User) return Platform::Ui::defaultWindowProc(w, m, wp, lp);
                // The message carries a raw exception pointer in lp and the receiver owns it. The
                // unique_ptr frees it once its text has been copied.
                if (wp == std::uintptr_t(Event::EventCommandType::ShowException)) {
                    std::unique_ptr<std::exception> owned(reinterpret_cast<std::exception*>(lp));
                    dialogs.push_back(owned->what());
                }
                return 0;
            });
        // Dialog messages go to the main window, so without this step none would reach the list.
        Platform::Ui::setMainWindow(window);
    }
    void TearDown() override {
        Platform::Ui::destroyWindow(window);
        Platform::Ui::Testing::reset();
    }
    // The dialogs shown so far; nothing queued is handled first, so a dialog counts only when it was shown
    // before the operation returned.
    std::vector<std::string> shownDialogs() const { return dialogs; }

    Platform::Ui::WindowHandle window = 0;
    // Texts in order of arrival, so shown[0] belongs to the first call that failed.
    std::vector<std::string> dialogs;
};

TEST_F(ClipboardTest, TextRoundTrip) {
    ASSERT_TRUE(Clipboard::setText(L"テキスト\r\nline"));
    std::wstring out;
    ASSERT_TRUE(Clipboard::getText(out));
    EXPECT_EQ(out, L"テキスト\r\nline");
    // Only the text up to the first NUL is placed.
    ASSERT_TRUE(Clipboard::setText(std::wstring_view(L"ab\0cd", 5)));
    ASSERT_TRUE(Clipboard::getText(out));
    EXPECT_EQ(out, L"ab");
    // An empty text is a text of zero length.
    ASSERT_TRUE(Clipboard::setText(L""));
    // A value that is neither empty nor the last text read shows that getText really wrote the
    // empty string.
    out = L"unchanged";
    ASSERT_TRUE(Clipboard::getText(out));
    EXPECT_EQ(out, L"");
    EXPECT_FALSE(Platform::Ui::Clipboard::isOpen()) << "closed after each operation";
}

// A header of 40 bytes plus one pixel of 4 bytes makes 44.
TEST_F(ClipboardTest, OneByOneBgraIsA44ByteBlock) {
    const std::uint8_t pixel[4] = {10, 20, 30, 40};
    const ClipboardImage image{1, 1, 4, Clipboard::formatBGRA, pixel};
    const std::vector<std::uint8_t> block = Clipboard::packBitmap(image);
    ASSERT_EQ(block.size(), 44u);
    EXPECT_EQ(read32(block, 0), 40u);           // header size
    EXPECT_EQ(read32(block, 4), 1u);            // width
    EXPECT_EQ(read32(block, 8), 1u);            // height, positive: bottom-up
    EXPECT_EQ(block[12] | block[13] << 8, 1);   // planes
    EXPECT_EQ(block[14] | block[15] << 8, 32);  // bits per pixel
    EXPECT_EQ(read32(block, 16), 0u);           // uncompressed
    EXPECT_EQ(read32(block, 20), 4u);           // image size
    // The last four header fields, from byte 24 up to the pixels at byte 40, stay zero.
    for (std::size_t at : {24u, 28u, 32u, 36u}) EXPECT_EQ(read32(block, at), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 40, block.end()), (std::vector<std::uint8_t>{10, 20, 30, 40}));
}

TEST_F(ClipboardTest, BgrxRowsDropTheFourthBytePadAndRunBottomUp) {
    // 3 x 2 with a row pitch wider than the row.
    std::vector<std::uint8_t> pixels(2 * 16, 0xCC);
    // Each byte encodes its place: row 1, column 2, channel 1 holds 121. The last 4 bytes of each
    // 16-byte source row keep 0xCC, which would show up in the result if the pitch were taken for
    // the row width.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c) pixels[16 * y + 4 * x + c] = std::uint8_t(100 * y + 10 * x + c);
    const ClipboardImage image{3, 2, 16, Clipboard::formatBGRX, pixels.data()};
    const std::vector<std::uint8_t> block = Clipboard::packBitmap(image);
    EXPECT_EQ(block[14], 24);
    // Three pixels of 3 bytes are 9, padded to 12 for a multiple of four; two such rows make 24.
    EXPECT_EQ(read32(block, 20), 24u);
    ASSERT_EQ(block.size(), 40u + 24u);
    const std::vector<std::uint8_t> expected = {
        100, 101, 102, 110, 111, 112, 120, 121, 122, 0, 0, 0,  // the image's last row first
        0,   1,   2,   10,  11,  12,  20,  21,  22,  0, 0, 0,
    };
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 40, block.end()), expected);
}

TEST_F(ClipboardTest, ImageRoundTripThroughTheClipboard) {
    const std::uint8_t pixels[2 * 8] = {1, 2, 3, 200, 4, 5, 6, 255, 7, 8, 9, 0, 10, 11, 12, 128};
    const ClipboardImage image{2, 2, 8, Clipboard::formatBGRA, pixels};
    ASSERT_TRUE(Clipboard::setImage(image));
    // Reading the bitmap needs the clipboard open, and it is closed again before getText opens it
    // for itself.
    ASSERT_TRUE(Platform::Ui::Clipboard::open(window));
    const std::vector<std::uint8_t> back = Platform::Ui::Clipboard::bitmap();
    Platform::Ui::Clipboard::close();
    // The whole block must match, so the differing alpha values 200, 255, 0 and 128 have to
    // survive as well.
    EXPECT_EQ(back, Clipboard::packBitmap(image));

    // getText with only an image there: false, the output untouched.
    std::wstring out = L"before";
    EXPECT_FALSE(Clipboard::getText(out));
    EXPECT_EQ(out, L"before");
    EXPECT_TRUE(shownDialogs().empty());
}

// The shape of the media services' CPU image.
struct CpuImage {
    std::uint32_t width, height, pitch, format;
    std::vector<std::uint8_t> pixels;
    // A method here, where ClipboardImage is given a plain pointer, so setImage has to accept both
    // shapes.
    const std::uint8_t* data() const { return pixels.data(); }
};

TEST_F(ClipboardTest, AnyImageWithTheUsualFieldsCanBePlaced) {
    // A row uses 4 of its 8 bytes; the zeros after it are pitch and must not reach the clipboard.
    // The fourth byte of the pixels, 9, has no meaning in this format and comes back as 255.
    const CpuImage image{1, 2, 8, Clipboard::formatBGRX, {1, 2, 3, 9, 0, 0, 0, 0, 4, 5, 6, 9, 0, 0, 0, 0}};
    ASSERT_TRUE(Clipboard::setImage(image));
    ASSERT_TRUE(Platform::Ui::Clipboard::open(window));
    const std::vector<std::uint8_t> back = Platform::Ui::Clipboard::bitmap();
    Platform::Ui::Clipboard::close();
    // 40 bytes of header and two rows of 4 bytes.
    ASSERT_EQ(back.size(), 48u);
    // 32-bit rows come back, the last image row first, opaque.
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin() + 40, back.end()),
              (std::vector<std::uint8_t>{4, 5, 6, 255, 1, 2, 3, 255}));
}

TEST_F(ClipboardTest, UnsupportedImagesFailWithTheExceptionDialog) {
    const std::uint8_t pixel[8] = {};
    ::Test::LogCapture log;
    EXPECT_FALSE(Clipboard::setImage(ClipboardImage{1, 1, 8, 10, pixel}));  // half-float RGBA
    EXPECT_FALSE(Clipboard::setImage(ClipboardImage{0, 1, 8, 87, pixel}));  // empty
    EXPECT_FALSE(Clipboard::setImage(ClipboardImage{2, 1, 4, 87, pixel}));  // pitch shorter than a row
    // Three refused images give three dialogs, in the order of the calls.
    const auto shown = shownDialogs();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].find("unsupported image format."), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("System::Clipboard::setImage"), std::string::npos);
    // packBitmap itself throws; it is setImage that turns such an exception into a dialog and a
    // false result.
    EXPECT_THROW(Clipboard::packBitmap(ClipboardImage{1, 1, 4, 28, pixel}), std::exception);
}

TEST_F(ClipboardTest, HeldClipboardFailsSetWithADialogAndGetSilently) {
    ASSERT_TRUE(Clipboard::setText(L"kept"));
    // From here on opening the clipboard fails, as if another program had it open.
    Platform::Ui::Testing::holdClipboard(true);
    ::Test::LogCapture log;
    EXPECT_FALSE(Clipboard::setText(L"new"));
    EXPECT_EQ(shownDialogs().size(), 1u) << "shown before setText returned";
    std::wstring out = L"before";
    EXPECT_FALSE(Clipboard::getText(out));
    EXPECT_EQ(out, L"before");
    const std::uint8_t pixel[4] = {};
    EXPECT_FALSE(Clipboard::setImage(ClipboardImage{1, 1, 4, 87, pixel}));
    const auto shown = shownDialogs();
    ASSERT_EQ(shown.size(), 2u) << "getText shows no dialog";
    EXPECT_NE(shown[0].find("OpenClipboard() failed"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("System::Clipboard::Clipboard"), std::string::npos);
    // Three calls failed and at least three errors are logged, though only two of the calls showed
    // a dialog.
    EXPECT_GE(log.count("ERROR"), 3u);

    Platform::Ui::Testing::holdClipboard(false);
    ASSERT_TRUE(Clipboard::getText(out));
    // The old text is still there, so neither the failed setText nor the failed setImage emptied
    // the clipboard.
    EXPECT_EQ(out, L"kept");
}

// The throw leaves the block while the object is alive, so only its destructor can have closed the
// clipboard. Afterwards a second object is tried while the first still holds it: its constructor
// must throw.
TEST(ClipboardGuard, OpensAndClosesAlsoOnUnwinding) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    try {
        Clipboard open;
        EXPECT_TRUE(Platform::Ui::Clipboard::isOpen());
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(Platform::Ui::Clipboard::isOpen());
    Clipboard first;
    EXPECT_THROW(Clipboard second, std::exception) << "a second opener is refused";
}

}  // namespace
