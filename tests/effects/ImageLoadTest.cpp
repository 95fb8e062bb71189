// 画像ファイル through the program's input service and caches: a PNG with transparency written by the test
// drawn into the frame over the background, numbered files drawn frame by frame, its information tooltip
// with and without numbered files, the drop check against the readers' image filter, PNG files of every
// colour type, and damaged or odd files chosen in the setting window.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "MediaFileFixture.h"
#include "effects/ImageLoad.h"
#include "media/ImageService.h"
#include "media/ResourceBuffer.h"
#include "render/VramCache.h"
#include "support/LogCapture.h"

namespace {

using namespace DrawTest;
using Effect::ItemCommandRequest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class ImageLoadTest : public MediaFileDrawing {
protected:
    // A 2 × 2 PNG: straight RGBA rows (red half covering, opaque green) and (opaque blue, nothing).
    std::wstring writePng(const char* name) {
        const std::uint8_t pixels[16] = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
        const std::wstring path = (registry->dir.path() / name).wstring();
        Media::ImageService().saveToFile(path, pixels, 2, 2, 8, Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
        return path;
    }

    // An opaque grey PNG of that size and level.
    std::wstring writeGreyPng(const char* name, std::uint32_t width, std::uint32_t height, std::uint8_t level = 200) {
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, level);
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        const std::wstring path = (registry->dir.path() / name).wstring();
        Media::ImageService().saveToFile(path, pixels.data(), width, height, width * 4,
                                         Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
        return path;
    }

    // The file chosen in the setting window: the item takes the path, then the effect hears of the change.
    bool choose(const std::shared_ptr<Effect::ImageLoad>& image, const std::wstring& path) {
        Effect::ItemCommandRequest request;
        request.kind = ItemCommandRequest::ItemChanged;
        request.object = object;
        request.effect = image;
        request.item = &image->file;
        request.previousPath = image->file.path();
        image->file.setPath(path);
        Edit::UpdateSection section = edit().beginUpdateSection();
        request.section = &section;
        return image->itemCommand(request);
    }

    std::shared_ptr<Effect::ImageLoad> addImage(const std::wstring& path) {
        auto image = addInput<Effect::ImageLoad>(L"画像ファイル");
        EXPECT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, path));
        return image;
    }

    // A picture too large to take: dropped or chosen in the setting window, it gets the box and the object
    // keeps the file it shows; named by the project, it draws nothing, and the refusal is said once, not
    // for every frame. size: the picture's size as the box writes it.
    void expectRefused(const std::shared_ptr<Effect::ImageLoad>& image, const std::wstring& big,
                       const std::wstring& box, const std::string& size) {
        std::vector<std::wstring> posted;
        Effect::InputMovieEffect::setErrorPoster([&posted](const std::wstring& text) { posted.push_back(text); });
        const std::wstring shown = image->file.path();
        const Image drawn = renderFrame();
        EXPECT_FALSE(command(image, ItemCommandRequest::FileDropped, object, nullptr, big));
        EXPECT_EQ(image->file.path(), shown);
        EXPECT_FALSE(choose(image, big));
        EXPECT_EQ(image->file.path(), shown);
        EXPECT_EQ(posted, (std::vector<std::wstring>{box, box}));
        EXPECT_TRUE(imagesMatch(renderFrame(), drawn, kHalfRelative));
        Effect::InputMovieEffect::setErrorPoster(nullptr);

        image->file.setPath(big);
        const ::Test::LogCapture log;
        EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative)) << "the big picture was drawn";
        renderFrame();
        std::size_t said = 0;
        for (const ::Test::LogEntry& entry : log.ofType("WARN")) said += entry.message.find(size) != std::string::npos;
        EXPECT_EQ(said, 1u) << "the refusal is said once, not for every frame";
        image->file.setPath(shown);
    }
};

TEST_F(ImageLoadTest, APngWithAlphaIsDrawnPremultipliedOverTheFrame) {
    auto image = addImage(writePng("dot.png"));
    EXPECT_EQ(image->getDisplayName(), L"dot.png");
    EXPECT_EQ(image->getSourceSize(), 2u * 65536 + 2);
    const float a = 128.0f / 255.0f;
    const Image expected = picture(2, 2, [&](std::uint32_t x, std::uint32_t y) {
        if (y == 0) return x == 0 ? Px{a, 0, 0, a} : Px{0, 1, 0, 1};
        return x == 0 ? Px{0, 0, 1, 1} : Px{0, 0, 0, 0};
    });
    EXPECT_TRUE(imagesMatch(renderFrame(), centred(expected), kHalfRelative));
}

// The picture comes out of the VRAM cache as a buffer sharing the cache's texture, with no copy a frame.
// The frame is the one a fresh upload gives (the cache left out), and a filter that draws into the object
// image (扇クリッピング over a full turn clears it) changes only its own frame: the cached image stays,
// so the next frame without the filter shows the picture again.
TEST_F(ImageLoadTest, ThePictureDrawsFromTheCachedImageAndAFilterWritingIntoItLeavesTheCacheAsItWas) {
    const std::wstring path = writePng("dot.png");
    auto image = addInput<Effect::ImageLoad>(L"画像ファイル", {make(L"扇クリッピング")});
    ASSERT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, path));
    setNumber(*object, L"範囲角", 0, 2);  // no fan: the filter leaves the image alone
    Cache::VramCache& vram = Cache::CacheService::instance()->vram;

    const Image cached = renderFrame();
    EXPECT_EQ(changedPixels(cached), 3);
    EXPECT_TRUE(vram.holds({path, 0}));
    const std::unique_ptr<Media::ResourceBuffer> drawn = vram.createImageResource(path);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn->sharesTexture());

    setNumber(*object, L"範囲角", 360, 2);
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative)) << "the filter cleared the picture";
    setNumber(*object, L"範囲角", 0, 2);
    EXPECT_TRUE(imagesMatch(renderFrame(), cached, kHalfRelative)) << "the cached image was cleared too";

    vram.setCacheSize(0);
    vram.clear();
    EXPECT_FALSE(vram.createImageResource(path)->sharesTexture());
    EXPECT_TRUE(imagesMatch(renderFrame(), cached, kHalfRelative)) << "a fresh upload draws another frame";
}

TEST_F(ImageLoadTest, TheTooltipNamesSizeFileCountAndReader) {
    const std::wstring chosen = writePng("seq_01.png");
    writePng("seq_02.png");
    auto image = addImage(chosen);
    EXPECT_TRUE(command(image, ItemCommandRequest::ItemInformation, object, &image->file));
    image->sequence.value = 1;
    EXPECT_TRUE(command(image, ItemCommandRequest::ItemInformation, object, &image->file));
    const std::wstring reader = L"\nPlugin: WIC image file reader";
    EXPECT_EQ(tooltips, (std::vector<std::wstring>{chosen + L"\nImage: 2 x 2 " + reader,
                                                   chosen + L"\nImage: 2 x 2 (2 file) " + reader}));

    // No file: nothing to tell. A file no reader opens: its path.
    image->file.setPath(L"");
    EXPECT_FALSE(command(image, ItemCommandRequest::ItemInformation, object, &image->file));
    const std::wstring text = writeFile("text.png", "not an image");
    image->file.setPath(text);
    EXPECT_TRUE(command(image, ItemCommandRequest::ItemInformation, object, &image->file));
    EXPECT_EQ(tooltips.back(), text);

    EXPECT_TRUE(image->canDropFile({L"/a/b/Photo.PNG"}));
    EXPECT_FALSE(image->canDropFile({L"/a/b/clip.wav"}));
}

std::string bigEndian32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// One PNG chunk: length, type, data and the CRC of type and data.
std::string pngChunk(const std::string& type, const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : type + data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return bigEndian32(std::uint32_t(data.size())) + type + data + bigEndian32(~crc);
}

// A PNG file as another program may write it: the bit depth and colour type given, every row alike, the
// extra chunks (PLTE, tRNS) before the image data, the data stored without compression.
std::string pngFile(std::uint8_t depth, std::uint8_t colourType, const std::string& row, const std::string& chunks = {},
                    std::uint32_t width = 2, std::uint32_t height = 2) {
    std::string raw;
    for (std::uint32_t y = 0; y < height; ++y) raw += '\0' + row;  // filter type 0
    std::uint32_t a = 1, b = 0;
    for (const unsigned char byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    const auto length = static_cast<std::uint16_t>(raw.size());
    const auto inverse = static_cast<std::uint16_t>(~length);
    const std::string stored =
        std::string{'\x78', '\x01', '\x01', char(length), char(length >> 8), char(inverse), char(inverse >> 8)} + raw +
        bigEndian32((b << 16) | a);
    const std::string header =
        bigEndian32(width) + bigEndian32(height) + char(depth) + char(colourType) + '\0' + '\0' + '\0';
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + chunks + pngChunk("IDAT", stored) + pngChunk("IEND", "");
}

struct ColourCase {
    const char* name;
    std::string file;
    Px left, right;  // the two pixels of each row, premultiplied
};

// Every colour type and bit depth a PNG may have draws its own colours: grey and palette pictures become
// RGB, 16-bit samples keep their value (they are not taken as linear light), and a palette's transparency
// or a grey picture's alpha channel lets the background through.
TEST_F(ImageLoadTest, PngFilesOfEveryColourTypeDrawTheirColours) {
    using namespace std::string_literals;
    const float half = 128.0f / 255.0f;
    const float quarter = 64.0f / 255.0f;
    const ColourCase cases[] = {
        {"grey 8-bit", pngFile(8, 0, "\x80\xff"), {half, half, half, 1}, {1, 1, 1, 1}},
        {"grey 16-bit", pngFile(16, 0, "\x40\x00\xff\xff"s), {quarter, quarter, quarter, 1}, {1, 1, 1, 1}},
        {"grey 4-bit", pngFile(4, 0, "\x8f"), {8 / 15.0f, 8 / 15.0f, 8 / 15.0f, 1}, {1, 1, 1, 1}},
        {"grey with alpha", pngFile(8, 4, "\xff\x80\x00\xff"s), {half, half, half, half}, {0, 0, 0, 1}},
        {"1-bit palette with transparency",
         pngFile(1, 3, "\x40", pngChunk("PLTE", "\xff\x00\x00\x00\x00\xff"s) + pngChunk("tRNS", "\x80\xff")),
         {half, 0, 0, half},
         {0, 0, 1, 1}},
        {"RGB 16-bit",
         pngFile(16, 2, "\x00\x00\x00\x00\xff\xff\x80\x00\x80\x00\x80\x00"s),
         {0, 0, 1, 1},
         {half, half, half, 1}},
        {"RGBA 16-bit",
         pngFile(16, 6, "\xff\xff\x00\x00\x00\x00\x80\x00\x00\x00\xff\xff\x00\x00\xff\xff"s),
         {half, 0, 0, half},
         {0, 1, 0, 1}},
    };
    auto image = addInput<Effect::ImageLoad>(L"画像ファイル");
    int index = 0;
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A name of its own for each: the caches hold a picture by its path.
        const std::wstring path = writeFile("colour" + std::to_string(index++) + ".png", c.file);
        ASSERT_TRUE(choose(image, path));
        EXPECT_EQ(image->getSourceSize(), 2u * 65536 + 2);
        const Image expected = picture(2, 2, [&](std::uint32_t x, std::uint32_t) { return x == 0 ? c.left : c.right; });
        EXPECT_TRUE(imagesMatch(renderFrame(), centred(expected), kHalfRelative));
    }
}

// Damaged and odd files chosen in the setting window. A file no reader opens is refused with the box that
// names it and says why, and the object keeps the picture it had; the content, not the extension, tells
// the format; an animated GIF shows its first picture; a PNG whose data was cut short behind an intact header
// is taken, draws nothing and says so in the log, naming the file.
TEST_F(ImageLoadTest, DamagedAndOddFilesChosenInTheSettingWindow) {
    using namespace std::string_literals;
    const std::string redPng = pngFile(8, 2, "\xff\x00\x00\xff\x00\x00"s);
    auto image = addImage(writePng("shown.png"));
    const std::wstring shown = image->file.path();
    const Image shownFrame = renderFrame();

    struct Refused {
        const char* name;
        std::string bytes;
        const wchar_t* reason;
    };
    const Refused refused[] = {
        {"empty.png", "", L"\nファイルが空です (0 バイト)"},
        {"nopixels.png", pngFile(8, 2, "", {}, 0, 2), L"\nファイルが途中で切れているか、壊れています"},
        {"text.png", "a text file, not a picture", L"\nファイルが途中で切れているか、壊れています"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> posted;
        Effect::InputMovieEffect::setErrorPoster([&posted](const std::wstring& text) { posted.push_back(text); });
        const std::wstring path = writeFile(c.name, c.bytes);
        EXPECT_FALSE(choose(image, path));
        Effect::InputMovieEffect::setErrorPoster(nullptr);
        EXPECT_EQ(image->file.path(), shown);
        EXPECT_EQ(posted, std::vector<std::wstring>{L"このファイルには対応していません\n\n" + path + c.reason});
        EXPECT_TRUE(imagesMatch(renderFrame(), shownFrame, kHalfRelative));
    }

    static const char kTwoPictureGif[] =
        "GIF89a\x02\x00\x02\x00\x81\x00\x00\xff\x00\x00\x00\x00\xff\x00\x00\x00\x00\x00\x00"
        "\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
        "\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x04\x80\x02\x00"
        "\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x4c\x92\x02\x00\x3b";
    const std::pair<const char*, std::string> red[] = {
        {"png-named.jpg", redPng},
        {"animated.gif", std::string(kTwoPictureGif, sizeof(kTwoPictureGif) - 1)},
    };
    for (const auto& [name, bytes] : red) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(choose(image, writeFile(name, bytes)));
        EXPECT_TRUE(imagesMatch(renderFrame(), centred(uniform(2, 2, {1, 0, 0, 1})), kHalfRelative));
    }

    const std::wstring cut = writeFile("cut.png", redPng.substr(0, redPng.size() - 20));
    EXPECT_TRUE(choose(image, cut));
    const ::Test::LogCapture log;
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));
    std::size_t named = 0;
    for (const ::Test::LogEntry& entry : log.ofType("WARN"))
        named += entry.message.find(System::wideToUtf8(cut)) != std::string::npos;
    EXPECT_GE(named, 1u) << "the log names the damaged file";
}

// A picture wider or taller than a texture may be (16384 a side) draws its top-left 16384 × 16384 part:
// the columns and rows past the limit, red here, never reach the frame or the VRAM cache, and the size the
// picture is fitted to the screen by is the drawn one.
TEST_F(ImageLoadTest, APictureBeyondTheTextureLimitDrawsItsTopLeftPart) {
    constexpr std::uint32_t kLimit = 16384;
    const auto level = [](std::uint32_t x, std::uint32_t y) { return std::uint8_t((x * 7 + y * 13) % 251); };
    struct Case {
        std::uint32_t width, height;
    };
    std::shared_ptr<Effect::ImageLoad> image;
    for (const Case& c : {Case{16385, 2}, Case{20000, 8}, Case{4, 16390}}) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> pixels(std::size_t(c.width) * c.height * 4);
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * c.width + x) * 4];
                const bool beyond = x >= kLimit || y >= kLimit;
                p[0] = beyond ? 255 : level(x, y);
                p[1] = p[2] = beyond ? 0 : level(x, y);
                p[3] = 255;
            }
        const std::wstring path = (registry->dir.path() / ("wide_" + size + ".png")).wstring();
        Media::ImageService().saveToFile(path, pixels.data(), c.width, c.height, c.width * 4,
                                         Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
        if (!image) {
            image = addImage(path);
        } else {
            ASSERT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, path));
        }
        const std::uint32_t w = std::min(c.width, kLimit), h = std::min(c.height, kLimit);
        const Image part = picture(w, h, [&](std::uint32_t x, std::uint32_t y) {
            const float v = level(x, y) / 255.0f;
            return Px{v, v, v, 1};
        });
        const ::Test::LogCapture log;
        EXPECT_TRUE(imagesMatch(renderFrame(), centred(part), kHalfRelative));
        EXPECT_TRUE(log.ofType("WARN").empty()) << log.ofType("WARN").front().message;

        const std::unique_ptr<Media::ResourceBuffer> held =
            Cache::CacheService::instance()->vram.createImageResource(path);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->width, w);
        EXPECT_EQ(held->height, h);
        // Fitting to the screen sizes the picture as drawn.
        EXPECT_EQ(image->getSourceSize(), h * 65536u + w);
    }
}

// Numbered files drawn through the program's readers and image cache: the object fitted to img_0098 to
// img_0102 shows each frame's file, and the frame that falls on the missing img_0100 shows img_0099.
TEST_F(ImageLoadTest, NumberedFilesDrawTheFileOfEachFrame) {
    for (const int number : {98, 99, 101, 102}) {
        char name[32];
        std::snprintf(name, sizeof name, "img_%04d.png", number);
        writeGreyPng(name, 2, 2, static_cast<std::uint8_t>(number));
    }
    auto image = addImage((registry->dir.path() / "img_0098.png").wstring());
    image->sequence.value = 1;
    ASSERT_TRUE(command(image, ItemCommandRequest::ItemChanged, object, &image->sequence));
    ASSERT_EQ(object->end - object->start + 1, 5);
    const int shown[] = {98, 99, 99, 101, 102};
    for (std::int32_t frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const float v = float(shown[frame]) / 255.0f;
        EXPECT_TRUE(imagesMatch(renderFrame(frame), centred(uniform(2, 2, {v, v, v, 1})), kHalfRelative));
    }
    // A playback range that ends on file 101: the frames after it hold file 101, not the file after it.
    image->number.setValue(101, 1);
    for (const std::int32_t frame : {3, 4}) {
        SCOPED_TRACE(frame);
        const float v = 101.0f / 255.0f;
        EXPECT_TRUE(imagesMatch(renderFrame(frame), centred(uniform(2, 2, {v, v, v, 1})), kHalfRelative));
    }
}

// Another file of the numbered files chosen and undone: the files are the restored file's again, from its
// own number on, and every frame shows its file from them.
TEST_F(ImageLoadTest, AnUndoneChoiceOfFileShowsTheNumberedFilesOfTheRestoredOne) {
    for (const int number : {98, 99, 101, 102}) {
        char name[32];
        std::snprintf(name, sizeof name, "img_%04d.png", number);
        writeGreyPng(name, 2, 2, static_cast<std::uint8_t>(number));
    }
    const std::wstring first = (registry->dir.path() / "img_0098.png").wstring();
    auto image = addImage(first);
    image->sequence.value = 1;
    ASSERT_TRUE(command(image, ItemCommandRequest::ItemChanged, object, &image->sequence));
    ASSERT_EQ(object->end - object->start + 1, 5);
    EXPECT_TRUE(chooseFile(image, image->file, object, (registry->dir.path() / "img_0101.png").wstring()));
    ASSERT_EQ(image->numberedFiles().size(), 2u);
    const float v101 = 101.0f / 255.0f;
    EXPECT_TRUE(imagesMatch(renderFrame(0), centred(uniform(2, 2, {v101, v101, v101, 1})), kHalfRelative));

    undo->instance()->undo();
    ASSERT_EQ(image->file.path(), first);
    EXPECT_EQ(image->numberedFiles().size(), 4u) << "scanned again from 98";
    ASSERT_TRUE(image->updateSourceInfo(&scene()));
    EXPECT_EQ(image->sourceFacts(&scene()).firstNumber, 98);
    EXPECT_EQ(image->sourceFacts(&scene()).lastNumber, 102);
    const int shown[] = {98, 99, 99, 101, 102};
    for (std::int32_t frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const float v = float(shown[frame]) / 255.0f;
        EXPECT_TRUE(imagesMatch(renderFrame(frame), centred(uniform(2, 2, {v, v, v, 1})), kHalfRelative));
    }
}

// The decoded pixels alone bound what is taken: with the default cache (768 MiB) a photo of 50 megapixels
// loads, and the limit is the cache's own size whatever it is set to.
TEST_F(ImageLoadTest, APictureIsRefusedOnlyWhenItsDecodedPixelsExceedTheImageCache) {
    Cache::ImageCache& cache = Cache::CacheService::instance()->image;
    ASSERT_EQ(cache.store.limitBytes(), std::uint64_t(768) << 20);
    struct Case {
        std::uint32_t width, height;
        bool refused;
    };
    for (const Case& c : {Case{8660, 5774, false}, Case{16384, 12288, false}, Case{16384, 12289, true},
                          Case{16000, 16000, true}, Case{1, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(cache.refusesImage(c.width, c.height), c.refused);
    }
    cache.setCacheSize(2048);
    EXPECT_FALSE(cache.refusesImage(16000, 16000));
}

// Chosen in the setting window or dropped, a picture too large for the image cache gets a box with the file,
// its size and the limit; the object keeps the file it had and nothing is decoded. A project that already
// names such a file draws nothing instead of decoding it for every frame.
TEST_F(ImageLoadTest, APictureTooLargeForTheImageCacheIsRefusedWithABox) {
    Cache::ImageCache& cache = Cache::CacheService::instance()->image;
    cache.setCacheSize(1);
    const std::wstring big = writeGreyPng("big.png", 1024, 512);  // 2 MiB decoded
    auto image = addImage(writePng("dot.png"));
    renderFrame();
    const std::uint64_t held = cache.store.heldBytes();
    expectRefused(image, big,
                  L"画像が大きすぎるため読み込めません\n\n" + big +
                      L"\n1024 x 512 ピクセル (展開に 2 MiB)\n画像キャッシュサイズ 1 MiB を超えています",
                  "1024 x 512");
    EXPECT_EQ(cache.store.heldBytes(), held) << "the refused picture was decoded";
}

// A still picture whose GPU copy (8 bytes a pixel) is larger than the whole VRAM cache is taken and drawn on
// every frame, uploaded afresh each time instead of held; once the cache is large enough it is held again.
TEST_F(ImageLoadTest, AStillPictureLargerThanTheVramCacheIsDrawnOnEveryFrame) {
    Cache::CacheService& caches = *Cache::CacheService::instance();
    caches.vram.setCacheSize(1);
    std::vector<std::wstring> posted;
    Effect::InputMovieEffect::setErrorPoster([&posted](const std::wstring& text) { posted.push_back(text); });
    const std::wstring small = writePng("dot.png");
    const std::wstring big = writeGreyPng("big.png", 512, 512, 120);  // 2 MiB on the GPU, covering the frame
    const float v = 120.0f / 255.0f;
    const Image covered = uniform(kWidth, kHeight, {v, v, v, 1});

    auto image = addImage(small);
    EXPECT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, big));
    EXPECT_EQ(image->file.path(), big);
    for (std::int32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(imagesMatch(renderFrame(frame), covered, kHalfRelative));
        EXPECT_FALSE(caches.vram.holds({big, 0}));
    }
    EXPECT_TRUE(choose(image, small));
    renderFrame();
    EXPECT_TRUE(choose(image, big));
    EXPECT_TRUE(imagesMatch(renderFrame(), covered, kHalfRelative));
    EXPECT_TRUE(posted.empty());

    caches.vram.setCacheSize(384);
    renderFrame();
    EXPECT_TRUE(imagesMatch(renderFrame(), covered, kHalfRelative));
    EXPECT_TRUE(caches.vram.holds({big, 0}));
    Effect::InputMovieEffect::setErrorPoster(nullptr);
}

// A picture the object no longer shows leaves both caches at once: their byte counts return to what they
// were before it came, whichever way the object's file changed.
TEST_F(ImageLoadTest, APictureLeavesTheCachesWhenItsObjectShowsAnotherFile) {
    Cache::CacheService& caches = *Cache::CacheService::instance();
    const std::wstring small = writePng("dot.png");
    const std::wstring big = writeGreyPng("big.png", 640, 480);
    auto image = addImage(small);
    renderFrame();
    const std::uint64_t imageHeld = caches.image.store.heldBytes(), vramHeld = caches.vram.heldBytes();

    ASSERT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, big));
    renderFrame();
    ASSERT_TRUE(caches.vram.holds({big, 0}));
    EXPECT_GT(caches.image.store.heldBytes(), imageHeld);
    ASSERT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, small));
    renderFrame();
    EXPECT_FALSE(caches.vram.holds({big, 0}));
    EXPECT_EQ(caches.image.store.heldBytes(), imageHeld);
    EXPECT_EQ(caches.vram.heldBytes(), vramHeld);

    ASSERT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, big));
    renderFrame();
    EXPECT_TRUE(choose(image, small));
    renderFrame();
    EXPECT_EQ(caches.image.store.heldBytes(), imageHeld);
    EXPECT_EQ(caches.vram.heldBytes(), vramHeld);
}

// A picture held in the caches is drawn as it was read, also after its file changed on disk, until the
// caches are discarded: the next frame then shows the file as it is now.
TEST_F(ImageLoadTest, AChangedFileIsReadAgainOnlyAfterTheCachesAreDiscarded) {
    Cache::CacheService& caches = *Cache::CacheService::instance();
    const std::wstring path = writeGreyPng("photo.png", 4, 4, 200);
    addImage(path);
    const Image before = renderFrame();
    ASSERT_TRUE(caches.vram.holds({path, 0}));
    writeGreyPng("photo.png", 4, 4, 40);
    EXPECT_TRUE(imagesMatch(renderFrame(), before, kHalfRelative)) << "the held picture was read again";

    edit().refreshAll();
    EXPECT_FALSE(caches.vram.holds({path, 0}));
    EXPECT_EQ(caches.image.store.heldCount(), 0u);
    EXPECT_FALSE(imagesMatch(renderFrame(), before, kHalfRelative)) << "the changed file was not read again";
}

// Resident memory of the process: what is held now and the most held since the last reset, in MiB.
struct ResidentMemory {
    std::uint64_t now = 0, peak = 0;
    static ResidentMemory read() {
        ResidentMemory m;
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) m.now = std::stoull(line.substr(6)) / 1024;
            if (line.rfind("VmHWM:", 0) == 0) m.peak = std::stoull(line.substr(6)) / 1024;
        }
        return m;
    }
    static void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
};

// A printed probe, not a check: the peak and the memory kept after a big picture is drawn and its object
// then shows a small one. Run with --gtest_also_run_disabled_tests; the image and VRAM caches are raised so
// that the big pictures are taken.
TEST_F(ImageLoadTest, DISABLED_PrintsPeakAndKeptMemoryOfBigPictures) {
    Cache::CacheService::instance()->image.setCacheSize(4096);
    Cache::CacheService::instance()->vram.setCacheSize(4096);
    const std::wstring small = writePng("dot.png");
    auto image = addImage(small);
    renderFrame();
    using Container = Media::ImageService::Container;
    struct Probe {
        std::uint32_t w, h;
        Container container;
        const char* extension;
    };
    for (const Probe& p : {Probe{8000, 6000, Container::Jpeg, ".jpg"}, Probe{8000, 6000, Container::Png, ".png"},
                           Probe{16000, 16000, Container::Png, ".png"}}) {
        const std::uint32_t w = p.w, h = p.h;
        const std::filesystem::path big = std::filesystem::temp_directory_path() /
                                          ("mobrix-probe-" + std::to_string(w) + "x" + std::to_string(h) + p.extension);
        if (!std::filesystem::exists(big)) {
            std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
            for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i / 4096);
            Media::ImageService().saveToFile(big.wstring(), pixels.data(), w, h, w * 4,
                                             Media::ImageService::SourceFormat::RGBA32, p.container);
        }
        const ResidentMemory before = ResidentMemory::read();
        ResidentMemory::resetPeak();
        ASSERT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, big.wstring()));
        renderFrame();
        const ResidentMemory drawn = ResidentMemory::read();
        ASSERT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, small));
        renderFrame();
        renderFrame();
        const ResidentMemory after = ResidentMemory::read();
        std::printf(
            "%u x %u %s: before %llu MiB, peak %llu MiB, after drawing %llu MiB, kept after a small picture "
            "%llu MiB\n",
            w, h, p.extension, static_cast<unsigned long long>(before.now), static_cast<unsigned long long>(drawn.peak),
            static_cast<unsigned long long>(drawn.now), static_cast<unsigned long long>(after.now));
    }
}

}  // namespace
