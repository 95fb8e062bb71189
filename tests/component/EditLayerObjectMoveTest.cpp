// What the lane's drag steps do to the model: snapping, moves with their collisions, trims with their
// neighbours and groups, and section points, in the real program's services with input through the main
// window.

#include <limits>
#include <string>

#include "EditLayerObjectLaneFixture.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectIniSection.h"
#include "edit/file/ObjectRemap.h"
#include "effect/EffectBase.h"
#include "effects/InputMovieEffect.h"
#include "effects/TextInput.h"
#include "platform/ui/ToolTipWindow.h"
#include "plugin/AviFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/SettingService.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"

namespace LaneTest {
namespace {

namespace VK = Ui::VirtualKey;

class MoveTest : public LaneFixture {
protected:
    void SetUp() override {
        LaneFixture::SetUp();
        // Most cases check exact frames; snapping has cases of its own.
        edit->options().layerObjectMoveSnap = 0;
    }
    void TearDown() override {
        edit->options().layerObjectMoveSnap = 1;
        component->tempoGrid = 0;
        LaneFixture::TearDown();
    }
    // The objects of a layer as {start, end} pairs.
    std::vector<std::pair<std::int32_t, std::int32_t>> layer(std::int32_t index) {
        std::vector<std::pair<std::int32_t, std::int32_t>> frames;
        for (const ObjectPtr& object : scene().getLayerLane(index).objects)
            frames.emplace_back(object->start, object->end);
        return frames;
    }
    static int row(int index) { return index * kRow + kBarY; }
    // A new object of the input effect at frames 100..150 of layer 0 with the file dropped on it, as a drop
    // gives it: it fits the source and plays all of it. Null (and a failure) when the effect refused the file.
    ObjectPtr mediaObjectWithDroppedFile(const wchar_t* effect, const std::wstring& path) {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        ObjectPtr object = scene().createObject(effect, 0, 100, 150);
        Effect::ItemCommandRequest request;
        request.kind = Effect::ItemCommandRequest::FileDropped;
        request.section = &section;
        request.object = object;
        request.effect = object->effects.front();
        request.path = path;
        const bool taken = request.effect->itemCommand(request);
        EXPECT_TRUE(taken) << System::wideToUtf8(path);
        section.close();
        return taken ? object : nullptr;
    }
};

TEST_F(MoveTest, SnapTargetsFollowTheirOrderTiesAndReach) {
    const ObjectPtr low = add(0, 100, 199);
    add(1, 204, 300);
    add(2, 2000, 2100);
    scene().cursorFrame = 150;
    scene().tempoBpm = 120.0f;  // 30 fps: a beat every 15 frames, a bar every 60
    scene().tempoBeat = 4;
    struct Case {
        std::int32_t zoom;
        std::int32_t frame, offset;
        bool skipSelected, grid, cursor;
        std::int32_t expected;
    };
    const Case cases[] = {
        {10000, 203, 9, false, false, false, 1},   // the later layer's start is nearer
        {10000, 201, 9, false, false, false, -1},  // the end + 1 of the earlier layer's object
        {10000, 202, 9, false, false, false, -2},  // a tie: the earlier layer's point
        {10000, 200, 9, false, false, false, 0},   // an exact hit
        {10000, 203, 1, false, false, false, 1},   // nothing strictly nearer than the offset
        {10000, 198, 9, true, false, false, 6},    // the selected object is skipped
        {10000, 198, 9, false, false, false, 2},  {10000, 147, 9, false, false, true, 3},  // the cursor
        {10000, 147, 9, false, false, false, 9},  {10000, 47, 9, false, true, false, -2},  // the beat line at 45
        {10000, 1005, 9, false, true, true, 0},                                            // the beat line at 1005
        {3000, 47, 9, false, true, false, 9},    // beats 4.5 px apart are hidden; the bar at 60 is too far
        {3000, 55, 9, false, true, false, 5},    // the bar line at 60
        {10000, 152, 9, false, true, true, -2},  // the beat line at 150 comes before the cursor there
    };
    edit->selectObject(low, false);
    component->tempoGrid = 1;
    for (const Case& c : cases) {
        scene().frameZoom = Edit::FrameZoom(c.zoom);
        std::int32_t offset = c.offset;
        lane->findSnapFrame(c.frame, offset, {c.skipSelected, c.grid, c.cursor});
        EXPECT_EQ(offset, c.expected) << c.zoom << " " << c.frame << " " << c.skipSelected << c.grid << c.cursor;
    }
    scene().frameZoom = Edit::FrameZoom(10000);
    EXPECT_EQ(lane->snapRadius(), 9);
    scene().frameZoom = Edit::FrameZoom(100000);
    EXPECT_EQ(lane->snapRadius(), 1);
    edit->options().layerObjectMoveSnap = 1;
    EXPECT_EQ(lane->snapFrame(199), 199);  // at 10 px per frame only exact hits snap
    EXPECT_EQ(lane->snapFrame(200), 200);
    scene().frameZoom = Edit::FrameZoom(10000);
    EXPECT_EQ(lane->snapFrame(196), 195);  // the beat line is nearer than the end + 1 at 200
    component->tempoGrid = 0;
    EXPECT_EQ(lane->snapFrame(196), 200);
    edit->options().layerObjectMoveSnap = 0;
    EXPECT_EQ(lane->snapFrame(196), 196);
}

TEST_F(MoveTest, ADraggedEdgeSnapsWithinEightPixelsAndAFrame) {
    edit->options().layerObjectMoveSnap = 1;
    const ObjectPtr a = add(0, 100, 199);
    add(1, 300, 399);
    struct Case {
        int x;  // where the end edge grabbed at 195 is dragged
        std::int32_t end;
    };
    // The other object starts at 300 on another layer: the end + 1 snaps to it from 8 frames either side.
    const Case cases[] = {{286, 290}, {287, 299}, {295, 299}, {303, 299}, {304, 308}};
    for (const Case& c : cases) {
        gesture(195, row(0), c.x, row(0));
        EXPECT_EQ(a->end, c.end) << c.x;
        undo->undo();
        ASSERT_EQ(a->end, 199);
    }
}

// The pointer as the desktop delivers it (Qt's own events to the main window): a move and an end trim
// each go right onto a snap target and back left, and the button goes up outside the window. A step
// counts from the frame applied so far, so the frames a snap added stay with the way back. Each gesture
// is one undo step back to the frames of its press.
TEST_F(MoveTest, RealPointerDragsSnapGoBackAndEndOutsideTheWindowAsOneUndoStep) {
    using Kind = Ui::Testing::MouseEventKind;
    const auto pointer = [&](Kind kind, int x, int y, int buttons) {
        Ui::Testing::sendMouseEvent(mainWindow, kind, cx(x), cy(y), buttons, 0);
        Ui::processPendingMessages();
    };
    const auto pressAt = [&](int x, int y) {
        now += 1000;
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
    };
    edit->options().layerObjectMoveSnap = 1;
    const ObjectPtr a = add(0, 100, 149);
    const ObjectPtr b = add(1, 300, 399);
    const int outside = -lane->controlRect.top - 200;  // above the main window

    // Move: the end + 1 lands 4 frames before b's start and snaps onto it; then back left, 4 frames ahead of the
    // pointer.
    pressAt(120, row(0));
    pointer(Kind::Move, 130, row(0), Ui::Testing::LeftButton);
    pointer(Kind::Move, 266, row(0), Ui::Testing::LeftButton);
    EXPECT_EQ(a->start, 250);
    EXPECT_EQ(a->end, 299);
    pointer(Kind::Move, 86, row(0), Ui::Testing::LeftButton);
    EXPECT_EQ(a->start, 66);
    pointer(Kind::Move, 86, outside, Ui::Testing::LeftButton);
    pointer(Kind::Release, 86, outside, Ui::Testing::LeftButton);
    EXPECT_EQ(a->layer, 0);
    EXPECT_EQ(a->start, 66);
    EXPECT_EQ(a->end, 115);
    EXPECT_EQ(b->start, 300);
    undo->undo();
    EXPECT_EQ(a->start, 100);
    EXPECT_EQ(a->end, 149);

    // End trim: dragged to 296 the end + 1 snaps to 300; back left the edge follows the pointer again.
    pressAt(145, row(0));
    pointer(Kind::Move, 155, row(0), Ui::Testing::LeftButton);
    pointer(Kind::Move, 291, row(0), Ui::Testing::LeftButton);
    EXPECT_EQ(a->end, 299);
    pointer(Kind::Move, 180, row(0), Ui::Testing::LeftButton);
    EXPECT_EQ(a->end, 184);
    pointer(Kind::Move, 180, outside, Ui::Testing::LeftButton);
    pointer(Kind::Release, 180, outside, Ui::Testing::LeftButton);
    EXPECT_EQ(a->start, 100);
    EXPECT_EQ(a->end, 184);
    EXPECT_FALSE(Window::ToolTips::isVisible());
    // The next press is a fresh drag: the released one left no capture behind.
    pressAt(110, row(0));
    pointer(Kind::Move, 100, row(0), Ui::Testing::LeftButton);
    pointer(Kind::Release, 100, row(0), Ui::Testing::LeftButton);
    EXPECT_EQ(a->start, 90);
    EXPECT_EQ(a->end, 174);
    undo->undo();
    EXPECT_EQ(a->start, 100);
    EXPECT_EQ(a->end, 184);
    undo->undo();
    EXPECT_EQ(a->end, 149);
}

// Each drag snaps the frame it drags: a move its start, or its end + 1 only when that is strictly nearer;
// a start trim the start; a section point the point. The targets stand on other layers.
TEST_F(MoveTest, EachDragSnapsTheFrameItDrags) {
    edit->options().layerObjectMoveSnap = 1;
    struct Target {
        std::int32_t layer, start, end;
    };
    struct Case {
        const char* what;
        std::int32_t end;
        std::vector<std::int32_t> sections;
        std::vector<Target> targets;
        int pressX, toX;
        std::int32_t expectedStart, expectedEnd;
        std::vector<std::int32_t> expectedSections;
    };
    // The dragged object starts at 100. Dragged to 243..292 its start is 3 from 246 and its end + 1 is 3
    // from 290 (a tie) or 2 from 291.
    const Case cases[] = {
        {"move, a tie", 149, {}, {{1, 246, 260}, {2, 280, 289}}, 120, 263, 246, 295, {}},
        {"move, the end nearer", 149, {}, {{1, 246, 260}, {2, 280, 290}}, 120, 263, 241, 290, {}},
        {"start trim", 149, {}, {{1, 40, 50}}, 104, 57, 51, 149, {}},             // 53 is 2 from the end + 1 at 51
        {"section point", 299, {30}, {{2, 175, 180}}, 130, 170, 100, 299, {75}},  // 170 is 5 from 175
    };
    for (const Case& c : cases) {
        const ObjectPtr o = add(0, 100, c.end, c.sections);
        for (const Target& t : c.targets) add(t.layer, t.start, t.end);
        gesture(c.pressX, row(0), c.toX, row(0));
        EXPECT_EQ(o->start, c.expectedStart) << c.what;
        EXPECT_EQ(o->end, c.expectedEnd) << c.what;
        EXPECT_EQ(o->sections, c.expectedSections) << c.what;
        Edit::UpdateSection section = edit->beginUpdateSection();
        scene().clear();
        section.close();
    }
}

TEST_F(MoveTest, AMoveOntoAnotherObjectLandsInTheNearerGap) {
    struct Case {
        int to;  // the frame the start is dragged to
        std::int32_t start;
    };
    // The blocker takes 300..399; the moved object is 50 frames long.
    const Case cases[] = {
        {320, 250},  // before it: 70 frames from the wish, after it 80
        {340, 400},  // after it
        {325, 400},  // equally far: after
        {200, 200},  // free
        {-50, 0},    // not before frame 0
    };
    for (const Case& c : cases) {
        const ObjectPtr a = add(0, 100, 149);
        const ObjectPtr blocker = add(0, 300, 399);
        gesture(120, row(0), 120 + c.to - 100, row(0));
        EXPECT_EQ(a->start, c.start) << c.to;
        EXPECT_EQ(a->end, c.start + 49) << c.to;
        EXPECT_EQ(blocker->start, 300);
        undo->undo();
        EXPECT_EQ(a->start, 100);
        Edit::UpdateSection section = edit->beginUpdateSection();
        scene().clear();
        section.close();
    }
}

// A selection on two layers moved down one row: the upper object takes the place the lower one leaves
// (selected objects block nothing), the lower one meets an object and the whole selection jumps past it,
// together, as one undo step (after it is 50 frames away, before it 80).
TEST_F(MoveTest, ASelectionOnTwoLayersJumpsPastWhatBlocksOneOfThem) {
    const ObjectPtr x = add(0, 100, 149);
    const ObjectPtr y = add(1, 100, 179);
    const ObjectPtr blocker = add(2, 100, 149);
    edit->selectObject(x, false);
    edit->selectObject(y, false);
    gesture(120, row(0), 120, row(1));
    EXPECT_EQ(layer(1), (std::vector<std::pair<std::int32_t, std::int32_t>>{{150, 199}}));
    EXPECT_EQ(layer(2), (std::vector<std::pair<std::int32_t, std::int32_t>>{{100, 149}, {150, 229}}));
    EXPECT_EQ(x->layer, 1);
    EXPECT_EQ(y->layer, 2);
    EXPECT_EQ(blocker->start, 100);
    undo->undo();
    EXPECT_EQ(x->layer, 0);
    EXPECT_EQ(y->layer, 1);
    EXPECT_EQ(x->start, 100);
    EXPECT_EQ(y->start, 100);
}

TEST_F(MoveTest, AMoveIntoAFullLayerGivesUpTheLayerChange) {
    const ObjectPtr a = add(0, 100, 149);
    add(1, 0, 100000);
    gesture(120, row(0), 150, row(1));
    EXPECT_EQ(a->layer, 0);
    EXPECT_EQ(a->start, 130);
    gesture(150, row(0), 150, row(2));  // two layers down there is room
    EXPECT_EQ(a->layer, 2);
    EXPECT_EQ(a->start, 130);
    // With Shift the larger distance wins: a little down and far right stays on the layer.
    key(VK::Shift, true);
    gesture(150, row(2), 250, row(3));
    key(VK::Shift, false);
    EXPECT_EQ(a->layer, 2);
    EXPECT_EQ(a->start, 230);
}

// The gaps a blocked move may jump to lie within the view: none that starts at or after its right edge,
// none that ends at or before its left frame, however near the pointer it is.
TEST_F(MoveTest, AMoveOntoAnotherObjectOnlyJumpsToGapsInTheView) {
    const std::int32_t visible = component->getVisibleFrames();
    struct Case {
        std::int32_t blockerEnd;
        std::int32_t start;  // where the 50-frame object lands when its start is dragged 30 frames
                             // before the blocker's end
    };
    const Case cases[] = {
        {visible - 1, 250},          // the gap after it starts at the right edge: back before the blocker
        {visible - 2, visible - 1},  // it starts one frame inside: there, although the object ends outside
    };
    for (const Case& c : cases) {
        const ObjectPtr a = add(0, 100, 149);
        add(0, 300, c.blockerEnd);
        gesture(120, row(0), c.blockerEnd - 10, row(0));
        EXPECT_EQ(scene().displayFrame, 0);
        EXPECT_EQ(a->start, c.start) << c.blockerEnd;
        EXPECT_EQ(a->end, c.start + 49) << c.blockerEnd;
        undo->undo();
        Edit::UpdateSection section = edit->beginUpdateSection();
        scene().clear();
        section.close();
    }
    // Scrolled to 1000, a move down onto an object of 990..1600 skips the gap before it (that would end at
    // 989); from 900 that gap is in the view and nearer.
    for (const std::int32_t left : {1000, 900}) {
        const ObjectPtr a = add(0, 1200, 1249);
        add(1, 990, 1600);
        add(3, 0, 5000);
        setView(left, 0, 10000);
        ASSERT_EQ(scene().displayFrame, left);
        gesture(1220 - left, row(0), 1020 - left, row(1));
        EXPECT_EQ(a->layer, 1) << left;
        EXPECT_EQ(a->start, left == 1000 ? 1601 : 940) << left;
        undo->undo();
        Edit::UpdateSection section = edit->beginUpdateSection();
        scene().clear();
        section.close();
    }
}

// Above the lane the view scrolls up by the rows passed times the ratio (50 %), rounded half away from
// zero; the row under the pointer is read S - 1 pixels below its boundary; with Shift, equal distances
// keep the layer.
TEST_F(MoveTest, AMoveAboveTheLaneScrollsByWholeRowsAndShiftKeepsTheFartherAxis) {
    const ObjectPtr a = add(0, 100, 149);
    gesture(120, row(0), 120, kRow + kStrip - 2);  // one pixel short of the next row's reading
    EXPECT_EQ(a->layer, 0);
    gesture(120, row(0), 120, kRow + kStrip - 1);
    EXPECT_EQ(a->layer, 1);
    undo->undo();
    undo->undo();
    ASSERT_EQ(a->layer, 0);
    key(VK::Shift, true);
    gesture(120, row(0), 150, row(1));  // 30 pixels right, one 30-pixel row down
    key(VK::Shift, false);
    EXPECT_EQ(a->layer, 0);
    EXPECT_EQ(a->start, 130);
    key(VK::Shift, true);
    gesture(150, row(0), 160, row(2));  // 10 pixels right, 60 down: the frames go back to the press
    key(VK::Shift, false);
    EXPECT_EQ(a->layer, 2);
    EXPECT_EQ(a->start, 130);
    undo->undo();
    ASSERT_EQ(a->layer, 0);

    add(29, 0, 10);  // a scene tall enough to scroll
    setView(0, 9, 10000);
    ASSERT_EQ(scene().displayLayer, 9);
    const ObjectPtr b = add(12, 100, 149);
    const int bRow = row(12 - 9);
    struct Step {
        int yy;  // pixels above the row reading, y + 1 - S
        std::int32_t top;
    };
    // 3 rows x 50 % = 1.5 rows: 2; 2 rows x 50 % = 1 row.
    const Step steps[] = {{-60, 7}, {-31, 6}};
    press(120, bRow);
    for (const Step& step : steps) {
        dragTo(120, step.yy - 1 + kStrip);
        EXPECT_EQ(scene().displayLayer, step.top) << step.yy;
    }
    release(120, steps[1].yy - 1 + kStrip);
    EXPECT_EQ(b->layer, 6);  // one row above the view as it stood before the last step scrolled it
}

// A ratio edited by hand into the settings file makes the step of a drag far past the lane's edge larger
// than an int: the view still goes no further than the first or the last rows.
TEST_F(MoveTest, AHugeAutoScrollRatioStopsTheViewAtTheFirstAndLastRows) {
    auto* settings = System::Singleton<Setting::SettingService>::instance();
    ASSERT_NE(settings, nullptr);
    settings->dragAutoScrollRatio = std::numeric_limits<std::int32_t>::max();
    add(29, 0, 10);
    setView(0, 9, 10000);
    const ObjectPtr b = add(12, 100, 149);
    const std::int32_t visible = component->getVisibleLayers();
    const std::int32_t last = component->getTotalLayers() - visible;
    ASSERT_GT(last, 10);
    // y + 1 - S rows past the lane: 200 rows times the ratio is no int.
    const int far = 200 * kRow;
    press(120, row(12 - 9));
    dragTo(120, (visible - 1) * kRow + far + kStrip - 1);
    EXPECT_EQ(scene().displayLayer, last);
    dragTo(120, -far + kStrip - 1);
    EXPECT_EQ(scene().displayLayer, 0);
    release(120, -far + kStrip - 1);
    EXPECT_EQ(b->layer, 0);
    settings->dragAutoScrollRatio = 50;
}

// An object may reach the last frame a project holds (read from a file, or moved there): an end trim, a
// move and a Shift-moved section point driven on by the arrow keys stop there, so that its end + 1 is
// still a frame and the project opens again as it was saved.
TEST_F(MoveTest, EdgesMovesAndPointsStopAtTheLastFrameAnObjectMayReach) {
    constexpr std::int32_t kLast = Edit::IniValueCheck::kMaxFrame;
    constexpr std::int32_t kStart = kLast - 203;
    struct Case {
        const char* what;
        std::int32_t pressFrame;
        bool shift;
        std::int32_t start, section;
    };
    const Case cases[] = {
        {"end edge", kLast - 7, false, kStart, 50},
        {"body", kStart + 120, false, kStart + 3, 50},
        {"point, Shift, right of it", kStart + 52, true, kStart, 53},
    };
    for (const Case& c : cases) {
        const ObjectPtr o = add(0, kStart, kLast - 3, {50});
        setView(kLast, 0, 10000);  // as far right as the view goes
        const std::int32_t left = scene().displayFrame;
        ASSERT_LT(left, kStart);
        const int x = c.pressFrame - left;
        key(VK::Shift, c.shift);
        press(x, row(0));
        for (int i = 0; i < 4; ++i) keyPress(VK::Right);
        release(x, row(0));
        key(VK::Shift, false);
        EXPECT_EQ(o->end, kLast) << c.what;
        EXPECT_EQ(o->start, c.start) << c.what;
        EXPECT_EQ(o->sections, (std::vector<std::int32_t>{c.section})) << c.what;
        undo->undo();
        EXPECT_EQ(o->end, kLast - 3) << c.what;
        Edit::UpdateSection section = edit->beginUpdateSection();
        scene().clear();
        section.close();
    }
    // Dropped onto an object that ends close to the last frame, the selection goes to the gap before it
    // even though the one after it is nearer: it does not fit there.
    const ObjectPtr blocker = add(0, kLast - 150, kLast - 50);
    const ObjectPtr a = add(0, kLast - 303, kLast - 244);  // 60 frames
    setView(kLast, 0, 10000);
    const int x = kLast - 293 - scene().displayFrame;
    gesture(x, row(0), x + 233, row(0));  // the start wished at kLast - 70
    EXPECT_EQ(a->start, kLast - 210);
    EXPECT_EQ(a->end, kLast - 151);
    EXPECT_EQ(blocker->start, kLast - 150);
    // The pointer far right of the lane is a frame past every int: the end still goes to the last frame.
    const int endX = kLast - 150 - scene().displayFrame;  // blocker's end edge (end + 1 at kLast - 49)
    gesture(endX + 96, row(0), lane->controlRect.width + 3000, row(0));
    EXPECT_EQ(blocker->end, kLast);
    // Snapping looks there too, and the move still stops at the last frame.
    edit->options().layerObjectMoveSnap = 1;
    const ObjectPtr c = add(1, kLast - 303, kLast - 244);
    gesture(x, row(1), lane->controlRect.width + 3000, row(1));
    EXPECT_EQ(c->start, kLast - 59);
    EXPECT_EQ(c->end, kLast);
}

// A start trim of a grouped object builds its selection: the members that start with it trim with it,
// a member that ends right before it follows with its end, a locked member and an outsider stay. An end
// trim pushes or pulls the start of the object that touches it.
TEST_F(MoveTest, ATrimTakesItsGroupAndTouchingObjectsAlong) {
    const ObjectPtr o = add(0, 100, 199);
    const ObjectPtr sameStart = add(1, 100, 250);
    const ObjectPtr touching = add(2, 0, 99);
    const ObjectPtr outsider = add(3, 100, 199);
    const ObjectPtr locked = add(4, 100, 199);
    group({o, sameStart, touching, locked});
    lock(4);
    gesture(104, row(0), 90, row(0));
    EXPECT_EQ(o->start, 86);
    EXPECT_EQ(sameStart->start, 86);
    EXPECT_EQ(sameStart->end, 250);
    EXPECT_EQ(touching->end, 85);
    EXPECT_EQ(outsider->start, 100);
    EXPECT_EQ(locked->start, 100);
    undo->undo();
    EXPECT_EQ(touching->end, 99);

    const ObjectPtr next = add(5, 200, 299);
    const ObjectPtr before = add(5, 100, 199);
    gesture(195, row(5), 230, row(5));
    EXPECT_EQ(before->end, 234);
    EXPECT_EQ(next->start, 235);
    EXPECT_EQ(next->end, 299);
    gesture(230, row(5), 160, row(5));
    EXPECT_EQ(before->end, 164);
    EXPECT_EQ(next->start, 165);
}

// The timeline ends at the last layer an object may stand on: scrolled to the bottom, its last row is
// that layer, and a drag past it leaves the object there, whole, so that what is saved opens again.
TEST_F(MoveTest, ADragStopsAtTheLastAllowedLayer) {
    constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
    const ObjectPtr a = add(kLast - 1, 100, 149);
    setView(0, kLast, 10000);
    ASSERT_EQ(component->getTotalLayers(), kLast + 1);
    const std::int32_t top = scene().displayLayer;
    ASSERT_EQ(top, kLast + 1 - component->getVisibleLayers());
    const auto at = [&](std::int32_t layer) { return row(layer - top); };
    gesture(120, at(kLast - 1), 120, at(kLast) + 2 * kRow);
    EXPECT_EQ(a->layer, kLast);
    EXPECT_EQ(a->start, 100);
    gesture(120, at(kLast), 120, at(kLast) + kRow);
    EXPECT_EQ(a->layer, kLast);
    EXPECT_EQ(scene().getLayerLane(kLast).findObject(100), a);
    EXPECT_LE(scene().getLaneCount(), kLast + 1);
    // One step back up is one undo step.
    undo->undo();
    EXPECT_EQ(a->layer, kLast - 1);
}

TEST_F(MoveTest, TrimsStopAtNeighboursOrTakeTouchingOnesAlong) {
    // Not touching: the start stops right after the previous object.
    const ObjectPtr gapBefore = add(0, 0, 89);
    const ObjectPtr a = add(0, 100, 199);
    gesture(104, row(0), 50, row(0));
    EXPECT_EQ(a->start, 90);
    EXPECT_EQ(gapBefore->end, 89);
    // Touching, with MoveStartEndWithRelatedObject: both edges move together, as one undo step.
    const ObjectPtr before = add(1, 0, 99);
    const ObjectPtr b = add(1, 100, 199);
    gesture(104, row(1), 60, row(1));
    EXPECT_EQ(before->end, 55);
    EXPECT_EQ(b->start, 56);
    gesture(195, row(1), 150, row(1));  // the end edge alone: nothing touches it
    EXPECT_EQ(b->end, 154);
    undo->undo();
    undo->undo();
    EXPECT_EQ(before->end, 99);
    EXPECT_EQ(b->start, 100);
    // Without the option the neighbour stops the start.
    edit->options().moveStartEndWithRelatedObject = 0;
    gesture(104, row(1), 60, row(1));
    edit->options().moveStartEndWithRelatedObject = 1;
    EXPECT_EQ(before->end, 99);
    EXPECT_EQ(b->start, 100);
}

TEST_F(MoveTest, TheMoveTimeTipFollowsTheDraggedEdgeUntilTheDragEnds) {
    scene().videoRate = 30;
    scene().videoScale = 1;
    const ObjectPtr a = add(0, 0, 89);
    press(85, row(0));  // the end edge
    const std::wstring atPress = Window::ToolTips::text();
    dragTo(95, row(0));
    dragTo(115, row(0));
    const std::wstring dragged = Window::ToolTips::text();
    release(115, row(0));
    EXPECT_EQ(atPress, L"00:00:03.00 ( 00:03.00 )");  // the end + 1, from the start
    EXPECT_EQ(dragged, L"00:00:04.00 ( 00:04.00 )");
    EXPECT_EQ(a->end, 119);
    EXPECT_FALSE(Window::ToolTips::isVisible());
}

// On a scrolled view the tip of a dragged section point stands at the point's x and three pixels below
// the object's row, in screen coordinates; with ShowMoveObjectTime off no tip comes up.
TEST_F(MoveTest, TheMoveTimeTipStandsBelowTheDraggedPointsRow) {
    scene().videoRate = 30;
    scene().videoScale = 1;
    const ObjectPtr o = add(3, 100, 299, {50});
    add(29, 0, 5000);  // rows and frames enough to scroll to
    setView(50, 2, 10000);
    ASSERT_EQ(scene().displayFrame, 50);
    ASSERT_EQ(scene().displayLayer, 2);
    press(150 - 50, row(3 - 2));
    dragTo(160 - 50, row(3 - 2));
    dragTo(170 - 50, row(3 - 2));
    ASSERT_EQ(o->sections, (std::vector<std::int32_t>{70}));
    ASSERT_TRUE(Window::ToolTips::isVisible());
    EXPECT_EQ(Window::ToolTips::text(), L"00:00:05.66 ( 00:02.33 )");
    EXPECT_EQ(Window::ToolTips::time(), 0);
    int x = lane->controlRect.left + (170 - 50);
    int y = lane->controlRect.top + 3 + (3 + 1 - 2) * kRow;
    ASSERT_TRUE(Ui::clientToScreen(mainWindow, x, y));
    const Ui::Rect tip = Ui::toolTipWindowRect();
    EXPECT_EQ(tip.x, x);
    EXPECT_EQ(tip.y, y);
    release(170 - 50, row(3 - 2));
    EXPECT_FALSE(Window::ToolTips::isVisible());

    component->showMoveObjectTime = 0;
    press(170 - 50, row(3 - 2));
    dragTo(180 - 50, row(3 - 2));
    EXPECT_FALSE(Window::ToolTips::isVisible());
    release(180 - 50, row(3 - 2));
    component->showMoveObjectTime = 1;
    EXPECT_EQ(o->sections, (std::vector<std::int32_t>{80}));
}

TEST_F(MoveTest, AfterATrimTheInputEffectFitsItsObjectAgainInTheSameUndoStep) {
    // A text that fits its object to the time its last character appears.
    ObjectPtr object;
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        object = scene().createObject(L"テキスト", 0, 0, 299);
        section.close();
    }
    component->refreshView();
    auto* text = dynamic_cast<Effect::TextInput*>(object->effects.front().get());
    ASSERT_NE(text, nullptr);
    text->text.text = L"abcdefgh";
    text->displaySpeed.setValue(10.0, 0);
    text->fitLength.value = 1;
    const std::int32_t fitted = text->fittedLength(scene().videoRate, scene().videoScale);
    ASSERT_GT(fitted, 0);
    ASSERT_NE(fitted, 250);
    gesture(295, row(0), 245, row(0));  // the end edge to 249
    EXPECT_EQ(object->start, 0);
    EXPECT_EQ(object->end, fitted - 1);
    undo->undo();
    EXPECT_EQ(object->end, 299);
    EXPECT_FALSE(undo->canUndo());
}

// A text asking for more frames than lie before its end: the fit after a start trim grows the start
// toward that length, but not before frame 0, where no object can stand (a saved project refuses it).
TEST_F(MoveTest, ATextFittedAfterAStartTrimStopsAtFrameZero) {
    ObjectPtr object;
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        object = scene().createObject(L"テキスト", 0, 100, 199);
        section.close();
    }
    component->refreshView();
    auto* text = dynamic_cast<Effect::TextInput*>(object->effects.front().get());
    ASSERT_NE(text, nullptr);
    text->text.text = L"abcdefghij";
    text->displaySpeed.setValue(1.0, 0);
    text->fitLength.value = 1;
    const std::int32_t fitted = text->fittedLength(scene().videoRate, scene().videoScale);
    ASSERT_GT(fitted, 200) << "longer than the frames before the object's end";
    gesture(104, row(0), 130, row(0));
    EXPECT_EQ(object->start, 0);
    EXPECT_EQ(object->end, 199);
    undo->undo();
    EXPECT_EQ(object->start, 100);
    EXPECT_EQ(object->end, 199);
}

// Ten seconds of media on a 30 fps scene: 300 frames of 2 x 2 pixels, or 8 kHz 16-bit mono sound.
std::string tenSecondAvi() {
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(2, 2, 32, 0);
    s.rate = 30;
    for (int i = 0; i < 300; ++i) s.frames.push_back(std::string(2 * 2 * 4, char(i)));
    return Fixture::avi(s, Fixture::AviIndex::RelativeIdx1);
}
std::string tenSecondWave() { return Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(160000, '\0')); }

// The object as the project file writes it: frames, flags and every item of every effect.
std::string objectText(const Edit::Object& object) {
    Edit::IniTextWriter out(nullptr);
    Edit::ObjectRemap groups;
    Edit::ObjectIniSection::saveIniSection(object, out, 0, "0", groups, nullptr);
    return out.text();
}

TEST_F(MoveTest, UndoingAnEdgeTrimOfAMediaObjectRestoresTheObjectAndItsPlaybackRangeInOneStep) {
    scene().videoRate = 30;
    scene().videoScale = 1;
    struct Case {
        const wchar_t* effect;
        const char* file;
        std::string bytes;
        int pressX, toX;  // the drag, on row 0 of an object at frames 100 .. 399
    };
    const Case cases[] = {
        {L"動画ファイル", "clip.avi", tenSecondAvi(), 397, 340},  // end edge
        {L"動画ファイル", "clip.avi", tenSecondAvi(), 103, 160},  // start edge
        {L"音声ファイル", "tone.wav", tenSecondWave(), 397, 340},
        {L"音声ファイル", "tone.wav", tenSecondWave(), 103, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.effect) + " from x " + std::to_string(c.pressX));
        const std::wstring path = System::utf8ToWide(dir.write(c.file, c.bytes).string());
        // The file dropped onto a new object: it fits the source and plays all of it.
        const ObjectPtr object = mediaObjectWithDroppedFile(c.effect, path);
        ASSERT_NE(object, nullptr);
        component->refreshView();
        ASSERT_EQ(object->end, 399);
        const Effect::InputMovieEffect* input = object->effects.front()->asInputMovieEffect();
        ASSERT_NE(input, nullptr);
        const std::string before = objectText(*object);
        const Effect::InputMovieEffect::PlaybackRange range = input->getPlaybackRange();
        ASSERT_DOUBLE_EQ(range.start, 0.0);
        ASSERT_DOUBLE_EQ(range.end, 10.0);

        gesture(c.pressX, row(0), c.toX, row(0));
        const std::string trimmed = objectText(*object);
        ASSERT_EQ(object->end - object->start + 1, 243);
        // The input plays only the part of the source that the shorter object still covers.
        const Effect::InputMovieEffect::PlaybackRange cut = input->getPlaybackRange();
        EXPECT_NEAR(cut.end - cut.start, 243.0 / 30.0, 1e-6);

        ASSERT_TRUE(undo->canUndo());
        undo->undo();
        EXPECT_EQ(object->start, 100);
        EXPECT_EQ(object->end, 399);
        EXPECT_EQ(objectText(*object), before);
        EXPECT_DOUBLE_EQ(input->getPlaybackRange().start, range.start);
        EXPECT_DOUBLE_EQ(input->getPlaybackRange().end, range.end);
        EXPECT_FALSE(undo->canUndo()) << "the trim and the range it fitted are one step";
        undo->redo();
        EXPECT_EQ(objectText(*object), trimmed);

        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            scene().detachObject(*object);
            section.close();
        }
        scene().undoHistory.steps.clear();
        scene().undoHistory.undone = 0;
    }
}

TEST_F(MoveTest, TrimmingASelectionAlignsTheEdgesAndShiftKeepsTheLengths) {
    struct Case {
        bool shift;
        std::vector<std::pair<std::int32_t, std::int32_t>> frames;
    };
    const Case cases[] = {
        {false, {{86, 199}, {86, 199}, {86, 199}}},
        {true, {{86, 185}, {86, 165}, {86, 205}}},
    };
    for (const Case& c : cases) {
        const ObjectPtr x = add(0, 100, 199);
        const ObjectPtr y = add(1, 120, 199);
        const ObjectPtr z = add(2, 80, 199);
        for (const ObjectPtr& o : {x, y, z}) edit->selectObject(o, false);
        key(VK::Shift, c.shift);
        gesture(104, row(0), 90, row(0));
        key(VK::Shift, false);
        const std::vector<std::pair<std::int32_t, std::int32_t>> frames = {
            {x->start, x->end}, {y->start, y->end}, {z->start, z->end}};
        EXPECT_EQ(frames, c.frames) << c.shift;
        undo->undo();
        EXPECT_EQ(y->start, 120);
        EXPECT_EQ(z->end, 199);
        Edit::UpdateSection section = edit->beginUpdateSection();
        scene().clear();
        section.close();
    }
}

// The end trim mirrors the start: a touching object that follows gives up its start only down to its
// last frame, and with Shift the selection moves whole so that the ends align.
TEST_F(MoveTest, EndTrimsStopAtTheFollowingObjectsLengthAndShiftAlignsTheEnds) {
    const ObjectPtr a = add(0, 100, 199);
    const ObjectPtr next = add(0, 200, 249);
    add(0, 260, 299);
    gesture(195, row(0), 320, row(0));
    EXPECT_EQ(a->end, 248);
    EXPECT_EQ(next->start, 249);
    EXPECT_EQ(next->end, 249);
    undo->undo();
    ASSERT_EQ(next->start, 200);

    const ObjectPtr x = add(1, 100, 199);
    const ObjectPtr y = add(2, 100, 179);
    edit->selectObject(x, false);
    edit->selectObject(y, false);
    key(VK::Shift, true);
    gesture(195, row(1), 215, row(1));
    key(VK::Shift, false);
    EXPECT_EQ(std::make_pair(x->start, x->end), std::make_pair(120, 219));
    EXPECT_EQ(std::make_pair(y->start, y->end), std::make_pair(140, 219));
}

TEST_F(MoveTest, ATrimOnASelectionIgnoresMarksLeftByAnEarlierTrim) {
    const ObjectPtr before = add(0, 0, 99);
    const ObjectPtr a = add(0, 100, 199);
    gesture(104, row(0), 90, row(0));  // takes the touching object along and marks it
    ASSERT_EQ(before->end, 85);
    ASSERT_EQ(a->start, 86);
    // Now both are selected (kept by a key watch, here set directly) and the end edge of a is trimmed:
    // the earlier object is no neighbour of that edge and must stay as it is.
    edit->selectObject(a, false);
    edit->selectObject(before, false);
    gesture(195, row(0), 215, row(0));
    EXPECT_EQ(before->start, 0);
    EXPECT_EQ(before->end, 85);
    EXPECT_EQ(a->start, 86);
    EXPECT_EQ(a->end, 219);
}

TEST_F(MoveTest, SectionPointsStayBetweenTheirNeighbours) {
    struct Case {
        int pressX, toX;
        bool shift;
        std::vector<std::int32_t> sections;
        std::int32_t start, end;
    };
    // Points at 150 and 200 of 100..299; the next object starts at 400.
    const Case cases[] = {
        {150, 250, false, {99, 100}, 100, 299},  // one frame before the next point
        {150, 90, false, {1, 100}, 100, 299},    // one frame after the start
        {200, 320, false, {50, 198}, 100, 299},  // two frames before the end + 1
        {202, 400, true, {50, 200}, 100, 399},   // Shift, right of the point: the end follows up to 399
        {198, 30, true, {50, 100}, 0, 299},      // Shift, left of it: the start follows, down to frame 0
    };
    for (const Case& c : cases) {
        const ObjectPtr o = add(0, 100, 299, {50, 100});
        add(0, 400, 499);
        key(VK::Shift, c.shift);
        gesture(c.pressX, row(0), c.toX, row(0));
        key(VK::Shift, false);
        EXPECT_EQ(o->sections, c.sections) << c.pressX << " " << c.toX;
        EXPECT_EQ(o->start, c.start) << c.pressX << " " << c.toX;
        EXPECT_EQ(o->end, c.end) << c.pressX << " " << c.toX;
        undo->undo();
        EXPECT_EQ(o->sections, (std::vector<std::int32_t>{50, 100}));
        Edit::UpdateSection section = edit->beginUpdateSection();
        scene().clear();
        section.close();
    }
}

TEST_F(MoveTest, AGroupsPointsAtTheGrabbedFrameMoveTogetherExceptOnLockedLayers) {
    const ObjectPtr grabbed = add(0, 100, 299, {50});
    const ObjectPtr locked = add(1, 100, 299, {50});
    const ObjectPtr shifted = add(2, 120, 300, {30});
    const ObjectPtr elsewhere = add(3, 100, 299, {60});
    group({grabbed, locked, shifted, elsewhere});
    lock(1);
    gesture(150, row(0), 170, row(0));
    EXPECT_EQ(grabbed->sections, (std::vector<std::int32_t>{70}));
    EXPECT_EQ(shifted->sections, (std::vector<std::int32_t>{50}));
    EXPECT_EQ(locked->sections, (std::vector<std::int32_t>{50}));
    EXPECT_EQ(elsewhere->sections, (std::vector<std::int32_t>{60}));
    undo->undo();
    EXPECT_EQ(shifted->sections, (std::vector<std::int32_t>{30}));
}

TEST_F(MoveTest, ASectionPressWithAKeptSelectionGrabsThePoint) {
    const ObjectPtr kept = add(1, 100, 299, {50});
    const ObjectPtr o = add(0, 100, 299, {50});
    edit->selectObject(kept, false);
    gesture(150, row(0), 180, row(0));
    EXPECT_EQ(o->sections, (std::vector<std::int32_t>{80}));
    EXPECT_EQ(kept->sections, (std::vector<std::int32_t>{50}));
    // The step itself still refuses a selection that does not match its kept points.
    edit->selectObject(kept, false);
    edit->selectObject(o, false);
    std::int32_t delta = 5;
    ::Test::LogCapture log;
    lane->moveObjectSectionFrame(delta);
    EXPECT_EQ(delta, 0);
    EXPECT_EQ(o->sections, (std::vector<std::int32_t>{80}));
    const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front().place, "Component::EditLayerObjectControl::moveObjectSectionFrame");
    EXPECT_EQ(warnings.front().message, "invalid section num.(move point)");
}

// The lane's own limits for one object, on the program's scene: a start back to the previous object's
// end + 1 or forward to its first point - 1, an end forward to the next object's start - 1 or back to
// its last point + 1, a point between its neighbours or, with Shift, its pressed side as far as the
// neighbouring object; a point of -1 is refused with a warning.
TEST_F(MoveTest, TheLanesLimitsForOneObjectStopAtItsNeighboursAndPoints) {
    add(0, 0, 89);
    const ObjectPtr o = add(0, 100, 299, {50, 100});
    add(0, 400, 499);
    struct Case {
        const char* what;
        int kind;  // 0 start, 1 end, 2 point
        std::int32_t point;
        std::int32_t delta, expected;
    };
    const Case cases[] = {
        {"start back", 0, 0, -50, -10},  {"start forward", 0, 0, 80, 49}, {"start, inside", 0, 0, -4, -4},
        {"end forward", 1, 0, 300, 100}, {"end back", 1, 0, -150, -98},   {"point 1 back", 2, 1, -80, -49},
        {"point 1 on", 2, 1, 80, 49},    {"point 2 on", 2, 2, 150, 98},   {"no point", 2, -1, 5, 0},
    };
    for (const Case& c : cases) {
        std::int32_t delta = c.delta;
        ::Test::LogCapture log;
        if (c.kind == 0)
            lane->moveLayerObjectStartFrame(*o, delta);
        else if (c.kind == 1)
            lane->moveLayerObjectEndFrame(*o, delta);
        else
            lane->moveLayerObjectSectionFrame(*o, false, c.point, delta);
        EXPECT_EQ(delta, c.expected) << c.what;
        const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
        if (c.point == -1) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings.front().place, "Component::EditLayerObjectControl::moveLayerObjectSectionFrame");
            EXPECT_EQ(warnings.front().message, "invalid section number.(move point)");
        } else {
            EXPECT_TRUE(warnings.empty()) << c.what;
        }
    }
    // With Shift the side of the point the press was on moves: right of it the end, up to 399; left of it
    // the start, down to 90.
    for (const bool right : {true, false}) {
        press(right ? 152 : 148, row(0));
        std::int32_t delta = right ? 500 : -500;
        lane->moveLayerObjectSectionFrame(*o, true, 1, delta);
        EXPECT_EQ(delta, right ? 100 : -10) << right;
        release(right ? 152 : 148, row(0));
    }
    EXPECT_EQ(o->start, 100);
    EXPECT_EQ(o->end, 299);
    EXPECT_EQ(o->sections, (std::vector<std::int32_t>{50, 100}));
}

// An edge of a 10-second movie dragged 60 frames beyond its file with the mouse comes back to what the file
// holds: the end to the file's last frame; the start to its first, keeping the end, or with
// CorrectMediaLengthFixedStart keeping the dragged start and moving the end in instead.
TEST_F(MoveTest, AnEdgeOfAMediaObjectDraggedBeyondItsFileIsTrimmedBackToTheFile) {
    scene().videoRate = 30;
    scene().videoScale = 1;
    struct Case {
        int pressX, toX;  // the drag, on row 0 of an object at frames 100 .. 399
        int fixedStart;   // CorrectMediaLengthFixedStart
        std::int32_t start, end;
    };
    const Case cases[] = {{397, 457, 0, 100, 399}, {103, 43, 0, 100, 399}, {103, 43, 1, 40, 339}};
    for (const Case& c : cases) {
        SCOPED_TRACE("from x " + std::to_string(c.pressX) + (c.fixedStart ? ", start fixed" : ""));
        edit->options().correctMediaLengthFixedStart = c.fixedStart;
        const std::wstring path = System::utf8ToWide(dir.write("clip.avi", tenSecondAvi()).string());
        const ObjectPtr object = mediaObjectWithDroppedFile(L"動画ファイル", path);
        ASSERT_NE(object, nullptr);
        component->refreshView();
        gesture(c.pressX, row(0), c.toX, row(0));
        edit->options().correctMediaLengthFixedStart = 0;
        EXPECT_EQ(object->start, c.start);
        EXPECT_EQ(object->end, c.end);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            scene().detachObject(*object);
            section.close();
        }
    }
}

}  // namespace
}  // namespace LaneTest
