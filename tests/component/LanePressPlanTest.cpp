// What a left press on the lane does, from its facts alone: the selection step and the gesture.

#include <gtest/gtest.h>

#include "component/LanePressPlan.h"

namespace {

using Component::LaneModes;
using Component::PressFacts;
using Component::PressPlan;
using Component::PressSelection;
using Mode = LaneModes::LaneDragMode;
using Sel = PressSelection;

// Runs one table through planLeftPress, which gets nothing but the facts of a press, so every rule
// here can be checked without a window, a scene or real input. The cases matter most where facts
// compete, since they pin which one wins.
TEST(LanePressPlan, FactsDecideTheSelectionStepAndTheGesture) {
    struct Case {
        // Printed with each failed check, as the loop below has no other way to tell which row it
        // was on.
        const char* what;
        // Filled by designated initializers, which must follow the declaration order of
        // PressFacts; a fact left out keeps its default there.
        PressFacts facts;
        // Filled by position: selection, gesture, addWithinBounds, snapCursor. Swapping the two
        // flags in PressPlan would still compile but change what the rows expect, and a shorter
        // list leaves the rest at their defaults.
        PressPlan plan;
    };
    constexpr auto body = LaneModes::Body, start = LaneModes::StartEdge, end = LaneModes::EndEdge,
                   point = LaneModes::SectionPoint;
    // On an object the zone normally picks the gesture, but Ctrl turns it into Move, and with a
    // double click the zone picks the selection step instead: a start edge gives TrimStart alone,
    // Keep and Move with Ctrl, SelectEarlierOnLayer and Move with Ctrl and a double click.
    // Single-click focus swaps the roles of click and double click. Alt outranks Ctrl on an object
    // yet has no effect on the empty lane. Clearing a frame range needs a double click, a place
    // above the rows and an existing range together, and Shift or Ctrl prevents it.
    const Case cases[] = {
        // On an object.
        {"click on a body", {.onObject = true, .zone = body}, {Sel::FocusSection, Mode::Move}},
        {"click with single-click focus",
         {.onObject = true, .zone = body, .singleClickFocus = true},
         {Sel::FocusObjectAndSection, Mode::Move}},
        {"double click focuses",
         {.onObject = true, .zone = body, .doubleClick = true},
         {Sel::FocusObjectAndSection, Mode::Move}},
        {"double click with single-click focus",
         {.onObject = true, .zone = body, .doubleClick = true, .singleClickFocus = true},
         {Sel::FocusSection, Mode::Move}},
        {"double click on the focus object",
         {.onObject = true, .zone = start, .doubleClick = true, .onFocus = true},
         {Sel::ClearFocus, Mode::TrimStart}},
        {"start edge", {.onObject = true, .zone = start}, {Sel::FocusSection, Mode::TrimStart}},
        {"end edge", {.onObject = true, .zone = end}, {Sel::FocusSection, Mode::TrimEnd}},
        {"section point", {.onObject = true, .zone = point}, {Sel::FocusSection, Mode::SectionPoint}},
        {"Shift alone changes nothing",
         {.onObject = true, .zone = end, .shift = true},
         {Sel::FocusSection, Mode::TrimEnd}},
        {"Ctrl on an edge moves", {.onObject = true, .zone = start, .ctrl = true}, {Sel::Keep, Mode::Move}},
        {"Ctrl + Shift adds within the bounds",
         {.onObject = true, .zone = body, .ctrl = true, .shift = true},
         {Sel::Keep, Mode::Move, true}},
        {"Ctrl double click on a body",
         {.onObject = true, .zone = body, .ctrl = true, .doubleClick = true},
         {Sel::SelectLayer, Mode::Move}},
        {"Ctrl double click on a start edge",
         {.onObject = true, .zone = start, .ctrl = true, .doubleClick = true},
         {Sel::SelectEarlierOnLayer, Mode::Move}},
        {"Ctrl double click on an end edge",
         {.onObject = true, .zone = end, .ctrl = true, .shift = true, .doubleClick = true, .onFocus = true},
         {Sel::SelectLaterOnLayer, Mode::Move, true}},
        {"Ctrl double click on a section point",
         {.onObject = true, .zone = point, .ctrl = true, .doubleClick = true},
         {Sel::AnnounceSelection, Mode::Move}},
        {"Alt click does nothing", {.onObject = true, .zone = start, .alt = true, .ctrl = true}, {}},
        {"Alt double click opens the object's scene",
         {.onObject = true, .zone = body, .alt = true, .doubleClick = true},
         {Sel::OpenObjectScene, Mode::None}},
        // Elsewhere.
        {"empty lane", {}, {Sel::Keep, Mode::CursorFrame}},
        {"empty lane, snapping", {.snapCursor = true}, {Sel::Keep, Mode::CursorFrame, false, true}},
        {"Alt on the empty lane is a cursor press", {.alt = true}, {Sel::Keep, Mode::CursorFrame}},
        {"Ctrl on the empty lane",
         {.ctrl = true, .doubleClick = true, .aboveRows = true, .frameSelection = true},
         {Sel::Keep, Mode::RubberBand}},
        {"double click above the rows on a frame range",
         {.doubleClick = true, .aboveRows = true, .frameSelection = true, .snapCursor = true},
         {Sel::ClearFrameSelection, Mode::None}},
        {"... with Shift moves the cursor",
         {.shift = true, .doubleClick = true, .aboveRows = true, .frameSelection = true},
         {Sel::Keep, Mode::CursorFrame}},
        {"... without a frame range", {.doubleClick = true, .aboveRows = true}, {Sel::Keep, Mode::CursorFrame}},
        {"... in the rows", {.doubleClick = true, .frameSelection = true}, {Sel::Keep, Mode::CursorFrame}},
        {"single click above the rows", {.aboveRows = true, .frameSelection = true}, {Sel::Keep, Mode::CursorFrame}},
    };
    for (const Case& c : cases) {
        const PressPlan plan = Component::planLeftPress(c.facts);
        // The fields are compared one by one with EXPECT, so a wrong row names the field that
        // differs and the remaining rows still run.
        EXPECT_EQ(plan.selection, c.plan.selection) << c.what;
        EXPECT_EQ(plan.gesture, c.plan.gesture) << c.what;
        EXPECT_EQ(plan.addWithinBounds, c.plan.addWithinBounds) << c.what;
        EXPECT_EQ(plan.snapCursor, c.plan.snapCursor) << c.what;
    }
}

// Splits the drag modes by whether changesObjects accepts them. Both lists are written by hand, so
// a new mode is checked only once it is added to one of them.
TEST(LanePressPlan, OnlyTheObjectGesturesChangeObjects) {
    for (const Mode mode : {Mode::Move, Mode::TrimStart, Mode::TrimEnd, Mode::SectionPoint})
        EXPECT_TRUE(LaneModes::changesObjects(mode));
    // Scroll, Zoom and LayerHeight are covered only here, as no row of the press table expects
    // them.
    for (const Mode mode :
         {Mode::None, Mode::CursorFrame, Mode::RubberBand, Mode::Scroll, Mode::Zoom, Mode::LayerHeight})
        EXPECT_FALSE(LaneModes::changesObjects(mode));
}

}  // namespace
