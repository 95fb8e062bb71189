/*
 * Checks the colour circle's geometry, drawing and hit testing, the palette's cell mapping, and
 * the colour window from pointer or slider down to the item. The circle and cell tests call plain
 * functions on their own buffers, while the window tests work inside the fixture's run() on one
 * shared window singleton. Those set a target, change the colour by a slider, pick, swap or
 * setColor with applyColor, then compare the item's bytes, the window's working and earlier
 * colours and the number of undo steps. Step counts are taken just before the action under test,
 * and recorded menus are drained first, so that older ones are not counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "SettingProgramFixture.h"
#include "component/setting/ColorCircle.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItemColor.h"
#include "platform/ui/TestHooks.h"
#include "system/Color.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"

namespace {

namespace Circle = Component::ColorCircle;
using SettingTest::SettingProgram;
using ColorWindowTest = SettingProgram;

// Steps four bytes per pixel from the start of row y, in the order red, green, blue, alpha.
// Coordinates count from the image's own corner, not the control's, and x must stay within the row
// because nothing here checks it.
const std::uint8_t* pixel(const Media::ImageBuffer& image, std::int32_t x, std::int32_t y) {
    return image.row(static_cast<std::uint32_t>(y)) + x * 4;
}

TEST(ColorCircleTest, GeometryAndImageFollowTheFormulasAtDiameter32) {
    // A 34-pixel control gives D = 32, T = 4, Q = floor(24 × 0.7071) − 4 = 12, offset 10.
    const Circle::Geometry g = Circle::layout(34, 40);
    // The circle is centred in the control: x0 = (34 − 32) / 2 = 1 and y0 = (40 − 32) / 2 = 4. The
    // square is centred in the circle the same way, offset = (32 − 12) / 2 = 10.
    EXPECT_EQ(g.D, 32);
    EXPECT_EQ(g.T, 4);
    EXPECT_EQ(g.Q, 12);
    EXPECT_EQ(g.offset, 10);
    EXPECT_EQ(g.x0, 1);
    EXPECT_EQ(g.y0, 4);
    Media::ImageBuffer image{Media::ImageFormat::kRGBA};
    // The hue (0, red) colours the square, and the base angle (60) turns the ring; the two are
    // independent, which is why the square is red while the ring's top is yellow.
    Circle::buildImage(image, g, 0.0f, 60);
    // The square: top-right the pure hue (red), bottom black, top-left white.
    const std::uint8_t* topRight = pixel(image, g.offset + g.Q - 1, g.offset);
    // The square covers pixels 10 to 21 on both axes, since 10 + 12 − 1 = 21, so this sample is
    // its last column in its first row.
    EXPECT_EQ((std::array<int, 4>{topRight[0], topRight[1], topRight[2], topRight[3]}),
              (std::array<int, 4>{255, 0, 0, 255}));
    const std::uint8_t* topLeft = pixel(image, g.offset, g.offset);
    EXPECT_EQ((std::array<int, 3>{topLeft[0], topLeft[1], topLeft[2]}), (std::array<int, 3>{255, 255, 255}));
    const std::uint8_t* bottom = pixel(image, g.offset + 5, g.offset + g.Q - 1);
    EXPECT_EQ((std::array<int, 3>{bottom[0], bottom[1], bottom[2]}), (std::array<int, 3>{0, 0, 0}));
    // Inside the hole and outside the ring: transparent.
    EXPECT_EQ(pixel(image, 16, 8)[3], 0);
    // Row 8 lies between the ring, which is 4 pixels thick, and the square, which starts at row
    // 10; the corner (0, 0) is outside the inscribed circle.
    EXPECT_EQ(pixel(image, 0, 0)[3], 0);
    // The top of the ring, base 60: yellow; an edge pixel is premultiplied (no channel above alpha).
    const std::uint8_t* top = pixel(image, 16, 1);
    EXPECT_EQ(top[3], 255);
    EXPECT_GT(top[0], 200);
    EXPECT_GT(top[1], 200);
    EXPECT_LT(top[2], 60);
    // Row 0 grazes the circle's outer edge, so it holds partly covered pixels as well as clear
    // ones; where alpha is 0, the colour channels must be 0 too.
    for (std::int32_t x = 0; x < g.D; ++x) {
        const std::uint8_t* p = pixel(image, x, 0);
        EXPECT_LE(std::max({p[0], p[1], p[2]}), p[3]);
    }
}

TEST(ColorCircleTest, TheRingsHueAtTheFourSidesFollowsTheBaseAngleAndBases0And360DrawAlike) {
    const Circle::Geometry g = Circle::layout(102, 102);
    const double c = g.D / 2.0;
    // The sides go clockwise from the top. The base angle is the hue at the top and a quarter turn
    // adds 90 degrees, so base 60 gives 60, 150, 240 and 330.
    const struct {
        double x, y, degrees;
    } sides[] = {{c, 1, 60}, {g.D - 1.0, c, 150}, {c, g.D - 1.0, 240}, {1, c, 330}};
    for (const auto& side : sides) {
        // Starts outside the valid range of 0 to 1, so a call that returned true without writing a
        // hue would fail the comparison.
        float hue = -1;
        ASSERT_TRUE(Circle::ringHue(g, g.x0 + side.x, g.y0 + side.y, 60, hue));
        EXPECT_NEAR(hue * 360, side.degrees, 1e-3) << side.x << "," << side.y;
    }
    float unchanged = 0.5f;
    // The centre belongs to the square, not to the ring, so there is no hue to report there.
    EXPECT_FALSE(Circle::ringHue(g, g.x0 + c, g.y0 + c, 60, unchanged));
    Media::ImageBuffer zero{Media::ImageFormat::kRGBA}, full{Media::ImageFormat::kRGBA};
    Circle::buildImage(zero, g, 0.3f, 0);
    Circle::buildImage(full, g, 0.3f, 360);
    EXPECT_EQ(0, std::memcmp(zero.data(), full.data(), zero.size));
    // A hue change repaints the square alone: the same pixels as a whole new image.
    Circle::buildSquare(zero, g, 0.7f);
    // Base 0 matches the ring already in the other buffer. Comparing the whole buffers therefore
    // also proves that buildSquare left the ring and the clear pixels alone.
    Circle::buildImage(full, g, 0.7f, 0);
    EXPECT_EQ(0, std::memcmp(zero.data(), full.data(), zero.size));
    // Puts the reference back to hue 0.3 and base 360, the value that 100000 is clamped to, so the
    // comparison below depends on the clamp alone.
    Circle::buildImage(full, g, 0.3f, 360);
    // An angle past 360 from the settings is clamped instead of giving a negative sector.
    Media::ImageBuffer large{Media::ImageFormat::kRGBA};
    Circle::buildImage(large, g, 0.3f, 100000);
    EXPECT_EQ(0, std::memcmp(large.data(), full.data(), full.size));
}

// What the ring shows at a point is the hue a press there picks, for any whole-degree base angle (also ones
// that are no multiple of a sector) and an odd diameter.
TEST(ColorCircleTest, TheRingShowsTheHueAPressOnItPicks) {
    const Circle::Geometry g = Circle::layout(85, 85);
    ASSERT_EQ(g.D % 2, 1);
    // With an odd diameter the centre falls on a half pixel, where rounding differs most easily
    // between drawing and picking. The samples run along the middle of the ring's thickness, away
    // from its softened edges.
    const double c = g.D / 2.0, middle = c - g.T / 2.0;
    for (std::int32_t base : {0, 45, 60, 137, 359}) {
        Media::ImageBuffer image{Media::ImageFormat::kRGBA};
        Circle::buildImage(image, g, 0.5f, base);
        for (std::int32_t step = 0; step < 24; ++step) {
            // Takes 24 samples 15 degrees apart. The extra 0.1 radian, about 5.7 degrees, keeps
            // them off the axes and off the sector borders that bases 0, 45 and 60 put on
            // multiples of 15.
            const double angle = step * std::numbers::pi / 12 + 0.1;
            // The angle is measured clockwise from the top, hence sine for x and a subtracted
            // cosine for y, which grows downwards.
            const auto x = static_cast<std::int32_t>(std::lround(c + middle * std::sin(angle)));
            const auto y = static_cast<std::int32_t>(std::lround(c - middle * std::cos(angle)));
            const std::uint8_t* p = pixel(image, x, y);
            // Channels are premultiplied, so they equal the ring's colour itself just where alpha
            // is 255.
            ASSERT_EQ(p[3], 255) << base << " at " << x << "," << y;
            const System::Color::HSV shown = System::Color::rgbToHsv(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
            float picked = -1;
            // ringHue takes control coordinates, so the circle's origin is added to the image
            // position that pixel() used.
            ASSERT_TRUE(Circle::ringHue(g, g.x0 + x, g.y0 + y, base, picked));
            // Hue is circular, so the shorter way round counts: 0.9995 and 0.0003 are 359.712
            // degrees apart one way but 0.288 the other, which passes the limit of 0.5.
            const double apart = std::fmod(std::abs(shown.hue - picked) * 360, 360);
            EXPECT_LT(std::min(apart, 360 - apart), 0.5) << base << " at " << x << "," << y;
        }
    }
}

TEST(ColorCircleTest, PressesReachEightPixelsBeyondTheRingAndSmallControlsHitNothing) {
    const Circle::Geometry g = Circle::layout(102, 102);
    const std::int32_t cx = g.x0 + g.D / 2;
    // A press just outside the ring still counts as the ring: 8 pixels above its top edge hits, 9
    // misses.
    EXPECT_EQ(Circle::hitZone(g, cx, g.y0 - 8), Circle::kRing);
    EXPECT_EQ(Circle::hitZone(g, cx, g.y0 - 9), Circle::kNone);
    EXPECT_EQ(Circle::hitZone(g, cx, g.y0 + g.D / 2), Circle::kSquare);
    // Q of 0 and of 1 (no square to map over): nothing drawn or hit.
    for (std::int32_t size : {10, 12}) {
        // A layout that is too small reports D = 0, and hitZone then gives kNone even for a press
        // in the middle of the control.
        const Circle::Geometry small = Circle::layout(size, size);
        EXPECT_EQ(small.D, 0) << size;
        EXPECT_EQ(Circle::hitZone(small, size / 2, size / 2), Circle::kNone) << size;
    }
    // Arbitrary starting values that differ from each other: squarePoint must leave both outputs
    // untouched when the layout has no square, so the caller keeps its earlier saturation and
    // value.
    float s = 0.25f, v = 0.75f;
    Circle::squarePoint(Circle::layout(12, 12), 5, 5, s, v);
    EXPECT_EQ(s, 0.25f);
    EXPECT_EQ(v, 0.75f);
}

// Columns and rows are eighths of the control's size, and the index is row × 8 + column. At 80 ×
// 80 a cell is 10 pixels wide, so (10, 10) is column 1, row 1, giving 1 × 8 + 1 = 9.
TEST(PaletteCellTest, CellsMapByEighthsAndClampAtTheEdges) {
    using Palette = Component::EffectColorPaletteControl;
    EXPECT_EQ(Palette::cellAt(0, 0, 80, 80), 0);
    EXPECT_EQ(Palette::cellAt(79, 0, 80, 80), 7);
    EXPECT_EQ(Palette::cellAt(10, 10, 80, 80), 9);
    EXPECT_EQ(Palette::cellAt(79, 79, 80, 80), 63);
    // Points outside are pulled to the nearest edge cell: x = 200 becomes column 7 and y = −5
    // becomes row 0, giving index 7. A drag that leaves the grid thus still has a cell.
    EXPECT_EQ(Palette::cellAt(200, -5, 80, 80), 7);
}

// Gives the one window shared by the whole program, so two calls within a test reach the same
// state.
Component::EffectColorSettingComponent& colorWindow() {
    return *System::Singleton<Component::EffectColorSettingComponent>::instance();
}

TEST_F(ColorWindowTest, EqualBytesKeepTheColourAndBlackKeepsHueAndSaturation) {
    run([&] {
        auto& w = colorWindow();
        w.setColor({0.2f, 0.4f, 0.6f, 1});
        const float hue = w.hue, saturation = w.saturation;
        // 0.2 and 0.201 scale to about 51.0 and 51.3, both byte 51. setColor takes that as no
        // change and keeps the stored float, which is why the next line can compare exactly.
        w.setColor({0.2f + 0.001f, 0.4f, 0.6f, 1});  // the same bytes
        EXPECT_EQ(w.currentColor[0], 0.2f);
        // Black defines neither a hue nor a saturation, and a grey defines no hue. The window
        // keeps the last values for what the new colour leaves undefined, so a colour taken down
        // to black can be brought up again in the same hue.
        w.setColor({0, 0, 0, 1});
        EXPECT_EQ(w.value, 0.0f);
        EXPECT_EQ(w.hue, hue);
        EXPECT_EQ(w.saturation, saturation);
        w.setColor({0.5f, 0.5f, 0.5f, 1});  // a grey keeps the hue
        EXPECT_EQ(w.hue, hue);
        EXPECT_EQ(w.saturation, 0.0f);
    });
}

TEST_F(ColorWindowTest, OneSliderGestureOnThreeSelectedObjectsIsOneStepAndTheSwapRestoresBothColours) {
    run([&] {
        auto& w = colorWindow();
        const auto a = createObject(L"テキスト", 0);
        const auto b = createObject(L"テキスト", 1);
        const auto c = createObject(L"テキスト", 2);
        const auto other = createObject(L"図形", 3);
        // All four objects are selected, the figure included, to show that selection alone does
        // not bring an object along.
        for (const auto& o : {a, b, c, other}) edit->selectObject(o, false);
        auto& item = SettingProgram::item<Effect::EffectItemColor>(*a, L"テキスト", L"文字色");
        // The last argument asks for the same item of the other selected objects as well.
        // sameItemEffects then holds b and c but not a, whose item is the target itself; the label
        // gets its suffix for several objects.
        w.setTarget(a, &item, true);
        EXPECT_FALSE(w.isHidden());
        ASSERT_EQ(w.target.sameItemEffects.size(), 2u) << scene().selection.objects.size();  // not the figure
        EXPECT_EQ(w.getTargetLabel(), L"テキスト [文字色] (複数)");

        const std::size_t before = undoSteps();
        auto& red = *w.rgbInput.sliders[0];
        // Begin, change and end stand for one drag. The value changes twice, to 200 and then 128,
        // but everything between begin and end must be recorded as a single step.
        red.beginChangeCallback(red);
        for (double v : {200.0, 128.0}) {
            red.setValue(v);
            red.changeCallback(red);
        }
        red.endChangeCallback(red);
        EXPECT_EQ(undoSteps(), before + 1);
        for (const auto& o : {a, b, c})
            EXPECT_EQ((SettingProgram::item<Effect::EffectItemColor>(*o, L"テキスト", L"文字色").red), 128);
        // The HSV sliders show the converted colour.
        EXPECT_NEAR(w.hsvInput.sliders[1]->getValue(), (255 - 128) / 255.0 * 100, 0.1);

        // Two swaps come back; undo of one swap restores the item and both colours.
        w.preview.swap();
        EXPECT_EQ(item.red, 255);
        w.preview.swap();
        EXPECT_EQ(item.red, 128);
        // Leaves the swap in force so that the undo below has exactly one swap to take back: item
        // and working colour return to 128, the earlier colour to 255.
        w.preview.swap();
        EXPECT_EQ(item.red, 255);
        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_EQ(item.red, 128);
        EXPECT_EQ(System::Color::toBytes(w.currentColor[0], 0, 0).red, 128);
        EXPECT_EQ(System::Color::toBytes(w.previousColor[0], 0, 0).red, 255);
        // Redo brings the swap back in the item and in both colours.
        System::Singleton<Undo::UndoService>::instance()->redo();
        EXPECT_EQ(item.red, 255);
        EXPECT_EQ(System::Color::toBytes(w.currentColor[0], 0, 0).red, 255);
        EXPECT_EQ(System::Color::toBytes(w.previousColor[0], 0, 0).red, 128);
    });
}

// The same item of the other selected objects goes along only where their effect holds an item of the same
// kind and name at the same place; one undo step takes every changed object back.
TEST_F(ColorWindowTest, ASliderGestureSkipsAnObjectWhoseItemAtThatPlaceIsAnotherOne) {
    run([&] {
        auto& w = colorWindow();
        const auto a = createObject(L"テキスト", 0);
        const auto b = createObject(L"テキスト", 1);
        const auto c = createObject(L"テキスト", 2);
        for (const auto& o : {a, b, c}) edit->selectObject(o, false);
        auto& item = SettingProgram::item<Effect::EffectItemColor>(*a, L"テキスト", L"文字色");
        // c's text effect names the item at that place differently (as an older script version might).
        auto& renamed = SettingProgram::item<Effect::EffectItemColor>(*c, L"テキスト", L"文字色");
        // Only the name differs; kind and position stay the same, so a match by position alone
        // would wrongly write this item.
        renamed.name = L"別の色";
        // Every item starts as "no colour": a written colour clears that where it is written.
        auto& other = SettingProgram::item<Effect::EffectItemColor>(*b, L"テキスト", L"文字色");
        for (Effect::EffectItemColor* colour : {&item, &other, &renamed}) colour->noColor = 1;
        w.setTarget(a, &item, true);
        // c's effect is still collected here although its item will not be written. The count does
        // not tell how many items a gesture changes, as the name is compared item by item.
        ASSERT_EQ(w.target.sameItemEffects.size(), 2u);
        const std::uint8_t start = item.red;
        // Guards the checks below: if the items already held 40, a skipped item could not be told
        // from a written one.
        ASSERT_NE(start, 40);

        const std::size_t before = undoSteps();
        auto& red = *w.rgbInput.sliders[0];
        red.beginChangeCallback(red);
        red.setValue(40.0);
        red.changeCallback(red);
        red.endChangeCallback(red);
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_EQ(item.red, 40);
        EXPECT_EQ((SettingProgram::item<Effect::EffectItemColor>(*b, L"テキスト", L"文字色").red), 40);
        EXPECT_EQ(renamed.red, start);
        EXPECT_EQ(item.noColor, 0);
        EXPECT_EQ(other.noColor, 0);
        EXPECT_EQ(renamed.noColor, 1);

        System::Singleton<Undo::UndoService>::instance()->undo();
        // The step holds the whole item state, so undo brings back the "no colour" mark together
        // with the channels, for the target and for the object that went along.
        EXPECT_EQ(item.noColor, 1);
        EXPECT_EQ(other.noColor, 1);
        EXPECT_EQ(item.red, start);
        EXPECT_EQ((SettingProgram::item<Effect::EffectItemColor>(*b, L"テキスト", L"文字色").red), start);
        EXPECT_EQ(renamed.red, start);
    });
}

// The preview's lower-right corner through the pointer: hovering lights it, a press there exchanges the
// working and the earlier colour (one step with a target, none without), and equal colours stay as they are.
TEST_F(ColorWindowTest, APressOnThePreviewsCornerSwapsTheColoursAsOneStepAndNothingWhenTheyAreEqual) {
    run([&] {
        auto& w = colorWindow();
        const auto a = createObject(L"テキスト", 0);
        auto& item = SettingProgram::item<Effect::EffectItemColor>(*a, L"テキスト", L"文字色");
        w.setTarget(a, &item, false);
        namespace T = Platform::Ui::Testing;
        const Platform::Ui::WindowHandle handle = w.controlWindow();
        const auto& box = w.preview.controlRect;
        // The box must be large enough for the two probes, 2 pixels in from the lower-right and
        // from the upper-left corner, to be clearly different places.
        ASSERT_GT(box.width, 8);
        const int cx = box.left + box.width - 2, cy = box.top + box.height - 2;
        // Goes through the window's pointer events instead of calling swap(), so the hit test of
        // the corner is covered too. The move comes first because hovering is what sets swapHot.
        const auto press = [&] {
            T::sendMouseEvent(handle, T::MouseEventKind::Move, cx, cy, 0, 0);
            T::sendMouseEvent(handle, T::MouseEventKind::Press, cx, cy, T::LeftButton, 0);
            T::sendMouseEvent(handle, T::MouseEventKind::Release, cx, cy, T::LeftButton, 0);
        };
        // Compares as bytes, since the window's colours are floats while the item stores bytes.
        const auto red = [](const Component::ColorValue& c) { return System::Color::toBytes(c[0], c[1], c[2]).red; };

        // Right after the target is set both squares hold the item's colour: the press changes nothing.
        const std::size_t start = undoSteps();
        press();
        EXPECT_TRUE(w.preview.swapHot);
        EXPECT_EQ(undoSteps(), start);
        EXPECT_EQ(item.red, 255);
        // Only the corner is the swap area.
        T::sendMouseEvent(handle, T::MouseEventKind::Move, box.left + 2, box.top + 2, 0, 0);
        EXPECT_FALSE(w.preview.swapHot);

        // Makes the two colours differ, working 100 and earlier 255; without that a press would
        // again change nothing.
        w.setColor({100 / 255.0f, 0, 0, 1});
        w.applyColor();
        EXPECT_EQ(item.red, 100);
        // Counted after the edit's own step, so the difference below belongs to the swap alone.
        const std::size_t edited = undoSteps();
        press();
        EXPECT_EQ(item.red, 255);
        EXPECT_EQ(undoSteps(), edited + 1);
        press();
        EXPECT_EQ(item.red, 100);
        EXPECT_EQ(red(w.previousColor), 255);

        // Without a target the colours still change places, and nothing is recorded.
        w.clearTarget();
        // Dropping the target keeps both colours, working 100 and earlier 255, so the press gives
        // 255 and 100. The item, no longer attached, stays at 100.
        const std::size_t free = undoSteps();
        press();
        EXPECT_EQ(red(w.currentColor), 255);
        EXPECT_EQ(red(w.previousColor), 100);
        EXPECT_EQ(undoSteps(), free);
        EXPECT_EQ(item.red, 100);
    });
}

TEST_F(ColorWindowTest, ANarrowWindowHidesTheHsvGroupOnlyWhenItsSlidersWouldNotHoldTheirValue) {
    run([&] {
        auto& w = colorWindow();
        // The window's width splits into three margins, a fixed part P and two equally wide
        // groups.
        const std::int32_t m = w.marginWidth, h = w.itemHeight, P = 3 * (h + 2) + 2;
        // What one HSV slider must show beside its label: both step buttons and the widest value.
        const std::int32_t needed =
            h + Control::textSize(*Control::makeTextLayout(w.hsvInput.sliders[0]->textFormat, L"-999.0")).width;
        bool sawBoth = false, sawOne = false;
        // The group width runs from h, far too narrow, to just under needed + h + 4. The switch at
        // needed + h is therefore crossed pixel by pixel, with a few widths left on the far side.
        for (std::int32_t width = 3 * m + P + 2 * h; width < 3 * m + P + 2 * (needed + h) + 8; ++width) {
            // The rectangle is left, top, right, bottom; procMove then lays the controls out
            // again, and visibility and sizes are read after it.
            w.rect[0] = 0, w.rect[1] = 0, w.rect[2] = width, w.rect[3] = 400;
            w.procMove();
            // The width one group would get if both were shown. Taking h off for the label leaves
            // the slider's share, which is compared with needed.
            const std::int32_t group = (width - 3 * m - P) / 2;
            if (w.hsvInput.visible) {
                sawBoth = true;
                EXPECT_GE(w.hsvInput.sliders[0]->fullRect.width, needed) << width;
                EXPECT_EQ(w.rgbInput.fullRect.width, w.hsvInput.fullRect.width) << width;
                EXPECT_EQ(w.hsvInput.fullRect.left + w.hsvInput.fullRect.width, width - m) << width;
            } else {
                sawOne = true;
                EXPECT_LT(group - h, needed) << width << ": room for the HSV group, yet hidden";
                // With the HSV group hidden, the RGB group takes over its room up to the right
                // margin.
                EXPECT_EQ(w.rgbInput.fullRect.left + w.rgbInput.fullRect.width, width - m) << "stretched";
            }
        }
        // Without these two checks the loop could pass while one of its branches was never
        // entered.
        EXPECT_TRUE(sawBoth);
        EXPECT_TRUE(sawOne);
    });
}

TEST_F(ColorWindowTest, TheSlidersKeepTheirStepButtonsWhenNarrowUnlessTheOptionHidesThem) {
    run([&] {
        auto& w = colorWindow();
        Component::EffectColorInputBase* groups[] = {&w.rgbInput, &w.hsvInput};
        for (Component::EffectColorInputBase* group : groups)
            for (const auto& slider : group->sliders) {
                // Narrower than its value text and both buttons.
                const Window::ControlRect r = slider->fullRect;
                // The width becomes the slider's height plus 4. Button visibility is read after
                // procMove, which lays the slider out for the new rectangle.
                slider->setRect(r.left, r.top, r.left + slider->fullRect.height + 4, r.top + slider->fullRect.height);
                slider->procMove();
                EXPECT_TRUE(slider->decreaseButton.visible);
                EXPECT_TRUE(slider->increaseButton.visible);
                Control::SliderInputControl::Settings hidden;
                // Hiding is an explicit option: at the same narrow width as before, this flag
                // alone makes the difference.
                hidden.buttonHidden = true;
                slider->applyOptions(hidden);
                slider->procMove();
                EXPECT_FALSE(slider->decreaseButton.visible);
            }
    });
}

TEST_F(ColorWindowTest, APickedColourIsOneStepAndACancelledPickChangesNothing) {
    run([&] {
        auto& w = colorWindow();
        const auto a = createObject(L"テキスト", 0);
        auto& item = SettingProgram::item<Effect::EffectItemColor>(*a, L"テキスト", L"文字色");
        w.setTarget(a, &item, false);
        const std::size_t before = undoSteps();
        w.beginPick();
        // A null colour stands for a cancelled pick. It must end the pick without a write or a
        // step.
        w.title.procColorPick(nullptr);
        EXPECT_EQ(undoSteps(), before);
        EXPECT_EQ(item.red, 255);
        // The title shows a prompt to click while a pick runs, so it must be gone again after a
        // cancel.
        EXPECT_EQ(w.title.titleText.text.find(L"マウスクリック"), std::wstring::npos);
        w.beginPick();
        const std::uint8_t rgb[3] = {10, 20, 30};
        // Three bytes in the order red, green, blue; the completed pick writes the item and
        // records one step.
        w.title.procColorPick(rgb);
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_EQ((std::array<int, 3>{item.red, item.green, item.blue}), (std::array<int, 3>{10, 20, 30}));
    });
}

TEST_F(ColorWindowTest, ThePipetteCursorStaysAfterTheClickThatStartsThePickUntilThePickEnds) {
    run([&] {
        auto& w = colorWindow();
        const auto a = createObject(L"テキスト", 0);
        w.setTarget(a, &SettingProgram::item<Effect::EffectItemColor>(*a, L"テキスト", L"文字色"), false);
        const Control::BitmapButtonControl* pipette = nullptr;
        // The button is looked up by its tooltip, so the order of the title's buttons does not
        // matter to this test.
        for (const auto& button : w.title.bitmapButtons) {
            if (button->tooltipText == L"画面上から色を取得") pipette = button.get();
        }
        ASSERT_NE(pipette, nullptr);
        Window::WindowMouseService& input = *Window::WindowMouseService::instance();
        namespace T = Platform::Ui::Testing;
        const Platform::Ui::WindowHandle handle = w.controlWindow();
        const int cx = pipette->controlRect.left + pipette->controlRect.width / 2;
        const int cy = pipette->controlRect.top + pipette->controlRect.height / 2;
        T::sendMouseEvent(handle, T::MouseEventKind::Move, cx, cy, 0, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Press, cx, cy, T::LeftButton, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Release, cx, cy, T::LeftButton, 0);
        // The release of the pipette ends its press, not the pick: the pointer keeps showing the pick.
        EXPECT_EQ(input.colorPickObject(), &w.title);
        EXPECT_EQ(input.cursor.appliedCursor, &Window::CursorResource::colorPick);
        // A point 20 pixels below the title bar is off the pipette, so the cursor here comes from
        // the running pick and not from hovering over the button.
        const int below = w.title.controlRect.top + w.title.controlRect.height + 20;
        T::sendMouseEvent(handle, T::MouseEventKind::Move, cx, below, 0, 0);
        EXPECT_EQ(input.cursor.appliedCursor, &Window::CursorResource::colorPick);
        // This second click is the one that completes the pick: no pick object is left and the
        // cursor returns to the arrow.
        T::sendMouseEvent(handle, T::MouseEventKind::Press, cx, below, T::LeftButton, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Release, cx, below, T::LeftButton, 0);
        EXPECT_EQ(input.colorPickObject(), nullptr);
        EXPECT_EQ(input.cursor.appliedCursor, &Window::CursorResource::arrow);
    });
}

TEST_F(ColorWindowTest, TheTitleBarShowsTheColourDiscsAndItsButtonsTheSwitchAndThePipette) {
    run([&] {
        auto& w = colorWindow();
        // Fatal when it fails, because the checks below dereference the set.
        ASSERT_NE(w.bitmapSet, nullptr);
        EXPECT_EQ(w.title.icon, &w.bitmapSet->IconColor);
        std::vector<std::pair<std::wstring, const Control::Bitmap*>> buttons;
        for (const auto& button : w.title.bitmapButtons) buttons.emplace_back(button->tooltipText, button->bitmap);
        // Compares the whole list, so the number of buttons and their order count as well. Bitmaps
        // are compared by address, which means the title must use the window's own set.
        const std::vector<std::pair<std::wstring, const Control::Bitmap*>> expected = {
            {L"パレットを切替", &w.bitmapSet->IconSwitch}, {L"画面上から色を取得", &w.bitmapSet->IconPipette}};
        EXPECT_EQ(buttons, expected);
    });
}

TEST_F(ColorWindowTest, ATargetWhoseObjectLeftItsLayerIsDroppedBeforeAnyWrite) {
    run([&] {
        auto& w = colorWindow();
        const auto a = createObject(L"テキスト", 0);
        auto& item = SettingProgram::item<Effect::EffectItemColor>(*a, L"テキスト", L"文字色");
        w.setTarget(a, &item, false);
        {
            // The object is detached within an update section that closes with this scope, and the
            // test does not tell the window itself about it. The step count follows the scope, so
            // just the attempted write is measured.
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            section.scene->detachObject(*a);
        }
        const std::size_t before = undoSteps();
        w.setColor({0, 0, 1, 1});
        w.applyColor();
        // By the time applyColor returns the target is gone, and the new blue stays in the window
        // without reaching the item, which keeps red at 255.
        EXPECT_FALSE(w.target);
        EXPECT_EQ(undoSteps(), before);
        EXPECT_EQ(item.red, 255);
    });
}

// A swap on the preview with a target that left its layer is a swap without a target: the colours change
// places, nothing is written and no step is recorded.
TEST_F(ColorWindowTest, ASwapWithATargetThatLeftItsLayerRecordsNothing) {
    run([&] {
        auto& w = colorWindow();
        const auto a = createObject(L"テキスト", 0);
        auto& item = SettingProgram::item<Effect::EffectItemColor>(*a, L"テキスト", L"文字色");
        w.setTarget(a, &item, false);
        // The swap needs two different colours to have an effect: working 100 and earlier 255,
        // written while the object is still on its layer.
        w.setColor({100 / 255.0f, 0, 0, 1});
        w.applyColor();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            section.scene->detachObject(*a);
        }
        const std::size_t before = undoSteps();
        namespace T = Platform::Ui::Testing;
        const auto& box = w.preview.controlRect;
        const int cx = box.left + box.width - 2, cy = box.top + box.height - 2;
        T::sendMouseEvent(w.controlWindow(), T::MouseEventKind::Move, cx, cy, 0, 0);
        T::sendMouseEvent(w.controlWindow(), T::MouseEventKind::Press, cx, cy, T::LeftButton, 0);
        T::sendMouseEvent(w.controlWindow(), T::MouseEventKind::Release, cx, cy, T::LeftButton, 0);
        const auto red = [](const Component::ColorValue& c) { return System::Color::toBytes(c[0], c[1], c[2]).red; };
        EXPECT_EQ(red(w.currentColor), 255);
        EXPECT_EQ(red(w.previousColor), 100);
        EXPECT_FALSE(w.target);
        EXPECT_EQ(undoSteps(), before);
        EXPECT_EQ(item.red, 100);
    });
}

TEST_F(ColorWindowTest, TheShownWindowFollowsTheFocusAndItsTitlePopupListsTheColourItems) {
    run([&] {
        auto& w = colorWindow();
        const auto text = createObject(L"テキスト", 0);
        // Shown before the focus is set, because it is the shown window that takes the focus
        // object's colour as its target.
        System::Singleton<Window::WindowService>::instance()->toggleClient(&w);
        edit->setFocusObject(text);
        ASSERT_TRUE(w.target);
        EXPECT_EQ(w.target.item->name, L"文字色");
        EXPECT_EQ(w.title.titleText.text, L"テキスト [文字色]");
        // Throws away menus recorded so far, so the single menu counted below comes from the title
        // click.
        Platform::Ui::Testing::takePopupMenus();
        w.title.titleClick(w.title);
        const std::vector<Platform::Ui::MenuItems> menus = Platform::Ui::Testing::takePopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        ASSERT_EQ(menus[0].size(), 2u);
        EXPECT_EQ(menus[0][0].text, L"テキスト [文字色]");
        EXPECT_TRUE(menus[0][0].checked);
        EXPECT_EQ(menus[0][1].text, L"テキスト [影・縁色]");
        for (const auto& entry : menus[0]) EXPECT_TRUE(entry.radioCheck) << "one target of several";
        // Losing the focus drops the target, and the title falls back to the window's plain name.
        edit->setFocusObject(nullptr);
        EXPECT_FALSE(w.target);
        EXPECT_EQ(w.title.titleText.text, L"色設定");
    });
}

// Another scene shown is another focus: the window takes the colour of that scene's focus object, lets the
// target go when the scene has none, and takes the first scene's object again on the way back.
TEST_F(ColorWindowTest, ShowingAnotherSceneFollowsThatScenesFocusObject) {
    run([&] {
        auto& w = colorWindow();
        System::Singleton<Window::WindowService>::instance()->toggleClient(&w);
        const auto text = createObject(L"テキスト", 0);
        edit->setFocusObject(text);
        ASSERT_TRUE(w.target);
        Edit::SceneCommands& scenes = System::Singleton<Edit::ProjectCommands>::instance()->scenes;
        // Nothing has the focus in this scene, so the window must let go of an object that still
        // exists in the other one.
        scenes.setCurrentScene(1);
        ASSERT_EQ(edit->currentScene->id, 1u);
        EXPECT_FALSE(w.target);
        EXPECT_EQ(w.title.titleText.text, L"色設定");
        scenes.setCurrentScene(0);
        // The focus is kept per scene: no setFocusObject is called here, yet the window finds the
        // first scene's object again.
        ASSERT_TRUE(w.target);
        EXPECT_EQ(w.target.object, text);
        EXPECT_EQ(w.title.titleText.text, L"テキスト [文字色]");
    });
}

// Only the focus object's first effect is followed: a filter's colour is reached through the title's
// target list, and an object without any colour item, or no focus at all, gets a tip at the pointer instead.
TEST_F(ColorWindowTest, TheFocusFollowsTheFirstEffectOnlyAndTheTitleTellsWhenThereIsNothingToList) {
    run([&] {
        auto& w = colorWindow();
        System::Singleton<Window::WindowService>::instance()->toggleClient(&w);
        const auto text = createObject(L"テキスト", 0);
        const auto image = createObject(L"画像ファイル", 1);
        const auto plain = createObject(L"画像ファイル", 2);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            // Gives this object a filter with a colour after its first effect, which has no colour
            // item of its own; the plain object stays as the case with none at all.
            image->setEffectByName(L"単色化");
        }
        // Hides an old tip and drains recorded menus first, so what is seen afterwards comes from
        // this click: a tip and no menu. Returns the text, as the two reasons for an empty list
        // are worded differently.
        const auto tipAfterTitleClick = [&] {
            Window::ToolTips::hide();
            Platform::Ui::Testing::takePopupMenus();
            w.title.titleClick(w.title);
            EXPECT_TRUE(Platform::Ui::Testing::takePopupMenus().empty());
            EXPECT_TRUE(Window::ToolTips::isVisible());
            EXPECT_EQ(Window::ToolTips::time(), 3000);
            return Window::ToolTips::text();
        };
        edit->setFocusObject(nullptr);
        EXPECT_EQ(tipAfterTitleClick(), L"設定対象のオブジェクトをフォーカスすると表示されます");

        // Takes a target first, so that the check after the next focus change shows a target being
        // dropped and not merely one that was never set.
        edit->setFocusObject(text);
        ASSERT_TRUE(w.target);
        edit->setFocusObject(image);
        EXPECT_FALSE(w.target) << "the filter's colour is not followed";
        EXPECT_EQ(w.title.titleText.text, L"色設定");
        Platform::Ui::Testing::takePopupMenus();
        w.title.titleClick(w.title);
        const std::vector<Platform::Ui::MenuItems> menus = Platform::Ui::Testing::takePopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        ASSERT_EQ(menus[0].size(), 1u);
        // The filter's colour is offered but unchecked, because it is not the current target.
        EXPECT_FALSE(menus[0][0].checked);
        EXPECT_NE(menus[0][0].text.find(L"単色化"), std::wstring::npos) << System::wideToUtf8(menus[0][0].text);

        edit->setFocusObject(plain);
        EXPECT_EQ(tipAfterTitleClick(), L"色の設定対象項目がありません");
        Window::ToolTips::hide();
    });
}

}  // namespace

// A single change is one step; undoing it brings the item's colour back into the window without touching
// the colour the item had when it became the target.
TEST_F(ColorWindowTest, UndoingAChangeReloadsTheWorkingColourAndKeepsTheEarlierOne) {
    run([&] {
        auto& w = colorWindow();
        const auto text = createObject(L"テキスト", 0);
        auto& item = SettingProgram::item<Effect::EffectItemColor>(*text, L"テキスト", L"文字色");
        // Written straight into the item before setTarget, which takes 10, 20, 30 as the earlier
        // colour without adding a step.
        item.red = 10, item.green = 20, item.blue = 30;
        w.setTarget(text, &item, false);
        const std::size_t before = undoSteps();
        // Two changes outside a slider gesture are not joined, so they make two steps. One undo
        // therefore lands on 200, not on the starting 10.
        for (int red : {200, 100}) {
            w.setColor({red / 255.0f, 20 / 255.0f, 30 / 255.0f, 1});
            w.applyColor();
        }
        EXPECT_EQ(undoSteps(), before + 2);
        EXPECT_EQ(item.red, 100);
        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_EQ(item.red, 200);
        EXPECT_EQ(System::Color::toBytes(w.currentColor[0], 0, 0).red, 200);
        EXPECT_EQ(System::Color::toBytes(w.previousColor[0], 0, 0).red, 10);
        // The reload after undo reaches the controls too, not just the stored colour.
        EXPECT_NEAR(w.rgbInput.sliders[0]->getValue(), 200, 0.5);
    });
}

// Without a target the window is a free picker: a slider gesture and a pick change its colour and record
// nothing.
TEST_F(ColorWindowTest, WithoutATargetTheSlidersAndThePickRecordNothing) {
    run([&] {
        auto& w = colorWindow();
        // States the precondition: the window starts without a target, and nothing below sets one.
        ASSERT_FALSE(w.target);
        const std::size_t before = undoSteps();
        auto& green = *w.rgbInput.sliders[1];
        // The gesture still calls begin and end, though there is no item to record a change for.
        green.beginChangeCallback(green);
        green.setValue(64.0);
        green.changeCallback(green);
        green.endChangeCallback(green);
        EXPECT_EQ(System::Color::toBytes(0, w.currentColor[1], 0).green, 64);
        const std::uint8_t picked[3] = {1, 2, 3};
        w.pickColor(picked);
        EXPECT_EQ(System::Color::toBytes(w.currentColor[0], 0, 0).red, 1);
        EXPECT_EQ(undoSteps(), before);
        // A group left open by the gesture would swallow later, unrelated edits into one step, so
        // begin and end must leave none behind even without a target.
        EXPECT_FALSE(System::Singleton<Undo::UndoService>::instance()->isGroupOpen());
    });
}
