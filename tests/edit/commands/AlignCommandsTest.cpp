// The align, packing and spacing commands: a table of timelines, each command run once and checked
// frame by frame, then undone and redone to the exact scenes before and after; the log lines; the
// commands without a selection.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "edit/EditTestSupport.h"
#include "edit/commands/EditCommand.h"
#include "support/LogCapture.h"
#include "system/EventInstance.h"
#include "system/EventService.h"

namespace {

using ObjectPtr = std::shared_ptr<Edit::Object>;
using Command = void (*)(const ObjectPtr& reference);

// An object of a case; points are frames (not offsets), so that "the point stays at 200" reads as such.
struct Placed {
    std::int32_t layer;
    std::int32_t start;
    // Inclusive: 100..149 is 50 frames long and an adjoining object starts at 150. An object of a
    // single frame has start equal to end.
    std::int32_t end;
    // The empty default lets a case without points be written as {0, 100, 149}. A case that sets
    // selected to false has to spell out the empty list first.
    std::vector<std::int32_t> points = {};
    bool selected = true;
};

// The frames a case expects of one object, with points again as absolute frames, so that they
// compare directly with what framesOf returns.
struct Frames {
    std::int32_t start;
    std::int32_t end;
    std::vector<std::int32_t> points = {};
    bool operator==(const Frames&) const = default;
};

// gtest uses this to print both sides of a failed comparison, for example as "100..300 points
// 200".
std::ostream& operator<<(std::ostream& out, const Frames& frames) {
    out << frames.start << ".." << frames.end << " points";
    for (std::int32_t p : frames.points) out << " " << p;
    return out;
}

// Lambdas without captures convert to plain function pointers, which gives the six commands one
// type, so that tables and loops can hold them side by side.
const Command kAlignStart = [](const ObjectPtr& r) { Edit::EditCommand::alignObjectStart(r); };
const Command kAlignEnd = [](const ObjectPtr& r) { Edit::EditCommand::alignObjectEnd(r); };
// The order of the two edges matters because neither can pass the other. Taking 0..9 to 20..39,
// the start could not get beyond 9, so the end goes to 39 first. Taking 50..59 there, the end
// could not get below 50, so the start goes to 20 first.
const Command kAlignStartEnd = [](const ObjectPtr& r) { Edit::EditCommand::alignObjectStartEnd(r); };
const Command kPackStart = [](const ObjectPtr& r) { Edit::EditCommand::moveAlignObjectStart(r); };
const Command kPackEnd = [](const ObjectPtr& r) { Edit::EditCommand::moveAlignObjectEnd(r); };
// Ignores the reference: spacing works on the span of each layer by itself, so no layer serves as
// a model for the others.
const Command kSpaceEvenly = [](const ObjectPtr&) { Edit::EditCommand::changeObjectSpaceEvenly(); };

// A fresh edit model holding the objects, the selected ones selected in the listed order.
class Timeline {
public:
    // All objects are created and the lanes updated before the first one is selected. The order of
    // the list counts, because without a selected menu object the last selected one decides the
    // reference layer.
    explicit Timeline(const std::vector<Placed>& placed) {
        for (const Placed& p : placed) {
            ObjectPtr object = scene().createObject(L"図形", p.layer, p.start, p.end);
            // insertSection takes the absolute frame, while the object's sections hold offsets
            // from its start; framesOf converts them back.
            for (std::int32_t frame : p.points) object->insertSection(frame, nullptr);
            objects.push_back(object);
        }
        scene().updateLayerLanes();
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (placed[i].selected) services.edit().selectObject(objects[i], false);
    }

    Edit::Scene& scene() { return services.scene(); }
    Undo::UndoHistory& history() { return scene().undoHistory; }
    std::string text() { return EditTest::serialize(scene()); }
    // Adds the start to each offset, so a point that should stay put shows the same number
    // although its offset changed. With the start going from 150 to 100, a point at 200 goes from
    // offset 50 to offset 100.
    Frames framesOf(std::size_t i) const {
        const Edit::Object& o = *objects[i];
        Frames frames{o.start, o.end};
        for (std::int32_t offset : o.sections) frames.points.push_back(o.start + offset);
        return frames;
    }

    // Members are built in this order and destroyed in reverse: the registry exists before the
    // services and outlasts them, and the object pointers are released first.
    EditTest::TestRegistry registry;
    EditTest::Services services;
    // In the order of the case's list, so an index means the same object here, in Case::reference
    // and in Case::expected, wherever a command moves it.
    std::vector<ObjectPtr> objects;
};

struct Case {
    const char* what;
    Command command;
    std::vector<Placed> objects;
    int reference;  // index of the menu's object; -1: the edit menu (none)
    // One entry for each entry of objects, in the same order, including the unselected ones that
    // must stay where they are.
    std::vector<Frames> expected;
};

// Runs the case; the result must be one undo step that undo and redo replay exactly.
void check(const Case& c) {
    SCOPED_TRACE(c.what);
    Timeline timeline(c.objects);
    const std::string before = timeline.text();
    const std::size_t steps = timeline.history().steps.size();
    // A reference of -1 becomes a null pointer, which is how the edit menu calls a command without
    // an object.
    c.command(c.reference >= 0 ? timeline.objects[static_cast<std::size_t>(c.reference)] : nullptr);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(timeline.framesOf(i), c.expected[i]) << "object " << i;

    const std::string after = timeline.text();
    const bool changed = after != before;
    // A command that leaves the scene as it was must not add an undo step. The assertion ends only
    // this function when it fails, so the remaining cases of a table still run.
    ASSERT_EQ(timeline.history().steps.size(), steps + (changed ? 1 : 0));
    if (!changed) return;
    timeline.services.undo().undo();
    EXPECT_EQ(timeline.text(), before);
    timeline.services.undo().redo();
    EXPECT_EQ(timeline.text(), after);
}

// The reference span 100..199 on layer 0 in most cases (two selected objects there).
const std::vector<Placed> kReference = {{0, 100, 149}, {0, 150, 199}};

// The two reference objects keep indexes 0 and 1, so the expected lists start with 100..149 and
// 150..199. The added objects are selected after them, which is why these cases name object 0 as
// the reference instead of relying on the last selected one.
std::vector<Placed> with(std::vector<Placed> extra) {
    std::vector<Placed> all = kReference;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

// On each other layer one object gives way per edge: the first selected for the start, the last
// selected for the end. The edge stops at a neighbour, at the object's own other edge, or one
// frame short of its nearest point.
TEST(AlignCommands, AlignTheStartsAndEndsOfTheOtherLayers) {
    // Where the limits come from: a start wanted at 70 with a point at 60 stops at 59, and an end
    // wanted at 10 with the last point at 30 stops at 31. In the near neighbour case the end wants
    // 39 but meets the object at 12, so it stops at 11 and the start, wanting 20, follows to 11.
    const Case cases[] = {
        {"start grows left over free frames; the point keeps its frame",
         kAlignStart,
         with({{1, 150, 300, {200}}}),
         0,
         {{100, 149}, {150, 199}, {100, 300, {200}}}},
        {"start grows left only to the object before it",
         kAlignStart,
         with({{1, 90, 119, {}, false}, {1, 150, 300, {200}}}),
         0,
         {{100, 149}, {150, 199}, {90, 119}, {120, 300, {200}}}},
        {"start shrinks to the frame before the first point",
         kAlignStart,
         {{0, 70, 90}, {1, 50, 80, {60}}},
         0,
         {{70, 90}, {59, 80, {60}}}},
        {"start shrinks to the end without points", kAlignStart, {{0, 70, 90}, {1, 50, 60}}, 0, {{70, 90}, {60, 60}}},
        {"start takes the layer's first selected object; the later ones stay",
         kAlignStart,
         with({{1, 120, 130}, {1, 140, 160}}),
         0,
         {{100, 149}, {150, 199}, {100, 130}, {140, 160}}},
        {"end shrinks to its start without points: one frame",
         kAlignEnd,
         {{0, 0, 5}, {1, 10, 20}},
         0,
         {{0, 5}, {10, 10}}},
        {"end shrinks to the frame after the last point",
         kAlignEnd,
         {{0, 0, 10}, {1, 0, 50, {20, 30}}},
         0,
         {{0, 10}, {0, 31, {20, 30}}}},
        {"end grows only to the next object; the layer's last selected object moves",
         kAlignEnd,
         with({{1, 100, 110}, {1, 120, 150}, {1, 160, 170, {}, false}}),
         0,
         {{100, 149}, {150, 199}, {100, 110}, {120, 159}, {160, 170}}},
        {"start and end, moving right: the end goes first",
         kAlignStartEnd,
         {{0, 20, 39}, {1, 0, 9}},
         0,
         {{20, 39}, {20, 39}}},
        {"start and end, moving left: the start goes first",
         kAlignStartEnd,
         {{0, 20, 39}, {1, 50, 59}},
         0,
         {{20, 39}, {20, 39}}},
        {"start and end, moving right into a near neighbour: the end stops, the start follows to it",
         kAlignStartEnd,
         {{0, 20, 39}, {1, 0, 9}, {1, 12, 15, {}, false}, {1, 30, 40, {}, false}},
         0,
         {{20, 39}, {11, 11}, {12, 15}, {30, 40}}},
        {"start and end of an object between neighbours",
         kAlignStartEnd,
         {{1, 16, 20}, {1, 12, 15, {}, false}, {1, 30, 40, {}, false}, {0, 0, 39}},
         -1,
         {{16, 29}, {12, 15}, {30, 40}, {0, 39}}},
    };
    for (const Case& c : cases) check(c);
}

TEST(AlignCommands, TheReferenceLayerIsTheMenuObjectsWhenSelectedElseTheLastSelected) {
    // With layer 0 as the reference, the object at 20..29 grows left to 0. With layer 1, the
    // object at 0..9 should start at 20 but has to keep a frame, so it shrinks to 9..9.
    const std::vector<Placed> placed = {{0, 0, 9}, {1, 20, 29}, {2, 5, 8, {}, false}};
    const Case cases[] = {
        {"menu object on layer 0", kAlignStart, placed, 0, {{0, 9}, {0, 29}}},
        {"edit menu: the last selected, layer 1", kAlignStart, placed, -1, {{9, 9}, {20, 29}}},
        {"a menu object that is not selected counts as none", kAlignStart, placed, 2, {{9, 9}, {20, 29}}},
    };
    for (const Case& c : cases) check(c);
}

// A run is packed first and then moved as a block, so when something stops it, the lengths and the
// order of its objects stay the same and it merely falls short of the reference edge.
TEST(AlignCommands, PackingClosesTheGapsOfEachSpanAndMovesTheRun) {
    // Two of the stops in numbers: the run of 10 frames wants to start at 25 but must end before
    // the object at 30, so it lands on 20..29. The object of 1001 frames must end by 2147483646,
    // one below the integer limit, so it starts at 2147482646 and not at 2147483600.
    const Case cases[] = {
        {"the reference layer is packed from its start",
         kPackStart,
         {{0, 0, 9}, {0, 20, 29, {25}}, {0, 40, 49}},
         -1,
         {{0, 9}, {10, 19, {15}}, {20, 29}}},
        {"packed towards the end on the reference layer",
         kPackEnd,
         {{0, 0, 9}, {0, 20, 29}, {0, 40, 49}},
         -1,
         {{20, 29}, {30, 39}, {40, 49}}},
        {"unselected objects inside the span pack too; the run stops after the object before it",
         kPackStart,
         {{0, 10, 19}, {1, 0, 14, {}, false}, {1, 30, 34}, {1, 40, 44, {}, false}, {1, 60, 64}},
         0,
         {{10, 19}, {0, 14}, {15, 19}, {20, 24}, {25, 29}}},
        {"moving right the run stops before the object after it",
         kPackStart,
         {{0, 25, 30}, {1, 0, 4}, {1, 10, 14}, {1, 30, 39, {}, false}},
         0,
         {{25, 30}, {20, 24}, {25, 29}, {30, 39}}},
        {"moving right over free frames",
         kPackStart,
         {{0, 20, 30}, {1, 0, 4}, {1, 10, 14}},
         0,
         {{20, 30}, {20, 24}, {25, 29}}},
        {"packed towards the end, then moved to the reference end",
         kPackEnd,
         {{0, 0, 49}, {1, 0, 4}, {1, 10, 14}},
         0,
         {{0, 49}, {40, 44}, {45, 49}}},
        {"moving left to the reference end, stopping after the object before it",
         kPackEnd,
         {{0, 0, 20}, {1, 0, 9, {}, false}, {1, 30, 39}, {1, 50, 54}},
         0,
         {{0, 20}, {0, 9}, {10, 19}, {20, 24}}},
        {"moving right the run stops at the last frame",
         kPackStart,
         {{0, 2147483600, 2147483640}, {1, 0, 1000}},
         0,
         {{2147483600, 2147483640}, {2147482646, 2147483646}}},
        {"moving left to the reference end, stopping at frame 0",
         kPackEnd,
         {{0, 0, 5}, {1, 0, 9}, {1, 20, 29}},
         0,
         {{0, 5}, {0, 9}, {10, 19}}},
    };
    for (const Case& c : cases) check(c);
}

// The span runs from the start of the layer's first selected object to the end of its last. Its
// frames are divided by the number of objects in it, and the remainder goes out one frame each
// from the first object on.
TEST(AlignCommands, SpacingSharesEachSpanAsEvenlyAsThePointsAllow) {
    // In the case with points, 12 frames give 4 to each of three objects. The middle one shrinks
    // from 8 frames to 4, so its point offsets 2 and 4 become 1 and 2, which are frames 5 and 6
    // from its new start at 4.
    const Case cases[] = {
        {"three objects over 0..9; the extra frame goes to the first",
         kSpaceEvenly,
         {{0, 0, 0}, {0, 2, 2}, {0, 9, 9}},
         -1,
         {{0, 3}, {4, 6}, {7, 9}}},
        {"previous lengths play no part",
         kSpaceEvenly,
         {{0, 0, 7}, {0, 8, 8}, {0, 9, 9}},
         -1,
         {{0, 3}, {4, 6}, {7, 9}}},
        {"four objects over 10 frames: 3, 3, 2, 2",
         kSpaceEvenly,
         {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 9, 9}},
         -1,
         {{0, 2}, {3, 5}, {6, 7}, {8, 9}}},
        {"an object with two points needs four frames; its points scale",
         kSpaceEvenly,
         {{0, 0, 1}, {0, 2, 9, {4, 6}}, {0, 10, 11}},
         -1,
         {{0, 3}, {4, 7, {5, 6}}, {8, 11}}},
        {"an unselected object inside the span shares it; each layer its own span",
         kSpaceEvenly,
         {{0, 0, 0}, {0, 1, 1, {}, false}, {0, 5, 5}, {1, 100, 100}, {1, 109, 109}},
         -1,
         {{0, 1}, {2, 3}, {4, 5}, {100, 104}, {105, 109}}},
    };
    for (const Case& c : cases) check(c);
}

// The object is its own reference and the others are not selected, so check also verifies that
// none of the six commands leaves an undo step.
TEST(AlignCommands, ASingleSelectedObjectStaysWhereItIs) {
    for (Command command : {kAlignStart, kAlignEnd, kAlignStartEnd, kPackStart, kPackEnd, kSpaceEvenly})
        check({"single",
               command,
               {{0, 10, 20, {15}}, {0, 30, 40, {}, false}, {1, 0, 50, {}, false}},
               0,
               {{10, 20, {15}}, {30, 40}, {0, 50}}});
}

// Frames changed: the setting window recounts the focus object's sections, the time-curve window re-reads
// its target, and the panels hear of the change, with any object as the target.
TEST(AlignCommands, TheCloseRefreshesTheSectionCountAndTellsThePanels) {
    struct Listener : Event::EventInstance {};
    for (Command command : {kAlignStart, kAlignEnd, kAlignStartEnd, kPackStart, kPackEnd, kSpaceEvenly}) {
        // Chosen so that each command has something to change. Spacing, for instance, shares the
        // 35 frames of 5..39 on layer 1 as 18 and 17, giving 5..22 and 23..39.
        Timeline timeline({{0, 0, 9}, {1, 5, 20}, {1, 30, 39}});
        std::vector<std::string> steps;
        EditTest::NotingSettingWindow window(steps);
        // The edit service gets a bare pointer, and the window is destroyed before the timeline,
        // so it has to be removed again at the end of the loop body.
        timeline.services.edit().addSettingRefresh(&window);
        Listener listener;
        Event::EventService& events = timeline.services.eventService();
        std::vector<std::string> heard;
        // Tells a null target from a set one, because the notice expected here carries no object.
        events.addListener(events.updateObjectHandlers, &listener, [&](std::shared_ptr<Edit::Object>& o) {
            heard.push_back(o ? "objectUpdated(target)" : "objectUpdated");
        });
        events.addListener(events.updateLayerHandlers, &listener, [&] { heard.push_back("layerUpdated"); });
        const std::string before = timeline.text();
        command(timeline.objects[0]);
        // Makes sure the notices below belong to a real change of the scene.
        EXPECT_NE(timeline.text(), before);
        // Compares the whole list, so the order counts and a repeated refresh would fail too.
        EXPECT_EQ(steps, (std::vector<std::string>{"resetSettingSection", "refreshTimeSetting"}));
        // Exactly one notice: a second one, one with a target or a layer notice would each break
        // the comparison.
        EXPECT_EQ(heard, (std::vector<std::string>{"objectUpdated"}));
        timeline.services.edit().removeSettingRefresh(&window);
    }
}

TEST(AlignCommands, LogLinesNameTheReferenceAndAnEmptySelectionDoesNothing) {
    const struct {
        Command command;
        const char* place;
        const char* message;
    } cases[] = {
        {kAlignStart, "Edit::EditCommand::alignObjectStart", "align object start layer=1 start=20 end=39"},
        {kAlignEnd, "Edit::EditCommand::alignObjectEnd", "align object end layer=1 start=20 end=39"},
        {kAlignStartEnd, "Edit::EditCommand::alignObjectStartEnd", "align object start end layer=1 start=20 end=39"},
        {kPackStart, "Edit::EditCommand::moveAlignObjectStart", "move align object start layer=1 start=20 end=39"},
        {kPackEnd, "Edit::EditCommand::moveAlignObjectEnd", "move align object end layer=1 start=20 end=39"},
        {kSpaceEvenly, "Edit::EditCommand::changeObjectSpaceEvenly", "change object space evenly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // The logged 20..39 spans both objects of layer 1, not just the menu object's 20..29.
        // Spacing finds 10 frames for each of them already and changes nothing, yet it still has
        // to log its line and count as an edit.
        Timeline timeline({{0, 0, 9}, {1, 20, 29}, {1, 30, 39}});
        ::Test::LogCapture log;
        // The counter is static and carries over from one command to the next, so only its
        // increase can be checked.
        const auto counter = Edit::EditService::editCounter;
        c.command(timeline.objects[1]);
        const auto lines = log.ofType("INFO");
        // Has to be fatal, since the next lines read lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].place, c.place);
        EXPECT_EQ(lines[0].message, c.message);
        EXPECT_EQ(Edit::EditService::editCounter, counter + 1);

        // Without a selection, even with a focus object: nothing at all.
        timeline.services.edit().clearSelection(false);
        // The focus object is no substitute for a selection here, unlike with deleteObject, which
        // falls back on it.
        timeline.scene().setFocusObjectValue(timeline.objects[0]);
        const std::string before = timeline.text();
        // Drops the line of the first run, so that an empty log afterwards speaks for the second
        // run alone.
        log.clear();
        c.command(timeline.objects[0]);
        EXPECT_TRUE(log.ofType("INFO").empty());
        // Still the single increase from the first run.
        EXPECT_EQ(Edit::EditService::editCounter, counter + 1);
        EXPECT_EQ(timeline.text(), before);
    }
}

}  // namespace
