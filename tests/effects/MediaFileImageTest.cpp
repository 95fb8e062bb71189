// The images a media-file item gives its filter through the program's own caches: a still file, a video
// file's and a scene's frame at the time the object has reached, with and without looping, a copy of a
// temporary image, and nothing when nothing is chosen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "DrawingFixture.h"
#include "edit/Project.h"
#include "effect/EffectItemMediaFile.h"
#include "effects/InputMovieEffect.h"
#include "effects/MediaFileImage.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "render/ResourceCache.h"

namespace {

using DrawTest::Image;

std::shared_ptr<Media::ImageBuffer> greyImage(std::uint8_t level) {
    auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 2, 2);
    auto* bytes = static_cast<std::uint8_t*>(image->data());
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i * 4] = bytes[i * 4 + 1] = bytes[i * 4 + 2] = level;
        bytes[i * 4 + 3] = 255;
    }
    return image;
}

// A one-second video at 30 frames per second whose frame n is grey 8 n; one frame for a still.
class GreyFile : public Cache::MediaFile {
public:
    explicit GreyFile(bool still) : still_(still) {}
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t frame) override {
        return greyImage(static_cast<std::uint8_t>(8 * frame));
    }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t) override { return nullptr; }
    std::int32_t timeToFrame(double seconds) override {
        return still_ ? 0 : std::clamp(static_cast<std::int32_t>(std::floor(seconds * 30 + 1e-9)), 0, 29);
    }

private:
    bool still_;
};

class Lookup : public Effect::InputFileLookup {
public:
    bool findInputFile(const std::wstring& path, std::uint32_t, Effect::InputFileFacts& out) const override {
        out.video = true;
        out.frameCount = path.ends_with(L".png") ? 1 : 30;
        out.rate = 30;
        out.scale = 1;
        return true;
    }
};

class MediaFileImageTest : public DrawTest::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        caches.emplace();
        previousLookup = Effect::InputFileLookup::current();
        Effect::InputFileLookup::install(std::make_shared<Lookup>());
        Cache::CacheHooks::instance().setOpenFile([](const std::wstring& name, std::uint32_t) {
            return std::shared_ptr<Cache::MediaFile>(std::make_shared<GreyFile>(name.ends_with(L".png")));
        });
        Cache::CacheHooks::instance().setRenderSceneImage(
            [](const std::shared_ptr<Edit::Scene>&, std::int32_t frame, Cache::CacheHooks::ImageDone done) {
                done(greyImage(static_cast<std::uint8_t>(frame * 8)));
            });
    }
    void TearDown() override {
        Cache::CacheHooks::instance().reset();
        Effect::InputFileLookup::install(previousLookup);
        caches.reset();
        Drawing::TearDown();
    }
    // The grey level (0..255) of the item's image at a frame of a 3-second object, after its pre-load;
    // -1 for no image.
    int greyAt(const Effect::EffectItemMediaFile& item, double frame, bool loop,
               Render::ResourceCache* cache = nullptr) {
        Render::RenderSection section;
        section.scene = &scene();
        section.object.firstFrame = 0;
        section.object.lastFrame = 90;
        section.time = frame;
        section.frame = static_cast<std::int32_t>(frame);
        section.resourceCache = cache;
        Effect::MediaFileImage::preLoad(item, section, loop);
        std::unique_ptr<Media::ResourceBuffer> image = Effect::MediaFileImage::get(item, section, loop);
        if (!image) return -1;
        return static_cast<int>(std::lround(MediaTest::readImage(*image).at(0, 0)[0] * 255));
    }
    std::optional<System::Singleton<Cache::CacheService>> caches;
    std::shared_ptr<const Effect::InputFileLookup> previousLookup;
};

TEST_F(MediaFileImageTest, FilesAndScenesShowTheFrameTheObjectHasReached) {
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemMediaFile item(items, L"画像");
    std::shared_ptr<Edit::Scene> shown = edit().project.findOrCreateScene(2);
    shown->length = 29;  // one second at the scene's 30 frames per second

    struct Case {
        const char* name;
        const wchar_t* path;  // empty: scene 2
        double frame;
        bool loop;
        int grey;
    };
    // Half a second in: frame 15 (grey 120); a second and a half in: the last frame, or frame 15 again.
    for (const Case& c : {
             Case{"a video half a second in", L"C:\\clip.avi", 15, false, 120},
             Case{"a video past its end stays on its last frame", L"C:\\clip.avi", 45, false, 232},
             Case{"a looped video starts again", L"C:\\clip.avi", 45, true, 120},
             Case{"a still image has one frame", L"C:\\still.png", 45, true, 0},
             Case{"a scene half a second in", L"", 15, false, 120},
             Case{"a scene past its end stays on its last frame", L"", 45, false, 232},
             Case{"a looped scene starts again", L"", 45, true, 120},
         }) {
        SCOPED_TRACE(c.name);
        if (*c.path) {
            item.setFilePath(c.path);
        } else {
            item.setFilePath(L"");
            item.scene = 2;
        }
        ASSERT_EQ(item.path().empty(), !*c.path);
        EXPECT_EQ(greyAt(item, c.frame, c.loop), c.grey);
    }
}

// A scene counts its length (its last frame) as its frame count, so one of length 1 is too short to loop
// and stays on its last frame, while one of length 2 starts again after its three frames.
TEST_F(MediaFileImageTest, ASceneTooShortToCountTwoFramesIsNotLooped) {
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemMediaFile item(items, L"画像");
    std::shared_ptr<Edit::Scene> shown = edit().project.findOrCreateScene(2);
    item.scene = 2;
    struct Case {
        std::int32_t length;
        double frame;
        int grey;
    };
    for (const Case& c : {Case{1, 2, 8}, Case{1, 5, 8}, Case{2, 4, 8}, Case{2, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", frame " << c.frame);
        shown->length = c.length;
        EXPECT_EQ(greyAt(item, c.frame, true), c.grey);
    }
}

TEST_F(MediaFileImageTest, TemporaryImagesAreCopiedAndNothingGivesNone) {
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemMediaFile item(items, L"画像");
    EXPECT_EQ(greyAt(item, 0, true), -1) << "nothing chosen";
    item.scene = 0;
    EXPECT_EQ(greyAt(item, 0, true), -1) << "the root scene would show itself";

    Render::ResourceCache cache(1 << 20);
    auto named = std::shared_ptr<Media::ResourceBuffer>(
        MediaTest::makeBuffer(DrawTest::uniform(2, 2, {64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1})));
    cache.insert("temp", named, 16);
    item.setFilePath(L"*temp");
    EXPECT_EQ(greyAt(item, 0, false, &cache), 64);
    // The image taken is a copy: the named image written afterwards leaves it as it was.
    Render::RenderSection section;
    section.scene = &scene();
    section.resourceCache = &cache;
    const std::unique_ptr<Media::ResourceBuffer> taken = Effect::MediaFileImage::get(item, section, false);
    ASSERT_NE(taken, nullptr);
    const float white[4] = {1, 1, 1, 1};
    named->clear(white);
    EXPECT_EQ(std::lround(MediaTest::readImage(*taken).at(0, 0)[0] * 255), 64);
    EXPECT_EQ(greyAt(item, 0, false, &cache), 255) << "a later frame takes the named image as it is now";
    item.setFilePath(L"*other");
    EXPECT_EQ(greyAt(item, 0, false, &cache), -1) << "a missing temporary image";
}

// A still file's picture is kept on the GPU between frames (drawing into the image taken leaves the kept
// one as it was); a video file's frames are not kept there.
TEST_F(MediaFileImageTest, AStillFileIsKeptOnTheGpuAndAVideoIsNot) {
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemMediaFile item(items, L"画像");
    Cache::VramCache& vram = Cache::CacheService::instance()->vram;
    item.setFilePath(L"C:\\clip.avi");
    EXPECT_EQ(greyAt(item, 15, false), 120);
    EXPECT_FALSE(vram.holds({item.path(), 0}));
    EXPECT_EQ(vram.heldCount(), 0u);

    item.setFilePath(L"C:\\still.png");
    EXPECT_EQ(greyAt(item, 0, false), 0);
    ASSERT_TRUE(vram.holds({item.path(), 0}));
    Render::RenderSection section;
    section.scene = &scene();
    const std::unique_ptr<Media::ResourceBuffer> taken = Effect::MediaFileImage::get(item, section, false);
    ASSERT_NE(taken, nullptr);
    const float white[4] = {1, 1, 1, 1};
    taken->clear(white);
    EXPECT_EQ(greyAt(item, 30, false), 0) << "the kept picture is not the one drawn into";
}

}  // namespace
