// The object lane's geometry, hover, presses, drag modes, selection lifetime, keys, wheel, tooltip and
// selection commands, in the real program's services with input through the main window.

#include <algorithm>
#include <chrono>
#include <string>

#include "EditLayerObjectLaneFixture.h"
#include "component/BeatGrid.h"
#include "component/setting/SettingComponent.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/file/IniValueCheck.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "support/InstalledLanguage.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowFloating.h"
#include "window/control/ScrollBarControl.h"

namespace LaneTest {
namespace {

using Key = std::uint32_t;
namespace VK = Ui::VirtualKey;

class LaneTest : public LaneFixture {};

// The window system's key numbers, for its own key events.
constexpr int kQtKeyEscape = 0x01000000;
constexpr int kQtKeyControl = 0x01000021;

TEST_F(LaneTest, PixelAndFrameArithmeticTruncatesInSixtyFourBits) {
    struct Case {
        std::int32_t left, zoom, x, frame;  // frame at x
        std::int32_t f, xOfF;               // x of frame f
    };
    const Case cases[] = {
        {0, 10000, 37, 37, 37, 37},
        {100, 15000, 7, 104, 105, 8},
        {100, 15000, -7, 96, 99, -1},
        {0, 20, 1, 500, 499, 1},
        {0, 20, 3, 1500, 250, 1},
        {0, 100000, 25, 2, 3, 30},
        {2000000, 100000, 2147483, 2214748, 2000001, 10},
    };
    for (const Case& c : cases) {
        setView(c.left, 0, c.zoom);
        // The panel may clamp the left frame to its range; the arithmetic is checked on the view as it is.
        scene().displayFrame = c.left;
        EXPECT_EQ(lane->frameAtX(c.x), c.frame) << c.left << " " << c.zoom << " " << c.x;
        EXPECT_EQ(lane->xOfFrame(c.f), c.xOfF) << c.left << " " << c.zoom << " " << c.f;
    }
    scene().displayLayer = 3;
    EXPECT_EQ(lane->layerAtY(0), 3);
    EXPECT_EQ(lane->layerAtY(kRow - 1), 3);
    EXPECT_EQ(lane->layerAtY(kRow), 4);
    EXPECT_EQ(lane->layerAtY(-1), 3);  // truncating division: the ruler's presses count as the top row
}

TEST_F(LaneTest, HoverFindsTheNearestObjectAndItsZone) {
    const ObjectPtr wide = add(0, 100, 199);
    const ObjectPtr narrow = add(0, 300, 309);
    const ObjectPtr nearStart = add(0, 400, 499, {6});
    const ObjectPtr points = add(0, 600, 799, {50, 100});
    const ObjectPtr before = add(1, 0, 49);
    const ObjectPtr after = add(1, 60, 99);
    const ObjectPtr locked = add(2, 100, 199);
    lock(2);
    struct Case {
        int x, y;
        ObjectPtr object;
        std::int32_t zone, point;
    };
    const int row1 = kRow + kBarY, row2 = 2 * kRow + kBarY;
    const Case cases[] = {
        {150, kBarY, wide, Lane::Body, -1},
        {105, kBarY, wide, Lane::StartEdge, -1},
        {195, kBarY, wide, Lane::EndEdge, -1},
        {92, kBarY, wide, Lane::StartEdge, -1},          // 8 px before the start still grabs it
        {207, kBarY, wide, Lane::EndEdge, -1},           // 7 px after the end + 1; at 8 the end is out of reach
        {305, kBarY, narrow, Lane::EndEdge, -1},         // 10 px wide: equal distances go to the end
        {304, kBarY, narrow, Lane::StartEdge, -1},       // no body at all
        {403, kBarY, nearStart, Lane::SectionPoint, 1},  // edge and point 3 px away: the point wins
        {402, kBarY, nearStart, Lane::StartEdge, -1},    // the edge strictly nearer
        {655, kBarY, points, Lane::SectionPoint, 1},
        {660, kBarY, points, Lane::Body, -1},  // 10 px from the point: out of reach
        {675, kBarY, points, Lane::Body, -1},  // a tie takes the earlier point, which is out of reach
        {694, kBarY, points, Lane::SectionPoint, 2},
        {690, kBarY, points, Lane::Body, -1},
        {56, row1, after, Lane::StartEdge, -1},  // between two objects: the one nearer to the pointer
        {53, row1, before, Lane::EndEdge, -1},
        {105, row2, locked, Lane::Body, -1},  // a locked layer has no edges
    };
    for (const Case& c : cases) {
        hover(c.x, c.y);
        EXPECT_EQ(lane->hoverMark.object, c.object) << c.x << "," << c.y;
        EXPECT_EQ(lane->hoverMark.zone, c.zone) << c.x << "," << c.y;
        EXPECT_EQ(lane->hoverMark.point, c.point) << c.x << "," << c.y;
    }
    hover(250, kBarY);
    EXPECT_FALSE(lane->hoverMark.object);
    hover(208, kBarY);
    EXPECT_FALSE(lane->hoverMark.object);
    EXPECT_EQ(lane->hitTestObject(150, 10 * kRow), nullptr);  // beyond the scene's lanes
}

// At the far end of the frame axis the frames right of the lane's edge lie past the last 32-bit frame: the
// pointer's reach there still finds the object under it, and a cursor drag beyond the edge stays at the end
// instead of wrapping to the scene's start.
TEST_F(LaneTest, AtTheLastFramesTheLanesRightEdgeStillFindsObjectsAndKeepsTheCursorThere) {
    const ObjectPtr last = add(0, INT32_MAX - 3000, INT32_MAX - 1);
    setView(INT32_MAX, 0, 10000);
    const int w = lane->controlRect.width;
    ASSERT_EQ(lane->xOfFrame(last->end + 1), w) << "the view ends at the object's end";
    EXPECT_EQ(lane->frameAtX(w + 8), INT32_MAX);
    EXPECT_EQ(lane->frameAtX(INT32_MAX), INT32_MAX);
    struct Case {
        int x;
        std::int32_t zone;
    };
    const Case cases[] = {{w - 20, Lane::Body}, {w - 5, Lane::EndEdge}, {w - 1, Lane::EndEdge}};
    for (const Case& c : cases) {
        hover(c.x, kBarY);
        EXPECT_EQ(lane->hoverMark.object, last) << c.x;
        EXPECT_EQ(lane->hoverMark.zone, c.zone) << c.x;
    }
    gesture(w - 1, kRow + kBarY, w + 3000, kRow + kBarY);
    EXPECT_EQ(scene().getCursorFrame(), last->end);  // the scene's end, as far as the cursor goes
}

// Zoomed in far into an object that started long before the view, the start edge lies billions of pixels
// to the left: a press in the middle grabs the body and moves the object whole, it trims no edge beyond the
// 32-bit pixel axis.
TEST_F(LaneTest, FarIntoALongObjectAtTheHighestZoomAPressGrabsTheBody) {
    const ObjectPtr along = add(0, 1000, 500000000);
    setView(300000000, 0, Edit::FrameZoom::kMaximum);
    ASSERT_EQ(scene().displayFrame, 300000000);
    hover(500, kBarY);
    EXPECT_EQ(lane->hoverMark.object, along);
    EXPECT_EQ(lane->hoverMark.zone, Lane::Body);
    press(500, kBarY);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::Move);
    dragTo(520, kBarY);
    dragTo(540, kBarY);  // 4 frames at 10 pixels a frame
    release(540, kBarY);
    EXPECT_EQ(along->start, 1004);
    EXPECT_EQ(along->end, 500000004);
}

TEST_F(LaneTest, PlainClickSelectsForThePressOnlyAndFocusesTheObject) {
    const ObjectPtr a = add(0, 100, 199);
    std::vector<std::uint64_t> during;
    press(150, kBarY);
    during = selectedIds();
    release(150, kBarY);
    EXPECT_EQ(during, ids({a}));
    EXPECT_TRUE(scene().selection.objects.empty());
    EXPECT_EQ(scene().getFocusObject(), a);
    EXPECT_FALSE(undo->canUndo());  // a press without moving leaves no undo step
    // A double click on the focus object takes the focus away.
    doubleClick(150, kBarY);
    EXPECT_EQ(scene().getFocusObject(), nullptr);
}

TEST_F(LaneTest, ControlClicksKeepTheSelectionWhileControlIsHeld) {
    const ObjectPtr a = add(0, 100, 199);
    const ObjectPtr b = add(1, 300, 399);
    key(VK::Control, true);
    click(150, kBarY);
    click(350, kRow + kBarY);
    EXPECT_EQ(selectedIds(), ids({a, b}));
    // Control-click on a selected object without moving unselects it on release.
    click(150, kBarY);
    EXPECT_EQ(selectedIds(), ids({b}));
    // Control-click and drag on a selected object keeps it and moves the whole selection.
    click(150, kBarY);
    gesture(150, kBarY, 170, kBarY);
    EXPECT_EQ(selectedIds(), ids({b, a}));
    EXPECT_EQ(a->start, 120);
    EXPECT_EQ(b->start, 320);
    releaseControl();
    EXPECT_TRUE(scene().selection.objects.empty());
}

TEST_F(LaneTest, ControlDoubleClicksSelectAlongTheLayer) {
    const ObjectPtr first = add(0, 0, 49);
    const ObjectPtr second = add(0, 100, 149);
    const ObjectPtr third = add(0, 200, 249);
    const ObjectPtr other = add(1, 0, 49);
    const ObjectPtr fourth = add(0, 300, 349);
    const ObjectPtr partner = add(2, 500, 549);
    group({third, partner});
    struct Case {
        int x;
        std::vector<ObjectPtr> selected;
    };
    // The first press of the double click selects the clicked object; the second adds along the layer.
    const Case cases[] = {
        {104, {second, first}},                          // start edge: the earlier objects
        {145, {second, third, partner, fourth}},         // end edge: the later ones with their groups
        {125, {second, first, third, partner, fourth}},  // body: every object of the layer
    };
    for (const Case& c : cases) {
        key(VK::Control, true);
        doubleClick(c.x, kBarY);
        std::vector<std::uint64_t> selected = selectedIds(), expected = ids(c.selected);
        // The clicked object and the layer's objects come in order; a group's members in the group's order.
        EXPECT_EQ(selected.front(), expected.front()) << c.x;
        std::sort(selected.begin(), selected.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected) << c.x;
        releaseControl();
        EXPECT_TRUE(scene().selection.objects.empty());
    }
    EXPECT_FALSE(other->selected);
}

TEST_F(LaneTest, ControlShiftPressAddsEverythingWithinTheSelectionBounds) {
    const ObjectPtr a = add(0, 100, 149);
    const ObjectPtr inside = add(1, 200, 249);
    const ObjectPtr outside = add(1, 600, 649);
    const ObjectPtr b = add(2, 300, 349);
    key(VK::Control, true);
    click(120, kBarY);
    key(VK::Shift, true);
    click(320, 2 * kRow + kBarY);
    key(VK::Shift, false);
    EXPECT_EQ(selectedIds(), ids({a, b, inside}));
    EXPECT_FALSE(outside->selected);
}

TEST_F(LaneTest, RubberBandOnlyAddsAndEndsWithTheRectangleCleared) {
    const ObjectPtr a = add(0, 100, 149);
    const ObjectPtr b = add(1, 200, 249);
    const ObjectPtr c = add(2, 400, 449);
    const ObjectPtr lockedObject = add(1, 300, 349);
    lock(1);
    key(VK::Control, true);
    press(50, 5);
    dragTo(60, 10);
    dragTo(220, kRow + 10);  // meets a and b; b's layer is locked
    const std::vector<std::uint64_t> grown = selectedIds();
    dragTo(120, 5);  // shrinking the band removes nothing
    const std::vector<std::uint64_t> shrunk = selectedIds();
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::RubberBand);
    release(120, 5);  // a band without height
    EXPECT_EQ(grown, ids({a}));
    EXPECT_EQ(shrunk, ids({a}));
    EXPECT_EQ(lane->rubberBand.width, 0);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_EQ(selectedIds(), ids({a}));  // Control still held
    EXPECT_FALSE(c->selected);
    EXPECT_FALSE(lockedObject->selected);
}

TEST_F(LaneTest, ControlReleasedBeforeTheButtonEndsTheRubberBand) {
    const ObjectPtr corner = add(0, 10, 20);
    const ObjectPtr inBand = add(2, 300, 349);
    key(VK::Control, true);
    press(290, 2 * kRow + 5);
    dragTo(310, 2 * kRow + 10);
    ASSERT_EQ(selectedIds(), ids({inBand}));
    releaseControl();
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_TRUE(scene().selection.objects.empty());
    // The button is still down: the drag goes on, but no band starts again, least of all from the corner.
    dragTo(320, 2 * kRow + 12);
    dragTo(330, 2 * kRow + 14);
    EXPECT_EQ(lane->rubberBand.width, 0);
    EXPECT_EQ(lane->rubberBand.height, 0);
    EXPECT_FALSE(corner->selected);
    EXPECT_TRUE(scene().selection.objects.empty());
    release(330, 2 * kRow + 14);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
}

// The cursor follows the zone under the resting pointer, and each press kind takes its own for the press.
// Real mouse events.
TEST_F(LaneTest, TheCursorShowsTheZoneUnderThePointerAndThePressKind) {
    namespace T = Ui::Testing;
    using C = Window::CursorResource;
    const ObjectPtr a = add(0, 100, 199);
    const auto mouse = [this](T::MouseEventKind kind, int x, int button, int modifiers) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(kBarY), button, modifiers);
        return dispatcher->cursor.appliedCursor;
    };
    EXPECT_EQ(mouse(T::MouseEventKind::Move, 105, 0, 0), &C::sizeWE);
    EXPECT_EQ(mouse(T::MouseEventKind::Move, 150, 0, 0), &C::arrow);
    key(VK::Control, true);  // with Control an edge is grabbed as the body
    EXPECT_EQ(mouse(T::MouseEventKind::Move, 106, 0, T::ControlModifier), &C::arrow);
    key(VK::Control, false);
    mouse(T::MouseEventKind::Move, 105, 0, 0);
    EXPECT_EQ(mouse(T::MouseEventKind::Press, 105, T::LeftButton, 0), &C::sizeWE);
    // Over the body the grabbed edge keeps its cursor and the mark its zone for the whole press.
    EXPECT_EQ(mouse(T::MouseEventKind::Move, 125, T::LeftButton, 0), &C::sizeWE);
    EXPECT_EQ(lane->hoverMark.zone, Lane::StartEdge);
    mouse(T::MouseEventKind::Release, 125, T::LeftButton, 0);
    EXPECT_EQ(a->start, 120);
    mouse(T::MouseEventKind::Move, 150, 0, 0);
    EXPECT_EQ(mouse(T::MouseEventKind::Press, 150, T::LeftButton, 0), &C::arrow);
    mouse(T::MouseEventKind::Release, 150, T::LeftButton, 0);
    mouse(T::MouseEventKind::Move, 300, 0, 0);
    EXPECT_EQ(mouse(T::MouseEventKind::Press, 300, T::RightButton, 0), &C::sizeAll);
    mouse(T::MouseEventKind::Move, 310, T::RightButton, 0);
    mouse(T::MouseEventKind::Release, 310, T::RightButton, 0);
}

TEST_F(LaneTest, TheGroupAndFocusOptionsDecideWhatAClickSelectsAndFocuses) {
    const ObjectPtr a = add(0, 100, 199);
    const ObjectPtr b = add(1, 100, 199);
    const ObjectPtr lockedPartner = add(2, 100, 199);
    group({a, b, lockedPartner});
    lock(2);
    const auto selectedDuringPress = [this](int x, int y) {
        press(x, y);
        std::vector<std::uint64_t> during = selectedIds();
        release(x, y);
        std::sort(during.begin(), during.end());
        return during;
    };
    EXPECT_EQ(selectedDuringPress(150, kBarY), ids({a, b}));  // the group, less its locked member
    edit->options().clickLayerObjectSelectGroup = 0;
    EXPECT_EQ(selectedDuringPress(150, kBarY), ids({a}));
    EXPECT_TRUE(scene().selection.objects.empty());
    // Without single-click focus only a double click focuses.
    edit->setFocusObject(nullptr);
    edit->options().singleClickFocusLayerObject = 0;
    click(150, kRow + kBarY);
    EXPECT_EQ(scene().getFocusObject(), nullptr);
    doubleClick(150, kRow + kBarY);
    EXPECT_EQ(scene().getFocusObject(), b);
    edit->options().singleClickFocusLayerObject = 1;
    edit->options().clickLayerObjectSelectGroup = 1;
}

// A double click on the time ruler clears the frame-range selection; its first press moves the cursor.
// Real mouse events on the ruler.
TEST_F(LaneTest, ADoubleClickOnTheRulerClearsTheFrameRange) {
    namespace T = Ui::Testing;
    add(3, 0, 999);
    std::vector<std::pair<int, int>> announced;
    Event::EventInstance listener;
    events->addListener(events->changeSelectFrameHandlers, &listener,
                        [&](int start, int end) { announced.emplace_back(start, end); });
    scene().selectFrameStart = 10;
    scene().selectFrameEnd = 50;
    const int x = cx(200), y = cy(-10);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
    EXPECT_EQ(scene().getCursorFrame(), 200);
    EXPECT_EQ(scene().selectFrameStart, 10);
    EXPECT_TRUE(announced.empty());
    now += 10;
    T::sendMouseEvent(mainWindow, T::MouseEventKind::DoubleClick, x, y, T::LeftButton, 0);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);  // nothing to drag
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
    EXPECT_EQ(scene().selectFrameStart, -1);
    EXPECT_EQ(scene().selectFrameEnd, -1);
    EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{-1, -1}}));
}

// A band drawn up and to the left past the lane's top-left corner, then down and right past its far
// corner, takes what it meets within the lane. Real mouse events.
TEST_F(LaneTest, ARubberBandDrawnBackwardsAndPastTheLanesEdgesSelectsWithinTheLane) {
    namespace T = Ui::Testing;
    const ObjectPtr corner = add(0, 0, 9);
    const ObjectPtr near = add(1, 300, 349);
    const ObjectPtr far = add(3, 600, 649);
    const auto step = [this](T::MouseEventKind kind, int x, int y) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(y), kind == T::MouseEventKind::Move ? T::LeftButton : 0,
                          T::ControlModifier);
    };
    key(VK::Control, true);
    const int x0 = 400, y0 = kRow + 10;
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, cx(x0), cy(y0), 0, T::ControlModifier);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, cx(x0), cy(y0), T::LeftButton, T::ControlModifier);
    step(T::MouseEventKind::Move, x0 - 20, y0 - 5);
    step(T::MouseEventKind::Move, -40, -20);
    EXPECT_EQ(lane->rubberBand.left, -40);
    EXPECT_EQ(lane->rubberBand.top, -20);
    EXPECT_EQ(lane->rubberBand.right, x0);
    EXPECT_EQ(lane->rubberBand.bottom, y0);
    EXPECT_EQ(lane->rubberBand.width, -40 - x0);
    EXPECT_EQ(selectedIds(), ids({corner, near}));
    const int w = lane->controlRect.width, h = lane->controlRect.height;
    step(T::MouseEventKind::Move, w + 50, h + 50);
    EXPECT_TRUE(far->selected);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, cx(w + 50), cy(h + 50), T::LeftButton,
                      T::ControlModifier);
    EXPECT_EQ(lane->rubberBand.width, 0);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    releaseControl();
    EXPECT_TRUE(scene().selection.objects.empty());
}

// While an object holds the keyboard focus, what Control clicks selected outlives Control and goes when
// the focus is released; a plain click still selects for its press only.
TEST_F(LaneTest, AKeyboardFocusHolderKeepsTheControlSelectionUntilItLetsGo) {
    const ObjectPtr a = add(0, 100, 199);
    const ObjectPtr b = add(1, 100, 199);
    dispatcher->setKeyboardFocus(lane);
    click(150, kBarY);
    EXPECT_TRUE(scene().selection.objects.empty());
    key(VK::Control, true);
    click(150, kBarY);
    click(150, kRow + kBarY);
    releaseControl();
    EXPECT_EQ(selectedIds(), ids({a, b}));
    EXPECT_EQ(dispatcher->keyWatchCode(), Window::WindowMouseService::kFocusReleaseWatch);
    dispatcher->releaseKeyboardFocus(nullptr);
    EXPECT_TRUE(scene().selection.objects.empty());
}

// Control going up in the middle of a Control drag ends the drag there: one undo step, and the rest of
// the press moves nothing.
TEST_F(LaneTest, ControlReleasedDuringAControlDragEndsItAsOneUndoStep) {
    const ObjectPtr a = add(0, 100, 199);
    add(3, 0, 2000);
    key(VK::Control, true);
    press(150, kBarY);
    dragTo(160, kBarY);
    dragTo(170, kBarY);
    releaseControl();
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_FALSE(undo->isGroupOpen());
    EXPECT_TRUE(scene().selection.objects.empty());
    dragTo(200, kBarY);
    release(200, kBarY);
    EXPECT_EQ(a->start, 120);
    undo->undo();
    EXPECT_EQ(a->start, 100);
    EXPECT_FALSE(undo->canUndo());
}

// A press that selected nothing (the object's layer is locked) drags only the not-allowed cursor and
// leaves no undo step; a trim shows its time tip from the press to the release. Real mouse events.
TEST_F(LaneTest, ADragThatSelectedNothingShowsTheNoCursorAndATrimItsTipForThePress) {
    namespace T = Ui::Testing;
    const ObjectPtr free = add(0, 100, 199);
    const ObjectPtr held = add(1, 100, 199);
    add(3, 0, 2000);
    lock(1);
    const auto mouse = [this](T::MouseEventKind kind, int x, int y, int button) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(y), button, 0);
    };
    mouse(T::MouseEventKind::Move, 150, kRow + kBarY, 0);
    mouse(T::MouseEventKind::Press, 150, kRow + kBarY, T::LeftButton);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::Move);
    mouse(T::MouseEventKind::Move, 170, kRow + kBarY, T::LeftButton);
    EXPECT_EQ(dispatcher->cursor.appliedCursor, &Window::CursorResource::no);
    mouse(T::MouseEventKind::Release, 170, kRow + kBarY, T::LeftButton);
    EXPECT_EQ(held->start, 100);
    EXPECT_FALSE(undo->canUndo());
    mouse(T::MouseEventKind::Move, 105, kBarY, 0);
    mouse(T::MouseEventKind::Press, 105, kBarY, T::LeftButton);
    EXPECT_TRUE(Window::ToolTips::isVisible());
    mouse(T::MouseEventKind::Move, 125, kBarY, T::LeftButton);
    EXPECT_TRUE(Window::ToolTips::isVisible());
    mouse(T::MouseEventKind::Release, 125, kBarY, T::LeftButton);
    EXPECT_FALSE(Window::ToolTips::isVisible());
    EXPECT_EQ(free->start, 120);
}

TEST_F(LaneTest, AMovePinnedAtFrameZeroStillShowsTheViewItScrolledTo) {
    const ObjectPtr a = add(0, 0, 199);
    add(3, 5000, 5100);  // a long scene, so that the view can stand right of frame 0
    setView(100, 0, 10000);
    ASSERT_EQ(scene().displayFrame, 100);
    const Control::ScrollBarControl& bar = *component->getHorizontalScrollBar();
    ASSERT_EQ(bar.first, 100);
    press(50, kBarY);  // frame 150 of the object
    dragTo(20, kBarY);
    dragTo(-40, kBarY);  // beyond the left edge: the view scrolls, the object cannot go below frame 0
    EXPECT_EQ(a->start, 0);
    EXPECT_LT(scene().displayFrame, 100);
    EXPECT_EQ(bar.first, scene().displayFrame) << "the scrolled view is on screen before the release";
    release(-40, kBarY);
    EXPECT_EQ(a->start, 0);
}

TEST_F(LaneTest, AHugeTempoPaintsTheGridAtTheHighestZoomInAMoment) {
    // A tempo the grid dialog never gives (a scene made elsewhere): beats a millionth of a frame apart.
    for (int layer = 0; layer < 12; ++layer) add(layer, 0, 100000);
    component->tempoGrid = 1;
    scene().tempoBpm = 1.0e9f;
    setView(500, 0, Edit::FrameZoom::kMaximum);
    const Component::BeatGrid beats = Component::BeatGrid::beats(scene());
    ASSERT_TRUE(beats.isVisible()) << "every frame gets a line, ten pixels apart";
    const auto begin = std::chrono::steady_clock::now();
    component->procPaint();
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    // A line for every beat would take hours; a line for every frame on screen ends at once.
    EXPECT_LT(elapsed, std::chrono::seconds(20));
    component->tempoGrid = 0;
}

TEST_F(LaneTest, PressOnEmptyLaneMovesTheCursorSnappingWhenAsked) {
    add(0, 100, 199);
    add(2, 900, 999);
    click(237, kRow + kBarY);
    EXPECT_EQ(scene().getCursorFrame(), 237);
    EXPECT_EQ(scene().cursorLayer, 1);
    edit->options().cursorFrameMoveSnap = 1;
    click(205, kRow + kBarY);
    EXPECT_EQ(scene().getCursorFrame(), 200);  // the end + 1 of the object, 5 frames away
    gesture(300, kRow + kBarY, 91, kRow + kBarY);
    EXPECT_EQ(scene().getCursorFrame(), 91);  // 9 frames away: beyond the reach of 8 pixels and a frame
    gesture(300, kRow + kBarY, 92, kRow + kBarY);
    EXPECT_EQ(scene().getCursorFrame(), 100);  // dragged, snapped to the start
    edit->options().cursorFrameMoveSnap = 0;
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(LaneTest, AGestureOfManyStepsIsOneUndoStep) {
    const ObjectPtr a = add(0, 100, 199);
    press(150, kBarY);
    for (int x = 160; x <= 400; x += 20) dragTo(x, kBarY);
    dragTo(400, kRow + kBarY);
    release(400, kRow + kBarY);
    EXPECT_EQ(a->start, 350);
    EXPECT_EQ(a->end, 449);
    EXPECT_EQ(a->layer, 1);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(a->start, 100);
    EXPECT_EQ(a->end, 199);
    EXPECT_EQ(a->layer, 0);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(LaneTest, ArrowKeysDuringAPressNudgeByOneFrame) {
    const ObjectPtr a = add(0, 100, 199);
    press(150, kBarY);
    keyPress(VK::Right);
    keyPress(VK::Right);
    keyPress(VK::Left);
    keyPress(VK::Right);
    release(150, kBarY);
    EXPECT_EQ(a->start, 102);
    press(104, kBarY);  // start edge
    keyPress(VK::Left);
    release(104, kBarY);
    EXPECT_EQ(a->start, 101);
    EXPECT_EQ(a->end, 201);
    undo->undo();
    EXPECT_EQ(a->start, 102);
    undo->undo();
    EXPECT_EQ(a->start, 100);
}

TEST_F(LaneTest, KeysOfTheShortcutTableActOnTheDraggedSectionPoint) {
    // First with the program's own table, where the Edit menu's commands hold their default keys; then
    // with the two commands re-bound by the user to other keys, which take over.
    for (const std::int32_t layer : {0, 1}) {
        SCOPED_TRACE(layer == 0 ? "default keys" : "keys re-bound");
        std::uint32_t split = 'S', deletePoint = 'P';
        if (layer == 0) {
            ASSERT_EQ(Window::Shortcut::getCommandId('S'), std::uint32_t{'S'});
        } else {
            Window::ShortcutTable& table = *Window::ShortcutTable::instance();
            table.findByCode('S')->code = 'D';
            table.findByCode(Window::Shortcut::kShift | 'P')->code = Window::Shortcut::kShift | 'Q';
            split = 'D';
            deletePoint = 'Q';
        }
        const int y = layer * kRow + kBarY;
        const ObjectPtr a = add(layer, 100, 299, {50, 100});
        press(150, y);  // point 1 at frame 150
        ASSERT_EQ(lane->drag.mode, Lane::LaneDragMode::SectionPoint);
        if (layer == 1) {
            keyPress('S');  // the default key, now bound to nothing, splits nothing
            EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::SectionPoint);
            EXPECT_EQ(a->layer, layer);
        }
        dragTo(160, y);
        dragTo(170, y);  // point 1 now at 170
        keyPress(split);
        EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
        release(170, y);
        // Split at the dragged point: two new objects take the old one's place.
        EXPECT_EQ(a->layer, -1);
        ASSERT_EQ(scene().getLayerLane(layer).objects.size(), 2u);
        EXPECT_EQ(scene().getLayerLane(layer).objects.front()->end, 169);
        const ObjectPtr right = scene().getLayerLane(layer).objects.back();
        EXPECT_EQ(right->start, 170);
        EXPECT_EQ(right->end, 299);

        ASSERT_EQ(right->sections, (std::vector<std::int32_t>{30}));  // the point at 200 stayed
        press(200, y);
        ASSERT_EQ(lane->drag.mode, Lane::LaneDragMode::SectionPoint);
        keyPress('O');  // a key of no command
        EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::SectionPoint);
        key(VK::Shift, true);
        keyPress(deletePoint);
        key(VK::Shift, false);
        release(200, y);
        EXPECT_TRUE(right->sections.empty());
        EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    }
}

TEST_F(LaneTest, WheelScrollsFramesOrLayersAndControlZooms) {
    for (int i = 0; i < 30; ++i) add(i, 0, 20000);
    setView(5000, 10, 10000);
    struct Case {
        std::int32_t wheelMode;
        bool alt;
        int delta;
        std::int32_t left, top;
    };
    const Case cases[] = {
        {0, false, 120, 4900, 10}, {0, false, -120, 5000, 10}, {0, true, 120, 5000, 9},
        {0, true, -120, 5000, 10}, {1, false, -120, 5000, 11}, {1, true, -120, 5100, 11},
    };
    for (const Case& c : cases) {
        component->layerWheelMode = c.wheelMode;
        key(VK::Menu, c.alt);
        now += 1000;
        int sx = cx(50), sy = cy(50);
        Ui::clientToScreen(mainWindow, sx, sy);
        Ui::sendMessage(mainWindow, Ui::Message::MouseWheel, Ui::wheelParam(c.delta, 0), Ui::packPoint(sx, sy));
        key(VK::Menu, false);
        EXPECT_EQ(scene().displayFrame, c.left) << c.wheelMode << c.alt << c.delta;
        EXPECT_EQ(scene().displayLayer, c.top) << c.wheelMode << c.alt << c.delta;
    }
    component->layerWheelMode = 0;
    // Control with the wheel (the window system's own wheel events) steps the zoom one level, keeping the
    // frame under the pointer at its x, or with ZoomFrameByCursorFrame the cursor frame at its x.
    const auto controlWheel = [this](int x, int delta) {
        now += 1000;
        Ui::Testing::sendWheelEvent(mainWindow, cx(x), cy(50), delta, Ui::Testing::ControlModifier);
    };
    component->zoomFrameByCursorFrame = 0;
    const std::int32_t anchor = lane->frameAtX(50);
    controlWheel(50, 120);
    EXPECT_EQ(scene().frameZoom.zoom, 15000);
    EXPECT_EQ(lane->xOfFrame(anchor), 50);
    controlWheel(50, -120);
    EXPECT_EQ(scene().frameZoom.zoom, 10000);
    EXPECT_EQ(lane->xOfFrame(anchor), 50);
    component->zoomFrameByCursorFrame = 1;
    const std::int32_t cursor = lane->frameAtX(300);
    scene().cursorFrame = cursor;
    controlWheel(50, 120);
    EXPECT_EQ(scene().frameZoom.zoom, 15000);
    EXPECT_EQ(lane->xOfFrame(cursor), 300);
    component->zoomFrameByCursorFrame = 0;
    setView(5000, 10, 100000);
    controlWheel(50, 120);
    EXPECT_EQ(scene().frameZoom.zoom, 100000);  // the largest level stays
    EXPECT_EQ(scene().displayFrame, 5000);
}

TEST_F(LaneTest, RightDragsScrollAndZoom) {
    for (int i = 0; i < 30; ++i) add(i, 0, 20000);
    setView(5000, 10, 10000);
    rightGesture(300, 100, 200, 100 - 2 * kRow);
    EXPECT_EQ(scene().displayFrame, 5100);
    EXPECT_EQ(scene().displayLayer, 12);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    key(VK::Control, true);
    rightGesture(200, 100, 400, 100);
    key(VK::Control, false);
    EXPECT_EQ(scene().frameZoom.zoom, 20000);  // twice the distance from the left edge
    EXPECT_EQ(scene().displayFrame, 5100);     // the left frame at the press stays the left edge
}

// With AltLeftClickToRightClick an Alt + left drag is a right drag: over an object it scrolls the view
// instead of moving the object.
TEST_F(LaneTest, AnAltLeftDragIsARightDragWhenTheOptionIsOn) {
    for (int i = 0; i < 30; ++i) add(i, 0, 20000);
    setView(5000, 10, 10000);
    edit->options().altLeftClickToRightClick = 1;
    key(VK::Menu, true);
    gesture(300, 100, 200, 100 - 2 * kRow);
    key(VK::Menu, false);
    edit->options().altLeftClickToRightClick = 0;
    EXPECT_EQ(scene().displayFrame, 5100);
    EXPECT_EQ(scene().displayLayer, 12);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_TRUE(scene().selection.objects.empty());
}

TEST_F(LaneTest, SelectionCommandsAddByTheCursorFrame) {
    const ObjectPtr early = add(0, 0, 99);
    const ObjectPtr across = add(1, 50, 149);
    const ObjectPtr late = add(2, 100, 199);
    const ObjectPtr lockedObject = add(3, 0, 199);
    lock(3);
    scene().cursorFrame = 100;
    struct Case {
        void (*command)(Lane&);
        std::vector<ObjectPtr> selected;
    };
    const Case cases[] = {
        {[](Lane& l) { l.selectAllObject(); }, {early, across, late}},
        {[](Lane& l) { l.selectObjectAfterCurrentFrame(); }, {late}},
        {[](Lane& l) { l.selectObjectBeforeCurrentFrame(); }, {early}},
        {[](Lane& l) { l.selectObjectOnCurrentFrame(); }, {across, late}},
    };
    for (const Case& c : cases) {
        int changes = 0;
        events->addListener(events->changeSelectObjectHandlers, nullptr, [&changes] { ++changes; });
        c.command(*lane);
        EXPECT_EQ(selectedIds(), ids(c.selected));
        EXPECT_EQ(dispatcher->keyWatch(), lane);
        EXPECT_GE(changes, 1);
        edit->clearSelection(false);
        events->unregisterInstance(nullptr);
        Ui::Testing::clearKeyState();
        dispatcher->checkKeyRelease();
    }
    EXPECT_FALSE(lockedObject->selected);
}

TEST_F(LaneTest, HoverTooltipNamesTheObjectWithItsStartAndLength) {
    scene().videoRate = 30;
    scene().videoScale = 1;
    const ObjectPtr a = add(0, 45, 134);  // 1.5 s, 3 s long
    // The pointer comes to rest on the object (the window system's own move event) and the tip shows
    // once the rest time has passed.
    Window::ToolTips::hide();
    Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Move, cx(60), cy(kBarY), 0, 0);
    ASSERT_EQ(lane->hoverMark.object, a);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Window::ToolTips::isVisible() && std::chrono::steady_clock::now() < deadline) Ui::processPendingMessages();
    ASSERT_TRUE(Window::ToolTips::isVisible()) << "no tip after the pointer rested on the object";
    // The registry name, then the display name when it differs (the figure's name is its shape's).
    const std::wstring name = a->effects.front()->name;
    const std::wstring display = a->effects.front()->getDisplayName();
    ASSERT_NE(name, display);
    EXPECT_EQ(Window::ToolTips::text(), name + L" : " + display + L"\n00:00:01.50 ( 00:03.00 )");
    a->name = L"雲";
    lane->procMouseHover();
    EXPECT_EQ(Window::ToolTips::text(), name + L" : 雲\n00:00:01.50 ( 00:03.00 )");
    a->name = name;
    lane->procMouseHover();
    EXPECT_EQ(Window::ToolTips::text(), name + L"\n00:00:01.50 ( 00:03.00 )");
    // A filter object is named by the filter it carries.
    ObjectPtr filter;
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        filter = scene().createObject(L"フィルタオブジェクト", 1, 45, 134);
        filter->setEffectByName(L"ぼかし");
    }
    component->refreshView();
    ASSERT_EQ(filter->effects.size(), 2u);
    const std::wstring filterName = filter->effects[1]->getDisplayName();
    ASSERT_NE(filterName, filter->effects.front()->getDisplayName());
    hover(60, kRow + kBarY);
    lane->procMouseHover();
    EXPECT_EQ(Window::ToolTips::text(), L"フィルタオブジェクト : " + filterName + L"\n00:00:01.50 ( 00:03.00 )");
    EXPECT_EQ(Lane::formatLength(-61.257), L"-01:01.25");
    // 69 frames at 30 fps come to 2.2999... s in floating point; the length still shows its exact hundredth.
    EXPECT_EQ(Lane::formatLength(69.0 / 30.0), L"00:02.30");
}

// Under a language the tip names the object by its effect's name as the language file's section of that
// name translates it; the display name beside it is compared with the translated name.
TEST_F(LaneTest, UnderALanguageTheTooltipTranslatesTheEffectName) {
    scene().videoRate = 30;
    scene().videoScale = 1;
    const ObjectPtr a = add(0, 45, 134);
    const std::wstring name = a->effects.front()->name;
    const std::string section = System::wideToUtf8(name);
    const ::Test::InstalledLanguage language(dir, "[" + section + "]\n" + section + "=Shape\n");
    ASSERT_TRUE(language.active());
    hover(60, kBarY);
    ASSERT_EQ(lane->hoverMark.object, a);
    a->name = L"雲";
    lane->procMouseHover();
    EXPECT_EQ(Window::ToolTips::text(), L"Shape : 雲\n00:00:01.50 ( 00:03.00 )");
    a->name = L"Shape";
    lane->procMouseHover();
    EXPECT_EQ(Window::ToolTips::text(), L"Shape\n00:00:01.50 ( 00:03.00 )");
}

// A scene of a thousand seconds a frame (the slowest rate a scene may have) and an object of 200 million
// frames: its length has more minutes than a 32-bit number holds, and the tip prints them all.
TEST_F(LaneTest, TheTooltipPrintsTheWholeMinutesOfAVeryLongObject) {
    scene().videoRate = 1;
    scene().videoScale = 1000;
    add(0, 0, 199999999);  // 2e11 seconds
    hover(60, kBarY);
    lane->procMouseHover();
    const std::wstring tip = Window::ToolTips::text();
    const std::wstring tail = L"\n00:00:00.00 ( 3333333333:20.00 )";
    ASSERT_GE(tip.size(), tail.size()) << System::wideToUtf8(tip);
    EXPECT_EQ(tip.substr(tip.size() - tail.size()), tail) << System::wideToUtf8(tip);
    EXPECT_EQ(Lane::formatLength(-2.0e11 - 0.5), L"-3333333333:20.50");
}

TEST_F(LaneTest, FocusAndSceneEventsKeepTheFocusMark) {
    const ObjectPtr a = add(0, 100, 199);
    const ObjectPtr b = add(1, 100, 199);
    edit->setFocusObject(a);
    EXPECT_EQ(lane->focusMark.object, a);
    events->callListeners(events->updateSettingSectionHandlers, 2);
    EXPECT_EQ(lane->focusMark.zone, 2);
    edit->setFocusObject(b);
    EXPECT_EQ(lane->focusMark.object, b);
    // The object setting window, when the program has one, reports the section it shows the new object at.
    const Component::SettingComponent* setting = System::Singleton<Component::SettingComponent>::instance();
    EXPECT_EQ(lane->focusMark.zone, setting ? setting->currentIndex : -1);
    edit->setFocusObject(nullptr);
    EXPECT_FALSE(lane->focusMark.object);
    scene().setFocusObjectValue(a);
    events->callListeners(events->changeSceneHandlers, 0);
    EXPECT_EQ(lane->focusMark.object, a);
}

// A scene change marks the object under the pointer in the new scene, but only while the pointer was last
// over the lane's own window: with the timeline floating and the pointer in the main window, nothing of the
// floating lane is marked. Real mouse events; the scene changes through the program's scene command.
TEST_F(LaneTest, ASceneChangeMarksTheObjectUnderThePointerOnlyInTheLanesOwnWindow) {
    namespace T = Ui::Testing;
    add(0, 0, 99);
    std::vector<ObjectPtr> inner;
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        section.notifySceneChanged = 1;
        const std::shared_ptr<Edit::Scene> other = edit->project.findOrCreateScene(1);
        for (std::int32_t layer = 0; layer < 3; ++layer) inner.push_back(other->createObject(L"図形", layer, 0, 5000));
    }
    Edit::SceneCommands& scenes = System::Singleton<Edit::ProjectCommands>::instance()->scenes;
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, cx(300), cy(kRow + kBarY), 0, 0);
    ASSERT_FALSE(lane->hoverMark.object);
    scenes.setCurrentScene(1);
    EXPECT_EQ(lane->hoverMark.object, inner[1]);
    scenes.setCurrentScene(0);
    EXPECT_FALSE(lane->hoverMark.object);

    component->setFloating(true);
    Ui::processPendingMessages();
    component = System::Singleton<Component::EditComponent>::instance();
    ASSERT_TRUE(component && component->floatingWindow());
    lane = component->getLane();
    const Ui::WindowHandle floating = component->floatingWindow()->window();
    ASSERT_EQ(lane->window(), floating);
    const int x = lane->controlRect.left + 300, y = lane->controlRect.top + kRow + kBarY;
    T::sendMouseEvent(floating, T::MouseEventKind::Move, x, y, 0, 0);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
    scenes.setCurrentScene(1);
    EXPECT_FALSE(lane->hoverMark.object) << "the pointer is in the main window";
    scenes.setCurrentScene(0);
    T::sendMouseEvent(floating, T::MouseEventKind::Move, x, y, 0, 0);
    scenes.setCurrentScene(1);
    EXPECT_EQ(lane->hoverMark.object, inner[1]);
}

// A Control right drag that starts on the layer header scales the layer height by how far the pointer
// moved from the lane's top, both ways and within the height list; one that starts on the ruler zooms.
// Driven by the window system's own mouse events.
TEST_F(LaneTest, ControlRightDragFromTheHeaderScalesTheLayerHeightAndFromTheRulerZooms) {
    namespace T = Ui::Testing;
    setView(0, 0, 10000);
    const auto ctrlRightDrag = [this](int x0, int y0, int x1, int y1) {
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, cx(x0), cy(y0), 0, T::ControlModifier);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, cx(x0), cy(y0), T::RightButton, T::ControlModifier);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, cx(x0 + (x1 >= x0 ? 10 : -10)), cy(y0), T::RightButton,
                          T::ControlModifier);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, cx(x1), cy(y1), T::RightButton, T::ControlModifier);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, cx(x1), cy(y1), T::RightButton, T::ControlModifier);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, cx(x1), cy(y1), 0, 0);
    };
    ctrlRightDrag(-50, 60, -60, 120);
    EXPECT_EQ(component->getLayerHeight(), 60);  // twice as far from the top: twice as high
    component->setLayerHeight(kRow);
    ctrlRightDrag(-50, 120, -60, 90);
    EXPECT_EQ(component->getLayerHeight(), 23);  // three quarters of 30, rounded half away from zero
    ctrlRightDrag(-50, 120, -60, 30);
    // A quarter would be 8: the height list's lowest entry is the floor.
    std::int32_t lowest = kRow;
    for (const auto& entry : component->getLayerHeightMenu()) lowest = std::min(lowest, entry.height);
    ASSERT_LT(lowest, kRow);
    EXPECT_EQ(component->getLayerHeight(), lowest);
    component->setLayerHeight(kRow);
    ctrlRightDrag(200, -10, 400, -10);
    EXPECT_EQ(component->getLayerHeight(), kRow);
    EXPECT_EQ(scene().frameZoom.zoom, 20000);
}

// Alt with a double click on a scene object opens the scene it shows; Alt with a single click does
// nothing, not even select. Driven by the window system's own mouse events.
TEST_F(LaneTest, AltDoubleClickOnASceneObjectOpensItsScene) {
    namespace T = Ui::Testing;
    ObjectPtr sceneObject;
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        section.notifySceneChanged = 1;
        edit->project.findOrCreateScene(1)->name = L"inner";
        sceneObject = scene().createObject(L"シーン", 0, 0, 99);
        ASSERT_TRUE(sceneObject);
        auto* item = dynamic_cast<Effect::EffectItemScene*>(sceneObject->effects.front()->findItem(L"シーン"));
        ASSERT_NE(item, nullptr);
        item->value = 1;
    }
    component->refreshView();
    const std::uint32_t root = edit->project.displaySceneId;
    const int x = cx(50), y = cy(kBarY);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, T::AltModifier);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, T::AltModifier);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, T::AltModifier);
    EXPECT_EQ(edit->project.displaySceneId, root);
    EXPECT_FALSE(sceneObject->selected);
    now += 10;
    T::sendMouseEvent(mainWindow, T::MouseEventKind::DoubleClick, x, y, T::LeftButton, T::AltModifier);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, T::AltModifier);
    EXPECT_EQ(edit->project.displaySceneId, 1u);
}

// A right press on a layer header row is handed to the lane, as if it had started left of the lane's
// edge: the right drag then scrolls, both ways. Real mouse events.
TEST_F(LaneTest, ARightDragStartedOnAHeaderRowScrollsTheLane) {
    namespace T = Ui::Testing;
    for (int i = 0; i < 30; ++i) add(i, 0, 20000);
    const auto rightDrag = [this](int dx, int dy) {
        const int x = cx(-50), y = cy(200);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::RightButton, 0);
        EXPECT_EQ(dispatcher->pressed(), lane);
        EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::Scroll);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + (dx > 0 ? 10 : -10), y, T::RightButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + dx, y + dy, T::RightButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x + dx, y + dy, T::RightButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + dx, y + dy, 0, 0);
        EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    };
    setView(5000, 10, 10000);
    rightDrag(100, -2 * kRow);
    EXPECT_EQ(scene().displayFrame, 4900);
    EXPECT_EQ(scene().displayLayer, 12);
    rightDrag(-100, 2 * kRow);
    EXPECT_EQ(scene().displayFrame, 5000);
    EXPECT_EQ(scene().displayLayer, 10);
}

// Moves and trims by the window system's own mouse events, both ways within one press: an object dragged
// right and down, then left and up past its start, and an end edge dragged out and back in. Each press is
// one undo step.
TEST_F(LaneTest, MovesAndTrimsByRealMouseEventsGoBothWaysInOneStepEach) {
    namespace T = Ui::Testing;
    const ObjectPtr a = add(1, 300, 399);
    const auto mouse = [this](T::MouseEventKind kind, int x, int y, int button) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(y), button, 0);
    };
    const auto dragPath = [&](const std::vector<std::pair<int, int>>& points) {
        mouse(T::MouseEventKind::Move, points.front().first, points.front().second, 0);
        mouse(T::MouseEventKind::Press, points.front().first, points.front().second, T::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(T::MouseEventKind::Move, points[i].first, points[i].second, T::LeftButton);
        mouse(T::MouseEventKind::Release, points.back().first, points.back().second, T::LeftButton);
        mouse(T::MouseEventKind::Move, points.back().first, points.back().second, 0);
    };
    const int row1 = kRow + kBarY;
    dragPath({{350, row1}, {370, row1}, {450, row1 + kRow}, {250, row1 + kRow}, {200, kBarY}});
    EXPECT_EQ(a->start, 150);  // 150 pixels left of the press, one frame a pixel
    EXPECT_EQ(a->end, 249);
    EXPECT_EQ(a->layer, 0);
    EXPECT_FALSE(a->selected);  // a plain drag selects for the press only
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(a->start, 300);
    EXPECT_EQ(a->layer, 1);
    EXPECT_FALSE(undo->canUndo());

    // The end edge (the last pixels of the bar) out by 50 frames, then back in to 30 frames short.
    dragPath({{399, row1}, {409, row1}, {449, row1}, {369, row1}});
    EXPECT_EQ(a->start, 300);
    EXPECT_EQ(a->end, 369);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(a->end, 399);
    EXPECT_FALSE(undo->canUndo());
}

// The start edge, a section point and the edit cursor dragged by the window system's own mouse events,
// out one way and back past where they started within one press: each edit is one undo step, and the
// cursor follows the pointer both ways without touching the objects.
TEST_F(LaneTest, StartTrimsSectionPointsAndTheCursorFollowRealDragsBothWays) {
    namespace T = Ui::Testing;
    const ObjectPtr a = add(0, 300, 499, {100});  // point 1 at frame 400
    const auto mouse = [this](T::MouseEventKind kind, int x, int y, int button) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(y), button, 0);
    };
    const auto dragPath = [&](const std::vector<int>& xs, int y) {
        mouse(T::MouseEventKind::Move, xs.front(), y, 0);
        mouse(T::MouseEventKind::Press, xs.front(), y, T::LeftButton);
        for (std::size_t i = 1; i < xs.size(); ++i) mouse(T::MouseEventKind::Move, xs[i], y, T::LeftButton);
        mouse(T::MouseEventKind::Release, xs.back(), y, T::LeftButton);
        mouse(T::MouseEventKind::Move, xs.back(), y, 0);
    };
    // The start edge out to the left by 60 frames, then in to 40 frames right of where it was.
    dragPath({301, 291, 241, 341}, kBarY);
    EXPECT_EQ(a->start, 340);
    EXPECT_EQ(a->end, 499);
    EXPECT_EQ(a->sections, (std::vector<std::int32_t>{60}));  // the point stays at frame 400
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(a->start, 300);
    EXPECT_FALSE(undo->canUndo());

    // The section point right by 50, then left to 30 frames before where it stood.
    dragPath({400, 410, 450, 370}, kBarY);
    EXPECT_EQ(a->start, 300);
    EXPECT_EQ(a->sections, (std::vector<std::int32_t>{70}));
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(a->sections, (std::vector<std::int32_t>{100}));
    EXPECT_FALSE(undo->canUndo());

    // The cursor on an empty row, right and then left past the press.
    const int row2 = 2 * kRow + kBarY;
    mouse(T::MouseEventKind::Move, 200, row2, 0);
    mouse(T::MouseEventKind::Press, 200, row2, T::LeftButton);
    EXPECT_EQ(scene().getCursorFrame(), 200);
    mouse(T::MouseEventKind::Move, 260, row2, T::LeftButton);
    EXPECT_EQ(scene().getCursorFrame(), 260);
    mouse(T::MouseEventKind::Move, 120, row2, T::LeftButton);
    EXPECT_EQ(scene().getCursorFrame(), 120);
    mouse(T::MouseEventKind::Release, 120, row2, T::LeftButton);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_FALSE(undo->canUndo());
}

// The pointer carried from an object up onto the ruler, or left onto the layer header, takes the hover
// mark with it: a ruler press there moves the cursor and leaves the object where it was. Real mouse events.
TEST_F(LaneTest, LeavingTheLaneForTheRulerOrTheHeaderDropsTheHoveredObject) {
    namespace T = Ui::Testing;
    const ObjectPtr a = add(0, 100, 299);
    const auto mouse = [this](T::MouseEventKind kind, int x, int y, int button) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(y), button, 0);
    };
    mouse(T::MouseEventKind::Move, 200, kBarY, 0);
    ASSERT_EQ(lane->hoverMark.object, a);
    mouse(T::MouseEventKind::Move, 200, -10, 0);
    EXPECT_FALSE(lane->hoverMark.object);
    mouse(T::MouseEventKind::Press, 200, -10, T::LeftButton);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::CursorFrame);
    mouse(T::MouseEventKind::Move, 250, -10, T::LeftButton);
    mouse(T::MouseEventKind::Release, 250, -10, T::LeftButton);
    EXPECT_EQ(a->start, 100);
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(scene().getCursorFrame(), 250);
    EXPECT_FALSE(undo->canUndo());
    mouse(T::MouseEventKind::Move, 200, kBarY, 0);
    ASSERT_EQ(lane->hoverMark.object, a);
    mouse(T::MouseEventKind::Move, -20, kBarY, 0);
    EXPECT_FALSE(lane->hoverMark.object);
}

// Control clicks and a Control drag by the window system's own mouse and key events, the modifiers carried
// by the events themselves: the clicked objects stay selected while Control is held, a Control drag moves
// the whole selection both ways in one undo step, and Control going up drops the selection.
TEST_F(LaneTest, ControlClicksAndAControlDragByRealEventsLastUntilControlGoesUp) {
    namespace T = Ui::Testing;
    const ObjectPtr a = add(0, 100, 199);
    const ObjectPtr b = add(1, 300, 399);
    const int rowA = kBarY, rowB = kRow + kBarY;
    const auto mouse = [this](T::MouseEventKind kind, int x, int y, int button) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(y), button, T::ControlModifier);
    };
    const auto click = [&](int x, int y) {
        mouse(T::MouseEventKind::Move, x, y, 0);
        mouse(T::MouseEventKind::Press, x, y, T::LeftButton);
        mouse(T::MouseEventKind::Release, x, y, T::LeftButton);
        now += 1000;  // the next press is no double click
    };
    T::sendKeyEvent(mainWindow, true, kQtKeyControl, T::ControlModifier, L"", false);
    Ui::processPendingMessages();  // key events go through the window's queue
    click(150, rowA);
    click(350, rowB);
    EXPECT_EQ(selectedIds(), ids({a, b}));
    // Grab a, out to the right by 60 and back to 25: both objects go 25 frames, in one step.
    mouse(T::MouseEventKind::Move, 150, rowA, 0);
    mouse(T::MouseEventKind::Press, 150, rowA, T::LeftButton);
    for (const int x : {160, 210, 175}) mouse(T::MouseEventKind::Move, x, rowA, T::LeftButton);
    mouse(T::MouseEventKind::Release, 175, rowA, T::LeftButton);
    EXPECT_EQ(a->start, 125);
    EXPECT_EQ(b->start, 325);
    EXPECT_EQ(selectedIds(), ids({a, b})) << "a dragged anchor stays selected";
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    T::sendKeyEvent(mainWindow, false, kQtKeyControl, 0, L"", false);
    Ui::processPendingMessages();
    EXPECT_TRUE(scene().selection.objects.empty());
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(a->start, 100);
    EXPECT_EQ(b->start, 300);
    EXPECT_FALSE(undo->canUndo());
}

// The window system's double click with Control on a start edge adds the earlier objects of the layer to
// the clicked one, and the pointer leaving the window takes the hover mark away.
TEST_F(LaneTest, ARealControlDoubleClickSelectsAlongTheLayerAndLeavingTheWindowClearsTheHover) {
    namespace T = Ui::Testing;
    const ObjectPtr first = add(0, 0, 49);
    const ObjectPtr second = add(0, 100, 149);
    const ObjectPtr third = add(0, 200, 249);
    const int x = cx(103), y = cy(kBarY);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, T::ControlModifier);
    ASSERT_EQ(lane->hoverMark.object, second);
    ASSERT_EQ(lane->hoverMark.zone, Lane::StartEdge);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, T::ControlModifier);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, T::ControlModifier);
    now += 10;
    T::sendMouseEvent(mainWindow, T::MouseEventKind::DoubleClick, x, y, T::LeftButton, T::ControlModifier);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, T::ControlModifier);
    EXPECT_EQ(selectedIds(), ids({second, first}));
    EXPECT_FALSE(third->selected);
    EXPECT_EQ(second->start, 100) << "a double click trims nothing";
    EXPECT_FALSE(undo->canUndo());
    T::sendLeaveEvent(mainWindow);
    EXPECT_FALSE(lane->hoverMark.object);
}

// The hovered object deleted under the resting pointer stays in the hover mark, but a press there finds
// no object: it moves the cursor, selects nothing and shows no tip for the gone object.
TEST_F(LaneTest, APressWhereTheHoveredObjectWasDeletedMovesTheCursor) {
    namespace T = Ui::Testing;
    const ObjectPtr a = add(0, 100, 199);
    add(3, 0, 2000);  // the scene's length, which the cursor keeps within
    const int x = cx(150), y = cy(kBarY);
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
    ASSERT_EQ(lane->hoverMark.object, a);
    edit->setFocusObject(a);
    Edit::ClipboardCommands::deleteObject();
    ASSERT_EQ(a->layer, -1);
    Window::ToolTips::hide();
    lane->procMouseHover();
    EXPECT_FALSE(Window::ToolTips::isVisible());
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::CursorFrame);
    EXPECT_TRUE(scene().selection.objects.empty());
    T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
    EXPECT_EQ(scene().getCursorFrame(), 150);
    EXPECT_FALSE(a->selected);
}

// The button let go far outside the lane, left of the window and below it, ends the press there as it
// would inside: the move, the trim and the cursor drag each end, the move and the trim as one undo step.
TEST_F(LaneTest, APressReleasedOutsideTheWindowEndsThereAsOneUndoStep) {
    namespace T = Ui::Testing;
    const ObjectPtr a = add(1, 300, 399);
    add(3, 0, 2000);
    const auto mouse = [this](T::MouseEventKind kind, int x, int y, int button) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(y), button, 0);
    };
    const int row1 = kRow + kBarY;
    const int belowWindow = Ui::clientRect(mainWindow).height + 200 - lane->controlRect.top;
    const int leftOfWindow = -lane->controlRect.left - 200;
    // Move: to the right first, then out past the window's left edge (the object stops at frame 0).
    mouse(T::MouseEventKind::Move, 350, row1, 0);
    mouse(T::MouseEventKind::Press, 350, row1, T::LeftButton);
    mouse(T::MouseEventKind::Move, 370, row1, T::LeftButton);
    mouse(T::MouseEventKind::Move, 450, row1, T::LeftButton);
    mouse(T::MouseEventKind::Move, leftOfWindow, row1, T::LeftButton);
    mouse(T::MouseEventKind::Release, leftOfWindow, row1, T::LeftButton);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_EQ(dispatcher->pressed(), nullptr);
    EXPECT_FALSE(undo->isGroupOpen());
    EXPECT_EQ(a->start, 0);
    EXPECT_EQ(a->end, 99);
    EXPECT_FALSE(a->selected);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(a->start, 300);
    EXPECT_FALSE(undo->canUndo());
    // End edge: out by 50, then released below the window 20 frames in from the end.
    now += 1000;
    mouse(T::MouseEventKind::Move, 399, row1, 0);
    mouse(T::MouseEventKind::Press, 399, row1, T::LeftButton);
    ASSERT_EQ(lane->drag.mode, Lane::LaneDragMode::TrimEnd);
    mouse(T::MouseEventKind::Move, 409, row1, T::LeftButton);
    mouse(T::MouseEventKind::Move, 449, row1, T::LeftButton);
    mouse(T::MouseEventKind::Move, 379, belowWindow, T::LeftButton);
    mouse(T::MouseEventKind::Release, 379, belowWindow, T::LeftButton);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_EQ(a->layer, 1);
    EXPECT_EQ(a->end, 379);
    EXPECT_FALSE(Window::ToolTips::isVisible());
    undo->undo();
    EXPECT_EQ(a->end, 399);
    EXPECT_FALSE(undo->canUndo());
    // The cursor dragged out left stops at frame 0, and leaves no undo step.
    now += 1000;
    mouse(T::MouseEventKind::Move, 600, 2 * kRow + kBarY, 0);
    mouse(T::MouseEventKind::Press, 600, 2 * kRow + kBarY, T::LeftButton);
    mouse(T::MouseEventKind::Move, 580, 2 * kRow + kBarY, T::LeftButton);
    mouse(T::MouseEventKind::Move, leftOfWindow, belowWindow, T::LeftButton);
    mouse(T::MouseEventKind::Release, leftOfWindow, belowWindow, T::LeftButton);
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_EQ(scene().getCursorFrame(), 0);
    EXPECT_FALSE(undo->canUndo());
}

// The capture taken away in the middle of a move (another window takes it) ends the move where it stood,
// as one undo step; the moves that follow with the button still down move nothing.
TEST_F(LaneTest, ACaptureLostDuringAMoveEndsItAsOneUndoStep) {
    namespace T = Ui::Testing;
    const ObjectPtr a = add(0, 100, 199);
    const auto mouse = [this](T::MouseEventKind kind, int x, int button) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(kBarY), button, 0);
    };
    mouse(T::MouseEventKind::Move, 150, 0);
    mouse(T::MouseEventKind::Press, 150, T::LeftButton);
    mouse(T::MouseEventKind::Move, 160, T::LeftButton);
    mouse(T::MouseEventKind::Move, 180, T::LeftButton);
    ASSERT_EQ(a->start, 130);
    Ui::releaseCapture();
    EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None);
    EXPECT_FALSE(undo->isGroupOpen());
    EXPECT_TRUE(scene().selection.objects.empty());
    mouse(T::MouseEventKind::Move, 220, T::LeftButton);
    mouse(T::MouseEventKind::Release, 220, T::LeftButton);
    EXPECT_EQ(a->start, 130);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(a->start, 100);
    EXPECT_FALSE(undo->canUndo());
}

// Escape has no meaning of its own while a button is held: the move and the trim go on after it and end
// at the release, one undo step each.
TEST_F(LaneTest, EscapeDuringADragLeavesTheGestureGoingOn) {
    namespace T = Ui::Testing;
    const ObjectPtr a = add(0, 100, 199);
    const auto mouse = [this](T::MouseEventKind kind, int x, int button) {
        T::sendMouseEvent(mainWindow, kind, cx(x), cy(kBarY), button, 0);
    };
    const auto escape = [this] {
        T::sendKeyEvent(mainWindow, true, kQtKeyEscape, 0, L"\x1b", false);
        T::sendKeyEvent(mainWindow, false, kQtKeyEscape, 0, L"\x1b", false);
        Ui::processPendingMessages();  // key events go through the window's queue
    };
    struct Case {
        int from, to;
        Lane::LaneDragMode mode;
        std::int32_t start, end;
    };
    const Case cases[] = {
        {150, 190, Lane::LaneDragMode::Move, 140, 239},
        {141, 111, Lane::LaneDragMode::TrimStart, 110, 239},
        {239, 269, Lane::LaneDragMode::TrimEnd, 110, 269},
    };
    for (const Case& c : cases) {
        now += 1000;
        mouse(T::MouseEventKind::Move, c.from, 0);
        mouse(T::MouseEventKind::Press, c.from, T::LeftButton);
        ASSERT_EQ(lane->drag.mode, c.mode) << c.from;
        mouse(T::MouseEventKind::Move, c.from + (c.to > c.from ? 10 : -10), T::LeftButton);
        escape();
        EXPECT_EQ(lane->drag.mode, c.mode) << c.from;
        EXPECT_EQ(dispatcher->pressed(), lane) << c.from;
        mouse(T::MouseEventKind::Move, c.to, T::LeftButton);
        mouse(T::MouseEventKind::Release, c.to, T::LeftButton);
        EXPECT_EQ(lane->drag.mode, Lane::LaneDragMode::None) << c.from;
        EXPECT_EQ(a->start, c.start) << c.from;
        EXPECT_EQ(a->end, c.end) << c.from;
    }
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(undo->canUndo()) << step;
        undo->undo();
    }
    EXPECT_EQ(a->start, 100);
    EXPECT_EQ(a->end, 199);
    EXPECT_FALSE(undo->canUndo());
}

}  // namespace
TEST_F(LaneTest, ARowRedrawnUnderThePlayCursorLeavesNothingOfItsOldPictureBehind) {
    setView(0, 0, 10000);
    ObjectPtr object = add(0, 20, 119);
    lane->procPaint();
    const auto column = [&](int x) {
        const auto& bitmap = windows->windowTarget()->target();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < lane->layerHeight; ++y) {
            const std::uint8_t* p = bitmap->pixels() + static_cast<std::size_t>(cy(y)) * bitmap->stride() + cx(x) * 4;
            pixels.push_back((std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
        }
        return pixels;
    };
    // The pointer rests on the bar (outlined) while the player shows frame 40; then it leaves, and the row
    // is drawn again without the outline while the line stands over it.
    hover(60, 15);
    ASSERT_EQ(lane->hoverMark.object, object);
    scene().playPosition.store(40);
    events->callListeners(events->renderVideoHandlers, 3, 40);
    const std::vector<std::uint32_t> withLine = column(40);
    hover(60, 5 * lane->layerHeight + 15);
    ASSERT_EQ(lane->hoverMark.object, nullptr);
    EXPECT_EQ(column(40)[15], withLine[15]) << "the play line stands over the new row";

    // The player moves on: the column it leaves shows the row as it is now.
    scene().playPosition.store(80);
    events->callListeners(events->renderVideoHandlers, 3, 80);
    const std::vector<std::uint32_t> left = column(40), leftNext = column(41);
    lane->procPaint();
    EXPECT_EQ(left, column(40));
    EXPECT_EQ(leftNext, column(41));
}

}  // namespace LaneTest
