// The time ruler of the running program's timeline: labels and tick spacing, the frame-range band, the
// cursor, its presses handed to the lane and its context menu.

#include <climits>
#include <string>
#include <vector>

#include "TimelineFixture.h"
#include "component/EditLayerObjectControl.h"
#include "component/LaneScale.h"
#include "component/TimeGaugeControl.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace {

using namespace TimelineTest;
using Component::EditComponent;
using Component::TimeGaugeControl;

using TimeGaugeTest = Fixture;

// The ruler starts at the header's width; its lower part (the band) from y 13 to 24.
constexpr int kLeft = 112;
constexpr int kBandY = 21;
constexpr int kLaneWidth = 680;

TEST_F(TimeGaugeTest, LabelsShowTheTimeOfTheirFrameAndTicksFollowTheZoom) {
    struct Label {
        std::int64_t frame;
        std::int32_t rate, scale;
        std::wstring text;
    };
    for (const Label& c : std::vector<Label>{{100, 30, 1, L"00:00:03.33"},
                                             {30, 30000, 1001, L"00:00:01.00"},
                                             {69, 30, 1, L"00:00:02.30"},
                                             {0, 30, 1, L"00:00:00.00"},
                                             {111750, 30, 1, L"01:02:05.00"},
                                             {7, 0, 1, L"00:00:00.00"},
                                             // The slowest rate a scene may have: hours of many digits.
                                             {4000000, 1, 1000, L"1111111:06:40.00"},
                                             // A major tick just past the last frame of the axis.
                                             {std::int64_t{INT32_MAX} + 3, 30, 1, L"19884:06:28.33"}}) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(TimeGaugeControl::formatTime(c.frame, c.rate, c.scale), c.text);
    }
    // With a minimum spacing of 10 pixels: labels every 10 steps.
    EXPECT_EQ(TimeGaugeControl::tickStep(10000, 10), 10);
    EXPECT_EQ(TimeGaugeControl::tickStep(100000, 10), 1);
    EXPECT_EQ(TimeGaugeControl::tickStep(20, 10), 5000);
    EXPECT_EQ(TimeGaugeControl::tickStep(15000, 15), 10);
}

// At each zoom a tick stands every 10 pixels (the minimum spacing), from three quarters of the height; every
// tenth is a major tick from half the height, with its label above it.
TEST_F(TimeGaugeTest, TicksStandAtTheMinimumSpacingAndEveryTenthIsALabelledMajorTick) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 1000);
        panel.refreshView();
        edit().setCurrentFrame(0);
        for (const std::int32_t zoom : {100000, 10000, 20}) {
            SCOPED_TRACE(zoom);
            panel.setFrameZoom(Edit::FrameZoom(zoom), 0, true);
            panel.procPaint();
            EXPECT_EQ(pixel(kLeft + 100, 14), kBorder);
            EXPECT_EQ(pixel(kLeft + 100, 22), kBorder);
            EXPECT_EQ(pixel(kLeft + 10, 14), kBackground);
            EXPECT_EQ(pixel(kLeft + 10, 20), kBorder);
            EXPECT_EQ(pixel(kLeft + 15, 20), kBackground);
            int labelled = 0;
            for (int x = kLeft + 101; x < kLeft + 150; ++x)
                for (int y = 0; y < 12; ++y) labelled += pixel(x, y) != kBackground;
            EXPECT_GT(labelled, 0) << "the label of the major tick";
        }
        // On an enlarged display the minimum spacing grows with the display factor, rounded: 12.5 pixels
        // make ticks every 13 frames at one pixel a frame, and a major tick every 130.
        float& dpiScale = System::Singleton<Setting::SettingService>::instance()->system.dpiScale;
        const float oldScale = dpiScale;
        dpiScale = 1.25f;
        panel.setFrameZoom(Edit::FrameZoom(10000), 0, true);
        panel.procPaint();
        dpiScale = oldScale;
        EXPECT_EQ(pixel(kLeft + 13, 20), kBorder);
        EXPECT_EQ(pixel(kLeft + 12, 20), kBackground);
        EXPECT_EQ(pixel(kLeft + 10, 20), kBackground);
        EXPECT_EQ(pixel(kLeft + 120, 14), kBackground);
        EXPECT_EQ(pixel(kLeft + 130, 14), kBorder);
    });
}

// A view scrolled a little past a major tick: that tick's label starts left of the ruler and shows only
// its right part, and nothing of it lands on the header to the ruler's left.
TEST_F(TimeGaugeTest, ALabelLeftOfTheRulerShowsItsRightPartOnly) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 1000);
        panel.refreshView();
        edit().setCurrentFrame(500);
        panel.setFrameZoom(Edit::FrameZoom(10000), 0, true);
        panel.setScrollPosition(0, 0);
        panel.procPaint();
        std::vector<std::uint32_t> header;
        for (int x = kLeft - 20; x < kLeft; ++x)
            for (int y = 0; y < 12; ++y) header.push_back(pixel(x, y));
        panel.setScrollPosition(0, 5);
        ASSERT_EQ(scene().displayFrame, 5);
        panel.procPaint();
        int labelled = 0;
        for (int x = kLeft; x < kLeft + 50; ++x)
            for (int y = 0; y < 12; ++y) labelled += pixel(x, y) != kBackground;
        EXPECT_GT(labelled, 0) << "the right part of the label of frame 0";
        std::vector<std::uint32_t> after;
        for (int x = kLeft - 20; x < kLeft; ++x)
            for (int y = 0; y < 12; ++y) after.push_back(pixel(x, y));
        EXPECT_EQ(after, header);
    });
}

TEST_F(TimeGaugeTest, TheRangeBandAndTheCursorAreDrawnAsTheSettingsSay) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 1000);
        panel.refreshView();
        // Ticks at zoom 100000 stand every 10 pixels at x = 0, 10, ...: sample between them, and right of
        // the first label.
        panel.setFrameZoom(Edit::FrameZoom(100000), 0, true);
        edit().setCurrentFrame(8);
        panel.setSelectFrameRange(2, 3);
        panel.procPaint();
        EXPECT_EQ(pixel(kLeft + 25, kBandY), kRangeSelect);
        EXPECT_EQ(pixel(kLeft + 35, kBandY), kRangeSelect);
        EXPECT_EQ(pixel(kLeft + 45, kBandY), kRangeOutside);
        // A cursor ten pixels wide: a full-height box with the wide cursor on ...
        EXPECT_EQ(pixel(kLeft + 85, 3), kCursorWide);
        EXPECT_EQ(pixel(kLeft + 85, kBandY), kCursorWide);
        // ... a line and a box in the lowest quarter with it off.
        panel.displayFrameCursorWide = 0;
        panel.procPaint();
        EXPECT_EQ(pixel(kLeft + 80, 3), kCursor);
        EXPECT_EQ(pixel(kLeft + 85, 3), kBackground);
        EXPECT_EQ(pixel(kLeft + 85, kBandY), kCursorWide);
        // One end open: no band.
        scene().selectFrameEnd = -1;
        panel.procPaint();
        EXPECT_EQ(pixel(kLeft + 25, kBandY), kBackground);
        EXPECT_EQ(pixel(kLeft + 45, kBandY), kBackground);
    });
}

// The last frames a project can hold: a tick stands at each step up to the right edge and nowhere else,
// and a range running far past the right edge, to the end of the frame type, is a band right of its start.
TEST_F(TimeGaugeTest, TheFarEndOfTheFrameRangeIsDrawnLikeAnyOther) {
    run([&](EditComponent& panel) {
        constexpr std::int32_t kLastFrame = INT32_MAX - 1;
        addObject(0, kLastFrame - 10, kLastFrame);
        panel.refreshView();
        edit().setCurrentFrame(0);
        for (const std::int32_t zoom : {20, 1000, 100000}) {
            SCOPED_TRACE(zoom);
            panel.setFrameZoom(Edit::FrameZoom(zoom), 0, true);
            panel.setScrollPosition(0, INT32_MAX);
            const std::int32_t left = scene().displayFrame;
            ASSERT_GT(left, INT32_MAX - 400000);
            panel.procPaint();
            const Component::LaneScale scale(left, zoom);
            const std::int64_t step = TimeGaugeControl::tickStep(zoom, 10);
            std::vector<int> expected, drawn;
            for (std::int64_t f = left - left % (step * 10); scale.xOfFrame(f) < kLaneWidth; f += step)
                if (scale.xOfFrame(f) >= 0) expected.push_back(scale.xOfFrame(f));
            ASSERT_GT(expected.size(), 30u);
            // The lowest rows: below the labels, where every tick reaches.
            for (int x = 0; x < kLaneWidth; ++x)
                if (pixel(kLeft + x, 22) == kBorder) drawn.push_back(x);
            EXPECT_EQ(drawn, expected);
        }
        // Ten pixels a frame: the band's right end lies millions of pixels beyond the ruler.
        panel.setScrollPosition(0, 0);
        panel.setFrameZoom(Edit::FrameZoom(100000), 0, true);
        for (const std::int32_t end : {2000000, INT32_MAX}) {
            SCOPED_TRACE(end);
            panel.setSelectFrameRange(2, end);
            ASSERT_EQ(scene().selectFrameEnd, end);
            panel.procPaint();
            EXPECT_EQ(pixel(kLeft + 15, kBandY), kRangeOutside);
            EXPECT_EQ(pixel(kLeft + 25, kBandY), kRangeSelect);
            EXPECT_EQ(pixel(kLeft + 675, kBandY), kRangeSelect);
        }
    });
}

TEST_F(TimeGaugeTest, APressOnTheRulerBecomesAPressOfTheLane) {
    run([&](EditComponent& panel) {
        press(kLeft + 40, 10);
        EXPECT_EQ(Window::WindowMouseService::instance()->pressed(), panel.getLane());
        release(kLeft + 40, 10);
    });
}

TEST_F(TimeGaugeTest, TheContextMenuClearsTheFrameRangeAndCarriesTheWindowMenu) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 100);
        std::vector<std::pair<int, int>> announced;
        events().addListener(events().changeSelectFrameHandlers, &panel,
                             [&](int start, int end) { announced.emplace_back(start, end); });
        rightClick(kLeft + 40, 10);
        ASSERT_FALSE(shownMenus.empty());
        ASSERT_FALSE(shownMenus.back().empty());
        EXPECT_EQ(shownMenus.back()[0].text, L"フレーム範囲選択を解除");
        EXPECT_FALSE(shownMenus.back()[0].enabled);
        EXPECT_NE(line(L"グリッド(BPM)の表示"), nullptr);

        panel.setSelectFrameRange(10, 20);
        announced.clear();
        choose = L"フレーム範囲選択を解除";
        rightClick(kLeft + 40, 10);
        EXPECT_EQ(scene().selectFrameStart, -1);
        EXPECT_EQ(scene().selectFrameEnd, -1);
        EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{-1, -1}}));
    });
}

// The ruler is the lane above its first row: a press or drag moves the cursor without touching the current
// layer, a double click clears the frame range (with Shift it moves the cursor, which extends the range),
// and the wheel scrolls the frames. Driven by the window system's own mouse events.
TEST_F(TimeGaugeTest, RulerPressesMoveTheCursorADoubleClickClearsTheRangeAndTheWheelScrolls) {
    namespace T = Ui::Testing;
    run([&](EditComponent& panel) {
        addObject(0, 0, 5000);
        panel.refreshView();
        edit().setCurrentLayer(3);
        const auto mouse = [&](T::MouseEventKind kind, int x, int button, int modifiers = 0) {
            T::sendMouseEvent(mainWindow, kind, x, 10, button, modifiers);
        };
        now += 1000;
        mouse(T::MouseEventKind::Move, kLeft + 40, 0);
        mouse(T::MouseEventKind::Press, kLeft + 40, T::LeftButton);
        EXPECT_EQ(scene().getCursorFrame(), 40);
        mouse(T::MouseEventKind::Move, kLeft + 50, T::LeftButton);
        mouse(T::MouseEventKind::Move, kLeft + 60, T::LeftButton);
        EXPECT_EQ(scene().getCursorFrame(), 60);
        mouse(T::MouseEventKind::Release, kLeft + 60, T::LeftButton);
        EXPECT_EQ(scene().cursorLayer, 3);

        std::vector<std::pair<int, int>> announced;
        events().addListener(events().changeSelectFrameHandlers, &panel,
                             [&](int start, int end) { announced.emplace_back(start, end); });
        for (const bool shift : {true, false}) {
            panel.setSelectFrameRange(10, 20);
            announced.clear();
            const int modifiers = shift ? T::ShiftModifier : 0;
            now += 1000;
            mouse(T::MouseEventKind::Move, kLeft + 80, 0, modifiers);
            mouse(T::MouseEventKind::Press, kLeft + 80, T::LeftButton, modifiers);
            mouse(T::MouseEventKind::Release, kLeft + 80, T::LeftButton, modifiers);
            now += 10;
            mouse(T::MouseEventKind::DoubleClick, kLeft + 80, T::LeftButton, modifiers);
            mouse(T::MouseEventKind::Release, kLeft + 80, T::LeftButton, modifiers);
            if (shift) {
                // With Shift the presses move the cursor instead, and the range follows it.
                EXPECT_EQ(scene().getCursorFrame(), 80);
                EXPECT_GE(scene().selectFrameStart, 0);
                EXPECT_EQ(scene().selectFrameEnd, 80);
            } else {
                EXPECT_EQ(scene().selectFrameStart, -1);
                EXPECT_EQ(scene().selectFrameEnd, -1);
                ASSERT_FALSE(announced.empty());
                EXPECT_EQ(announced.back(), std::make_pair(-1, -1));
            }
        }
        events().unregisterInstance(&panel);

        panel.setScrollPosition(0, 500);
        ASSERT_EQ(scene().displayFrame, 500);
        T::sendWheelEvent(mainWindow, kLeft + 40, 10, 120, 0);
        EXPECT_EQ(scene().displayFrame, 400);  // 100 pixels of frames, away from the user: back
    });
}

}  // namespace
