// 画像合成 through the registered class: a temporary image laid onto the object in each of the five modes
// (and nothing drawn for a mode past them) against a CPU version of the sampling and the modes' blend
// states, 拡大率 0, ループ画像 off and on, the footprint average of a shrunk image, movement values past the
// items' range; and, through the render service and the program's scene hook, a scene as 画像 following
// the scene's time, ループ再生 repeating it, and a scene that shows itself; and a picture file read by the
// program's readers, a missing or broken one leaving the object as it is, and a video file's frame at the
// object's time, repeated or held past its end; and in a filter object, the picture laid onto the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "MediaFileFixture.h"
#include "SceneDrawingFixture.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/ImageComposite.h"
#include "media/ImageService.h"
#include "plugin/AviFixture.h"
#include "render/ResourceCache.h"

namespace {

using FilterTest::Image;
using ShaderTest::Px;

struct Settings {
    double x = 0, y = 0, zoom = 100;
    int mode = 2;
    bool loop = false;
};

// A bilinear sample at texel coordinate (tx, ty) (texel centres at .5), transparent or wrapped outside.
Px sample(const Image& image, float tx, float ty, bool wrap) {
    const float fx = tx - 0.5f, fy = ty - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float ax = fx - float(x0), ay = fy - float(y0);
    auto at = [&](int x, int y) {
        const int w = int(image.width), h = int(image.height);
        if (wrap) return ShaderTest::pixel(image, ((x % w) + w) % w, ((y % h) + h) % h);
        return ShaderTest::pixel(image, x, y);
    };
    const Px top = ShaderTest::lerp(at(x0, y0), at(x0 + 1, y0), ax);
    const Px bottom = ShaderTest::lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), ax);
    return ShaderTest::lerp(top, bottom, ay);
}

Image reference(const Image& object, const Image& image, const Settings& s) {
    const float z = float(s.zoom * 0.01), scale = 1 / z;
    const float ox = float(image.width) / 2 - (float(object.width) / 2 + float(s.x)) / z;
    const float oy = float(image.height) / 2 - (float(object.height) / 2 + float(s.y)) / z;
    Image out = object;
    for (std::uint32_t y = 0; y < object.height; ++y)
        for (std::uint32_t x = 0; x < object.width; ++x) {
            const float tx = (float(x) + 0.5f) * scale + ox, ty = (float(y) + 0.5f) * scale + oy;
            Px c = {0, 0, 0, 0};
            if (scale < 1.05f) {
                c = sample(image, tx, ty, s.loop);
            } else {
                // The footprint's n × n cells, each sampled at its centre.
                const int n = std::min(int(scale * 0.5f + 1.5f), 16);
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        c = ShaderTest::add(c, sample(image, tx - scale / 2 + (float(i) + 0.5f) * scale / float(n),
                                                      ty - scale / 2 + (float(j) + 0.5f) * scale / float(n), s.loop));
                c = ShaderTest::scale(c, 1.0f / float(n * n));
            }
            if (s.mode >= 3) {
                const float l = ShaderTest::luminance(c);
                c = {l, l, l, l};
            }
            const Px d = ShaderTest::pixel(object, int(x), int(y));
            Px r = d;
            switch (s.mode) {
                case 0:
                    r = ShaderTest::add(c, ShaderTest::scale(d, 1 - c[3]));
                    break;
                case 1:
                    r = ShaderTest::add(d, ShaderTest::scale(c, 1 - d[3]));
                    break;
                case 2:
                    r = ShaderTest::scale(c, d[3]);
                    break;
                case 3:
                    r = {d[0] * c[3], d[1] * c[3], d[2] * c[3], c[3]};
                    break;
                case 4:
                    r = ShaderTest::scale(d, c[3]);
                    break;
                default:
                    break;
            }
            out.set(x, y, r[0], r[1], r[2], r[3]);
        }
    return out;
}

Image run(const Image& object, const Image& image, const Settings& s) {
    Render::ResourceCache cache(1 << 20);
    cache.insert("picture", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(image)), 64);
    Render::RenderSection section;
    section.resourceCache = &cache;
    auto filter = FilterTest::instance<Effect::ImageComposite>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->image.setFilePath(L"*picture");
    filter->x.setValue(s.x, 0);
    filter->y.setValue(s.y, 0);
    filter->zoom.setValue(s.zoom, 0);
    filter->mode.value = s.mode;
    filter->loopImage.value = s.loop ? 1 : 0;
    return FilterTest::filter(*filter, object, section);
}

// The object: orange with a transparent column; the image: four colours, a half-transparent one among them.
Image objectImage() {
    std::vector<ShaderTest::Px> pixels;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) pixels.push_back(x == 7 ? Px{0, 0, 0, 0} : Px{0.8f, 0.4f, 0.2f, 1});
    return ShaderTest::makeImage(8, 6, pixels);
}
const Image kPicture = ShaderTest::makeImage(2, 2, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0.5f, 0.5f}, {1, 1, 1, 1}});

TEST(ImageCompositeTest, TheModesAndTheSampling) {
    const Image object = objectImage();
    // A smooth 40 × 40 picture to shrink to a tenth.
    std::vector<Px> ramp;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ramp.push_back({x / 40.0f, y / 40.0f, 0.5f, 1});
    const Image large = ShaderTest::makeImage(40, 40, ramp);
    struct Case {
        const char* name;
        const Image* image;
        Settings settings;
    };
    const std::vector<Case> cases = {
        {"前方から合成: the image in front, the object kept outside it", &kPicture, {.x = 1, .mode = 0}},
        {"後方から合成: behind", &kPicture, {.x = 1, .mode = 1}},
        {"色情報を上書き: never over the object's transparent parts", &kPicture, {.x = 2.5, .mode = 2}},
        {"輝度をアルファ値として上書き", &kPicture, {.mode = 3}},
        {"輝度をアルファ値として乗算", &kPicture, {.mode = 4}},
        {"ループ画像 tiles", &kPicture, {.x = 1, .mode = 0, .loop = true}},
        {"拡大率 150", &kPicture, {.y = -0.5, .zoom = 150, .mode = 0}},
        {"shrunk to a tenth: the footprint's mean", &large, {.zoom = 10, .mode = 0}},
        {"a mode past the list draws nothing", &kPicture, {.mode = 5}},
        {"nor one below it", &kPicture, {.mode = -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(object, *c.image, c.settings), reference(object, *c.image, c.settings),
                                            ShaderTest::kHalfAbsolute));
    }
    EXPECT_TRUE(
        ShaderTest::imagesMatch(run(object, kPicture, {.zoom = 0, .mode = 0}), object, ShaderTest::kHalfAbsolute))
        << "拡大率 0";
    auto fresh = FilterTest::instance<Effect::ImageComposite>();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->mode.value, 2) << "the default mode";
    EXPECT_TRUE(ShaderTest::imagesMatch(FilterTest::filter(*fresh, object), object, ShaderTest::kHalfAbsolute))
        << "no image chosen";
}

// An object that a filter before this one left of no size comes out as it came, in every mode, with the
// picture there to lay on.
TEST(ImageCompositeTest, AnObjectOfNoSizePassesThrough) {
    Render::ResourceCache cache(1 << 20);
    cache.insert("picture", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(kPicture)), 64);
    Render::RenderSection section;
    section.resourceCache = &cache;
    auto filter = FilterTest::instance<Effect::ImageComposite>();
    ASSERT_TRUE(filter);
    filter->image.setFilePath(L"*picture");
    for (int mode = 0; mode <= 4; ++mode) {
        filter->mode.value = mode;
        std::unique_ptr<Media::ResourceBuffer> out;
        EXPECT_NO_THROW(filter->filterVideo(out, section, std::make_unique<Media::ResourceBuffer>(0, 0))) << mode;
        ASSERT_TRUE(out) << mode;
        EXPECT_TRUE(out->empty()) << mode;
    }
}

// A movement (a track-bar script) may give X, Y or 拡大率 any number: one that is no number counts 0 and
// an infinite one the nearer end of the item's range; a position or a zoom that puts the image beyond
// every pixel leaves the object as it is. No NaN reaches the image.
TEST(ImageCompositeTest, NumbersBeyondTheItemsRangeActAsTheirNearestValue) {
    const Image object = objectImage();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* item;
        double value;
        Settings same;  // the settings it acts as
    };
    const std::vector<Case> cases = {
        {"拡大率", nan, {.zoom = 0, .mode = 0}},
        {"拡大率", inf, {.zoom = 800, .mode = 0, .loop = true}},
        {"拡大率", 1e-300, {.zoom = 0, .mode = 0}},  // shrunk to nothing
        {"X", nan, {.x = 0, .mode = 0, .loop = true}},
        {"X", nan, {.x = 0, .mode = 2}},
        {"X", inf, {.x = 5000, .mode = 0, .loop = true}},
        {"X", 1e300, {.x = 5000, .mode = 0}},
        {"Y", -inf, {.y = -5000, .mode = 0, .loop = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.value << " mode " << c.same.mode);
        Render::ResourceCache cache(1 << 20);
        cache.insert("picture", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(kPicture)), 64);
        auto filter = FilterTest::instance<Effect::ImageComposite>();
        ASSERT_TRUE(filter);
        filter->image.setFilePath(L"*picture");
        filter->mode.value = c.same.mode;
        filter->loopImage.value = c.same.loop ? 1 : 0;
        Effect::EffectItemNumber& item = std::string(c.item) == "X"   ? filter->x
                                         : std::string(c.item) == "Y" ? filter->y
                                                                      : filter->zoom;
        const FilterTest::FixedMovement movement(c.value);
        item.assignMovement(movement);
        Render::RenderSection section;
        section.resourceCache = &cache;
        const Image out = FilterTest::filter(*filter, object, section);
        EXPECT_EQ(std::count_if(out.pixels.begin(), out.pixels.end(), [](float v) { return std::isnan(v); }), 0);
        EXPECT_TRUE(ShaderTest::imagesMatch(out, run(object, kPicture, c.same), ShaderTest::kHalfAbsolute));
    }
}

using ImageCompositeScene = DrawTest::SceneDrawing;

TEST_F(ImageCompositeScene, ASceneFollowsItsTimeAndLoops) {
    // Scene 1 turns blue at its frame 5 and ends at 14.
    Edit::Scene& inner = redSceneTurningBlue(1, 5, 14);

    auto composite = std::dynamic_pointer_cast<Effect::ImageComposite>(make(Effect::ImageComposite::registryName));
    ASSERT_TRUE(composite);
    composite->image.setFilePath(L"");
    composite->image.scene = 1;
    EXPECT_TRUE(composite->isReferenceScene(inner));
    EXPECT_FALSE(composite->isReferenceScene(scene()));
    double seconds = 0;
    ASSERT_TRUE(composite->getReferenceSceneTime(inner, 15, seconds));
    EXPECT_DOUBLE_EQ(seconds, 0.5);
    addObject(0, DrawTest::uniform(8, 4, {1, 1, 1, 1}), L"標準描画", {composite});

    const Image red = DrawTest::uniform(8, 4, {1, 0, 0, 1}), blueImage = DrawTest::uniform(8, 4, {0, 0, 1, 1});
    struct Case {
        std::int32_t frame;
        bool loop;
        bool blue;
    };
    for (const Case& c : {Case{0, false, false}, Case{5, false, true}, Case{16, false, true}, Case{16, true, false},
                          Case{20, true, true}}) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " loop " << c.loop);
        composite->loopPlayback.value = c.loop ? 1 : 0;
        EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(c.frame),
                                         DrawTest::placedOver(backgroundImage(), c.blue ? blueImage : red, 28, 16),
                                         GpuTest::kHalfRelative));
    }
}

// A scene that shows itself through its composite, directly or by way of another scene: the frame ends,
// and the scene comes in without the copies of itself.
TEST_F(ImageCompositeScene, ASceneThatShowsItselfEnds) {
    const auto nameScene = [this](Edit::Object& object, std::int32_t id) {
        auto composite = std::dynamic_pointer_cast<Effect::ImageComposite>(make(Effect::ImageComposite::registryName));
        EXPECT_TRUE(composite);
        if (!composite) return;
        composite->image.setFilePath(L"");
        composite->image.scene = id;
        composite->mode.value = 0;
        object.effects.push_back(composite);
    };
    for (std::uint32_t id : {1u, 2u}) {
        Edit::Scene& inner = *edit().project.findOrCreateScene(id);
        inner.width = 8;
        inner.height = 4;
        inner.background = {1, 0, 0, 1};
        auto object = inner.createEmptyObject(0, 0, 14);
        auto input = std::make_shared<DrawTest::PictureInput>(DrawTest::uniform(8, 4, {0, 0, 1, 1}));
        inputs.push_back(input);
        object->effects.push_back(input);
        object->effects.push_back(make(L"標準描画"));
        nameScene(*object, 1);                // itself, for scene 1
        nameScene(*object, id == 1 ? 2 : 1);  // and the other one
        inner.updateLayerLanes();
    }
    auto root = addObject(0, DrawTest::uniform(8, 4, {1, 1, 1, 1}));
    nameScene(*root, 1);
    auto done = std::async(std::launch::async, [this] { return renderFrame(3); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the frame hangs";
    // Scene 1's frame is its blue object, whatever of itself comes in front of it.
    EXPECT_TRUE(GpuTest::imagesMatch(
        done.get(), DrawTest::placedOver(backgroundImage(), DrawTest::uniform(8, 4, {0, 0, 1, 1}), 28, 16),
        GpuTest::kHalfRelative));
}

// 画像 as a file, read through the program's input readers and image cache: a picture is laid onto the
// object; a missing file, or one no reader can read, leaves the object as it is.
class ImageCompositeFile : public DrawTest::MediaFileDrawing {};

TEST_F(ImageCompositeFile, APictureFileIsLaidOnAndAMissingOrBrokenOneLeavesTheObject) {
    const std::uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const std::wstring picture = (registry->dir.path() / "red.png").wstring();
    Media::ImageService().saveToFile(picture, red, 2, 2, 8, Media::ImageService::SourceFormat::RGBA32,
                                     Media::ImageService::Container::Png);
    auto composite = std::dynamic_pointer_cast<Effect::ImageComposite>(make(Effect::ImageComposite::registryName));
    ASSERT_TRUE(composite);
    composite->mode.value = 0;
    composite->loopImage.value = 0;
    addObject(0, DrawTest::uniform(8, 4, {1, 1, 1, 1}), L"標準描画", {composite});
    const Image object = DrawTest::placedOver(backgroundImage(), DrawTest::uniform(8, 4, {1, 1, 1, 1}), 28, 16);

    composite->image.setFilePath(picture.c_str());
    EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(),
                                     DrawTest::placedOver(object, DrawTest::uniform(2, 2, {1, 0, 0, 1}), 31, 17),
                                     GpuTest::kHalfRelative));
    for (const std::wstring& path :
         {(registry->dir.path() / "gone.png").wstring(), writeFile("broken.png", "not a png")}) {
        SCOPED_TRACE(System::wideToUtf8(path));
        composite->image.setFilePath(path.c_str());
        EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(), object, GpuTest::kHalfRelative));
    }
}

// In a filter object the image is laid onto the frame drawn by the layers above, centred on the frame.
TEST_F(ImageCompositeFile, InAFilterObjectThePictureIsLaidOntoTheFrame) {
    const std::uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const std::wstring picture = (registry->dir.path() / "red.png").wstring();
    Media::ImageService().saveToFile(picture, red, 2, 2, 8, Media::ImageService::SourceFormat::RGBA32,
                                     Media::ImageService::Container::Png);
    addObject(0, DrawTest::uniform(8, 4, {1, 1, 1, 1}));
    auto composite = std::dynamic_pointer_cast<Effect::ImageComposite>(make(Effect::ImageComposite::registryName));
    ASSERT_TRUE(composite);
    composite->mode.value = 0;
    composite->loopImage.value = 0;
    composite->x.setValue(-3, 0);
    composite->image.setFilePath(picture.c_str());
    auto control = scene().createEmptyObject(1, 0, 99);
    control->effects.push_back(make(L"フィルタオブジェクト"));
    control->effects.push_back(composite);
    refreshLanes();
    const Image object = DrawTest::placedOver(backgroundImage(), DrawTest::uniform(8, 4, {1, 1, 1, 1}), 28, 16);
    EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(),
                                     DrawTest::placedOver(object, DrawTest::uniform(2, 2, {1, 0, 0, 1}), 28, 17),
                                     GpuTest::kHalfRelative));
}

// 画像 as a video file, read by the program's video reader: the frame the object has reached is laid on;
// past the video's end ループ再生 starts it again, and without it the last frame stays.
TEST_F(ImageCompositeFile, AVideoFileShowsTheFrameTheObjectHasReached) {
    // Three frames of 2 × 2 pixels at the scene's 30 per second: red, green, blue.
    Fixture::AviStreams avi;
    avi.videoFormat = Fixture::bitmapHeader(2, 2, 32, 0);
    avi.rate = 30;
    const Px colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (const Px& c : colours) {
        std::string pixels;
        for (int i = 0; i < 4; ++i)
            pixels += {char(c[2] ? 0xFF : 0), char(c[1] ? 0xFF : 0), char(c[0] ? 0xFF : 0), char(0xFF)};
        avi.frames.push_back(pixels);
    }
    const std::wstring video = writeFile("clip.avi", Fixture::avi(avi, Fixture::AviIndex::RelativeIdx1));
    auto composite = std::dynamic_pointer_cast<Effect::ImageComposite>(make(Effect::ImageComposite::registryName));
    ASSERT_TRUE(composite);
    composite->mode.value = 0;
    composite->loopImage.value = 0;
    composite->image.setFilePath(video.c_str());
    addObject(0, DrawTest::uniform(8, 4, {1, 1, 1, 1}), L"標準描画", {composite});
    const Image object = DrawTest::placedOver(backgroundImage(), DrawTest::uniform(8, 4, {1, 1, 1, 1}), 28, 16);
    struct Case {
        std::int32_t frame;
        bool loop;
        int shown;  // the video frame laid on
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 1}, Case{2, false, 2}, Case{4, true, 1}, Case{4, false, 2}}) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " loop " << c.loop);
        composite->loopPlayback.value = c.loop ? 1 : 0;
        EXPECT_TRUE(GpuTest::imagesMatch(
            renderFrame(c.frame), DrawTest::placedOver(object, DrawTest::uniform(2, 2, colours[c.shown]), 31, 17),
            GpuTest::kHalfRelative));
    }
}

}  // namespace
