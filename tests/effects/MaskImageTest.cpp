// The images マスク takes through the program's own services: figures drawn by the shared render
// resources, image files and scene frames through the image cache (the file reader and the scene render
// stand behind the cache's hooks), and the time at which a scene frame shows over the object.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrawingFixture.h"
#include "edit/Project.h"
#include "effects/MaskFilter.h"
#include "effects/MaskImage.h"
#include "media/ImageBuffer.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"

namespace {

using DrawTest::Image;
using DrawTest::Px;
using Effect::MaskFilter;

std::shared_ptr<Media::ImageBuffer> greyImage(std::uint8_t level) {
    auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 8, 8);
    auto* bytes = static_cast<std::uint8_t*>(image->data());
    for (std::size_t i = 0; i < 64; ++i) {
        bytes[i * 4] = bytes[i * 4 + 1] = bytes[i * 4 + 2] = level;
        bytes[i * 4 + 3] = 255;
    }
    return image;
}

class FlatFile : public Cache::MediaFile {
public:
    explicit FlatFile(std::uint8_t level) : level_(level) {}
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t) override { return greyImage(level_); }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t) override { return nullptr; }
    std::int32_t timeToFrame(double) override { return 0; }

private:
    std::uint8_t level_;
};

const Px kColour = {0.5f, 0.25f, 1, 1};

class MaskImageTest : public DrawTest::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        caches.emplace();
        Cache::CacheHooks::instance().setOpenFile([](const std::wstring& name, std::uint32_t) {
            // The item keeps its path with the separators it normalised.
            if (name.ends_with(L"white.png")) return std::shared_ptr<Cache::MediaFile>(std::make_shared<FlatFile>(255));
            if (name.ends_with(L"black.png")) return std::shared_ptr<Cache::MediaFile>(std::make_shared<FlatFile>(0));
            return std::shared_ptr<Cache::MediaFile>();
        });
        // A scene frame n renders as grey level 8 n.
        Cache::CacheHooks::instance().setRenderSceneImage(
            [](const std::shared_ptr<Edit::Scene>&, std::int32_t frame, Cache::CacheHooks::ImageDone done) {
                done(greyImage(static_cast<std::uint8_t>(frame * 8)));
            });
    }
    void TearDown() override {
        Cache::CacheHooks::instance().reset();
        caches.reset();
        Drawing::TearDown();
    }
    std::shared_ptr<MaskFilter> maskFilter() {
        auto filter = std::dynamic_pointer_cast<MaskFilter>(make(MaskFilter::registryName));
        EXPECT_NE(filter, nullptr);
        if (filter) filter->size.setValue(8, 0);
        return filter;
    }
    // The filter on an 8 × 8 image of a 3-second object (frames 0 to 89) at a frame, after its pre-load.
    Image run(MaskFilter& filter, double frame = 0, std::int32_t lastFrame = 89) {
        Render::RenderSection section;
        section.scene = &scene();
        section.object.firstFrame = 0;
        section.object.lastFrame = lastFrame;
        section.time = frame;
        section.frame = static_cast<std::int32_t>(frame);
        filter.preInputVideo(section);
        std::unique_ptr<Media::ResourceBuffer> out;
        filter.filterVideo(out, section, MediaTest::makeBuffer(DrawTest::uniform(8, 8, kColour)));
        return out ? MediaTest::readImage(*out) : Image();
    }
    static Image scaled(float k) { return DrawTest::uniform(8, 8, DrawTest::times(kColour, k)); }
    std::optional<System::Singleton<Cache::CacheService>> caches;
};

TEST_F(MaskImageTest, FiguresAndFilesMaskTheImage) {
    struct Case {
        const char* name;
        std::int32_t figure;  // -1: the path
        const wchar_t* path;
        bool fit;
    };
    const std::int32_t square = resources->figures.find(L"四角形");
    ASSERT_GE(square, 0);
    const std::vector<std::pair<Case, Image>> cases = {
        {{"a fitted square covers everything", square, L"", true}, scaled(1)},
        {{"a white file keeps the image", -1, L"C:\\white.png", true}, scaled(1)},
        {{"a black file clears it", -1, L"C:\\black.png", true}, scaled(0)},
        {{"an unreadable file changes nothing", -1, L"C:\\missing.png", true}, scaled(1)},
    };
    for (const auto& [c, expected] : cases) {
        SCOPED_TRACE(c.name);
        auto filter = maskFilter();
        if (c.figure >= 0)
            filter->mask.setFigureValue(c.figure);
        else
            filter->mask.setFilePath(c.path);
        filter->fitImage.value = c.fit ? 1 : 0;
        EXPECT_TRUE(GpuTest::imagesMatch(run(*filter), expected, GpuTest::kHalfAbsolute));
    }
}

TEST_F(MaskImageTest, ACircleKeepsTheCentreAndClearsTheCorners) {
    auto filter = maskFilter();
    filter->mask.setFigureValue(resources->figures.find(L"円"));
    const Image masked = run(*filter);
    ASSERT_EQ(masked.width, 8u);
    EXPECT_NEAR(masked.at(4, 4)[3], 1, 0.02f);
    EXPECT_NEAR(masked.at(0, 0)[3], 0, 0.02f);
    EXPECT_NEAR(masked.at(7, 7)[3], 0, 0.02f);
}

TEST_F(MaskImageTest, ASceneMaskShowsTheFrameTheObjectHasReached) {
    std::shared_ptr<Edit::Scene> masking = edit().project.findOrCreateScene(2);
    masking->length = 29;
    auto filter = maskFilter();
    filter->mask.scene = 2;
    filter->mask.figure = -1;
    filter->fitImage.value = 1;
    EXPECT_TRUE(filter->isReferenceScene(*masking));
    EXPECT_FALSE(filter->isReferenceScene(scene()));
    EXPECT_EQ(filter->getReferenceScene(), 2);

    // Half a second in: scene frame 15, grey 120; stretched over the 3 seconds, a sixth of the scene's
    // 30 frames: frame 5, grey 40.
    EXPECT_TRUE(GpuTest::imagesMatch(run(*filter, 15), scaled(120.0f / 255), GpuTest::kHalfAbsolute));
    filter->fitSceneLength.value = 1;
    EXPECT_TRUE(GpuTest::imagesMatch(run(*filter, 15), scaled(40.0f / 255), GpuTest::kHalfAbsolute));

    // A 10-frame object over the 30-frame scene shows every third frame, up to frame 27 on its last frame
    // (not the scene's end).
    const std::pair<int, int> shown[] = {{0, 0}, {3, 9}, {5, 15}, {9, 27}};
    for (const auto& [frame, sceneFrame] : shown)
        EXPECT_TRUE(
            GpuTest::imagesMatch(run(*filter, frame, 9), scaled(8.0f * sceneFrame / 255), GpuTest::kHalfAbsolute))
            << frame;

    // A scene that does not exist, and the root scene, give no mask: the image stays.
    filter->mask.scene = 7;
    EXPECT_TRUE(GpuTest::imagesMatch(run(*filter, 15), scaled(1), GpuTest::kHalfAbsolute));
    filter->mask.scene = 0;
    EXPECT_TRUE(GpuTest::imagesMatch(run(*filter, 15), scaled(1), GpuTest::kHalfAbsolute));
}

// A temporary image ("*" and its name) masks with a copy of it: the named image written afterwards leaves
// the mask taken as it was; a name the render does not hold gives no mask and no error.
TEST_F(MaskImageTest, ATemporaryImageMasksWithACopyOfIt) {
    Render::ResourceCache cache(1 << 20);
    auto named = std::shared_ptr<Media::ResourceBuffer>(
        MediaTest::makeBuffer(DrawTest::uniform(8, 8, {64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1})));
    cache.insert("mask", named, 64);
    auto filter = maskFilter();
    Render::RenderSection section;
    section.scene = &scene();
    section.resourceCache = &cache;
    filter->mask.setFilePath(L"*mask");
    const std::unique_ptr<Media::ResourceBuffer> taken = Effect::MaskImage::get(filter->mask, section, 8, 8);
    ASSERT_NE(taken, nullptr);
    const float white[4] = {1, 1, 1, 1};
    named->clear(white);
    EXPECT_NEAR(MediaTest::readImage(*taken).at(3, 3)[0], 64 / 255.0f, 0.01f);
    filter->mask.setFilePath(L"*other");
    EXPECT_EQ(Effect::MaskImage::get(filter->mask, section, 8, 8), nullptr);
}

TEST_F(MaskImageTest, TheCachesLearnWhenASceneFrameShows) {
    std::shared_ptr<Edit::Scene> masking = edit().project.findOrCreateScene(2);
    masking->length = 29;
    auto filter = maskFilter();
    filter->mask.scene = 2;
    filter->mask.figure = -1;
    // Frame n of a 30 fps scene at n / 30 seconds; stretched over a 3-second object, at 3 n / 30.
    double t = 3.0;
    ASSERT_TRUE(filter->getReferenceSceneTime(*masking, 15, t));
    EXPECT_DOUBLE_EQ(t, 0.5);
    filter->fitSceneLength.value = 1;
    t = 3.0;
    ASSERT_TRUE(filter->getReferenceSceneTime(*masking, 15, t));
    EXPECT_DOUBLE_EQ(t, 1.5);
}

}  // namespace
