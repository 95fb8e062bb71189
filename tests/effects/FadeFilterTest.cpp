// フェード through the registered class: the factor of the object's alpha over (time, first and last
// frame, frame offset, イン, アウト) at 30 frames per second, and the image passing through untouched;
// and frames of a scene the program renders, in which an object that starts later fades from its own start.

#include <gtest/gtest.h>

#include <vector>

#include "DrawingFixture.h"
#include "edit/Scene.h"
#include "effects/FadeFilter.h"
#include "effects/FilterFixture.h"

namespace {

TEST(FadeFilterTest, TheAlphaFactorOverTheObjectsTime) {
    struct Case {
        const char* name;
        double time;
        std::int32_t first, last, offset;
        double in, out;
        double factor;
    };
    const std::vector<Case> cases = {
        {"the first frame", 0, 0, 90, 0, 0.5, 0.5, 0},
        {"half way into the fade in", 7.5, 0, 90, 0, 0.5, 0.5, 0.5},
        {"the middle", 45, 0, 90, 0, 0.5, 0.5, 1},
        {"half way into the fade out", 82.5, 0, 90, 0, 0.5, 0.5, 0.5},
        {"the last frame", 90, 0, 90, 0, 0.5, 0.5, 0},
        {"an object starting later", 115, 100, 190, 0, 1, 1, 0.5},
        {"a frame offset delays the fade in", 15, 0, 90, 6, 0.5, 0.5, 0.6},
        {"イン 0 switches the fade in off", 0, 0, 90, 0, 0, 0.5, 1},
        {"アウト 0 switches the fade out off", 90, 0, 90, 0, 0.5, 0, 1},
        // 1 second long with 1 second in and out: the smaller of the two factors.
        {"shorter than イン + アウト: the smaller factor", 9, 0, 30, 0, 1, 1, 0.3},
        {"shorter than イン + アウト, later", 24, 0, 30, 0, 1, 1, 0.2},
    };
    Edit::Scene scene(1, 0);
    scene.videoRate = 30;
    scene.videoScale = 1;
    const FilterTest::Image source = ShaderTest::makeImage(2, 1, {{0.5f, 0.25f, 0, 1}, {0.1f, 0.1f, 0.1f, 0.2f}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fade = FilterTest::instance<Effect::FadeFilter>();
        ASSERT_TRUE(fade);
        fade->fadeIn.setValue(c.in, 0);
        fade->fadeOut.setValue(c.out, 0);
        Render::RenderSection section;
        section.scene = &scene;
        section.object.firstFrame = c.first;
        section.object.lastFrame = c.last;
        section.frameOffset = c.offset;
        section.time = c.time;
        section.frame = static_cast<std::int32_t>(c.time);
        section.view.values[Render::SectionView::kAlpha] = 0.8f;
        const FilterTest::Image result = FilterTest::filter(*fade, source, section);
        EXPECT_NEAR(section.view.values[Render::SectionView::kAlpha], 0.8 * c.factor, 1e-5);
        EXPECT_TRUE(ShaderTest::imagesMatch(result, source, ShaderTest::kHalfAbsolute)) << "the image is untouched";
    }
}

using FilterTest::Image;

// The frames as the program renders them: a 16 × 8 picture at the centre of the 64 × 36 frame, on an object
// of frames 30 to 89 (two seconds at 30 frames per second) with フェード's イン and アウト of 0.5 seconds.
class FadeFilterFrame : public DrawTest::Drawing {};

TEST_F(FadeFilterFrame, AnObjectFadesFromItsOwnStartToItsOwnEnd) {
    const Image picture = DrawTest::checker(16, 8);
    auto object = scene().createEmptyObject(0, 30, 89);
    object->effects.push_back(std::make_shared<DrawTest::PictureInput>(picture));
    object->effects.push_back(make(L"標準描画"));
    object->effects.push_back(make(L"フェード"));
    refreshLanes();
    struct Case {
        std::int32_t frame;
        float factor;
    };
    // 6 frames (0.2 s) into イン, the middle, 6 frames before the end of アウト, and the last frame.
    for (const Case& c : {Case{30, 0}, Case{36, 0.4f}, Case{60, 1}, Case{83, 0.4f}, Case{89, 0}}) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        EXPECT_TRUE(ShaderTest::imagesMatch(renderFrame(c.frame),
                                            DrawTest::placedOver(backgroundImage(), picture, 24, 14, c.factor),
                                            ShaderTest::kHalfAbsolute));
    }
}

}  // namespace
