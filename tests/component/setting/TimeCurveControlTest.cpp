#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingProgramFixture.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "component/setting/TimeCurve.h"
#include "edit/commands/EditCommand.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/Input.h"

namespace {

using SettingTest::SettingProgram;
namespace T = Platform::Ui::Testing;
using Component::TimeCurve::ControlAnchor;

Component::EffectTimeSettingComponent& timeWindow() {
    return *System::Singleton<Component::EffectTimeSettingComponent>::instance();
}

// The time window open on a text object's time-controlled X, driven by the window system's own mouse events
// at curve points.
class TimeCurveControlTest : public SettingProgram {
protected:
    Effect::EffectItemNumber& openTimedX(std::int32_t start = 0, std::int32_t end = 99) {
        object = createObject(L"テキスト", 0, start, end);
        auto& x = item<Effect::EffectItemNumber>(*object, L"標準描画", L"X");
        timeControl(*object, x);
        timeWindow().openTarget(object, &x);
        return x;
    }
    Component::EffectTimeSettingControl& curve() { return timeWindow().curve; }
    // The window pixel of a curve point.
    int px(double x) { return curve().fullRect.left + static_cast<int>(std::lround(curve().plot.toPixelX(x))); }
    int py(double y) { return curve().fullRect.top + static_cast<int>(std::lround(curve().plot.toPixelY(y))); }
    void mouse(T::MouseEventKind kind, int x, int y, int button = 0, int modifiers = 0) {
        T::sendMouseEvent(timeWindow().controlWindow(), kind, x, y, button, modifiers);
    }
    // A left drag from one window pixel to another in a few steps.
    void drag(int x0, int y0, int x1, int y1, int modifiers = 0) {
        mouse(T::MouseEventKind::Move, x0, y0, 0, modifiers);
        mouse(T::MouseEventKind::Press, x0, y0, T::LeftButton, modifiers);
        for (int k = 1; k <= 4; ++k)
            mouse(T::MouseEventKind::Move, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4, T::LeftButton, modifiers);
        mouse(T::MouseEventKind::Release, x1, y1, T::LeftButton, modifiers);
    }
    // The context menu opened by a right click at a window pixel: its items, choosing the one named.
    Platform::Ui::MenuItems contextMenu(int x, int y, const std::wstring& choose = {}) {
        Platform::Ui::MenuItems shown;
        T::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            shown = items;
            for (const auto& entry : items)
                if (!choose.empty() && entry.text == choose) return entry.id;
            return 0;
        });
        mouse(T::MouseEventKind::Move, x, y);
        mouse(T::MouseEventKind::Press, x, y, T::RightButton);
        mouse(T::MouseEventKind::Release, x, y, T::RightButton);
        Platform::Ui::processPendingMessages();
        return shown;
    }
    static const Platform::Ui::MenuItem* entry(const Platform::Ui::MenuItems& items, const std::wstring& text) {
        for (const auto& e : items)
            if (e.text == text) return &e;
        return nullptr;
    }
    // The control's pixels as the window shows them.
    std::vector<std::uint8_t> shownPixels() {
        Media::RenderTargetWindow* host = timeWindow().controlRenderTarget();
        if (!host || !host->windowTarget()) return {};
        const auto& bitmap = host->windowTarget()->target();
        const Window::ControlRect& at = curve().fullRect;
        std::vector<std::uint8_t> pixels;
        for (int row = 0; row < at.height; ++row) {
            const std::uint8_t* from = bitmap->pixels() + static_cast<std::size_t>(at.top + row) * bitmap->stride() +
                                       static_cast<std::size_t>(at.left) * 4;
            pixels.insert(pixels.end(), from, from + static_cast<std::size_t>(at.width) * 4);
        }
        return pixels;
    }
    std::shared_ptr<Edit::Object> object;
};

// "制御点を削除" is offered only over a middle point; a copy of the straight curve is empty, and pasting it
// resets an edited curve in one step.
TEST_F(TimeCurveControlTest, TheMenuDeletesOnlyMiddlePointsAndPastesTheStraightCurveAsOneStep) {
    run([&] {
        auto& x = openTimedX();
        const std::vector<ControlAnchor> straight{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}};
        EXPECT_EQ(curve().points, straight);
        contextMenu(px(0.3), py(0.9), L"コピー");
        EXPECT_TRUE(curve().copyBuffer.empty());

        curve().setControlValues({0, 0, 0.1, 0, 0.5, 0.5, 0.1, 0, 1, 1, 0.1, 0});
        ASSERT_GE(curve().plot.w, 80);
        const struct {
            double x, y;
            bool deletable;
            const char* over;
        } cases[] = {{0.5, 0.5, true, "a middle point"},
                     {0, 0, false, "an end point"},
                     {0.6, 0.5, false, "a handle"},
                     {0.3, 0.9, false, "the plot"}};
        for (const auto& c : cases) {
            const auto shown = contextMenu(px(c.x), py(c.y));
            const Platform::Ui::MenuItem* item = entry(shown, L"制御点を削除");
            ASSERT_NE(item, nullptr) << c.over;
            EXPECT_EQ(item->enabled, c.deletable) << c.over;
        }
        contextMenu(px(0.5), py(0.5), L"制御点を削除");
        EXPECT_EQ(x.timeCurve, (std::vector<double>{0.1, 0, 0.1, 0}));

        const std::size_t before = undoSteps();
        contextMenu(px(0.3), py(0.9), L"貼り付け");
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_TRUE(x.timeCurve.empty());
        EXPECT_EQ(curve().points, straight);
    });
}

// The menu offers to delete what the pointer is over when it opens, also when the pointer has not moved
// since a menu edit changed the points under it.
TEST_F(TimeCurveControlTest, TheMenuDeletesWhatThePointerIsOverAfterAnEditUnderARestingPointer) {
    run([&] {
        auto& x = openTimedX();
        edit->setCurrentFrame(500);  // no marker
        ASSERT_GE(curve().plot.w, 80);
        const int cx = px(0.3), cy = py(0.3);
        const auto deletable = [&](bool choose) {
            const auto menu = contextMenu(cx, cy, choose ? L"制御点を削除" : L"");
            const Platform::Ui::MenuItem* item = entry(menu, L"制御点を削除");
            return item && item->enabled;
        };
        const std::vector<double> one{0, 0, 0.1, 0, 0.6, 0.6, 0.1, 0, 1, 1, 0.1, 0};

        // Deleting the point under the pointer leaves nothing there: the next point in the list is not
        // offered in its place.
        curve().setControlValues({0, 0, 0.1, 0, 0.3, 0.3, 0.1, 0, 0.6, 0.6, 0.1, 0, 1, 1, 0.1, 0});
        mouse(T::MouseEventKind::Move, cx, cy);
        ASSERT_EQ(curve().hover.part, Component::TimeCurve::kMiddlePoint);
        EXPECT_TRUE(deletable(true));
        EXPECT_EQ(x.timeCurve, one);
        EXPECT_EQ(curve().hover.part, Component::TimeCurve::kNone) << "no highlight on the point at 0.6";
        EXPECT_FALSE(deletable(true));
        EXPECT_EQ(x.timeCurve, one);

        // A point added under the pointer is highlighted and can be deleted at once.
        contextMenu(cx, cy, L"制御点を追加");
        ASSERT_EQ(x.timeCurve.size(), 16u);
        EXPECT_EQ(curve().hover.part, Component::TimeCurve::kMiddlePoint);
        EXPECT_TRUE(deletable(true));
        EXPECT_EQ(x.timeCurve, one);
    });
}

// Floating the window rebuilds it: a curve copied before can still be pasted into the rebuilt one, instead
// of the empty buffer of a new control pasting the straight curve over the user's.
TEST_F(TimeCurveControlTest, ACopiedCurvePastesAfterTheWindowFloatsAndDocks) {
    run([&] {
        auto& x = openTimedX();
        const std::vector<double> edited{0, 0, 0.1, 0, 0.5, 0.7, 0.1, 0, 1, 1, 0.1, 0};
        curve().setControlValues(edited);
        contextMenu(px(0.3), py(0.9), L"コピー");
        ASSERT_EQ(curve().copyBuffer, edited);
        for (const bool floating : {true, false}) {
            curve().setControlValues({});
            ASSERT_TRUE(x.timeCurve.empty());
            timeWindow().setFloating(floating);
            Platform::Ui::processPendingMessages();
            ASSERT_EQ(timeWindow().isFloating(), floating);
            ASSERT_EQ(curve().target.item, &x) << floating;
            contextMenu(px(0.3), py(0.9), L"貼り付け");
            EXPECT_EQ(x.timeCurve, edited) << floating;
        }
    });
}

// The marker shows the cursor frame only inside the object; a dragged point snaps its time to it even with
// the midpoint times off.
TEST_F(TimeCurveControlTest, TheMarkerFollowsTheCursorInsideTheObjectAndDraggedTimesSnapToIt) {
    run([&] {
        auto& x = openTimedX(10, 110);
        edit->setCurrentFrame(60);
        EXPECT_FLOAT_EQ(curve().frameMarker, 0.5f);
        edit->setCurrentFrame(5);
        EXPECT_EQ(curve().frameMarker, -1);
        edit->setCurrentFrame(60);
        timeWindow().displaySectionTime = 0;
        curve().setControlValues({0, 0, 0.1, 0, 0.3, 0.3, 0.1, 0, 1, 1, 0.1, 0});
        drag(px(0.3), py(0.3), px(0.5) + 5, py(0.3));
        ASSERT_EQ(x.timeCurve.size(), 12u);
        EXPECT_DOUBLE_EQ(x.timeCurve[4], 0.5);
    });
}

// Real drags of each part: an end point moves only up and down, a middle point stops 1e-7 short of its
// neighbour, and Shift held on the mouse makes a handle horizontal or vertical, whichever is nearer.
TEST_F(TimeCurveControlTest, EachPartDragsWithinItsOwnFreedom) {
    run([&] {
        auto& x = openTimedX();
        timeWindow().displaySectionTime = 0;
        timeWindow().displaySectionPosition = 0;
        edit->setCurrentFrame(200);  // no marker
        const double w = curve().plot.w, h = curve().plot.h;
        ASSERT_GE(w, 200);
        ASSERT_GE(h, 100);
        const std::vector<double> start{0, 0, 0.1, 0.05, 0.5, 0.4, 0.1, 0, 1, 1, 0.1, 0};
        const struct {
            const char* what;
            double fromX, fromY;
            int dx, dy, modifiers;
            std::size_t at;  // the first of the four values the drag changes
            std::vector<double> changed;
        } cases[] = {
            {"end point", 0, 0, 40, -20, 0, 0, {0, 20 / h, 0.1, 0.05}},
            {"middle point past the last", 0.5, 0.4, 500, 0, 0, 4, {1 - 1e-7, 0.4, 0.1, 0}},
            {"out-handle, Shift", 0.6, 0.4, 20, -5, T::ShiftModifier, 4, {0.5, 0.4, 0.1 + 20 / w, 0}},
            {"out-handle", 0.6, 0.4, 20, -5, 0, 4, {0.5, 0.4, 0.1 + 20 / w, 5 / h}},
            {"in-handle, Shift", 0.4, 0.4, 2, 50, T::ShiftModifier, 4, {0.5, 0.4, 0, 50 / h}},
        };
        for (const auto& c : cases) {
            curve().setControlValues(start);
            const int x0 = px(c.fromX), y0 = py(c.fromY);
            drag(x0, y0, x0 + c.dx, y0 + c.dy, c.modifiers);
            std::vector<double> expected = start;
            std::copy(c.changed.begin(), c.changed.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.at));
            ASSERT_EQ(x.timeCurve.size(), expected.size()) << c.what;
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(x.timeCurve[i], expected[i], 1e-12) << c.what << ", value " << i;
        }
    });
}

// The limits apply where the snaps put the point: a middle point snapped onto another point's value keeps
// its handle inside the square there.
TEST_F(TimeCurveControlTest, ASnappedPointKeepsItsHandleInsideTheSquareWhereItLands) {
    run([&] {
        auto& x = openTimedX();
        timeWindow().displaySectionTime = 0;
        timeWindow().displaySectionPosition = 0;
        edit->setCurrentFrame(200);  // no marker
        curve().setControlValues({0, 0.5, 0.1, 0, 0.5, 0.3, 0.1, 0.8, 1, 1, 0.1, 0});
        ASSERT_GE(curve().plot.h, 60);
        // Dropped 3 pixels below the first point's value, the point takes that value, 0.5.
        drag(px(0.5), py(0.3), px(0.5), py(0.5) + 3);
        ASSERT_EQ(x.timeCurve.size(), 12u);
        EXPECT_DOUBLE_EQ(x.timeCurve[5], 0.5);
        EXPECT_NEAR(x.timeCurve[7], 0.5, 1e-12) << "the handle reaches the top edge, not beyond it";
    });
}

// A capture taken away mid-drag ends the drag as one step, and the highlight moves to what the pointer is
// over then.
TEST_F(TimeCurveControlTest, ACaptureTakenMidDragEndsTheStepAndHighlightsWhatThePointerIsOver) {
    run([&] {
        auto& x = openTimedX();
        curve().setControlValues({0.1, 0.2, 0.3, 0.4});
        // The pointer rests on the last point while the drag's events come from elsewhere, as when the
        // pointer has not moved since the capture was taken away.
        int sx = px(1), sy = py(1);
        ASSERT_TRUE(Platform::Ui::clientToScreen(timeWindow().controlWindow(), sx, sy));
        if (!Platform::Ui::setCursorPos(sx, sy)) GTEST_SKIP() << "the window system does not move the pointer";
        Platform::Ui::processPendingMessages();
        const std::size_t before = undoSteps();
        mouse(T::MouseEventKind::Move, px(0.1), py(0.2));
        mouse(T::MouseEventKind::Press, px(0.1), py(0.2), T::LeftButton);
        mouse(T::MouseEventKind::Move, px(0.1) + 10, py(0.2) - 10, T::LeftButton);
        mouse(T::MouseEventKind::Move, px(0.1) + 20, py(0.2) - 20, T::LeftButton);
        ASSERT_EQ(curve().dragPart, Component::TimeCurve::kOutHandle);
        ASSERT_NE(x.timeCurve, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
        Platform::Ui::releaseCapture();
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(curve().dragPart, Component::TimeCurve::kNone);
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_EQ(curve().hover.part, Component::TimeCurve::kEndPoint);
        EXPECT_EQ(curve().hover.index, 1);
    });
}

// A drag that ends with the pointer away from the dragged point (an end point pulled sideways, a capture
// taken while the pointer rests on the empty plot) takes the highlight off the point on the screen too:
// what the window shows is what a fresh paint of the control draws.
TEST_F(TimeCurveControlTest, ADragEndingAwayFromItsPointLeavesNoHighlightOnTheScreen) {
    run([&] {
        openTimedX();
        timeWindow().displaySectionTime = 0;
        timeWindow().displaySectionPosition = 0;
        edit->setCurrentFrame(500);  // no marker
        ASSERT_GE(curve().plot.w, 200);
        const auto freshlyPainted = [&] {
            curve().procPaint();
            return shownPixels();
        };
        const std::vector<double> start{0, 0, 0.1, 0, 0.5, 0.4, 0.1, 0, 1, 1, 0.1, 0};

        // An end point moves only up and down: the pointer ends 120 pixels right of it.
        curve().setControlValues(start);
        drag(px(0), py(0), px(0) + 120, py(0));
        EXPECT_EQ(curve().hover.part, Component::TimeCurve::kNone);
        std::vector<std::uint8_t> shown = shownPixels();
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown == freshlyPainted()) << "the end point is still drawn highlighted after the release";

        // The capture taken away mid-drag while the pointer rests on the empty plot.
        curve().setControlValues(start);
        int sx = px(0.25), sy = py(0.9);
        ASSERT_TRUE(Platform::Ui::clientToScreen(timeWindow().controlWindow(), sx, sy));
        if (!Platform::Ui::setCursorPos(sx, sy)) GTEST_SKIP() << "the window system does not move the pointer";
        Platform::Ui::processPendingMessages();
        mouse(T::MouseEventKind::Move, px(0.5), py(0.4));
        mouse(T::MouseEventKind::Press, px(0.5), py(0.4), T::LeftButton);
        mouse(T::MouseEventKind::Move, px(0.5) + 10, py(0.4), T::LeftButton);
        mouse(T::MouseEventKind::Move, px(0.5) + 20, py(0.4), T::LeftButton);
        ASSERT_EQ(curve().dragPart, Component::TimeCurve::kMiddlePoint);
        Platform::Ui::releaseCapture();
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(curve().hover.part, Component::TimeCurve::kNone);
        shown = shownPixels();
        EXPECT_TRUE(shown == freshlyPainted()) << "the middle point is still drawn highlighted after the capture loss";
    });
}

// A point or handle stored far outside the square (values a project or a script left in the item) is out
// of the pointer's reach: the plot neither highlights nor drags it, and a press there seeks the cursor.
TEST_F(TimeCurveControlTest, PartsStoredFarOutsideTheSquareAreOutOfThePointersReach) {
    run([&] {
        const struct {
            std::vector<double> values;
            const char* far;
        } cases[] = {{{0, 0, 0.1, 0, 1e10, 0.5, 0, 0, 1, 1, 0.1, 0}, "a middle point"},
                     {{0, 0, 0.1, 0, 0.5, 0.5, 1e300, 0, 1, 1, 0.1, 0}, "a handle"}};
        for (const auto& c : cases) {
            object = createObject(L"テキスト", 0, 0, 100);
            auto& x = item<Effect::EffectItemNumber>(*object, L"標準描画", L"X");
            timeControl(*object, x);
            x.timeCurve = c.values;
            timeWindow().openTarget(object, &x);
            ASSERT_EQ(curve().getControlValues(), c.values) << c.far;
            edit->setCurrentFrame(0);
            mouse(T::MouseEventKind::Move, px(0.25), py(0.75));
            EXPECT_EQ(curve().hover.part, Component::TimeCurve::kNone) << c.far;
            drag(px(0.25), py(0.75), px(0.75), py(0.25));
            EXPECT_EQ(x.timeCurve, c.values) << c.far;
            EXPECT_NEAR(edit->currentScene->getCursorFrame(), 75, 1) << c.far << ": the press seeks";
        }
    });
}

// A plain drag seeks within the object however far past the plot the pointer goes, on an object of
// nearly the longest length a frame number takes.
TEST_F(TimeCurveControlTest, APlainDragPastThePlotSeeksToTheObjectsEndsOnTheLongestObjects) {
    run([&] {
        openTimedX(1000, 2000000000);
        scene().length = 2100000000;
        ASSERT_GE(curve().plot.w, 80);
        const int y = py(0.75);
        const struct {
            int x;
            std::int32_t frame;
        } cases[] = {{px(0) + 3 * curve().plot.w, 2000000000}, {px(0) - 3 * curve().plot.w, 1000}};
        for (const auto& c : cases) {
            edit->setCurrentFrame(500000000);
            drag(px(0.5), y, c.x, y);
            EXPECT_EQ(edit->currentScene->getCursorFrame(), c.frame) << c.x;
        }
    });
}

// A target chosen from the title's list marks the cursor frame within its own object, not the position it
// had in the object targeted before.
TEST_F(TimeCurveControlTest, ATargetChosenFromTheTitleMarksTheCursorWithinItsOwnObject) {
    run([&] {
        openTimedX(0, 100);
        edit->setCurrentFrame(50);
        ASSERT_FLOAT_EQ(curve().frameMarker, 0.5f);
        // Only the input effect's item of the other object follows its time curve: the focus finds nothing.
        const auto other = createObject(L"テキスト", 1, 200, 300);
        auto& size = item<Effect::EffectItemNumber>(*other, L"テキスト", L"サイズ");
        timeControl(*other, size);
        edit->setFocusObject(other);
        ASSERT_FALSE(curve().target);

        T::scriptPopupMenuChoice([](const Platform::Ui::MenuItems& items) { return items.at(0).id; });
        const Window::ControlRect& bar = timeWindow().title.controlRect;
        const int cy = bar.top + bar.height / 2;
        mouse(T::MouseEventKind::Move, bar.left + 20, cy);
        mouse(T::MouseEventKind::Press, bar.left + 20, cy, T::LeftButton);
        mouse(T::MouseEventKind::Release, bar.left + 20, cy, T::LeftButton);
        Platform::Ui::processPendingMessages();
        ASSERT_EQ(curve().target.item, &size);
        EXPECT_EQ(curve().frameMarker, -1) << "frame 50 lies outside 200..300";
        edit->setCurrentFrame(250);
        EXPECT_FLOAT_EQ(curve().frameMarker, 0.5f);
    });
}

// The title bar's click lists the targets; a preset that cannot be written says so; the window drops a
// target whose movement loses its time control, hidden, the target of a new focus, and a deleted object.
TEST_F(TimeCurveControlTest, TheTitleChoosesTheTargetAndTheWindowDropsTargetsItCannotEdit) {
    run([&] {
        auto& x = openTimedX();
        auto& window = timeWindow();
        auto& size = item<Effect::EffectItemNumber>(*object, L"テキスト", L"サイズ");
        timeControl(*object, size);
        edit->setFocusObject(object);
        EXPECT_EQ(window.curve.target.item, &x);
        std::size_t listed = 0;
        T::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            listed = items.size();
            return items.at(0).id;
        });
        const Window::ControlRect& bar = window.title.controlRect;
        const int cy = bar.top + bar.height / 2;
        mouse(T::MouseEventKind::Move, bar.left + 20, cy);
        mouse(T::MouseEventKind::Press, bar.left + 20, cy, T::LeftButton);
        mouse(T::MouseEventKind::Release, bar.left + 20, cy, T::LeftButton);
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(listed, 2u);
        EXPECT_EQ(window.curve.target.item, &size);
        EXPECT_EQ(window.titleText, L"テキスト [サイズ] 直線移動(時間制御)");

        // A folder that does not exist cannot take the file.
        Component::SettingDialogs::instance().nameLabelFolder = [](const std::wstring&, const wchar_t*,
                                                                   std::wstring& name, std::wstring&,
                                                                   const std::vector<std::wstring>&) {
            name = L"nowhere\\curve";
            return true;
        };
        T::takeMessageBoxes();
        window.createPreset();
        Component::SettingDialogs::instance().nameLabelFolder = nullptr;
        const std::vector<T::MessageBoxRecord> boxes = T::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].request.text.find(L"プリセットの保存に失敗しました"), std::wstring::npos);

        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.targetObject = object;
            section.refreshTimeSetting = 1;
            size.chooseMovement(*Effect::EffectService::instance()->noMove->movement, object->getObjectFrames());
        }
        EXPECT_FALSE(window.curve.target);
        EXPECT_EQ(window.titleText, L"時間制御");

        window.openTarget(object, &x);
        window.setVisible(false);
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        EXPECT_FALSE(window.curve.target);

        // A deleted object is no target any more.
        window.setVisible(true);
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        ASSERT_EQ(window.curve.target.item, &x);
        Edit::EditCommand::deleteObject();
        EXPECT_FALSE(window.curve.target);
        EXPECT_EQ(window.titleText, L"時間制御");
    });
}

// With both options on, a dragged middle point snaps its time to the object's midpoint and its value to
// the share of the path the movement reaches there; with them off it stays where it was dropped.
TEST_F(TimeCurveControlTest, DraggedPointsSnapToTheMidpointsWhileTheOptionsShowThem) {
    run([&] {
        auto& x = openTimedX(0, 100);
        object->insertSection(40, nullptr);
        ASSERT_EQ(x.values().size(), 3u);
        x.setValue(0, 0);
        x.setValue(30, 1);
        x.setValue(100, 2);
        edit->setCurrentFrame(200);  // no marker
        const double w = curve().plot.w, h = curve().plot.h;
        ASSERT_GE(w, 200);
        ASSERT_GE(h, 100);
        const std::vector<double> start{0, 0, 0.1, 0, 0.6, 0.6, 0.1, 0, 1, 1, 0.1, 0};
        // Dropped 4 pixels right of and above the midpoint's time and share.
        const int dx = px(0.4) + 4 - px(0.6), dy = py(0.3) - 4 - py(0.6);
        const struct {
            int on;
            double x, y;
        } cases[] = {{1, 0.4, 0.3}, {0, 0.6 + dx / w, 0.6 - dy / h}};
        for (const auto& c : cases) {
            timeWindow().displaySectionTime = c.on;
            timeWindow().displaySectionPosition = c.on;
            curve().setControlValues(start);
            drag(px(0.6), py(0.6), px(0.6) + dx, py(0.6) + dy);
            ASSERT_EQ(x.timeCurve.size(), 12u) << c.on;
            EXPECT_NEAR(x.timeCurve[4], c.x, 1e-9) << c.on;
            EXPECT_NEAR(x.timeCurve[5], c.y, 1e-9) << c.on;
        }
    });
}

}  // namespace

// Where a handle of no length lies on its point, the pointer there is over the handle (the out-handle
// before the in-handle, either before the point itself), so a drag from there pulls the handle out and
// leaves the point where it is. Without a target nothing is under the pointer.
TEST_F(TimeCurveControlTest, AHandleOfNoLengthIsTakenBeforeThePointItLiesOn) {
    using Anchor = Component::EffectTimeSettingControl::ControlAnchor;
    namespace Curve = Component::TimeCurve;
    run([&] {
        auto& x = openTimedX();
        timeWindow().displaySectionTime = 0;
        timeWindow().displaySectionPosition = 0;
        edit->setCurrentFrame(200);  // no marker
        const double w = curve().plot.w, h = curve().plot.h;
        ASSERT_GE(w, 100);
        ASSERT_GE(h, 60);
        const std::vector<double> start{0, 0, 0, 0, 0.5, 0.5, 0, 0, 1, 1, 0, 0};
        const struct {
            const char* what;
            double at;
            Curve::Part part;
            std::int32_t index;
        } cases[] = {{"first point", 0, Curve::kOutHandle, 0},
                     {"middle point", 0.5, Curve::kOutHandle, 1},
                     {"last point", 1, Curve::kInHandle, 2}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            curve().setControlValues(start);
            mouse(T::MouseEventKind::Move, px(c.at), py(c.at));
            EXPECT_EQ(curve().hover.part, c.part);
            EXPECT_EQ(curve().hover.index, c.index);
            drag(px(c.at), py(c.at), px(c.at) - 20, py(c.at) + 20);
            std::vector<Anchor> expected = Curve::fromValues(start);
            Anchor& moved = expected[static_cast<std::size_t>(c.index)];
            // Pulled left and down: the out-handle points back, which keeps it at no length across and
            // downwards; the in-handle points the other way, right and up.
            if (c.part == Curve::kOutHandle) {
                moved.hx = 0;
                moved.hy = c.index == 0 ? 0 : -20 / h;
            } else {
                moved.hx = 20 / w;
                moved.hy = 20 / h;
            }
            const std::vector<Anchor> got = Curve::fromValues(x.timeCurve);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_DOUBLE_EQ(got[i].x, expected[i].x) << i;
                EXPECT_DOUBLE_EQ(got[i].y, expected[i].y) << i << ": the point stays";
                EXPECT_NEAR(got[i].hx, expected[i].hx, 1e-12) << i;
                EXPECT_NEAR(got[i].hy, expected[i].hy, 1e-12) << i;
            }
        }
        curve().resetTarget();
        EXPECT_EQ(
            curve()
                .hitTest(static_cast<int>(curve().plot.toPixelX(0.5)), static_cast<int>(curve().plot.toPixelY(0.5)))
                .part,
            Curve::kNone);
        mouse(T::MouseEventKind::Move, px(0.5), py(0.5) + 1);
        EXPECT_EQ(curve().hover.part, Curve::kNone);
    });
}

// The curve's menu lists its own items, then the window's; without a target only the window's are offered
// and a press on the plot leaves the cursor where it is. "制御点を追加" puts a point where the menu was
// opened, with a flat handle of 1 / (n + 3), as one undo step.
TEST_F(TimeCurveControlTest, TheMenuAddsAPointWhereItOpenedAndOffersNothingOfTheCurveWithoutATarget) {
    run([&] {
        const auto texts = [](const Platform::Ui::MenuItems& items) {
            std::vector<std::pair<std::wstring, bool>> shown;
            for (const auto& e : items) shown.emplace_back(e.text, e.enabled);
            return shown;
        };
        const auto expected = [](bool target) {
            return std::vector<std::pair<std::wstring, bool>>{
                {L"制御点を追加", target},     {L"制御点を削除", false},      {L"", true},
                {L"コピー", target},           {L"貼り付け", target},         {L"", true},
                {L"中間点の位置を表示", true}, {L"中間点の時間を表示", true}, {L"", true},
                {L"オプション", true},         {L"ウィンドウ配置", true}};
        };
        auto& x = openTimedX();
        ASSERT_GE(curve().plot.w, 80);
        ASSERT_GE(curve().plot.h, 80);
        EXPECT_EQ(texts(contextMenu(px(0.3), py(0.6))), expected(true));

        const std::size_t before = undoSteps();
        const int cx = px(0.3), cy = py(0.6);
        contextMenu(cx, cy, L"制御点を追加");
        EXPECT_EQ(undoSteps(), before + 1);
        ASSERT_EQ(x.timeCurve.size(), 12u);
        EXPECT_DOUBLE_EQ(x.timeCurve[4], curve().plot.toCurveX(cx - curve().fullRect.left));
        EXPECT_DOUBLE_EQ(x.timeCurve[5], curve().plot.toCurveY(cy - curve().fullRect.top));
        EXPECT_DOUBLE_EQ(x.timeCurve[6], 1.0 / 5);
        EXPECT_EQ(x.timeCurve[7], 0);
        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_TRUE(x.timeCurve.empty());

        ASSERT_TRUE(curve().resetTarget());
        EXPECT_EQ(texts(contextMenu(px(0.3), py(0.6))), expected(false));
        edit->setCurrentFrame(7);
        drag(px(0.5), py(0.5), px(0.8), py(0.5));
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 7);
    });
}

// A press on the plot seeks to the frame nearest the pointer, a half frame going to the later one.
TEST_F(TimeCurveControlTest, APressSeeksToTheNearestFrameRoundingHalvesUp) {
    run([&] {
        openTimedX(20, 21);
        const int w = curve().plot.w;
        ASSERT_GE(w, 80);
        ASSERT_EQ(w % 2, 0);
        const int left = curve().fullRect.left + 10, y = py(0.9);
        for (const auto& [offset, frame] : {std::pair{w / 2 - 1, 20}, std::pair{w / 2, 21}, std::pair{0, 20}}) {
            edit->setCurrentFrame(0);
            mouse(T::MouseEventKind::Move, left + offset, y);
            mouse(T::MouseEventKind::Press, left + offset, y, T::LeftButton);
            mouse(T::MouseEventKind::Release, left + offset, y, T::LeftButton);
            EXPECT_EQ(edit->currentScene->getCursorFrame(), frame) << offset;
        }
    });
}
