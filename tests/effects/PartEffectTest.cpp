// 部分フィルタ through the real render service: the frame drawn by the layers above is filtered by the
// object's filters and written back inside the mask (or, inverted, outside it); 背景 covers the whole
// frame; an empty or missing mask; a mask file through the image cache; the circle figure and the mask's
// ぼかし, whose ramp holds across the frame's edges; an enlarging filter still lines up; the layers below
// draw on top; and the mask outline among the edit preview's anchors, at every section point while the
// mask moves; the filter objects below join the chain; a clipped copy stays in place and leaves
// transparency where it ends; a mask whose rows a script moves to no number or infinity; a script filter
// that places the copy past any image.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "DrawingFixture.h"
#include "ScriptApiFixture.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectTestSupport.h"
#include "effects/FixedMovement.h"
#include "effects/PartEffect.h"
#include "effects/ScriptEffectKinds.h"
#include "media/ImageBuffer.h"
#include "platform/gpu/GpuTestUtil.h"
#include "render/AnchorList.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "render/ResourceCache.h"
#include "support/LogCapture.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

// The picture the layers above draw: every pixel of the 64 × 36 frame distinct.
Image framePicture() {
    return picture(64, 36, [](std::uint32_t x, std::uint32_t y) { return Px{float(x) / 64, float(y) / 36, 0.5f, 1}; });
}

// What the test filter makes of a pixel: its channels turned round.
Px swapped(const Px& p) { return {p[2], p[0], p[1], p[3]}; }

// A filter that swaps the channels of its image on the CPU and, when asked, returns it with a margin of
// solid red on every side (as an expanding blur grows its image).
class SwapFilter : public Effect::EffectBase {
public:
    explicit SwapFilter(std::uint32_t margin) : margin_(margin) {
        kind = kFilter;
        media = kVideo;
        subMedia = kVideo;
        name = L"テスト入替";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection&,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override {
        ++calls;
        if (noSize) {
            out = std::make_unique<Media::ResourceBuffer>(0, 0);
            return;
        }
        const Image source = MediaTest::readImage(*in);
        const std::uint32_t m = margin_;
        const Image result =
            picture(source.width + 2 * m, source.height + 2 * m, [&](std::uint32_t x, std::uint32_t y) {
                if (x < m || y < m || x >= source.width + m || y >= source.height + m) return Px{1, 0, 0, 1};
                return swapped(pixelOf(source, x - m, y - m));
            });
        out = MediaTest::makeBuffer(result);
    }
    std::atomic<int> calls{0};
    bool noSize = false;  // leave an image of no size

private:
    std::uint32_t margin_;
};

struct Settings {
    double size = 8, aspect = 0, x = 0, y = 0, rotation = 0;
    bool invert = false;
    const wchar_t* mask = L"*mask";  // a temporary image, or nullptr for 背景
    std::uint32_t margin = 0;
    bool leftHalf = false;  // only the left half of the mask white
};

// The expected frame: swapped where inside(x, y) holds (pixel indices), the picture elsewhere.
Image expected(const std::function<bool(int, int)>& inside) {
    const Image p = framePicture();
    return picture(64, 36, [&](std::uint32_t x, std::uint32_t y) {
        return inside(int(x), int(y)) ? swapped(pixelOf(p, x, y)) : pixelOf(p, x, y);
    });
}

class PartEffectTest : public Drawing {
protected:
    // Layer 0 draws the picture and puts an 8 × 8 white (or left-half white) mask into the render's temporary images;
    // the partial filter with the test filter is on layer 1.
    void build(const Settings& s, const Image& drawn = framePicture()) {
        addObject(0, drawn);
        const Image maskImage = picture(8, 8, [half = s.leftHalf](std::uint32_t x, std::uint32_t) {
            return !half || x < 4 ? Px{1, 1, 1, 1} : Px{0, 0, 0, 0};
        });
        inputs.back()->onInput = [drawn, maskImage](Render::RenderSection& section) {
            section.resourceCache->insert("mask",
                                          std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(maskImage)), 64);
            return MediaTest::makeBuffer(drawn);
        };
        object = scene().createEmptyObject(1, 0, 99);
        object->effects.push_back(make(L"部分フィルタ"));
        swap = std::make_shared<SwapFilter>(s.margin);
        object->effects.push_back(swap);
        refreshLanes();
        part = std::dynamic_pointer_cast<Effect::PartEffect>(object->effects[0]);
        ASSERT_NE(part, nullptr);
        part->size.setValue(s.size, 0);
        part->aspect.setValue(s.aspect, 0);
        part->x.setValue(s.x, 0);
        part->y.setValue(s.y, 0);
        part->rotation.setValue(s.rotation, 0);
        part->invert.value = s.invert ? 1 : 0;
        if (s.mask) {
            part->mask.setFilePath(s.mask);
        } else {
            part->mask.setFigureValue(0);
        }
    }
    // The anchors of an edit preview frame 0.
    Anchor::AnchorList editPreviewAnchors() {
        Anchor::AnchorList anchors;
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) {
                                                  std::swap(anchors.items, list.items);
                                              });
        render->video().flush();
        return anchors;
    }
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::PartEffect> part;
    std::shared_ptr<SwapFilter> swap;
};

TEST_F(PartEffectTest, TheFilteredCopyShowsWhereTheMaskIs) {
    auto box = [](int left, int top, int right, int bottom) {
        return [=](int x, int y) { return x >= left && x < right && y >= top && y < bottom; };
    };
    auto not_ = [](std::function<bool(int, int)> f) { return [f](int x, int y) { return !f(x, y); }; };
    auto all = [](int, int) { return true; };
    auto none = [](int, int) { return false; };
    struct Case {
        const char* name;
        Settings setup;
        std::function<bool(int, int)> inside;
    };
    const Case cases[] = {
        {"an 8 × 8 mask at the frame centre", {}, box(28, 14, 36, 22)},
        {"inverted: everything but the mask", {.invert = true}, not_(box(28, 14, 36, 22))},
        {"moved by X 10 and Y −5", {.x = 10, .y = -5}, box(38, 9, 46, 17)},
        {"縦横比 50 halves the width", {.aspect = 50}, box(30, 14, 34, 22)},
        {"縦横比 −50 halves the height", {.aspect = -50}, box(28, 16, 36, 20)},
        {"turned a quarter, the narrow mask lies flat", {.aspect = 50, .rotation = 90}, box(28, 16, 36, 20)},
        {"turned a quarter clockwise, the mask's left half lies on top",
         {.rotation = 90, .leftHalf = true},
         box(28, 14, 36, 18)},
        {"and the other way round at the bottom", {.rotation = -90, .leftHalf = true}, box(28, 18, 36, 22)},
        {"背景: the whole frame", {.mask = nullptr}, all},
        {"背景 inverted: nothing", {.invert = true, .mask = nullptr}, none},
        {"サイズ 0: nothing", {.size = 0}, none},
        {"サイズ 0 inverted: everything", {.size = 0, .invert = true}, all},
        {"縦横比 100: nothing", {.aspect = 100}, none},
        {"縦横比 −100 inverted: everything", {.aspect = -100, .invert = true}, all},
        {"a missing mask: nothing", {.mask = L"*none"}, none},
        {"a missing mask inverted: nothing either", {.invert = true, .mask = L"*none"}, none},
        {"an image grown by 10 a side is read 10 in", {.mask = nullptr, .margin = 10}, all},
        {"and lines up under a mask too", {.margin = 10}, box(28, 14, 36, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        build(c.setup);
        EXPECT_TRUE(imagesMatch(renderFrame(), expected(c.inside), kHalfRelative));
        // The filters ran once, on the frame copy only.
        EXPECT_EQ(swap->calls.load(), 1);
    }
}

// A script may move サイズ or ぼかし anywhere: no number and far below zero act as 0, a size far past any
// frame as the largest side (a wrapping conversion turned 1e12 into no mask and -1e12 into one of hundreds
// of millions of pixels).
TEST_F(PartEffectTest, ASizeOrBlurFarPastTheRangeActsAsTheNearestSoundOne) {
    auto all = [](int, int) { return true; };
    auto none = [](int, int) { return false; };
    auto centre = [](int x, int y) { return x >= 28 && x < 36 && y >= 14 && y < 22; };
    struct Case {
        const char* name;
        bool blur;
        double moved;
        std::function<bool(int, int)> inside;
    };
    const Case cases[] = {
        {"サイズ no number", false, std::numeric_limits<double>::quiet_NaN(), none},
        {"サイズ -1e12", false, -1.0e12, none},
        {"サイズ 1e12", false, 1.0e12, all},
        {"ぼかし no number", true, std::numeric_limits<double>::quiet_NaN(), centre},
        {"ぼかし -1e12", true, -1.0e12, centre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        build({});
        const FilterTest::FixedMovement script(c.moved);
        (c.blur ? part->blur : part->size).assignMovement(script);
        EXPECT_TRUE(imagesMatch(renderFrame(), expected(c.inside), kHalfRelative));
    }
}

// A script may move the mask's place, turn or shape anywhere: X, Y or 回転 with no number act as 0, an
// infinite turn as none and an infinite place puts the mask out of the frame; a 縦横比 with no number lies
// in no shape's range, so the mask is empty (an unnumbered or infinite row put NaN into the mask's place
// and the mask showed where it pleased).
TEST_F(PartEffectTest, AMaskMovedToNoNumberOrInfinityLiesWhereTheNearestSoundValuePutsIt) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    auto all = [](int, int) { return true; };
    auto none = [](int, int) { return false; };
    auto centre = [](int x, int y) { return x >= 28 && x < 36 && y >= 14 && y < 22; };
    struct Case {
        const char* name;
        Effect::EffectItemNumber Effect::PartEffect::*item;
        double moved;
        bool invert;
        std::function<bool(int, int)> inside;
    };
    const Case cases[] = {
        {"X no number", &Effect::PartEffect::x, kNaN, false, centre},
        {"Y no number", &Effect::PartEffect::y, kNaN, false, centre},
        {"X infinite", &Effect::PartEffect::x, kInf, false, none},
        {"Y minus infinity, inverted", &Effect::PartEffect::y, -kInf, true, all},
        {"回転 no number", &Effect::PartEffect::rotation, kNaN, false, centre},
        {"回転 infinite", &Effect::PartEffect::rotation, kInf, false, centre},
        {"縦横比 no number", &Effect::PartEffect::aspect, kNaN, false, none},
        {"縦横比 no number, inverted", &Effect::PartEffect::aspect, kNaN, true, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        build({.invert = c.invert});
        const FilterTest::FixedMovement script(c.moved);
        ((*part).*c.item).assignMovement(script);
        EXPECT_TRUE(imagesMatch(renderFrame(), expected(c.inside), kHalfRelative));
    }
}

// An 8 × 8 white still image as the image cache reads it.
class WhiteImage : public Cache::MediaFile {
public:
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t) override {
        auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 8, 8);
        std::memset(image->data(), 255, 8 * 8 * 4);
        return image;
    }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t) override { return nullptr; }
    std::int32_t timeToFrame(double) override { return 0; }
};

TEST_F(PartEffectTest, AMaskFileThroughTheImageCache) {
    System::Singleton<Cache::CacheService> caches;
    struct HooksBack {
        ~HooksBack() { Cache::CacheHooks::instance().reset(); }
    } hooksBack;
    Cache::CacheHooks::instance().setOpenFile([](const std::wstring& name, std::uint32_t) {
        return name == L"/masks/white.png" ? std::shared_ptr<Cache::MediaFile>(std::make_shared<WhiteImage>())
                                           : nullptr;
    });
    auto box = [](int x, int y) { return x >= 28 && x < 36 && y >= 14 && y < 22; };
    const struct {
        const wchar_t* file;
        bool invert;
        std::function<bool(int, int)> inside;
    } cases[] = {
        {L"/masks/white.png", false, box},
        {L"/masks/white.png", true, [&](int x, int y) { return !box(x, y); }},
        // A file that cannot be read leaves the frame as drawn, inverted or not.
        {L"/masks/missing.png", false, [](int, int) { return false; }},
        {L"/masks/missing.png", true, [](int, int) { return false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.file) << (c.invert ? " inverted" : ""));
        TearDown();
        SetUp();
        build({.invert = c.invert, .mask = c.file});
        EXPECT_TRUE(imagesMatch(renderFrame(), expected(c.inside), kHalfRelative));
    }
}

TEST_F(PartEffectTest, LayersBelowDrawOnTopOfTheFilteredFrame) {
    build({.mask = nullptr});
    addObject(2, uniform(4, 4, {1, 1, 1, 1}));
    const Image got = renderFrame();
    EXPECT_TRUE(imagesMatch(
        got, placedOver(expected([](int, int) { return true; }), uniform(4, 4, {1, 1, 1, 1}), 30, 16), kHalfRelative));
}

TEST_F(PartEffectTest, FilterObjectsBelowJoinTheChainOnTheCopyOnly) {
    // A filter object on the layer below runs after the object's own filter, on the frame copy: inside the
    // mask the picture is swapped twice, outside it is as drawn, and each filter ran once.
    build({});
    auto below = scene().createEmptyObject(2, 0, 99);
    auto second = std::make_shared<SwapFilter>(0);
    below->effects.push_back(second);
    refreshLanes();
    const Image p = framePicture();
    const Image want = picture(64, 36, [&](std::uint32_t x, std::uint32_t y) {
        const bool inside = x >= 28 && x < 36 && y >= 14 && y < 22;
        return inside ? swapped(swapped(pixelOf(p, x, y))) : pixelOf(p, x, y);
    });
    EXPECT_TRUE(imagesMatch(renderFrame(), want, kHalfRelative));
    EXPECT_EQ(swap->calls.load(), 1);
    EXPECT_EQ(second->calls.load(), 1);
}

// A filter that leaves the copy of no size has left nothing to write back, as one that returns no image:
// the frame stays as drawn, whatever the mask, and nothing fails.
TEST_F(PartEffectTest, ACopyFilteredToNoSizeLeavesTheFrame) {
    const struct {
        const char* name;
        Settings setup;
    } cases[] = {
        {"背景", {.mask = nullptr}},
        {"the mask", {}},
        {"the mask inverted", {.invert = true}},
        {"サイズ 0 inverted", {.size = 0, .invert = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        build(c.setup);
        swap->noSize = true;
        ::Test::LogCapture log;
        EXPECT_TRUE(imagesMatch(renderFrame(), framePicture(), kHalfRelative));
        EXPECT_EQ(swap->calls.load(), 1);
        for (const ::Test::LogEntry& e : log.ofType("ERROR")) ADD_FAILURE() << e.place << ": " << e.message;
    }
}

TEST_F(PartEffectTest, AClippedCopyStaysInPlaceAndLeavesTransparencyWhereItEnds) {
    // クリッピング keeps the picture where it was by moving the view's centre: the copy is placed back by
    // size and centre, and where it no longer reaches the frame takes transparency, not what was drawn.
    const Px clear{0, 0, 0, 0};
    const Image p = framePicture();
    const struct {
        const char* name;
        const wchar_t* mask;
        double top, left;
        std::function<bool(int, int)> cut;  // where the frame becomes transparent; elsewhere it is as drawn
    } cases[] = {
        {"背景, 上 10 and 左 6", nullptr, 10, 6, [](int x, int y) { return y < 10 || x < 6; }},
        // The 8 × 8 mask covers rows 14 to 21: the six rows the clip took off are cleared inside it only.
        {"the mask, 上 20", L"*mask", 20, 0, [](int x, int y) { return y < 20 && x >= 28 && x < 36 && y >= 14; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        build({.mask = c.mask});
        object->effects.pop_back();
        object->effects.push_back(make(L"クリッピング"));
        setNumber(*object, L"上", c.top, 1);
        setNumber(*object, L"左", c.left, 1);
        const Image want = picture(
            64, 36, [&](std::uint32_t x, std::uint32_t y) { return c.cut(int(x), int(y)) ? clear : pixelOf(p, x, y); });
        EXPECT_TRUE(imagesMatch(renderFrame(), want, kHalfRelative));
    }
}

TEST_F(PartEffectTest, ARealBlurFiltersInsideTheMaskOnly) {
    // ぼかし on the partial filter instead of the test filter: inside the mask the frame is blurred, outside
    // every pixel is as drawn.
    const Image drawn = checker(64, 36);
    build({}, drawn);
    object->effects.pop_back();
    object->effects.push_back(make(L"ぼかし"));
    setNumber(*object, L"範囲", 4, 1);
    const Image got = renderFrame();
    int changedInside = 0;
    for (std::uint32_t y = 0; y < 36; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const bool inside = x >= 28 && x < 36 && y >= 14 && y < 22;
            const Px g = pixelOf(got, x, y), d = pixelOf(drawn, x, y);
            if (!inside) {
                ASSERT_TRUE(imagesMatch(picture(1, 1, [&](auto, auto) { return g; }),
                                        picture(1, 1, [&](auto, auto) { return d; }), kHalfRelative))
                    << "outside at " << x << "," << y;
            } else if (std::abs(g[1] - d[1]) > 0.002f) {
                ++changedInside;
            }
        }
    // The checker is greyed everywhere inside.
    EXPECT_EQ(changedInside, 8 * 8);
}

TEST_F(PartEffectTest, TheCircleFigureAndItsSoftenedEdge) {
    // The default figure 円 at サイズ 20 about the frame centre (32, 18): filtered inside the circle, as
    // drawn outside it and in the corners of its square.
    build({.size = 20});
    part->mask.setFigureValue(1);
    const Image picture = framePicture();
    auto distance = [](int x, int y) { return std::hypot(x + 0.5 - 32, y + 0.5 - 18); };
    auto near = [](const Px& a, const Px& b) {
        for (int c = 0; c < 4; ++c)
            if (std::abs(a[c] - b[c]) > 0.01f) return false;
        return true;
    };
    Image got = renderFrame();
    for (std::uint32_t y = 0; y < 36; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const double d = distance(int(x), int(y));
            const Px g = pixelOf(got, x, y), p = pixelOf(picture, x, y);
            if (d < 8) {
                EXPECT_TRUE(near(g, swapped(p))) << "inside at " << x << "," << y;
            } else if (d > 11) {
                EXPECT_TRUE(near(g, p)) << "outside at " << x << "," << y;
            }
        }
    EXPECT_EQ(part->maskWidth, 20);
    EXPECT_EQ(part->maskHeight, 20);

    // ぼかし 4 grows the mask by 4 on each side at the scale of the unblurred figure, so the mix reaches
    // past the hard circle: a pixel just outside it takes some of the filtered copy, and the anchors' outline
    // is 28 wide.
    setNumber(*object, L"ぼかし", 4, 0);
    got = renderFrame();
    EXPECT_EQ(part->maskWidth, 28);
    EXPECT_EQ(part->maskHeight, 28);
    const Px edge = pixelOf(got, 43, 18), p = pixelOf(picture, 43, 18);
    EXPECT_FALSE(near(edge, p));
    EXPECT_FALSE(near(edge, swapped(p)));
    for (std::uint32_t x : {0u, 63u}) EXPECT_TRUE(near(pixelOf(got, x, 0), pixelOf(picture, x, 0)));
}

TEST_F(PartEffectTest, TheMaskOutlineIsAnchoredAtItsPositionAndTurn) {
    build({.aspect = 50, .x = 10, .rotation = 90});
    edit().setFocusObject(object);
    Anchor::AnchorList anchors = editPreviewAnchors();
    EXPECT_EQ(part->maskWidth, 4);
    EXPECT_EQ(part->maskHeight, 8);
    const Anchor::AnchorItem* outline = nullptr;
    const Anchor::AnchorItem* cross = nullptr;
    for (const auto& item : anchors.items) {
        if (item.effectKey != part.get()) continue;
        if (item.kind == Anchor::AnchorKind::kPolygon) outline = &item;
        if (item.kind == Anchor::AnchorKind::kCrossMarker) cross = &item;
    }
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(outline->index, Anchor::kObjectIndex);
    EXPECT_EQ(outline->flags & Anchor::AnchorFlag::kNotDrawn, 0u);
    // The 4 × 8 mask turned a quarter about (10, 0) spans 8 × 4 pixels: x 38 to 46, y 16 to 20.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const auto& p : outline->points) {
        const float px = (p.x + 1) * 0.5f * kWidth, py = (1 - p.y) * 0.5f * kHeight;
        left = std::min(left, px);
        right = std::max(right, px);
        top = std::min(top, py);
        bottom = std::max(bottom, py);
    }
    EXPECT_NEAR(left, 38, 1e-3);
    EXPECT_NEAR(right, 46, 1e-3);
    EXPECT_NEAR(top, 16, 1e-3);
    EXPECT_NEAR(bottom, 20, 1e-3);
    ASSERT_EQ(cross->points.size(), 1u);
    EXPECT_NEAR((cross->points[0].x + 1) * 0.5f * kWidth, 42, 1e-3);

    // 背景 has no outline.
    part->mask.setFigureValue(0);
    anchors = editPreviewAnchors();
    EXPECT_TRUE(std::none_of(anchors.items.begin(), anchors.items.end(),
                             [&](const Anchor::AnchorItem& i) { return i.effectKey == part.get(); }));
}

// X moving over the object's two sections: the current outline is left to the marker, and each section
// point (start, boundary, end) has its outline, of the mask's size, at X of that point, and the path is
// drawn.
TEST_F(PartEffectTest, AMovingMaskOutlinesEverySectionPoint) {
    build({});
    object->sections = {50};
    EffectTest::setPoints(part->x, EffectTest::mode(L"直線移動"), {0, 10, 20});
    edit().setFocusObject(object);
    Anchor::AnchorList anchors = editPreviewAnchors();
    std::vector<const Anchor::AnchorItem*> outlines;
    for (const auto& item : anchors.items)
        if (item.effectKey == part.get() && item.kind == Anchor::AnchorKind::kPolygon) outlines.push_back(&item);
    ASSERT_EQ(outlines.size(), 4u);
    EXPECT_EQ(outlines[0]->index, Anchor::kObjectIndex);
    EXPECT_NE(outlines[0]->flags & Anchor::AnchorFlag::kNotDrawn, 0u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const Anchor::AnchorItem& point = *outlines[k + 1];
        EXPECT_EQ(point.index, k);
        EXPECT_NE(point.flags & Anchor::AnchorFlag::kSectionPoint, 0u);
        float left = 1e9f, right = -1e9f;
        for (const auto& p : point.points) {
            left = std::min(left, (p.x + 1) * 0.5f * kWidth);
            right = std::max(right, (p.x + 1) * 0.5f * kWidth);
        }
        EXPECT_NEAR(left, 28 + 10.0f * k, 1e-3) << "point " << k;
        EXPECT_NEAR(right, 36 + 10.0f * k, 1e-3) << "point " << k;
    }
    EXPECT_TRUE(std::any_of(anchors.items.begin(), anchors.items.end(), [&](const Anchor::AnchorItem& i) {
        return i.effectKey == part.get() && i.kind == Anchor::AnchorKind::kPath;
    }));
}

// ぼかし 2 on the 8 × 8 mask: two boxes of radius 1 a side grow it to 12 × 12, each axis weighted
// 1, 3, 6, 8, 9, … 9, 8, 6, 3, 1 ninths; the mix follows that ramp at the centre, across a frame edge and
// where only the ramp's tail reaches in, inverted or not.
TEST_F(PartEffectTest, TheSoftenedMaskMixesByItsRampAtTheFrameEdgesToo) {
    const float ramp[12] = {1 / 9.f, 3 / 9.f, 6 / 9.f, 8 / 9.f, 1, 1, 1, 1, 8 / 9.f, 6 / 9.f, 3 / 9.f, 1 / 9.f};
    const Image p = framePicture();
    const struct {
        const char* name;
        int x, y;
    } places[] = {{"at the centre", 0, 0},
                  {"across the right edge", 28, 14},
                  {"past the right edge", 36, 0},
                  {"past the top-left corner", -37, -23}};
    for (const auto& place : places)
        for (bool inverted : {false, true}) {
            SCOPED_TRACE(testing::Message() << place.name << (inverted ? ", inverted" : ""));
            TearDown();
            SetUp();
            build({.x = double(place.x), .y = double(place.y), .invert = inverted});
            setNumber(*object, L"ぼかし", 2, 0);
            const Image got = renderFrame();
            float worst = 0;
            for (std::uint32_t y = 0; y < 36; ++y)
                for (std::uint32_t x = 0; x < 64; ++x) {
                    const int u = int(x) - 26 - place.x, v = int(y) - 12 - place.y;
                    float m = u >= 0 && u < 12 && v >= 0 && v < 12 ? ramp[u] * ramp[v] : 0;
                    if (inverted) m = 1 - m;
                    const Px drawn = pixelOf(p, x, y), filtered = swapped(drawn), g = pixelOf(got, x, y);
                    for (int k = 0; k < 4; ++k)
                        worst = std::max(worst, std::abs(g[k] - (filtered[k] * m + drawn[k] * (1 - m))));
                }
            EXPECT_LT(worst, 0.01f);
            EXPECT_EQ(part->maskWidth, 12);
            EXPECT_EQ(part->maskHeight, 12);
        }
}

// A script filter in the chain may leave any number in the copy's placement: one past any image keeps the
// copy off the frame, which 背景 then leaves transparent, as it does for a copy moved by 100 (a place
// past the integers wrapped around to no offset and the copy showed where it was); no number counts 0.
class PartEffectScriptTest : public ScriptApiTest::ScriptFrame {};

TEST_F(PartEffectScriptTest, AScriptFilterPlacingTheCopyPastAnyImageLeavesItOffTheFrame) {
    const Image drawn = framePicture();
    const Image gone = uniform(64, 36, {0, 0, 0, 0});
    const Image shifted = picture(64, 36, [&](std::uint32_t x, std::uint32_t y) {
        return x < 10 ? Px{0, 0, 0, 0} : pixelOf(drawn, x - 10, y);
    });
    const struct {
        const char* script;
        const Image& frame;
    } cases[] = {
        {"obj.ox = 10", shifted}, {"obj.ox = 100", gone},        {"obj.ox = 1e30", gone}, {"obj.oy = -math.huge", gone},
        {"obj.cx = 1e30", gone},  {"obj.ox = 4294967296", gone}, {"obj.ox = 0/0", drawn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TearDown();
        SetUp();
        addObject(0, drawn);
        auto object = scene().createEmptyObject(1, 0, 99);
        object->effects.push_back(make(L"部分フィルタ"));
        object->effects.push_back(
            scriptEffect<Effect::ScriptFilter>(L"Api", std::string("--script:lua\n") + c.script + "\n"));
        refreshLanes();
        dynamic_cast<Effect::PartEffect&>(*object->effects[0]).mask.setFigureValue(0);
        EXPECT_TRUE(imagesMatch(renderFrame(), c.frame, kHalfRelative));
    }
}

}  // namespace

// Under a camera the objects waiting for the camera's depth-sorted drawing are drawn before the partial
// filter takes its copy, so its filters see them; an object on a layer below, also under the camera, is
// drawn after it, unfiltered.
TEST_F(PartEffectTest, UnderACameraTheObjectsAboveAreInTheCopyAndThoseBelowDrawAfter) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    const Image white = uniform(4, 4, {1, 1, 1, 1});
    auto above = addObject(1, white);
    setNumber(*above, L"X", -10);
    auto control = scene().createEmptyObject(2, 0, 99);
    control->effects.push_back(make(L"部分フィルタ"));
    std::shared_ptr<Effect::EffectBase> flip = make(L"反転");
    for (Effect::EffectItem* item : flip->items)
        if (item->name == L"左右反転") dynamic_cast<Effect::EffectItemCheck&>(*item).value = 1;
    control->effects.push_back(flip);
    auto below = addObject(3, white);
    setNumber(*below, L"X", -10);
    setNumber(*below, L"Y", 10);
    refreshLanes();
    auto setup = std::dynamic_pointer_cast<Effect::PartEffect>(control->effects[0]);
    ASSERT_NE(setup, nullptr);
    setup->mask.setFigureValue(0);
    // Mirrored across the frame: columns 20..23 become 40..43; the object below stays where it is.
    const Image want = placedOver(placedOver(backgroundImage(), white, 40, 16), white, 20, 26);
    EXPECT_TRUE(imagesMatch(renderFrame(), want, kHalfRelative));
}
