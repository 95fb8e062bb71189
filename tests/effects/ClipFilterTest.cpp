// クリッピング through the registered class: the kept area as a new image with the view's centre moved so
// the pixels stay on screen, the empty result, and the frame of a filter object with its margins in the
// scene's background colour.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "DrawingFixture.h"
#include "edit/Scene.h"
#include "effect/OutputView.h"
#include "effects/ClipFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "media/ResourceBuffer.h"

namespace {

using Effect::ClipFilter;
using Effect::OutputView;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;

// Every pixel different, so that a shifted copy shows.
Image numbered(std::uint32_t w, std::uint32_t h) {
    // Red carries the column and green the row in steps of 1/64, so a pixel at (5, 3) holds 5/64
    // and 3/64 and an offset shows in either direction. Up to 64 pixels a side, the width of the
    // frame used further down, the values stay below 1.
    Image image(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) image.set(x, y, half(float(x) / 64), half(float(y) / 64), 0.25f, 1);
    }
    return image;
}

// Copies the w × h rectangle whose top left corner is (x0, y0), as the tests' own idea of a crop.
// The rectangle has to lie inside the image, since the coordinates go to at() without a check
// here.
Image region(const Image& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h) {
    Image out(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const float* p = image.at(x0 + x, y0 + y);
            out.set(x, y, p[0], p[1], p[2], p[3]);
        }
    }
    return out;
}

// Pixels to cut from each edge. The defaults of 0 let a case name only the edges it cuts, as in
// {.left = 10}.
struct Margins {
    double top = 0, bottom = 0, left = 0, right = 0;
};

// The flag reads the other way round from what one may expect: with moveCenter off the filter
// shifts the view's centre so that the kept pixels stay in place, with it on the centre stays at 0
// and the kept area ends up in the middle.
std::shared_ptr<ClipFilter> clip(const Margins& m, bool moveCenter = false) {
    auto filter = FilterTest::instance<ClipFilter>();
    filter->top.setValue(m.top, 0);
    filter->bottom.setValue(m.bottom, 0);
    filter->left.setValue(m.left, 0);
    filter->right.setValue(m.right, 0);
    filter->moveCenter.value = moveCenter ? 1 : 0;
    return filter;
}

TEST(ClipFilterTest, KeepsTheAreaWhereItWasOnScreen) {
    const Image source = numbered(40, 12);
    struct Case {
        const char* name;
        Margins margins;
        bool moveCenter;
        std::uint32_t x0, y0, w, h;
        float centerX, centerY;
    };
    // The kept area starts at (left, top) and measures 40 - left - right by 12 - top - bottom; the
    // centre moves by half of right - left and half of bottom - top. For "every edge" that is 36 ×
    // 9 from (1, 2) with the centre at (3 - 1) / 2 = 1 and (1 - 2) / 2 = -0.5. The centre follows
    // the rounded amounts: 1.5 and 2.4 both count as 2, which gives 1 and -1.
    const std::vector<Case> cases = {
        {"左 10 shifts the centre by half of it", {.left = 10}, false, 10, 0, 30, 12, -5, 0},
        {"every edge", {.top = 2, .bottom = 1, .left = 1, .right = 3}, false, 1, 2, 36, 9, 1, -0.5f},
        {"amounts round to the nearest pixel", {.top = 1.5, .right = 2.4}, false, 0, 2, 38, 10, 1, -1},
        {"中心の位置を変更 leaves the centre", {.left = 10}, true, 10, 0, 30, 12, 0, 0},
        {"one column left", {.left = 20, .right = 19}, false, 20, 0, 1, 12, -0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new section for each case, so the centre checked below comes from this call alone.
        Render::RenderSection section;
        const Image out = FilterTest::filter(*clip(c.margins, c.moveCenter), source, section);
        EXPECT_TRUE(imagesMatch(out, region(source, c.x0, c.y0, c.w, c.h), kHalfAbsolute));
        EXPECT_FLOAT_EQ(section.view.values[OutputView::kCenterX], c.centerX);
        EXPECT_FLOAT_EQ(section.view.values[OutputView::kCenterY], c.centerY);
    }
}

TEST(ClipFilterTest, NothingToCutAndNothingLeft) {
    Render::RenderSection section;
    auto input = MediaTest::makeBuffer(numbered(8, 4));
    // The address is taken before the buffer is moved away; with no margins the very same buffer
    // has to come back, not an equal copy.
    const Media::ResourceBuffer* const address = input.get();
    std::unique_ptr<Media::ResourceBuffer> out;
    clip({})->filterVideo(out, section, std::move(input));
    EXPECT_EQ(out.get(), address);
    // Margins that add up to exactly the size already leave nothing (5 + 3 = 8 columns, 4 rows),
    // and so does a single one far wider than the image.
    for (const Margins& m : {Margins{.left = 5, .right = 3}, Margins{.top = 4}, Margins{.left = 100}}) {
        // In the first round out still holds the buffer passed through above, so it is emptied to
        // let the null check speak for this call.
        out.reset();
        clip(m)->filterVideo(out, section, MediaTest::makeBuffer(numbered(8, 4)));
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ClipFilterTest, InAFilterObjectTheMarginsShowTheBackground) {
    const Image source = numbered(10, 8);
    Edit::Scene scene(0, 0);
    scene.background = {0.25f, 0.5f, 0.75f, 1};
    Render::RenderSection section;
    section.scene = &scene;
    // This mode makes the filter paint the margins instead of returning a smaller image.
    section.filterObjectMode = 1;
    Image expected = source;
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 10; ++x) {
            // On 10 × 8 the kept columns are 2 to 8 (10 - 1 = 9 is the first one cut) and the kept
            // rows 1 to 4 (8 - 3 = 5 is the first one cut).
            if (x < 2 || x >= 9 || y < 1 || y >= 5) expected.set(x, y, 0.25f, 0.5f, 0.75f, 1);
        }
    }
    EXPECT_TRUE(imagesMatch(FilterTest::filter(*clip({.top = 1, .bottom = 3, .left = 2, .right = 1}), source, section),
                            expected, kHalfAbsolute));
    // The image keeps its size, so the centre has nothing to make up for, although left and right
    // differ.
    EXPECT_EQ(section.view.values[OutputView::kCenterX], 0.0f);
    // 6 + 4 takes all 10 columns: here the result is a full image of background, not the null of
    // an ordinary object.
    EXPECT_TRUE(imagesMatch(FilterTest::filter(*clip({.left = 6, .right = 4}), source, section),
                            ShaderTest::filledImage(10, 8, {0.25f, 0.5f, 0.75f, 1}), kHalfAbsolute));
}

TEST(ClipFilterTest, MarginsBeyondTheRangeCutNothingOrEverything) {
    const Image source = numbered(40, 12);
    static const FilterTest::FixedMovement negative(-10), huge(3.0e9);
    // A negative 左 cuts nothing from the left: the top margin alone is cut, the pixels stay on screen.
    auto filter = clip({.top = 2});
    filter->left.assignMovement(negative);
    Render::RenderSection section;
    const Image out = FilterTest::filter(*filter, source, section);
    EXPECT_TRUE(imagesMatch(out, region(source, 0, 2, 40, 10), kHalfAbsolute));
    // Had the -10 counted as a margin, the centre would stand at (0 + 10) / 2 = 5.
    EXPECT_FLOAT_EQ(section.view.values[OutputView::kCenterX], 0);
    EXPECT_FLOAT_EQ(section.view.values[OutputView::kCenterY], -1);
    // One far past any image leaves nothing.
    auto all = clip({});
    // 3.0e9 is above 2147483647, the largest signed 32-bit integer, so this also covers an amount
    // that does not fit one.
    all->right.assignMovement(huge);
    std::unique_ptr<Media::ResourceBuffer> nothing;
    Render::RenderSection other;
    all->filterVideo(nothing, other, MediaTest::makeBuffer(source));
    EXPECT_EQ(nothing, nullptr);
}

// The whole frame as the program renders it: a 16 × 8 picture stands at x 24..40, y 14..22 of the 64 × 36
// frame.
class ClipFilterFrame : public DrawTest::Drawing {
protected:
    // Adds a picture whose last effect is the clip filter, which is why effects.back() finds it.
    // ASSERT_NE returns without a value and cannot stand in a function that returns one, hence
    // EXPECT_NE followed by the early return.
    std::shared_ptr<Edit::Object> clipped(std::int32_t layer, const Image& image, const Margins& m, bool moveCenter) {
        auto object = addObject(layer, image, L"標準描画", {make(L"クリッピング")});
        auto filter = std::dynamic_pointer_cast<ClipFilter>(object->effects.back());
        EXPECT_NE(filter, nullptr);
        if (!filter) return object;
        filter->top.setValue(m.top, 0);
        filter->bottom.setValue(m.bottom, 0);
        filter->left.setValue(m.left, 0);
        filter->right.setValue(m.right, 0);
        filter->moveCenter.value = moveCenter ? 1 : 0;
        return object;
    }
};

TEST_F(ClipFilterFrame, CutPictureStaysOnScreenOrMovesToTheMiddle) {
    const Image source = numbered(16, 8);
    struct Case {
        const char* name;
        Margins margins;
        bool moveCenter;
        std::uint32_t x0, y0, w, h;
        int left, top;  // where the kept area lands in the frame
    };
    // A picture that stays put lands at (24 + left, 14 + top), so left 2 and top 1 give (26, 15).
    // A centred one lands at (32 - w / 2, 18 - h / 2) around the middle of the frame, so 8 × 4
    // gives (28, 16).
    for (const Case& c :
         {Case{"左 4 stays put", {.left = 4}, false, 4, 0, 12, 8, 28, 14},
          Case{"every edge stays put", {.top = 1, .bottom = 3, .left = 2, .right = 6}, false, 2, 1, 8, 4, 26, 15},
          Case{"中心の位置を変更 centres it", {.left = 4}, true, 4, 0, 12, 8, 26, 14},
          Case{"中心の位置を変更 on every edge",
               {.top = 1, .bottom = 3, .left = 2, .right = 6},
               true,
               2,
               1,
               8,
               4,
               28,
               16}}) {
        SCOPED_TRACE(c.name);
        // Without this the pictures of earlier cases would still be in the frame.
        scene().clear();
        clipped(0, source, c.margins, c.moveCenter);
        EXPECT_TRUE(imagesMatch(
            renderFrame(), DrawTest::placedOver(backgroundImage(), region(source, c.x0, c.y0, c.w, c.h), c.left, c.top),
            kHalfAbsolute));
    }
    // Nothing left: the object is not drawn at all.
    scene().clear();
    // 10 + 6 is the picture's whole width of 16.
    clipped(0, source, {.left = 10, .right = 6}, false);
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfAbsolute));
}

// A filter object cuts the frame below it: the frame keeps its size and its margins take the scene's
// background colour, or all of it when nothing is left.
TEST_F(ClipFilterFrame, FilterObjectMarginsTakeTheBackground) {
    const Image picture = numbered(kWidth, kHeight);
    const Margins margins{.top = 3, .bottom = 5, .left = 7, .right = 2};
    // The right and bottom ends are exclusive. In the second case 20 + 16 covers all 36 rows, and
    // its empty rectangle keeps the copying loops below from running, so the expected frame is
    // background throughout.
    for (const auto& [name, m, keptLeft, keptTop, keptRight, keptBottom] :
         {std::tuple{"margins", margins, 7u, 3u, kWidth - 2, kHeight - 5},
          std::tuple{"nothing left", Margins{.top = 20, .bottom = 16}, 0u, 0u, 0u, 0u}}) {
        SCOPED_TRACE(name);
        scene().clear();
        addObject(0, picture);
        auto owner = scene().createEmptyObject(1, 0, 99);
        // The filter object's own effect goes in first and the clip filter after it, so that
        // effects.back() below is the clip filter.
        owner->effects.push_back(make(L"フィルタオブジェクト"));
        owner->effects.push_back(make(L"クリッピング"));
        auto filter = std::dynamic_pointer_cast<ClipFilter>(owner->effects.back());
        ASSERT_NE(filter, nullptr);
        filter->top.setValue(m.top, 0);
        filter->bottom.setValue(m.bottom, 0);
        filter->left.setValue(m.left, 0);
        filter->right.setValue(m.right, 0);
        refreshLanes();
        // Starts as background everywhere; the loops then put back the part of the picture that
        // the margins leave, at its old position.
        Image expected = DrawTest::uniform(kWidth, kHeight, background);
        for (std::uint32_t y = keptTop; y < keptBottom; ++y) {
            for (std::uint32_t x = keptLeft; x < keptRight; ++x) {
                const float* p = picture.at(x, y);
                expected.set(x, y, p[0], p[1], p[2], p[3]);
            }
        }
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfAbsolute));
    }
}

}  // namespace
