// 領域拡張 on tiny images: each side grows by its rounded number of pixels, transparent or, with
// 塗りつぶし, the edge pixels repeated outwards; nothing to add hands the image on as it is.

#include <gtest/gtest.h>

#include <vector>

#include "ScriptRegistryFixture.h"
#include "edit/Scene.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "effect/Movements.h"
#include "effects/BasicExpand.h"
#include "effects/EffectCatalogue.h"
#include "effects/ImageFilterHarness.h"
#include "media/ResourceBuffer.h"

namespace {

using namespace ShaderTest;

// 2 x 2, four different pixels, one half transparent.
const Image kSource = makeImage(2, 2, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0.5f, 0.5f}, {1, 1, 1, 1}});

struct Sides {
    double top = 0, bottom = 0, left = 0, right = 0;
    bool fill = false;
};

// The reference: each output pixel reads the source at p - (left, top), outside transparent or clamped.
Image expected(int t, int b, int l, int r, bool fill) {
    Image out(kSource.width + l + r, kSource.height + t + b);
    for (int y = 0; y < int(out.height); ++y) {
        for (int x = 0; x < int(out.width); ++x) {
            const Px p = fill ? pixelClamped(kSource, x - l, y - t) : pixel(kSource, x - l, y - t);
            out.set(x, y, p[0], p[1], p[2], p[3]);
        }
    }
    return out;
}

struct Case {
    const char* name;
    Sides sides;
    int t, b, l, r;  // the whole pixels expected; all 0: the input handed on
};

TEST(BasicExpandTest, SidesGrowByWholePixels) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const std::vector<Case> cases = {
        {"one side, transparent", {.top = 2}, 2, 0, 0, 0},
        {"all sides, transparent", {.top = 1, .bottom = 2, .left = 3, .right = 1}, 1, 2, 3, 1},
        {"塗りつぶし repeats the edges", {.top = 1, .bottom = 2, .left = 3, .right = 1, .fill = true}, 1, 2, 3, 1},
        {"塗りつぶし on the left only", {.left = 2, .fill = true}, 0, 0, 2, 0},
        {"nothing to add", {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect::BasicExpand filter;
        filter.top.setValue(c.sides.top, 0);
        filter.bottom.setValue(c.sides.bottom, 0);
        filter.left.setValue(c.sides.left, 0);
        filter.right.setValue(c.sides.right, 0);
        filter.fill.value = c.sides.fill ? 1 : 0;
        const ImageFilterTest::Result result = ImageFilterTest::runFilter(filter, kSource);
        EXPECT_EQ(result.sameBuffer, c.t + c.b + c.l + c.r == 0);
        EXPECT_TRUE(imagesMatch(result.image, expected(c.t, c.b, c.l, c.r, c.sides.fill), kHalfRelative));
    }
}

// A moving 上 passes through fractions: below a half it rounds to no pixel and the input goes on as it is,
// from a half on it adds a row.
TEST(BasicExpandTest, MovingSidesRoundToWholePixels) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    ShaderTest::shaders();
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 10);
    Effect::BasicExpand filter;
    filter.top.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
    filter.top.setValue(0, 0);
    filter.top.setValue(1, 1);
    struct Row {
        int frame;
        double value;
        std::uint32_t height;
    };
    for (const Row& row : {Row{4, 0.4, 2}, Row{6, 0.6, 3}}) {
        SCOPED_TRACE(row.frame);
        Render::RenderSection section;
        section.frame = row.frame;
        section.time = row.frame;
        section.setCurrentObject(object);
        ASSERT_NEAR(filter.top.getValue(section), row.value, 1e-9);
        auto input = MediaTest::makeBuffer(kSource);
        Media::ResourceBuffer* const sent = input.get();
        std::unique_ptr<Media::ResourceBuffer> out;
        filter.filterVideo(out, section, std::move(input));
        ASSERT_TRUE(out);
        EXPECT_EQ(out.get() == sent, row.height == kSource.height);
        EXPECT_TRUE(imagesMatch(MediaTest::readImage(*out), expected(int(row.height - kSource.height), 0, 0, 0, false),
                                kHalfRelative));
    }
}

// A track script may give a side any value, also one below the items' minimum: a side below nothing adds
// no pixels, with every side below nothing the input goes on as it is, and the other sides still grow.
class BasicExpandScriptedTest : public RegistryTest::ScriptRegistryFixture {};

TEST_F(BasicExpandScriptedTest, SidesBelowNothingAddNothing) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    ShaderTest::shaders();
    startScripts();
    dir.write("script.tra2", "@下回る\n--script:lua\nreturn -1.6\n");
    step(&Effect::EffectCatalogue::registerEffects);
    build();
    Effect::MovementBase& scripted = *registry->findMovement(L"下回る").movement;
    Edit::Scene scene(0, 0);
    auto object = scene.createEmptyObject(0, 0, 10);
    struct Row {
        const char* name;
        bool allScripted;  // else only 上 is scripted and 下 is 2
        int bottomRows;    // the rows expected below the input; 0: the input handed on
    };
    for (const Row& row : {Row{"every side below nothing", true, 0}, Row{"上 below nothing, 下 2", false, 2}}) {
        SCOPED_TRACE(row.name);
        std::shared_ptr<Effect::EffectBase> made = registry->createEffect(L"領域拡張");
        ASSERT_TRUE(made);
        auto& filter = dynamic_cast<Effect::BasicExpand&>(*made);
        for (Effect::EffectItemNumber* side : {&filter.top, &filter.bottom, &filter.left, &filter.right}) {
            if (row.allScripted || side == &filter.top) side->setMovement(scripted, object->getObjectFrames());
        }
        if (!row.allScripted) filter.bottom.setValue(2, 0);
        Render::RenderSection section;
        section.frame = 3;
        section.time = 3;
        section.setCurrentObject(object);
        ASSERT_NEAR(filter.top.getValue(section), -1.6, 1e-9);
        auto input = MediaTest::makeBuffer(kSource);
        Media::ResourceBuffer* const sent = input.get();
        std::unique_ptr<Media::ResourceBuffer> out;
        filter.filterVideo(out, section, std::move(input));
        ASSERT_TRUE(out);
        EXPECT_EQ(out.get() == sent, row.bottomRows == 0);
        EXPECT_TRUE(imagesMatch(MediaTest::readImage(*out), expected(0, row.bottomRows, 0, 0, false), kHalfRelative));
    }
}

}  // namespace
