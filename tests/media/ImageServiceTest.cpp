#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "media/ImageService.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/imaging/ImageCodec.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Utf8.h"

namespace {

using Media::ImageBuffer;
using Media::ImageService;
namespace Format = Media::ImageFormat;

std::wstring wide(const std::filesystem::path& p) { return System::utf8ToWide(p.string()); }

std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A failed imaging operation: it names the platform call that met the failure and the operation's place,
// and one WARN line at that place keeps the file and the reason.
void expectCallFailure(const std::function<void()>& operation, const char* call, const char* place,
                       const std::string& file, const std::string& reason) {
    ::Test::LogCapture log;
    const std::string text = errorText(operation);
    EXPECT_EQ(text.rfind(std::string(call) + "() failed.", 0), 0u) << text;
    EXPECT_NE(text.find(std::string("[Place]\n") + place + "()"), std::string::npos) << text;
    EXPECT_NE(text.find(file), std::string::npos) << "the box names the file: " << text;
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u) << text;
    EXPECT_EQ(warnings[0].place, place);
    EXPECT_NE(warnings[0].message.find(file), std::string::npos) << warnings[0].message;
    EXPECT_NE(warnings[0].message.find(reason), std::string::npos) << warnings[0].message;
}

// A 10 × 10 image of format 87 with a horizontal ramp, premultiplied alpha falling down the rows.
std::shared_ptr<ImageBuffer> ramp(std::uint32_t format) {
    auto image = ImageBuffer::makeShared(format, 10, 10);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 10; ++x) {
            std::uint8_t* p = image->row(y) + x * 4;
            const std::uint8_t a = format == Format::kBGRA ? std::uint8_t(255 - y * 20) : 255;
            p[0] = std::uint8_t(x * 20 * a / 255), p[1] = std::uint8_t(100 * a / 255), p[2] = 0, p[3] = a;
        }
    return image;
}

// The first quantisation value of a JPEG file (the DC step of the luma table).
int firstQuantisationValue(const std::string& file) {
    for (std::size_t i = 2; i + 5 < file.size(); ++i)
        if (std::uint8_t(file[i]) == 0xFF && std::uint8_t(file[i + 1]) == 0xDB) return std::uint8_t(file[i + 5]);
    return -1;
}

TEST(ImageServiceTest, PngSaveAndLoadRoundTrip) {
    ::Test::TempDir dir;
    const ImageService service;
    const auto image = ramp(Format::kBGRA);
    const std::wstring path = wide(dir.file("ramp.png"));
    service.saveToFile(path, image->data(), 10, 10, image->pitch, ImageService::SourceFormat::PBGRA32,
                       ImageService::Container::Png);

    std::uint32_t format = 0, width = 0, height = 0;
    EXPECT_TRUE(service.canLoadFile(path, &format, &width, &height));
    EXPECT_EQ(format, Format::kRGBA);
    EXPECT_EQ(width, 10u);
    EXPECT_EQ(height, 10u);

    const auto loaded = service.loadFromFile(path);
    EXPECT_EQ(loaded->format, Format::kRGBA);
    EXPECT_EQ(loaded->pitch, 64u);  // 40 rounded up to 32
    // Straight RGBA now: B, G, R, A premultiplied became R, G, B, A straight.
    for (std::uint32_t y = 0; y < 10; y += 3)
        for (std::uint32_t x = 0; x < 10; x += 3) {
            const std::uint8_t* src = image->row(y) + x * 4;
            const std::uint8_t* got = loaded->row(y) + x * 4;
            const int a = src[3];
            EXPECT_EQ(got[3], a);
            EXPECT_NEAR(got[2] * a / 255.0, src[0], 1.0) << x << "," << y;
            EXPECT_NEAR(got[1] * a / 255.0, src[1], 1.0) << x << "," << y;
            EXPECT_EQ(got[0], 0);
        }
}

// A 1 x 1 file of each container the decoders read, by the extension it goes by.
TEST(ImageServiceTest, EveryListedExtensionIsAFileTypeThatDecodes) {
    ::Test::TempDir dir;
    const ImageService service;
    const auto image = ramp(Format::kBGRA);
    const std::wstring png = wide(dir.file("sample.png"));
    service.saveToFile(png, image->data(), 10, 10, image->pitch, ImageService::SourceFormat::PBGRA32,
                       ImageService::Container::Png);
    const std::wstring jpeg = wide(dir.file("sample.jpg"));
    service.saveToFile(jpeg, image->data(), 10, 10, image->pitch, ImageService::SourceFormat::PBGRA32,
                       ImageService::Container::Jpeg);
    const std::string bmp(
        "BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0"
        "\0\0\0\0\x04\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\x10\x20\x30\0",
        58);
    const std::string gif(
        "GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04\x01\0\0\0\0,\0\0\0\0\x01\0"
        "\x01\0\0\x02\x02\x44\x01\0;",
        43);
    const std::map<std::wstring, std::wstring> samples = {
        {L"png", png},
        {L"jpg", jpeg},
        {L"jpeg", jpeg},
        {L"bmp", wide(dir.write("sample.bmp", bmp))},
        {L"gif", wide(dir.write("sample.gif", gif))},
    };
    for (const std::wstring& extension : ImageService::fileExtensions()) {
        SCOPED_TRACE(System::wideToUtf8(extension));
        const auto sample = samples.find(extension);
        ASSERT_NE(sample, samples.end()) << "no decoder is known for this type";
        std::uint32_t width = 0;
        EXPECT_TRUE(service.canLoadFile(sample->second, nullptr, &width, nullptr));
        EXPECT_GT(width, 0u);
        EXPECT_NE(service.loadFromFile(sample->second), nullptr);
    }
}

TEST(ImageServiceTest, JpegQualityIsPassedToTheEncoder) {
    ::Test::TempDir dir;
    const ImageService service;
    const auto image = ramp(Format::kBGRX);
    const std::wstring q85 = wide(dir.file("q85.jpg")), q50 = wide(dir.file("q50.jpg"));
    service.saveJpegFile(*image, q85, 85);
    service.saveJpegFile(*image, q50, 50);
    // The standard luma table starts at 16, scaled by 200 - 2q percent above quality 50.
    EXPECT_EQ(firstQuantisationValue(::Test::TempDir::read(dir.file("q85.jpg"))), (16 * 30 + 50) / 100);
    EXPECT_EQ(firstQuantisationValue(::Test::TempDir::read(dir.file("q50.jpg"))), 16);

    const auto loaded = service.loadFromFile(q85);
    EXPECT_EQ(loaded->width, 10u);
    EXPECT_NEAR(loaded->row(5)[1], 100, 8);  // green channel of the ramp
    EXPECT_EQ(loaded->row(5)[3], 255);

    const auto wrong = ImageBuffer::makeShared(Format::kHalfFloat, 2, 2);
    EXPECT_NE(errorText([&] { service.saveJpegFile(*wrong, q85, 85); }).find("dxgi format = 10"), std::string::npos);
}

TEST(ImageServiceTest, FailedSavesLeaveNoFileAndKeepTheOldOne) {
    ::Test::TempDir dir;
    const ImageService service;
    const auto image = ramp(Format::kBGRX);

    // A folder that does not exist fails where the file is opened, and no file appears; a JPEG too.
    const auto missing = dir.file("no/such/folder/out.png");
    expectCallFailure(
        [&] {
            service.saveToFile(wide(missing), image->data(), 10, 10, image->pitch, ImageService::SourceFormat::BGR32,
                               ImageService::Container::Png);
        },
        "stream->InitializeFromFilename", "Media::ImageService::saveToFile", "no/such/folder/out.png",
        "The system cannot find the path specified.");
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(errorText([&] {
                    service.saveJpegFile(*image, wide(missing), 85);
                }).starts_with("stream->InitializeFromFilename() failed."));
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A save that fails while encoding leaves the previous file as it was, and nothing beside it: pixels
    // that cannot be taken fail where the bitmap is made of them.
    const auto existing = dir.write("old.png", "previous content");
    expectCallFailure(
        [&] {
            service.saveToFile(wide(existing), nullptr, 10, 10, 64, ImageService::SourceFormat::BGR32,
                               ImageService::Container::Png);
        },
        "factory->CreateBitmapFromMemory", "Media::ImageService::saveToFile", "old.png", "no pixels to write");
    EXPECT_EQ(::Test::TempDir::read(existing), "previous content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

    // A successful save replaces it.
    service.saveToFile(wide(existing), image->data(), 10, 10, image->pitch, ImageService::SourceFormat::BGR32,
                       ImageService::Container::Png);
    EXPECT_EQ(service.loadFromFile(wide(existing))->width, 10u);
}

// Each file that does not load fails as the imaging call that meets it: the decoder made from the file for
// a file that is missing or whose headers do not decode, the pixel copy for picture data that does not.
TEST(ImageServiceTest, UnreadableFilesFailAsTheImagingCallThatMeetsThem) {
    ::Test::TempDir dir;
    const ImageService service;
    const auto image = ramp(Format::kBGRX);
    service.saveToFile(wide(dir.file("good.png")), image->data(), 10, 10, image->pitch,
                       ImageService::SourceFormat::BGR32, ImageService::Container::Png);
    const std::string png = ::Test::TempDir::read(dir.file("good.png"));
    dir.write("notes.png", "this is not an image");
    dir.write("cut.png", png.substr(0, png.size() - 30));  // the headers whole, the picture data cut short
    dir.write("header.png", png.substr(0, 20));

    constexpr const char* kDecoder = "factory->CreateDecoderFromFilename";
    constexpr const char* kLoad = "Media::ImageService::loadFromFile";
    constexpr const char* kCanLoad = "Media::ImageService::canLoadFile";
    const struct {
        const char* file;
        const char* call;  // of loadFromFile
        const char* reason;
    } cases[] = {{"absent.png", kDecoder, "The system cannot find the file specified."},
                 {"notes.png", kDecoder, "not a PNG, JPEG, GIF or BMP"},
                 {"header.png", kDecoder, "PNG: "},
                 {"cut.png", "converter->CopyPixels", "PNG: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::wstring path = wide(dir.file(c.file));
        expectCallFailure([&] { service.loadFromFile(path); }, c.call, kLoad, c.file, c.reason);
        // canLoadFile reads the headers only: picture data that does not decode is not its concern.
        if (std::string(c.call) == kDecoder) {
            expectCallFailure([&] { service.canLoadFile(path, nullptr, nullptr, nullptr); }, kDecoder, kCanLoad, c.file,
                              c.reason);
        } else {
            EXPECT_TRUE(service.canLoadFile(path, nullptr, nullptr, nullptr));
        }
    }
}

// A JPEG cut inside its picture data shows the rows it holds (the decoder fills the rest) and says so once
// per file, however often a cache loads it again; a JPEG cut inside its headers is refused.
TEST(ImageServiceTest, ACutJpegShowsThePartItHoldsAndSaysSoOnce) {
    ::Test::TempDir dir;
    const ImageService service;
    auto image = ImageBuffer::makeShared(Format::kBGRX, 64, 64);
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            std::uint8_t* p = image->row(y) + x * 4;
            p[0] = std::uint8_t(x * 4), p[1] = std::uint8_t(y * 4), p[2] = std::uint8_t((x ^ y) * 4), p[3] = 255;
        }
    const std::wstring good = wide(dir.file("good.jpg"));
    service.saveToFile(good, image->data(), 64, 64, image->pitch, ImageService::SourceFormat::BGR32,
                       ImageService::Container::Jpeg);
    const std::string bytes = ::Test::TempDir::read(dir.file("good.jpg"));
    const auto whole = service.loadFromFile(good);
    const std::wstring cut = wide(dir.write("cut.jpg", bytes.substr(0, bytes.size() * 3 / 4)));

    ::Test::LogCapture capture;
    std::shared_ptr<ImageBuffer> part;
    for (int load = 0; load < 3; ++load) {
        ASSERT_NO_THROW(part = service.loadFromFile(cut));
        ASSERT_TRUE(part);
    }
    ASSERT_EQ(part->width, 64u);
    ASSERT_EQ(part->height, 64u);
    // The first rows are those of the whole file; the last ones are not.
    EXPECT_EQ(std::memcmp(part->row(0), whole->row(0), 64 * 4), 0);
    EXPECT_EQ(std::memcmp(part->row(7), whole->row(7), 64 * 4), 0);
    EXPECT_NE(std::memcmp(part->row(63), whole->row(63), 64 * 4), 0);
    ASSERT_EQ(capture.count("WARN"), 1u);
    EXPECT_NE(capture.ofType("WARN")[0].message.find("cut.jpg"), std::string::npos);
    EXPECT_EQ(capture.count("ERROR"), 0u);
    // The whole file says nothing.
    service.loadFromFile(good);
    EXPECT_EQ(capture.count("WARN"), 1u);

    const std::wstring header = wide(dir.write("header.jpg", bytes.substr(0, 100)));
    expectCallFailure([&] { service.loadFromFile(header); }, "factory->CreateDecoderFromFilename",
                      "Media::ImageService::loadFromFile", "header.jpg", "JPEG: ");
}

}  // namespace

TEST(ImageServiceResources, LoadsNamedPngResourcesAsPremultipliedBitmaps) {
    // Opaque red and blue at half alpha, straight RGBA.
    const std::uint8_t rgba[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    const std::vector<std::uint8_t> png =
        Platform::Imaging::encodePng(rgba, 2, 1, 8, Platform::Imaging::PixelLayout::Rgba);
    const std::uint8_t broken[] = {1, 2, 3, 4};
    // The headers whole, the picture data cut short of its end (the end chunk is 12 bytes).
    ASSERT_GT(png.size(), 60u);
    const Media::ImageService::Resource table[] = {{L"ICON_PLAY", png.data(), png.size()},
                                                   {L"EMPTY", png.data(), 0},
                                                   {L"BROKEN", broken, sizeof broken},
                                                   {L"CUT", png.data(), png.size() - 18}};
    Media::ImageService service;
    auto target = Platform::Draw2d::RenderTarget::create();
    EXPECT_THROW(service.loadFromResource(L"ICON_PLAY", *target), std::runtime_error);  // no table yet
    service.setResources(table, 4);
    const auto bitmap = service.loadFromResource(L"ICON_PLAY", *target);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 2u);
    EXPECT_EQ(bitmap->height(), 1u);
    const std::vector<std::uint8_t> bgra = {0, 0, 255, 255, 128, 0, 0, 128};
    const std::vector<std::uint8_t> got(bitmap->pixels(), bitmap->pixels() + 8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], bgra[i], 1) << i;
    // Each failure names the call that meets it, at the loader's place.
    const struct {
        const wchar_t* name;
        const char* call;
    } failures[] = {{L"icon_play", "FindResource"},
                    {L"", "FindResource"},
                    {L"EMPTY", "SizeofResource"},
                    {L"BROKEN", "factory->CreateDecoderFromStream"},
                    {L"CUT", "decoder->GetFrame"}};
    for (const auto& f : failures) {
        const std::string text = errorText([&] { service.loadFromResource(f.name, *target); });
        EXPECT_EQ(text.rfind(std::string(f.call) + "() failed.", 0), 0u) << text;
        EXPECT_NE(text.find("[Place]\nMedia::ImageService::loadFromResource()"), std::string::npos) << text;
    }
}
