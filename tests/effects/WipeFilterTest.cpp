// ワイプ: the progress over the object's in and out periods, and the mask of the render resources'
// transition list applied to the object's image (multiplied, or erased when inverted); and frames of a scene
// the program renders, in which an object that starts later is wiped from its own start to its own end.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "effects/FixedMovement.h"
#include "effects/WipeFilter.h"

namespace {

using DrawTest::Image;
using Effect::WipeFilter;

TEST(WipeFilterProgressTest, RevealsAtTheStartAndHidesAtTheEnd) {
    struct Case {
        const char* name;
        double sinceStart, toEnd;
        float in, out;
        float ratio;
        bool inverted;
    };
    // A 3-second object; the in period inverts, the out period does not.
    const std::vector<Case> cases = {
        {"first frame", 0, 3, 0.5f, 0.5f, 0, true},
        {"a quarter second in", 0.25, 2.75, 0.5f, 0.5f, 0.5f, true},
        {"the middle is untouched", 1.5, 1.5, 0.5f, 0.5f, 1, false},
        {"a quarter second before the end", 2.75, 0.25, 0.5f, 0.5f, 0.5f, false},
        {"the last frame", 3, 0, 0.5f, 0.5f, 0, false},
        {"イン 0 shows the first frame whole", 0, 3, 0, 0.5f, 1, false},
        {"アウト 0 shows the last frame whole", 3, 0, 0.5f, 0, 1, false},
        // A short object: both periods apply, the smaller ratio and its own inversion win.
        {"overlap, the out period smaller", 0.3, 0.1, 0.5f, 0.5f, 0.2f, false},
        {"overlap, the in period smaller", 0.1, 0.3, 0.5f, 0.5f, 0.2f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WipeFilter::Progress p = WipeFilter::progressAt(c.sinceStart, c.toEnd, c.in, c.out, true, false);
        EXPECT_NEAR(p.ratio, c.ratio, 1e-6f);
        EXPECT_EQ(p.inverted, c.inverted);
    }
}

class WipeFilterTest : public DrawTest::Drawing {
protected:
    // The wipe on a 16 × 16 image of a 3-second object (frames 0 to 90 at 30 fps) at a frame.
    Image wipe(double frame, std::int32_t type, bool invertIn = false, double blur = 0,
               const Effect::MovementBase* blurScript = nullptr, const std::function<void(WipeFilter&)>& adjust = {}) {
        auto filter = std::dynamic_pointer_cast<WipeFilter>(make(WipeFilter::registryName));
        EXPECT_NE(filter, nullptr);
        if (!filter) return Image();
        filter->type.value = type;
        filter->blur.setValue(blur, 0);
        if (blurScript) filter->blur.assignMovement(*blurScript);
        filter->invertIn.value = invertIn ? 1 : 0;
        if (adjust) adjust(*filter);
        Render::RenderSection section;
        section.scene = &scene();
        section.object.firstFrame = 0;
        section.object.lastFrame = 90;
        section.time = frame;
        section.frame = static_cast<std::int32_t>(frame);
        section.frameOffset = frameOffset;
        std::unique_ptr<Media::ResourceBuffer> out;
        filter->filterVideo(out, section, MediaTest::makeBuffer(kSource));
        return out ? MediaTest::readImage(*out) : Image();
    }
    // The section's frame offset (a section drawn for a later start of the object).
    std::int32_t frameOffset = 0;
    static inline const Image kSource = DrawTest::uniform(16, 16, {0.5f, 0.25f, 1, 1});
    static constexpr std::int32_t kCircle = 0;      // ワイプ(円)
    static constexpr std::int32_t kHorizontal = 3;  // ワイプ(横)
};

float meanAlpha(const Image& image) {
    double sum = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) sum += image.at(x, y)[3];
    return static_cast<float>(sum / (image.width * image.height));
}

TEST_F(WipeFilterTest, TheMaskFollowsTheTime) {
    ASSERT_EQ(scene().videoRate, 30);
    ASSERT_EQ(scene().videoScale, 1);
    EXPECT_NEAR(meanAlpha(wipe(0, kHorizontal)), 0, 1e-3f);
    EXPECT_TRUE(GpuTest::imagesMatch(wipe(45, kHorizontal), kSource, GpuTest::kHalfAbsolute));
    EXPECT_NEAR(meanAlpha(wipe(7.5, kHorizontal)), 0.5f, 0.04f);
    EXPECT_NEAR(meanAlpha(wipe(86.25, kHorizontal)), 0.25f, 0.04f);
    EXPECT_NEAR(meanAlpha(wipe(90, kHorizontal)), 0, 1e-3f);
}

// The section's frame offset moves the start of the in period; the out period still ends at the object's
// last frame.
TEST_F(WipeFilterTest, TheFrameOffsetMovesOnlyTheInPeriod) {
    frameOffset = 15;
    EXPECT_NEAR(meanAlpha(wipe(15, kHorizontal)), 0, 1e-3f);
    EXPECT_NEAR(meanAlpha(wipe(22.5, kHorizontal)), 0.5f, 0.04f);
    EXPECT_TRUE(GpuTest::imagesMatch(wipe(45, kHorizontal), kSource, GpuTest::kHalfAbsolute));
    EXPECT_NEAR(meanAlpha(wipe(86.25, kHorizontal)), 0.25f, 0.04f);
}

TEST_F(WipeFilterTest, InvertedTheOtherSideShows) {
    // Inverted, the progress turns round and the mask erases: at a quarter of the period a quarter shows,
    // on the side the plain wipe reaches last.
    const Image plain = wipe(3.75, kHorizontal), inverted = wipe(3.75, kHorizontal, true);
    ASSERT_EQ(inverted.width, 16u);
    EXPECT_NEAR(meanAlpha(plain), 0.25f, 0.04f);
    EXPECT_NEAR(meanAlpha(inverted), 0.25f, 0.04f);
    for (std::uint32_t x = 0; x < 16; ++x) {
        // Where the plain wipe shows, the inverted one does not.
        EXPECT_LT(plain.at(x, 8)[3] * inverted.at(x, 8)[3], 0.26f) << x;
    }
}

// At the first frame a shape wipe's figure has no size: the image is hidden without drawing a mask, whatever
// the blur; a frame later the figure shows in the middle.
TEST_F(WipeFilterTest, AShapeOfNoSizeHidesTheImageWithoutAMask) {
    const Image hidden = DrawTest::uniform(16, 16, {0, 0, 0, 0});
    for (const double blur : {0.0, 5.0}) {
        SCOPED_TRACE(blur);
        EXPECT_TRUE(GpuTest::imagesMatch(wipe(0, kCircle, false, blur), hidden, GpuTest::kHalfAbsolute));
        const Image opening = wipe(3, kCircle, false, blur);
        EXPECT_GT(opening.at(8, 8)[3], 0.25f);
        EXPECT_EQ(opening.at(0, 0)[3], 0.0f);
    }
}

// A script may move the blur anywhere: no number softens as 0 does and far below zero as 0 (it wrapped
// round to a blur of hundreds of millions of pixels); far above the range it softens as the most a count
// is held at, rather than wrapping round to a negative blur, and an infinite one as the row's largest.
TEST_F(WipeFilterTest, ABlurFarPastTheRangeActsAsTheNearestSoundOne) {
    struct Case {
        double moved, reference;
    };
    for (const Case& c : {Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{-1.0e12, 0}, Case{1.0e12, 16777216.0},
                          Case{std::numeric_limits<double>::infinity(), 100}}) {
        SCOPED_TRACE(c.moved);
        const FilterTest::FixedMovement script(c.moved), reference(c.reference);
        for (const std::int32_t type : {kCircle, kHorizontal}) {
            SCOPED_TRACE(type);
            const Image expected = wipe(7.5, type, false, 0, &reference);
            ASSERT_EQ(expected.width, 16u);
            EXPECT_TRUE(GpuTest::imagesMatch(wipe(7.5, type, false, 0, &script), expected, GpuTest::kHalfAbsolute));
        }
    }
}

TEST_F(WipeFilterTest, ATypeOutsideTheListLeavesTheImage) {
    const auto outside = static_cast<std::int32_t>(resources->transitions.size());
    EXPECT_TRUE(GpuTest::imagesMatch(wipe(7.5, outside), kSource, GpuTest::kHalfAbsolute));
}

// A script may move イン or アウト to any number: one that is no number is no period, as 0 is, and an
// infinite one lasts as long as the row's end, rather than hiding the object for its whole length.
TEST_F(WipeFilterTest, AnInOrOutPeriodAScriptMovesFarOutActsAsASoundOne) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Effect::EffectItemNumber WipeFilter::*row;
        double moved, reference;
        double frame;
    };
    const std::vector<Case> cases = {
        {"イン no number", &WipeFilter::in, kNaN, 0, 7.5},
        {"イン infinite", &WipeFilter::in, kInf, 10, 45},
        {"イン infinite below zero", &WipeFilter::in, -kInf, 0, 7.5},
        {"アウト no number", &WipeFilter::out, kNaN, 0, 82.5},
        {"アウト infinite", &WipeFilter::out, kInf, 10, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.moved);
        const Image moved = wipe(c.frame, kHorizontal, false, 0, nullptr,
                                 [&](WipeFilter& filter) { (filter.*c.row).assignMovement(script); });
        const Image expected = wipe(c.frame, kHorizontal, false, 0, nullptr,
                                    [&](WipeFilter& filter) { (filter.*c.row).setValue(c.reference, 0); });
        ASSERT_EQ(expected.width, 16u);
        EXPECT_GT(meanAlpha(expected), 0.05f) << "the reference shows something";
        EXPECT_TRUE(GpuTest::imagesMatch(moved, expected, GpuTest::kHalfAbsolute));
    }
}

// Frames as the program renders them: a white 16 × 16 picture at the frame's centre, on an object of frames
// 30 to 119 (three seconds at 30 frames per second) with ワイプ(横) and the default イン and アウト of half a
// second. The walk's own section times the periods from the object's own first and last frames.
class WipeFilterFrame : public DrawTest::Drawing {};

TEST_F(WipeFilterFrame, AnObjectIsRevealedFromItsOwnStartAndHiddenUpToItsOwnEnd) {
    const Image picture = DrawTest::uniform(16, 16, {1, 1, 1, 1});
    auto object = scene().createEmptyObject(0, 30, 119);
    auto input = std::make_shared<DrawTest::PictureInput>(picture);
    inputs.push_back(input);
    object->effects.push_back(input);
    object->effects.push_back(make(L"標準描画"));
    auto wipe = std::dynamic_pointer_cast<WipeFilter>(make(WipeFilter::registryName));
    ASSERT_NE(wipe, nullptr);
    wipe->type.value = 3;  // ワイプ(横)
    wipe->blur.setValue(0, 0);
    object->effects.push_back(wipe);
    refreshLanes();
    // The share of the picture's pixels that show: how far the white lies over the background.
    const auto shown = [&](std::int32_t frame) {
        const Image image = renderFrame(frame);
        EXPECT_EQ(image.width, kWidth);
        if (image.width != kWidth) return -1.0;
        double sum = 0;
        const int left = (int(kWidth) - 16) / 2, top = (int(kHeight) - 16) / 2;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 16; ++x)
                sum += (image.at(std::uint32_t(x), std::uint32_t(y))[0] - background[0]) / (1 - background[0]);
        return sum / 256;
    };
    struct Case {
        std::int32_t frame;
        double share;
    };
    // The first frame, a quarter second in, the middle, a quarter second before the last frame, the last.
    for (const Case& c : {Case{30, 0}, Case{37, 7.0 / 15}, Case{75, 1}, Case{112, 7.0 / 15}, Case{119, 0}}) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        EXPECT_NEAR(shown(c.frame), c.share, 0.07);
    }
    // イン 0: whole from the first frame.
    wipe->in.setValue(0, 0);
    EXPECT_NEAR(shown(30), 1, 1e-3);
}

}  // namespace
