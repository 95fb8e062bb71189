// The transition list of the shared render resources and the masks drawn from it: the seven built-in
// wipes at a few progress values (shapes grown from the centre, the clock hand, the straight lines), the
// aspect rule of the shapes, progress values past either end, the image transitions' thresholds through
// the program's image cache, and a transition folder holding files that cannot become a mask.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "app/CacheServiceHooks.h"
#include "app/InputHooks.h"
#include "app/ServiceStack.h"
#include "effects/TransitionMask.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "media/resource/PathData.h"
#include "media/resource/TransitionList.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"

namespace {

using DrawTest::Image;
using Effect::TransitionMask;

class TransitionMaskTest : public DrawTest::Drawing {
protected:
    const Resource::TransitionData& entry(const wchar_t* name) {
        const std::int32_t index = resources->transitions.find(name);
        EXPECT_GE(index, 0) << System::wideToUtf8(name);
        return *resources->transitions.at(index);
    }
    Image mask(const wchar_t* name, float progress, std::uint32_t w = 16, std::uint32_t h = 16, bool keep = false,
               std::int32_t softness = 0) {
        std::unique_ptr<Media::ResourceBuffer> made =
            TransitionMask::create(entry(name), w, h, progress, softness, keep);
        return made ? MediaTest::readImage(*made) : Image();
    }
};

float alphaAt(const Image& image, std::uint32_t x, std::uint32_t y) { return image.at(x, y)[3]; }

float coverage(const Image& image) {
    double sum = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) sum += alphaAt(image, x, y);
    return static_cast<float>(sum / (image.width * image.height));
}

TEST_F(TransitionMaskTest, TheListOpensWithTheSevenBuiltInWipes) {
    const std::vector<Resource::TransitionData>& list = resources->transitions.entries();
    ASSERT_GE(list.size(), 7u);
    struct Row {
        const wchar_t* name;
        float scale;
        Resource::TransitionKind kind;
    };
    using K = Resource::TransitionKind;
    const Row rows[] = {
        {L"ワイプ(円)", std::sqrt(2.0f), K::Shape}, {L"ワイプ(四角)", 2, K::Shape},  {L"ワイプ(時計)", 1, K::Clock},
        {L"ワイプ(横)", 1, K::Horizontal},          {L"ワイプ(縦)", 1, K::Vertical}, {L"ワイプ(星型)", 3, K::Shape},
        {L"ワイプ(ハート)", 2.2f, K::Shape}};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].name, rows[i].name);
        EXPECT_FLOAT_EQ(list[i].scale, rows[i].scale);
        EXPECT_EQ(list[i].kind, rows[i].kind);
        EXPECT_NE(list[i].path, nullptr);
        EXPECT_TRUE(list[i].file.empty());
        EXPECT_EQ(resources->transitions.find(rows[i].name), static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(resources->transitions.at(static_cast<std::int32_t>(list.size())), nullptr);
    EXPECT_EQ(resources->transitions.at(-1), nullptr);
}

TEST_F(TransitionMaskTest, BuiltInWipesCoverMoreAsTheyProgress) {
    struct Case {
        const wchar_t* name;
        float progress;
        float coverage;  // mean alpha of the 16 × 16 mask
        float tolerance;
    };
    const std::vector<Case> cases = {
        // Shapes start empty; the circle of √2 and the diamond of twice the size cover the whole mask.
        {L"ワイプ(円)", 0, 0, 0},
        {L"ワイプ(円)", 1, 1, 0.002f},
        {L"ワイプ(四角)", 1, 1, 0.002f},
        {L"ワイプ(星型)", 0, 0, 0},
        {L"ワイプ(ハート)", 0, 0, 0},
        // The circle at half its growth: a disc of diameter 0.5 × √2 × 16.
        {L"ワイプ(円)", 0.5f, 3.14159f * 0.125f, 0.03f},
        // The diamond inscribed in the mask at half its growth covers half of it.
        {L"ワイプ(四角)", 0.5f, 0.5f, 0.03f},
        // The clock hand sweeps the whole turn; the lines move across the mask.
        {L"ワイプ(時計)", 0, 0, 0.01f},
        {L"ワイプ(時計)", 0.5f, 0.5f, 0.03f},
        {L"ワイプ(時計)", 1, 1, 0.01f},
        {L"ワイプ(横)", 0, 0, 0.01f},
        {L"ワイプ(横)", 0.25f, 0.25f, 0.04f},
        {L"ワイプ(横)", 1, 1, 0.01f},
        {L"ワイプ(縦)", 0, 0, 0.01f},
        {L"ワイプ(縦)", 0.75f, 0.75f, 0.04f},
        {L"ワイプ(縦)", 1, 1, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.name) + " at " + std::to_string(c.progress));
        const Image made = mask(c.name, c.progress);
        ASSERT_EQ(made.width, 16u);
        EXPECT_NEAR(coverage(made), c.coverage, c.tolerance);
    }
}

float largestAlphaDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return std::numeric_limits<float>::infinity();
    float most = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x)
            most = std::max(most, std::fabs(alphaAt(a, x, y) - alphaAt(b, x, y)));
    return most;
}

TEST_F(TransitionMaskTest, AProgressPastEitherEndDrawsAsThatEnd) {
    // A script can hand the wipe any number: past 1 the wipe is complete, before 0 (or no number) it has
    // not begun. The star (three times the mask at 1) still grows past 1 when not held, and the clock's
    // range turns positive.
    const float inf = std::numeric_limits<float>::infinity();
    const float past[] = {1.5f, 2, 1e30f, inf};
    const float before[] = {-0.5f, -inf, std::numeric_limits<float>::quiet_NaN()};
    for (const wchar_t* name : {L"ワイプ(円)", L"ワイプ(四角)", L"ワイプ(時計)", L"ワイプ(横)", L"ワイプ(縦)",
                                L"ワイプ(星型)", L"ワイプ(ハート)"}) {
        for (const std::int32_t softness : {0, 2}) {
            const Image start = mask(name, 0, 16, 16, false, softness);
            const Image end = mask(name, 1, 16, 16, false, softness);
            for (const float p : past) {
                SCOPED_TRACE(System::wideToUtf8(name) + " at " + std::to_string(p) + ", softness " +
                             std::to_string(softness));
                EXPECT_LE(largestAlphaDifference(mask(name, p, 16, 16, false, softness), end), 1e-3f);
            }
            for (const float p : before) {
                SCOPED_TRACE(System::wideToUtf8(name) + " at " + std::to_string(p) + ", softness " +
                             std::to_string(softness));
                EXPECT_LE(largestAlphaDifference(mask(name, p, 16, 16, false, softness), start), 1e-3f);
            }
        }
        EXPECT_EQ(TransitionMask::coversNothing(entry(name), 16, 16, std::numeric_limits<float>::quiet_NaN(), false),
                  TransitionMask::coversNothing(entry(name), 16, 16, 0, false));
        EXPECT_FALSE(TransitionMask::coversNothing(entry(name), 16, 16, inf, false));
    }
}

TEST_F(TransitionMaskTest, StraightWipesMoveALineAcrossTheMask) {
    // 横 splits the mask into columns, 縦 into rows; the pixels on either side of the line are uniform.
    const Image across = mask(L"ワイプ(横)", 0.5f);
    const Image down = mask(L"ワイプ(縦)", 0.5f);
    for (std::uint32_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(alphaAt(across, i, 0), alphaAt(across, i, 15), 1e-3f) << i;
        EXPECT_NEAR(alphaAt(down, 0, i), alphaAt(down, 15, i), 1e-3f) << i;
    }
    EXPECT_NEAR(std::fabs(alphaAt(across, 0, 8) - alphaAt(across, 15, 8)), 1, 1e-3f);
    EXPECT_NEAR(std::fabs(alphaAt(down, 8, 0) - alphaAt(down, 8, 15)), 1, 1e-3f);
}

TEST_F(TransitionMaskTest, KeepAspectSizesTheShapeByTheLongerSide) {
    // A 32 × 16 mask at progress 0.5: the circle is 22.6 pixels wide either way; kept, it is as high.
    const Image kept = mask(L"ワイプ(円)", 0.5f, 32, 16, true);
    const Image stretched = mask(L"ワイプ(円)", 0.5f, 32, 16, false);
    EXPECT_NEAR(alphaAt(kept, 16, 1), 1, 1e-3f);       // 7.5 from the centre, inside the round disc
    EXPECT_NEAR(alphaAt(stretched, 16, 1), 0, 1e-3f);  // outside the flattened one (half-height 5.7)
    EXPECT_NEAR(alphaAt(kept, 16, 8), 1, 1e-3f);
    EXPECT_NEAR(alphaAt(stretched, 16, 8), 1, 1e-3f);
    EXPECT_NEAR(alphaAt(kept, 1, 8), 0, 1e-3f);
    EXPECT_NEAR(alphaAt(stretched, 1, 8), 0, 1e-3f);
}

TEST_F(TransitionMaskTest, SoftnessBlursTheShapeEdgeOnly) {
    const Image hard = mask(L"ワイプ(時計)", 0.5f);
    const Image sharp = mask(L"ワイプ(円)", 0.5f, 16, 16, false, 0);
    const Image soft = mask(L"ワイプ(円)", 0.5f, 16, 16, false, 3);
    ASSERT_EQ(hard.width, 16u);
    // The centre stays covered and the corners empty; pixels near the rim take values between.
    EXPECT_NEAR(alphaAt(soft, 8, 8), 1, 0.02f);
    EXPECT_NEAR(alphaAt(soft, 0, 0), 0, 0.02f);
    int between = 0;
    for (std::uint32_t x = 0; x < 16; ++x) {
        const float a = alphaAt(soft, x, 8);
        if (a > 0.1f && a < 0.9f) ++between;
    }
    EXPECT_GE(between, 2);
    EXPECT_NEAR(coverage(soft), coverage(sharp), 0.05f);
}

TEST_F(TransitionMaskTest, ASizeOfZeroGivesNoMask) {
    EXPECT_EQ(TransitionMask::create(entry(L"ワイプ(円)"), 0, 16, 0.5f, 0, false), nullptr);
    EXPECT_EQ(TransitionMask::create(entry(L"ワイプ(横)"), 16, 0, 0.5f, 0, false), nullptr);
}

TEST_F(TransitionMaskTest, AMissingRoutineHolderFailsTheMaskWithItsName) {
    const Resource::TransitionData& clock = entry(L"ワイプ(時計)");
    const Resource::TransitionData& circle = entry(L"ワイプ(円)");
    registry.reset();
    try {
        TransitionMask::create(clock, 16, 16, 0.5f, 0, false);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("default effect not found"), std::string::npos) << text;
        EXPECT_NE(text.find("AngleClipFilter"), std::string::npos) << text;
    }
    // A hard-edged shape needs no routine.
    EXPECT_NEAR(coverage(MediaTest::readImage(*TransitionMask::create(circle, 16, 16, 1, 0, false))), 1, 0.002f);
}

TEST(TransitionMaskConstantsTest, ImageThresholdsMoveFromAboveWhiteToBelowBlack) {
    struct Case {
        const char* name;
        std::uint32_t w, h, iw, ih;
        float progress;
        std::int32_t softness;
        bool keep;
        TransitionMask::ImageConstants expected;
    };
    const float e0 = 16.0f / 384, e8 = 24.0f / 384;
    const std::vector<Case> cases = {
        {"progress 0", 16, 16, 16, 16, 0, 0, false, {1, 1 + 2 * e0, 1, 1}},
        {"progress 1", 16, 16, 16, 16, 1, 0, false, {-2 * e0, 0, 1, 1}},
        {"half way, softness 8", 16, 16, 16, 16, 0.5f, 8, false, {0.5f - e8, 0.5f + e8, 1, 1}},
        {"an image twice as wide, kept", 16, 16, 32, 16, 0, 0, true, {1, 1 + 2 * e0, 0.5f, 1}},
        {"an image twice as wide, stretched", 16, 16, 32, 16, 0, 0, false, {1, 1 + 2 * e0, 1, 1}},
        {"an image twice as high, kept", 16, 16, 16, 32, 0, 0, true, {1, 1 + 2 * e0, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TransitionMask::ImageConstants k =
            TransitionMask::imageConstants(c.w, c.h, c.iw, c.ih, c.progress, c.softness, c.keep);
        EXPECT_NEAR(k.low, c.expected.low, 1e-6f);
        EXPECT_NEAR(k.high, c.expected.high, 1e-6f);
        EXPECT_NEAR(k.high - k.low, 2 * (16.0f + static_cast<float>(c.softness)) / 384, 1e-6f);
        EXPECT_FLOAT_EQ(k.scaleX, c.expected.scaleX);
        EXPECT_FLOAT_EQ(k.scaleY, c.expected.scaleY);
    }
}

// A left-to-right grey ramp, black at the left: the dark side is revealed first.
class RampImage : public Cache::MediaFile {
public:
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t) override {
        auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 16, 16);
        auto* bytes = static_cast<std::uint8_t*>(image->data());
        for (std::uint32_t y = 0; y < 16; ++y)
            for (std::uint32_t x = 0; x < 16; ++x) {
                std::uint8_t* p = bytes + (y * 16 + x) * 4;
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 17);
                p[3] = 255;
            }
        return image;
    }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t) override { return nullptr; }
    std::int32_t timeToFrame(double) override { return 0; }
};

TEST_F(TransitionMaskTest, ImageTransitionsRevealTheDarkPartsFirstThroughTheImageCache) {
    System::Singleton<Cache::CacheService> caches;
    Cache::CacheHooks::instance().setOpenFile([](const std::wstring& name, std::uint32_t) {
        return name == L"C:\\ramp.png" ? std::shared_ptr<Cache::MediaFile>(std::make_shared<RampImage>()) : nullptr;
    });
    Resource::TransitionData ramp{L"ramp", nullptr, 1, L"C:\\ramp.png", Resource::TransitionKind::Shape};
    const auto made = [&](float progress) {
        {
            // Storage an earlier frame left, which the mask may reuse: every pixel is written over it.
            static constexpr float kLeft[4] = {1, 0, 1, 1};
            Media::ResourceBuffer used(16, 16);
            used.clear(kLeft);
        }
        std::unique_ptr<Media::ResourceBuffer> m = TransitionMask::create(ramp, 16, 16, progress, 0, false);
        return m ? MediaTest::readImage(*m) : Image();
    };
    const Image start = made(0), middle = made(0.5f), end = made(1);
    ASSERT_EQ(middle.width, 16u);
    EXPECT_NEAR(coverage(start), 0, 1e-3f);
    EXPECT_NEAR(coverage(end), 1, 1e-3f);
    EXPECT_NEAR(alphaAt(middle, 1, 8), 1, 1e-3f);   // dark: already shown
    EXPECT_NEAR(alphaAt(middle, 14, 8), 0, 1e-3f);  // bright: not yet
    EXPECT_NEAR(coverage(middle), 0.5f, 0.1f);

    Resource::TransitionData missing = ramp;
    missing.file = L"C:\\missing.png";
    EXPECT_EQ(TransitionMask::create(missing, 16, 16, 0.5f, 0, false), nullptr);
    Cache::CacheHooks::instance().reset();
}

TEST(TransitionListTest, PngFilesOfTheTransitionFolderFollowTheBuiltInWipesInPathOrder) {
    ::Test::TempDir dir;
    System::FileName::initializeVariableList(dir.path().wstring(), (dir.path() / "data").wstring());
    for (const char* name : {"b.png", "a.b.png", "B.png", "c.PNG", "b.PNG", "notes.txt"})
        dir.write(std::string("data/Transition/") + name, "not read until a mask is drawn");
    std::filesystem::create_directories(dir.path() / "data" / "Transition" / "folder.png");

    Resource::TransitionList list;
    Resource::BuiltinPathList paths;
    list.load(paths);
    System::FileName::clearVariableList();

    // UTF-16 order of the full paths: upper case before lower case; the name is the file name without
    // its last extension; a name that occurs twice finds its first entry.
    const std::vector<std::wstring> names = list.names();
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(std::vector<std::wstring>(names.begin() + 7, names.end()),
              (std::vector<std::wstring>{L"B", L"a.b", L"b", L"b", L"c"}));
    for (std::size_t i = 7; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        const Resource::TransitionData& entry = list.entries()[i];
        EXPECT_EQ(entry.path, nullptr);
        EXPECT_FLOAT_EQ(entry.scale, 1.0f);
        EXPECT_EQ(entry.kind, Resource::TransitionKind::Shape);
        EXPECT_EQ(System::FileName::getStem(entry.file), entry.name);
        EXPECT_TRUE(std::filesystem::is_regular_file(System::wideToUtf8(entry.file)));
    }
    EXPECT_EQ(list.entries()[9].file.substr(list.entries()[9].file.size() - 5), L"b.PNG");
    EXPECT_EQ(list.find(L"b"), 9);
}

}  // namespace

namespace {

// The transition folder read through the program's readers and image cache: files that cannot become a
// mask give none, with a log line naming them, and the others still draw.
class TransitionFolderTest : public DrawTest::Drawing {
protected:
    void SetUp() override {
        DrawTest::Drawing::SetUp();
        System::FileName::initializeVariableList(dir.path().wstring(), (dir.path() / "data").wstring());
        folder = dir.path() / "data" / "Transition";
        std::filesystem::create_directories(folder);
        App::acquireInputService(services);
        caches.emplace();
        App::installCacheFileHook();
    }
    void TearDown() override {
        Cache::CacheHooks::instance().setOpenFile({});
        caches.reset();
        services.releaseAll();
        System::FileName::clearVariableList();
        DrawTest::Drawing::TearDown();
    }
    void writePng(const char* name, const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h) {
        Media::ImageService().saveToFile((folder / name).wstring(), rgba, w, h, w * 4,
                                         Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
    }

    ::Test::TempDir dir;
    std::filesystem::path folder;
    App::ServiceStack services;
    std::optional<System::Singleton<Cache::CacheService>> caches;
};

std::size_t linesNaming(const ::Test::LogCapture& log, const std::string& file) {
    std::size_t n = 0;
    for (const ::Test::LogEntry& e : log.entries())
        if ((e.type == "WARN" || e.type == "ERROR") && e.message.find(file) != std::string::npos) ++n;
    return n;
}

TEST_F(TransitionFolderTest, FilesThatCannotBecomeAMaskAreNamedInTheLogAndTheRestStillDraw) {
    // Black on the left, white on the right.
    const std::uint8_t halves[16] = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    writePng("good.png", halves, 2, 2);
    // Reads, but is wider than the largest texture.
    const std::vector<std::uint8_t> wide(std::size_t(Media::ResourceBuffer::kMaxSize + 1) * 4, 128);
    writePng("wide.png", wide.data(), Media::ResourceBuffer::kMaxSize + 1, 1);
    std::ofstream(folder / "broken.png", std::ios::binary) << "this is not an image";
    // A header that claims 100000 × 100000 pixels over a few bytes of data.
    static const char kHuge[] =
        "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00\xa8\x52\x0b\xc8"
        "\x00\x00\x00\x0bIDAT\x78\x9c\x63\x60\x40\x03\x00\x00\x11\x00\x01\xee\x26\x06\x4f"
        "\x00\x00\x00\x00IEND\xae\x42\x60\x82";
    std::ofstream(folder / "huge.png", std::ios::binary).write(kHuge, sizeof(kHuge) - 1);

    Resource::TransitionList list;
    Resource::BuiltinPathList paths;
    list.load(paths);
    const std::vector<std::wstring> names = list.names();
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(std::vector<std::wstring>(names.begin() + 7, names.end()),
              (std::vector<std::wstring>{L"broken", L"good", L"huge", L"wide"}));

    ::Test::LogCapture log;
    const auto draw = [&](const wchar_t* name, float progress = 0.5f) {
        return TransitionMask::create(*list.at(list.find(name)), 16, 16, progress, 0, false);
    };
    for (const wchar_t* name : {L"broken", L"huge", L"wide"}) {
        SCOPED_TRACE(System::wideToUtf8(name));
        for (int frame = 0; frame < 2; ++frame) EXPECT_EQ(draw(name), nullptr);
        EXPECT_GE(linesNaming(log, System::wideToUtf8(name) + ".png"), 1u);
    }
    // Every frame of a wipe asks again; the file is named once.
    EXPECT_EQ(linesNaming(log, "wide.png"), 1u);

    const std::unique_ptr<Media::ResourceBuffer> good = draw(L"good");
    ASSERT_NE(good, nullptr);
    const Image half = MediaTest::readImage(*good);
    EXPECT_NEAR(alphaAt(half, 2, 8), 1, 1e-3f);   // dark: shown
    EXPECT_NEAR(alphaAt(half, 13, 8), 0, 1e-3f);  // bright: not yet
    // An image transition holds its progress as the shapes do.
    const Image start = MediaTest::readImage(*draw(L"good", 0));
    EXPECT_LE(
        largestAlphaDifference(MediaTest::readImage(*draw(L"good", std::numeric_limits<float>::quiet_NaN())), start),
        1e-3f);
    EXPECT_LE(largestAlphaDifference(MediaTest::readImage(*draw(L"good", 7)), MediaTest::readImage(*draw(L"good", 1))),
              1e-3f);
}

}  // namespace
