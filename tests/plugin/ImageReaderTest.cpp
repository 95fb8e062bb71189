#include <gtest/gtest.h>

#include "Fixtures.h"
#include "media/ImageService.h"
#include "plugin/ImageFileReader.h"
#include "plugin/WindowsImageReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

using Plugin::InputFile;

class ImageReader : public testing::Test {
protected:
    std::wstring write(const std::string& name, const std::string& bytes) { return dir.write(name, bytes).wstring(); }
    ::Test::TempDir dir;
    ::Test::LogCapture capture;
    Plugin::ImageFileReader reader;
};

TEST_F(ImageReader, BmpVariantsComeOutTopRowFirst) {
    const struct {
        std::int32_t height;
        std::uint32_t bits;
        std::uint32_t format;
    } cases[] = {{3, 24, 88}, {3, 32, 87}, {-3, 32, 87}, {-3, 24, 88}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.bits);
        const std::shared_ptr<InputFile> file = reader.open(write("a.bmp", Fixture::bmp(5, c.height, c.bits)), 0);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->width, 5u);
        EXPECT_EQ(file->height, 3u);
        EXPECT_EQ(file->imageFormat, c.format);
        EXPECT_EQ(file->frameCount, 1);
        EXPECT_EQ(file->flags, InputFile::kVideo);
        const auto image = file->readVideo(7);
        ASSERT_TRUE(image);
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 5; ++x) {
                const std::uint8_t* p = image->row(y) + x * 4;
                ASSERT_EQ(p[0], x);
                ASSERT_EQ(p[1], y);
                ASSERT_EQ(p[2], 7);
                ASSERT_EQ(p[3], c.bits == 32 ? 0x80 : 0);
            }
    }
}

TEST_F(ImageReader, BmpRejections) {
    // Compressed, palette, a wrong signature, pixels cut short, a size of zero.
    std::string badSignature = Fixture::bmp(2, 2, 24);
    badSignature[0] = 'X';
    const std::string full = Fixture::bmp(4, 4, 32);
    const std::string cases[] = {Fixture::bmp(2, 2, 24, 1),       Fixture::bmp(2, 2, 8),  badSignature,
                                 full.substr(0, full.size() - 1), Fixture::bmp(0, 2, 24), full.substr(0, 30)};
    for (const std::string& bytes : cases) EXPECT_FALSE(reader.open(write("b.bmp", bytes), 0));
    EXPECT_FALSE(reader.open(L"/nonexistent/c.bmp", 0));
    // Only bmp and tga are its own.
    EXPECT_FALSE(reader.open(write("d.png", Fixture::bmp(2, 2, 24)), 0));
    // The extension compares in lower case.
    EXPECT_TRUE(reader.open(write("E.BMP", Fixture::bmp(2, 2, 24)), 0));
}

// The file is not held between reads: each read opens it anew, so a file that vanished or was cut short
// since it was opened gives no image, with the reason in the log, and one put back reads again.
TEST_F(ImageReader, EachReadOpensTheFileAnew) {
    const struct {
        const char* name;
        std::string bytes;
        bool cut;  // cut short by one byte, else removed
        const char* logged;
    } cases[] = {{"f.bmp", Fixture::bmp(2, 2, 24), false, "failed to open file."},
                 {"g.bmp", Fixture::bmp(2, 2, 32), true, "System::File::readBlock"},
                 {"f.tga", Fixture::tga(2, 2, 24, 0), false, "failed to open file."},
                 {"g.tga", Fixture::tga(2, 2, 32, 0x20), true, "System::File::readBlock"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = write(c.name, c.bytes);
        const std::shared_ptr<InputFile> file = reader.open(path, 0);
        ASSERT_TRUE(file);
        capture.clear();
        if (c.cut)
            write(c.name, c.bytes.substr(0, c.bytes.size() - 1));
        else
            std::filesystem::remove(path);
        EXPECT_FALSE(file->readVideo(0));
        bool logged = false;
        for (const auto& entry : capture.ofType("ERROR"))
            logged = logged || entry.message.find(c.logged) != std::string::npos;
        EXPECT_TRUE(logged);
        // Put back with other pixels: the next read sees them.
        std::string changed = c.bytes;
        changed[changed.size() - 4] = '\x5A';
        write(c.name, changed);
        const auto image = file->readVideo(0);
        ASSERT_TRUE(image);
        bool seen = false;
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) seen = seen || image->row(y)[x] == 0x5A;
        EXPECT_TRUE(seen);
    }
}

// A path that starts with a path variable finds the file at open and at every read, and the file keeps the
// path as given. The BMP pixels start where the file header's offset says, past whatever lies between.
TEST_F(ImageReader, PathVariablesAndTheBmpPixelOffset) {
    const std::wstring previous = System::FileName::getVariable(L"%Pictures%");
    System::FileName::setVariable(L"%Pictures%", dir.path().wstring());
    std::string gap = Fixture::bmp(2, 2, 24);
    gap.insert(54, std::string(10, '\x33'));
    gap[10] = char(64);
    write("gap.bmp", gap);
    write("v.tga", Fixture::tga(2, 2, 24, 0x20));
    for (const std::wstring path : {L"%Pictures%\\gap.bmp", L"%Pictures%/v.tga"}) {
        SCOPED_TRACE(System::wideToUtf8(path));
        const std::shared_ptr<InputFile> file = reader.open(path, 0);
        ASSERT_TRUE(file);
        if (const auto* bmp = dynamic_cast<const Plugin::ImageFileReader::InputBmpImageFile*>(file.get()))
            EXPECT_EQ(bmp->path, path);
        else
            EXPECT_EQ(dynamic_cast<const Plugin::ImageFileReader::InputTgaImageFile&>(*file).path, path);
        const auto image = file->readVideo(0);
        ASSERT_TRUE(image);
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 2; ++x) {
                const std::uint8_t* p = image->row(y) + x * 4;
                ASSERT_EQ(p[0], x);
                ASSERT_EQ(p[1], y);
                ASSERT_EQ(p[3], 0);
            }
    }
    System::FileName::setVariable(L"%Pictures%", previous);
}

TEST_F(ImageReader, TgaRowOrderDepthAndIdField) {
    const struct {
        std::uint32_t bits;
        std::uint8_t descriptor;
        std::uint32_t idLength;
    } cases[] = {{24, 0x00, 0}, {24, 0x20, 0}, {32, 0x20, 20}, {32, 0x08, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " " << int(c.descriptor));
        const std::shared_ptr<InputFile> file =
            reader.open(write("a.tga", Fixture::tga(3, 4, c.bits, c.descriptor, c.idLength)), 0);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->imageFormat, c.bits == 32 ? 87u : 88u);
        const auto image = file->readVideo(0);
        ASSERT_TRUE(image);
        const bool topDown = (c.descriptor & 0x20) != 0;
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 3; ++x) {
                const std::uint8_t* p = image->row(y) + x * 4;
                ASSERT_EQ(p[0], x);
                ASSERT_EQ(p[1], topDown ? y : 3 - y);
                ASSERT_EQ(p[2], 9);
                ASSERT_EQ(p[3], c.bits == 32 ? 0x40 : 0);
            }
    }
}

TEST_F(ImageReader, TgaColourMapIsSkipped) {
    // A true-colour image carrying a colour map of 3 entries of 24 bits (9 bytes) and one of 5 entries of
    // 15 bits (10 bytes): its pixels start after the map.
    const struct {
        std::uint8_t length;
        std::uint8_t entryBits;
        std::uint32_t mapBytes;
    } cases[] = {{3, 24, 9}, {5, 15, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.entryBits));
        std::string bytes = Fixture::tga(3, 2, 24, 0x20, 4);
        bytes[1] = 1;
        bytes[5] = char(c.length);
        bytes[7] = char(c.entryBits);
        bytes.insert(18 + 4, std::string(c.mapBytes, '\xEE'));
        const std::shared_ptr<InputFile> file = reader.open(write("m.tga", bytes), 0);
        ASSERT_TRUE(file);
        const auto image = file->readVideo(0);
        ASSERT_TRUE(image);
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 3; ++x) {
                const std::uint8_t* p = image->row(y) + x * 4;
                ASSERT_EQ(p[0], x);
                ASSERT_EQ(p[1], y);
                ASSERT_EQ(p[2], 9);
            }
    }
}

TEST_F(ImageReader, TgaRejections) {
    const std::string full = Fixture::tga(3, 3, 24, 0);
    // A picture of 65535 × 65535 pixels is refused before any pixel is read.
    std::string huge = Fixture::tga(1, 1, 32, 0);
    huge[12] = huge[13] = huge[14] = huge[15] = '\xFF';
    huge += std::string(64, '\0');
    const std::string cases[] = {huge,
                                 Fixture::tga(3, 3, 24, 0, 0, 10),
                                 Fixture::tga(3, 3, 16, 0),
                                 Fixture::tga(3, 3, 24, 0x10),
                                 full.substr(0, full.size() - 1),
                                 full.substr(0, 10)};
    for (const std::string& bytes : cases) EXPECT_FALSE(reader.open(write("b.tga", bytes), 0));
}

TEST_F(ImageReader, ImagesThroughTheImagingService) {
    Media::ImageService images;
    const std::uint8_t pixels[8] = {255, 0, 0, 128, 0, 255, 0, 255};  // straight RGBA, the first half transparent
    const std::wstring png = dir.file("a.png").wstring();
    images.saveToFile(png, pixels, 2, 1, 8, Media::ImageService::SourceFormat::RGBA32,
                      Media::ImageService::Container::Png);
    Plugin::WindowsImageReader wic;
    const std::shared_ptr<InputFile> file = wic.open(png, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->imageFormat, 28u);
    EXPECT_EQ(file->width, 2u);
    EXPECT_EQ(file->height, 1u);
    const auto image = file->readVideo(3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->row(0)[0], 255);
    EXPECT_EQ(image->row(0)[3], 128);
    EXPECT_EQ(image->row(0)[5], 255);
    // A text file named .png makes the open throw, with the platform error in the log.
    EXPECT_THROW(wic.open(write("t.png", "not an image"), 0), std::exception);
    EXPECT_GE(capture.count("ERROR"), 1u);
}

}  // namespace
