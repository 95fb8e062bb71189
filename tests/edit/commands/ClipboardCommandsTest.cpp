// The object clipboard commands: delete, copy, cut with and without a frame range and gap closing, the
// range selection of cutRangeObject, paste with its free-place search, duplicate with its layer search,
// their log lines and undo steps.

#include <gtest/gtest.h>

#include "edit/ClipboardTestSupport.h"
#include "edit/file/IniValueCheck.h"
#include "support/LogCapture.h"

namespace {

using ClipboardTest::Frames;
using ClipboardTest::ObjectPtr;

class ClipboardCommands : public ClipboardTest::Fixture {
protected:
    std::vector<std::string> infoLines(const ::Test::LogCapture& log) {
        std::vector<std::string> lines;
        for (const auto& entry : log.ofType("INFO")) lines.push_back(entry.place + ": " + entry.message);
        return lines;
    }
};

TEST_F(ClipboardCommands, DeleteRemovesTheSelectionOrElseTheFocusObjectOnALayer) {
    const ObjectPtr a = add(0, 0, 9);
    const ObjectPtr b = add(1, 0, 9);
    const ObjectPtr c = add(2, 0, 9);
    ::Test::LogCapture log;

    select({a, c});
    edit().setFocusObject(b);  // the selection wins over the focus object
    std::string before = snapshot();
    Edit::EditCommand::deleteObject();
    EXPECT_EQ(a->layer, -1);
    EXPECT_EQ(c->layer, -1);
    EXPECT_EQ(framesOf(1), (Frames{{0, 9}}));
    EXPECT_TRUE(scene().selection.objects.empty());
    EXPECT_FALSE(a->selected);
    expectUndoRedo(before, snapshot());

    before = snapshot();
    Edit::EditCommand::deleteObject();  // no selection: the focus object
    EXPECT_EQ(b->layer, -1);
    EXPECT_EQ(scene().getFocusObject(), nullptr);
    expectUndoRedo(before, snapshot());

    // A focus object off the timeline is no target: nothing happens, nothing is logged.
    edit().setFocusObject(b);
    const std::size_t steps = scene().undoHistory.steps.size();
    Edit::EditCommand::deleteObject();
    EXPECT_EQ(scene().undoHistory.steps.size(), steps);
    EXPECT_EQ(infoLines(log),
              (std::vector<std::string>{"Edit::EditCommand::deleteObject: delete object num=2",
                                        "Undo::UndoService::undo: Undo: 2", "Undo::UndoService::redo: Redo: 2",
                                        "Edit::EditCommand::deleteObject: delete object num=1",
                                        "Undo::UndoService::undo: Undo: 1", "Undo::UndoService::redo: Redo: 1"}));
}

// The commands take their targets out of the selection as they remove them; the selection's marks of what
// was added (the highest layer, a layer-controlling object) go with it all the same.
TEST_F(ClipboardCommands, RemovingCommandsResetTheSelectionMarks) {
    const struct {
        const char* what;
        std::int32_t first, last;  // the frame range, -1 for none
        bool selects;              // the test selects the objects, else the command does
        void (*run)();
    } cases[] = {
        {"delete", -1, -1, true, [] { Edit::EditCommand::deleteObject(); }},
        {"cut", -1, -1, true, [] { Edit::EditCommand::cutObject(false); }},
        {"cut closing the gap", -1, -1, true, [] { Edit::EditCommand::cutObject(true); }},
        {"range cut", 0, 200, true, [] { Edit::EditCommand::cutObject(false); }},
        {"cut of the range", 0, 200, false, [] { Edit::EditCommand::cutRangeObject(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        setRange(c.first, c.last);
        const ObjectPtr low = add(1, 0, 9);
        const ObjectPtr control = scene().createObject(L"画像合成(オブジェクト)", 3, 20, 29);
        scene().updateLayerLanes();
        ASSERT_EQ(control->controlsLayers, 1);
        if (c.selects) select({low, control});
        c.run();
        ASSERT_EQ(control->layer, -1);
        EXPECT_TRUE(scene().selection.objects.empty());
        EXPECT_EQ(scene().selection.maxLayer, 0);
        EXPECT_EQ(scene().selection.controlsLayers, 0);
    }
}

TEST_F(ClipboardCommands, CopyTakesWholeObjectsWithoutAnUndoStep) {
    const ObjectPtr a = add(0, 0, 99, {50});
    const ObjectPtr b = add(1, 10, 19);
    const auto shared = group({a, b});
    clipboard().pushClone(add(2, 0, 9));  // replaced by the copy
    select({b, a});
    setRange(40, 59);  // a range does not make a copy partial
    ::Test::LogCapture log;
    const std::string before = snapshot();

    Edit::EditCommand::copyObject();

    EXPECT_EQ(clipboardFrames(), (Frames{{10, 19}, {0, 99}}));
    const ObjectPtr& copy = clipboard().objects[1];
    EXPECT_NE(copy->id, a->id);
    EXPECT_EQ(copy->layer, 0);
    EXPECT_EQ(copy->sections, a->sections);
    EXPECT_NE(copy->effects[0], a->effects[0]);
    EXPECT_EQ(EditTest::pointsOf(x(copy)), EditTest::pointsOf(x(a)));
    EXPECT_EQ(copy->group, shared);
    EXPECT_EQ(shared->members.size(), 2u);  // copies are no members
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(services.undo().canUndo());
    EXPECT_EQ(scene().selection.objects.size(), 2u);
    EXPECT_EQ(infoLines(log), std::vector<std::string>{"Edit::EditCommand::copyObject: copy object num=2"});
}

TEST_F(ClipboardCommands, CutMovesTheTargetsToTheClipboardAndMayCloseTheirGaps) {
    for (const bool closeGap : {false, true}) {
        SCOPED_TRACE(closeGap);
        scene().clear();
        clipboard().clear();
        add(0, 0, 9);
        const ObjectPtr b = add(0, 20, 29);
        add(0, 40, 49);
        const ObjectPtr d = add(1, 30, 34);
        add(1, 60, 69);
        add(2, 40, 49);  // a layer that lost nothing does not move
        select({d, b});
        const std::string before = snapshot();
        ::Test::LogCapture log;

        Edit::EditCommand::cutObject(closeGap);

        EXPECT_EQ(clipboardFrames(), (Frames{{30, 34}, {20, 29}}));
        EXPECT_EQ(framesOf(0), closeGap ? (Frames{{0, 9}, {30, 39}}) : (Frames{{0, 9}, {40, 49}}));
        EXPECT_EQ(framesOf(1), closeGap ? (Frames{{55, 64}}) : (Frames{{60, 69}}));
        EXPECT_EQ(framesOf(2), (Frames{{40, 49}}));
        EXPECT_TRUE(scene().selection.objects.empty());
        EXPECT_EQ(infoLines(log), (std::vector<std::string>{"Edit::EditCommand::cutObject: cut object num=2",
                                                            "Edit::EditCommand::copyObject: copy object num=2"}));
        expectUndoRedo(before, snapshot());
    }
}

TEST_F(ClipboardCommands, ARangeCutTakesOnlyWhatLiesInTheRange) {
    // range 40..59 over:  L0 |0 ........ 99|  L1 |45..50|  L2 |80..90| (selected)
    //                     L3 |30..49| |60..69|(not selected)  L4 |50..70|
    struct Case {
        bool closeGap;
        std::vector<Frames> layers;  // L0 .. L4 afterwards
    };
    const Case cases[] = {
        {false, {{{0, 39}, {60, 99}}, {}, {{80, 90}}, {{30, 39}, {60, 69}}, {{60, 70}}}},
        {true, {{{0, 39}, {40, 79}}, {}, {{80, 90}}, {{30, 39}, {50, 59}}, {{50, 60}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeGap);
        scene().clear();
        frameRangeCalls.clear();
        const ObjectPtr a = add(0, 0, 99);
        const ObjectPtr b = add(1, 45, 50);
        const ObjectPtr outside = add(2, 80, 90);
        const ObjectPtr d = add(3, 30, 49);
        add(3, 60, 69);
        const ObjectPtr e = add(4, 50, 70);
        const auto shared = group({a, outside});
        select({a, b, outside, d, e});
        edit().setFocusObject(a);
        setRange(40, 59);
        scene().cursorFrame = 70;
        ::Test::LogCapture log;
        const std::string before = snapshot();

        Edit::EditCommand::cutObject(c.closeGap);

        for (std::int32_t layer = 0; layer < 5; ++layer) EXPECT_EQ(framesOf(layer), c.layers[layer]) << layer;
        EXPECT_EQ(at(2, 0), outside);
        EXPECT_EQ(clipboardFrames(), (Frames{{40, 59}, {45, 50}, {40, 49}, {50, 59}}));
        expectValues(clipboard().objects[0], 40, 59);
        EXPECT_EQ(clipboard().objects[0]->group, shared);
        // The outer pieces stay in the source's group; the right one takes the focus.
        EXPECT_EQ(at(0, 0)->group, shared);
        EXPECT_EQ(at(0, 1)->group, shared);
        EXPECT_EQ(scene().getFocusObject(), at(0, 1));
        expectValues(at(0, 1), 60, 99);
        EXPECT_TRUE(scene().selection.objects.empty());
        if (c.closeGap) {
            EXPECT_EQ(scene().getCursorFrame(), 50);
            EXPECT_EQ(cursorEvents.back(), 50);
            EXPECT_EQ(scene().selectFrameStart, -1);
            EXPECT_EQ(scene().selectFrameEnd, -1);
            EXPECT_EQ(frameRangeCalls, (std::vector<std::pair<int, int>>{{-1, -1}}));
        } else {
            EXPECT_EQ(scene().getCursorFrame(), 70);
            EXPECT_EQ(scene().selectFrameStart, 40);
            EXPECT_EQ(scene().selectFrameEnd, 59);
            EXPECT_TRUE(frameRangeCalls.empty());
        }
        EXPECT_EQ(infoLines(log), std::vector<std::string>{"Edit::EditCommand::cutObject: cut range object num=5"});
        expectUndoRedo(before, snapshot());
    }
}

TEST_F(ClipboardCommands, ClosingARangeMovesTheCursorWithTheFramesBehindIt) {
    struct Case {
        std::int32_t cursor;
        std::int32_t moved;
    };
    // 0..99, range 40..59 cut out: 80 frames are left, the last one 79.
    const Case cases[] = {{0, 0}, {40, 40}, {41, 40}, {59, 40}, {60, 40}, {70, 50}, {99, 79}, {120, 79}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        scene().clear();
        select({add(0, 0, 99)});
        setRange(40, 59);
        scene().cursorFrame = c.cursor;
        Edit::EditCommand::cutObject(true);
        EXPECT_EQ(framesOf(0), (Frames{{0, 39}, {40, 79}}));
        EXPECT_EQ(scene().getCursorFrame(), c.moved);
    }
}

TEST_F(ClipboardCommands, CutRangeSelectsWhatMeetsTheRangeOnUnlockedLayers) {
    const ObjectPtr locked = add(0, 0, 99);
    scene().getLayerLane(0).layer->lock = 1;
    const ObjectPtr before10 = add(1, 10, 20);
    const ObjectPtr meets = add(2, 45, 55);
    const ObjectPtr after = add(2, 70, 80);
    select({before10});
    setRange(40, 59);
    ::Test::LogCapture log;

    Edit::EditCommand::cutRangeObject(false);

    EXPECT_EQ(framesOf(0), (Frames{{0, 99}}));
    EXPECT_EQ(at(0, 0), locked);
    EXPECT_EQ(at(1, 0), before10);  // selected already, outside the range: untouched
    EXPECT_EQ(framesOf(2), (Frames{{70, 80}}));
    EXPECT_EQ(meets->layer, -1);
    EXPECT_EQ(clipboardFrames(), (Frames{{45, 55}}));
    EXPECT_EQ(infoLines(log), std::vector<std::string>{"Edit::EditCommand::cutObject: cut range object num=2"});

    // Only locked objects in the range: nothing is cut, not even a focus object there.
    edit().setFocusObject(locked);
    const std::string unchanged = snapshot();
    log.clear();
    Edit::EditCommand::cutRangeObject(true);
    EXPECT_EQ(snapshot(), unchanged);
    EXPECT_EQ(clipboardFrames(), (Frames{{45, 55}}));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(scene().selectFrameStart, 40);

    // No range: nothing.
    setRange(-1, -1);
    select({after});
    Edit::EditCommand::cutRangeObject(true);
    EXPECT_EQ(framesOf(2), (Frames{{70, 80}}));
}

TEST_F(ClipboardCommands, PasteGoesRightOfWhatItWouldMeetAndCanBeRepeated) {
    const ObjectPtr a = add(0, 0, 49);
    const ObjectPtr b = add(1, 10, 39);
    const auto source = group({a, b});
    select({a, b});
    Edit::EditCommand::copyObject();
    edit().clearSelection(false);
    scene().clear();
    const ObjectPtr blocker = add(5, 0, 120);
    const ObjectPtr kept = add(7, 0, 9);
    select({kept});
    edit().setFocusObject(kept);
    focusEvents = 0;
    ::Test::LogCapture log;

    // At layer 4, frame 100, the copy of b would meet the blocker on layer 5: its span starts at 121.
    std::string before = snapshot();
    Edit::EditCommand::pasteObject(4, 100);
    EXPECT_EQ(framesOf(4), (Frames{{111, 160}}));
    EXPECT_EQ(framesOf(5), (Frames{{0, 120}, {121, 150}}));
    const auto first = at(4, 0)->group;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(at(5, 1)->group, first);
    EXPECT_NE(first, source);
    expectValues(at(4, 0), 0, 49);  // the copies' values, not shifted with the frames
    expectUndoRedo(before, snapshot());

    // Again at the same place: after the first paste, in a group of its own.
    before = snapshot();
    Edit::EditCommand::pasteObject(4, 100);
    EXPECT_EQ(framesOf(4), (Frames{{111, 160}, {161, 210}}));
    EXPECT_EQ(framesOf(5), (Frames{{0, 120}, {121, 150}, {171, 200}}));
    EXPECT_EQ(at(4, 1)->group, at(5, 2)->group);
    EXPECT_NE(at(4, 1)->group, first);
    expectUndoRedo(before, snapshot());

    // At the cursor.
    scene().cursorLayer = 2;
    scene().cursorFrame = 300;
    Edit::EditCommand::pasteObject();
    EXPECT_EQ(framesOf(2), (Frames{{300, 349}}));
    EXPECT_EQ(framesOf(3), (Frames{{310, 339}}));

    EXPECT_EQ(clipboard().size(), 2u);
    EXPECT_EQ(scene().selection.objects, std::vector<ObjectPtr>{kept});
    EXPECT_EQ(scene().getFocusObject(), kept);
    EXPECT_EQ(focusEvents, 0);
    EXPECT_EQ(infoLines(log).front(), "Edit::EditCommand::pasteObject: paste object num=2");
}

TEST_F(ClipboardCommands, PasteWithAnEmptyClipboardDoesNothing) {
    ::Test::LogCapture log;
    const std::string before = snapshot();
    Edit::EditCommand::pasteObject(0, 0);
    Edit::EditCommand::pasteObject();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(log.entries().empty());
}

// Frames end one below the integer limit: a paste that would reach past the last frame, where it was put or
// where the free-place search pushed it, is refused whole, and no object with its end before its start
// comes onto the timeline.
TEST_F(ClipboardCommands, APasteThatWouldReachPastTheLastFrameIsRefused) {
    constexpr std::int32_t kLast = Edit::IniValueCheck::kMaxFrame;
    select({add(0, 0, 99)});
    Edit::EditCommand::copyObject();
    edit().clearSelection(false);
    add(3, 100, kLast);  // ends at the last frame: nothing fits after it
    const struct {
        std::int32_t layer;
        std::int32_t frame;
        bool fits;
    } cases[] = {
        {4, kLast - 99, true},  // ends on the last frame
        {5, kLast - 98, false},
        {3, 200, false},  // pushed right past the object that ends at the last frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layer << " " << c.frame);
        const std::string before = snapshot();
        const std::size_t steps = scene().undoHistory.steps.size();
        try {
            Edit::EditCommand::pasteObject(c.layer, c.frame);
            EXPECT_TRUE(c.fits) << "not refused";
        } catch (const std::exception& error) {
            EXPECT_FALSE(c.fits) << error.what();
            EXPECT_NE(std::string(error.what()).find("invalid frame number."), std::string::npos) << error.what();
        }
        EXPECT_EQ(Edit::heldSectionCount(), 0);
        if (c.fits) {
            EXPECT_EQ(framesOf(c.layer), (Frames{{kLast - 99, kLast}}));
            continue;
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(scene().undoHistory.steps.size(), steps);
    }
    EXPECT_EQ(framesOf(3), (Frames{{100, kLast}}));
}

TEST_F(ClipboardCommands, DuplicateGoesToTheNearestLayerBelowThatIsFreeOverTheWholeSpan) {
    const ObjectPtr a = add(2, 10, 19);
    const ObjectPtr b = add(2, 30, 39);
    add(3, 25, 28);  // inside the span 10..39, between the two: layer 3 is not free
    add(4, 50, 60);  // outside the span
    select({a, b});
    edit().setFocusObject(b);
    clipboard().pushClone(a);
    ::Test::LogCapture log;
    const std::string before = snapshot();

    Edit::EditCommand::duplicateObject();

    EXPECT_EQ(framesOf(4), (Frames{{10, 19}, {30, 39}, {50, 60}}));
    EXPECT_NE(at(4, 0)->id, a->id);
    expectValues(at(4, 1), 30, 39);
    EXPECT_EQ(framesOf(2), (Frames{{10, 19}, {30, 39}}));
    EXPECT_EQ(scene().selection.objects, (std::vector<ObjectPtr>{a, b}));
    EXPECT_EQ(scene().getFocusObject(), b);
    EXPECT_EQ(clipboard().size(), 1u);  // the clipboard is not used
    EXPECT_EQ(infoLines(log), std::vector<std::string>{"Edit::EditCommand::duplicateObject: duplicate object num=2"});
    expectUndoRedo(before, snapshot());

    // Objects on several layers keep their distances: 0 and 1 go to the first free pair below.
    scene().selection.unselect(a);
    scene().selection.unselect(b);
    const ObjectPtr top = add(0, 100, 109);
    const ObjectPtr second = add(1, 100, 109);
    select({top, second});
    Edit::EditCommand::duplicateObject();
    EXPECT_EQ(framesOf(2), (Frames{{10, 19}, {30, 39}, {100, 109}}));
    EXPECT_EQ(framesOf(3), (Frames{{25, 28}, {100, 109}}));
}

}  // namespace
