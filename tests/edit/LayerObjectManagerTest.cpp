// Lanes and objects: placement and the update that orders the lanes, lane searches, moving objects and
// layers, removals, groups, control ranges, free-place searches and the shared empty lane.

#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "edit/Group.h"
#include "edit/LayerObjectManager.h"
#include "edit/ObjectRange.h"

namespace {

using Edit::LayerObjectManager;
using Edit::Object;
using ObjectPtr = std::shared_ptr<Object>;

// Google Test builds a new fixture for each test, so every test starts with its own registry and
// manager. The tests share one rhythm: edit through the manager, call updateLayerLanes(), then
// look at the lanes. Checks made before that call pin down what is still pending at that point.
class Lanes : public ::testing::Test {
protected:
    // Goes through createObject, so the object gets its effects and is appended to the lane. The
    // lane is not in start order until updateLayerLanes() runs.
    ObjectPtr place(std::int32_t layer, std::int32_t start, std::int32_t end, const wchar_t* effect = L"図形") {
        return manager.createObject(effect, layer, start, end);
    }
    // Gives the starts in the order the lane lists them, without sorting, so comparing with a
    // literal list checks order and duplicates as well as content. A layer outside the lanes gives
    // an empty list.
    std::vector<std::int32_t> startsOf(std::int32_t layer) const {
        std::vector<std::int32_t> starts;
        for (const auto& object : manager.getLayerLane(layer).objects) starts.push_back(object->start);
        return starts;
    }
    // The empty lane is one static object handed out for every lookup outside the lanes. A flag,
    // object or setting written to it would show up in all those lookups, in later tests too, so
    // tests that work with layer -1 or refused layers end with this check.
    void expectEmptyLaneUntouched() const {
        const Edit::LayerLane& empty = LayerObjectManager::emptyLane();
        EXPECT_TRUE(empty.objects.empty());
        // Adding the three flags checks them in one go: a single set flag makes the sum differ
        // from 0.
        EXPECT_EQ(empty.orderDirty + empty.membershipDirty + empty.rangesDirty, 0);
        EXPECT_TRUE(empty.controlRanges.empty());
        EXPECT_EQ(empty.layer->index, -1);
        EXPECT_TRUE(empty.layer->isDefault());
        EXPECT_EQ(empty.index(), -1);
    }

    // Declared before the manager, so it is constructed first and destroyed last: it exists for as
    // long as the manager and its objects do.
    EditTest::TestRegistry registry;
    LayerObjectManager manager;
};

// Clearing must also reset what was derived from the lanes and take the objects off. The test
// still holds the object through its own pointer, so the object outlives the clear and can be seen
// to have layer -1.
TEST_F(Lanes, ClearLeavesOneEmptyLane) {
    const auto object = place(4, 0, 9);
    manager.updateLayerLanes();
    // Placing on layer 4 creates the lanes before it too: 0 to 4 makes five.
    EXPECT_EQ(manager.getLaneCount(), 5);
    manager.clear();
    EXPECT_EQ(manager.getLaneCount(), 1);
    EXPECT_EQ(manager.lastUsedLayer, 0);
    EXPECT_EQ(manager.length, 0);
    EXPECT_EQ(object->layer, -1);
}

TEST_F(Lanes, NewObjectsAreFoundOnlyOnceTheLaneIsOrdered) {
    const auto first = place(0, 100, 199);
    const auto second = place(0, 0, 49);
    EXPECT_EQ(first->effects.size(), 2u) << "the input brings its output";
    EXPECT_EQ(first->layer, 0);
    EXPECT_EQ(second->id, first->id + 1) << "each new object takes the next number";
    // The lane holds 100..199 and then 0..49 here. The search relies on start order, so frame 10
    // is missed although the second object covers it.
    EXPECT_EQ(manager.getLayerLane(0).findObject(10), nullptr) << "appended behind a later start";
    manager.updateLayerLanes();
    EXPECT_EQ(manager.getLayerLane(0).findObject(10), second);
    EXPECT_EQ(manager.getLayerLane(0).findObject(150), first);
    // Ends are inclusive: 0..49 covers frame 49 but not 50, and the next object starts at 100.
    EXPECT_EQ(manager.getLayerLane(0).findObject(50), nullptr);
    EXPECT_EQ(startsOf(0), (std::vector<std::int32_t>{0, 100}));
    EXPECT_EQ(manager.length, 199);
    EXPECT_EQ(manager.lastUsedLayer, 0);
}

// Takes the update through its different amounts of work: one changed object, a lane flagged as a
// whole, and nearly all objects changed. Each must end with the lane in start order and the length
// equal to the largest end.
TEST_F(Lanes, ChangedObjectsAreSortedBackIntoPlace) {
    std::vector<ObjectPtr> objects;
    for (std::int32_t i = 0; i < 40; ++i) objects.push_back(place(0, i * 10, i * 10 + 5));
    manager.updateLayerLanes();
    // One object moved through the manager: only it is put back in place.
    manager.updateObjectFrameSection(*objects[3], 1000, 1005);
    manager.updateLayerLanes();
    EXPECT_EQ(manager.getLayerLane(0).objects.back(), objects[3]);
    EXPECT_EQ(manager.length, 1005);
    // Changes made directly and announced with the lane's flag get the whole sort.
    objects[0]->start = 2000;
    objects[0]->end = 2001;
    // Writing start and end directly tells the manager nothing, so the flag has to be set by hand,
    // or the update would have no sign that this lane changed.
    manager.findLayerLane(0)->orderDirty = 1;
    manager.updateLayerLanes();
    EXPECT_EQ(manager.getLayerLane(0).objects.back(), objects[0]);
    EXPECT_EQ(manager.length, 2001);
    // Many changes at once.
    for (std::int32_t i = 1; i < 40; ++i) {
        // Object 3 stays at 1000 and object 0 at 2000, so the 38 moved objects must be merged
        // behind two that did not move.
        if (i == 3) continue;
        // The new starts run backwards: object 1 goes to 4990..4995 and object 39 to 4610..4615.
        // The old order is thus fully reversed, and the length comes from object 1.
        manager.updateObjectFrameSection(*objects[static_cast<std::size_t>(i)], 5000 - i * 10, 5000 - i * 10 + 5);
    }
    manager.updateLayerLanes();
    const auto& lane = manager.getLayerLane(0).objects;
    EXPECT_TRUE(std::is_sorted(lane.begin(), lane.end(),
                               [](const ObjectPtr& a, const ObjectPtr& b) { return a->start < b->start; }));
    EXPECT_EQ(lane.size(), 40u);
    EXPECT_EQ(manager.length, 4995);
}

TEST_F(Lanes, LaneSearches) {
    place(0, 0, 9);
    place(0, 20, 29);
    place(0, 40, 49);
    manager.updateLayerLanes();
    const Edit::LayerLane& lane = manager.getLayerLane(0);
    // The first object whose end is at or after 10: 0..9 ends one frame too early, so the answer
    // is 20..29.
    EXPECT_EQ((*lane.lowerBoundEnd(10))->start, 20);
    // Strictly after the given frame: the object that starts at 20 itself is passed over. For the
    // last start, 40, nothing is left and the end iterator comes back.
    EXPECT_EQ((*lane.upperBoundStart(20))->start, 40);
    EXPECT_EQ(lane.upperBoundStart(40), lane.objects.end());
    // From 9 to 21 the middle is 15: the ends at 9 and the start at 20 are 6 and 5 away.
    EXPECT_EQ(lane.findNearestObject(9, 21)->start, 20);
    // Two objects equally near the middle (15): the earlier one.
    place(1, 0, 10);
    place(1, 20, 30);
    manager.updateLayerLanes();
    // The middle of 5 and 25 is 15; the end at 10 and the start at 20 are both 5 away, so the tie
    // is decided by lane order.
    EXPECT_EQ(manager.getLayerLane(1).findNearestObject(5, 25)->start, 0);
    // An object has to touch the asked frames to count. 10..19 is exactly the gap between 0..9 and
    // 20..29, so there is no nearest object.
    EXPECT_EQ(lane.findNearestObject(10, 19), nullptr);
}

// Emptying the highest used lane must bring lastUsedLayer down from 3 to 0, while the length stays
// at 80 because the object still exists elsewhere.
TEST_F(Lanes, MovingTheOnlyObjectOfALane) {
    const auto object = place(3, 10, 80);
    manager.updateLayerLanes();
    EXPECT_EQ(manager.lastUsedLayer, 3);
    manager.setObjectLayer(object, 0);
    EXPECT_EQ(manager.getLayerLane(3).objects.size(), 1u) << "the old lane drops it at the update";
    manager.updateLayerLanes();
    EXPECT_TRUE(manager.getLayerLane(3).objects.empty());
    // The new lane gets the object at once, but as with any placement it is looked up after the
    // update has ordered the lane.
    EXPECT_EQ(manager.getLayerLane(0).findObject(10), object);
    EXPECT_EQ(manager.lastUsedLayer, 0);
    EXPECT_EQ(manager.length, 80);
}

// The first move leaves the object listed in lane 1 until the update, and the move back adds it
// there again. Its layer matches the lane for both entries, so checking the layer alone would keep
// both; the update has to drop the duplicate.
TEST_F(Lanes, AnObjectMovedAwayAndBackWithinOneUpdateIsListedOnce) {
    const auto object = place(1, 10, 20);
    place(1, 30, 40);
    manager.updateLayerLanes();
    manager.setObjectLayer(object, 2);
    manager.setObjectLayer(object, 1);
    manager.updateLayerLanes();
    EXPECT_EQ(startsOf(1), (std::vector<std::int32_t>{10, 30}));
    EXPECT_TRUE(manager.getLayerLane(2).objects.empty());
}

TEST_F(Lanes, RemovingAnObjectTakesItOffAtTheUpdate) {
    const auto object = place(2, 0, 50, L"グループ制御");
    manager.updateLayerLanes();
    ASSERT_EQ(manager.getLayerLane(2).controlRanges.size(), 1u);
    // Sets the layer to -1 straight away, while the lane's list and control ranges keep the object
    // until the update.
    manager.detachObject(*object);
    EXPECT_EQ(object->layer, -1);
    manager.updateLayerLanes();
    EXPECT_TRUE(manager.getLayerLane(2).objects.empty());
    EXPECT_TRUE(manager.getLayerLane(2).controlRanges.empty()) << "its control range goes with it";
    EXPECT_EQ(manager.length, 0);
    // Detaching an object that is off the timeline already marks nothing, not even the shared empty lane.
    manager.detachObject(*object);
    // With layer -1 the lane lookup leads to the shared empty lane. Marking that lane would leave
    // a dirty flag on it that no update of the real lanes clears.
    manager.markObjectChanged(*object);
    expectEmptyLaneUntouched();
}

// A failed creation must leave nothing half placed: the exception reaches the caller and lane 1
// stays empty after the update.
TEST_F(Lanes, CreatingWithAnEffectThatFailsLeavesNoObject) {
    try {
        place(1, 0, 10, L"無い効果");
        // Reached when nothing was thrown; without it the test would pass silently in that case.
        FAIL() << "no failure";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("not found effect."), std::string::npos);
    }
    manager.updateLayerLanes();
    EXPECT_TRUE(manager.getLayerLane(1).objects.empty());
    EXPECT_THROW(manager.createEmptyObject(-1, 0, 10), std::exception) << "a negative layer is refused";
    EXPECT_THROW(manager.setObjectLayer(std::make_shared<Object>(), -2), std::exception);
    expectEmptyLaneUntouched();
}

TEST_F(Lanes, LookupsOutsideTheLanesGiveTheSharedEmptyLane) {
    EXPECT_EQ(&manager.getLayerLane(-1), &LayerObjectManager::emptyLane());
    // Lanes are numbered from 0, so the count itself is the first index outside.
    EXPECT_EQ(&manager.getLayerLane(manager.getLaneCount()), &LayerObjectManager::emptyLane());
    // Unlike getLayerLane, this lookup gives null for a missing lane. It hands out a lane that
    // callers write to, which the shared empty one must never be.
    EXPECT_EQ(manager.findLayerLane(7), nullptr);
    EXPECT_EQ(manager.getLayerLane(100).findObject(0), nullptr);
    // A negative layer is ignored here, whereas placing an object on one throws.
    manager.ensureLayer(-3);
    EXPECT_EQ(manager.getLaneCount(), 1);
    manager.ensureLayer(5);
    EXPECT_EQ(manager.getLaneCount(), 6);
    EXPECT_EQ(manager.getLayerLane(5).layer->index, 5);
    expectEmptyLaneUntouched();
}

// The lane lifted out of 2 lands on 5, and lanes 3 to 5 each close up by one. Names, lane indices
// and the objects' layers are checked without another update, so moveLayer must set all of them
// itself.
TEST_F(Lanes, MovingLanesCarriesSettingsAndObjects) {
    std::vector<ObjectPtr> objects;
    for (std::int32_t layer = 0; layer <= 6; ++layer) {
        objects.push_back(place(layer, layer * 10, layer * 10 + 5));
        manager.findLayerLane(layer)->layer->name = std::to_wstring(layer);
    }
    manager.updateLayerLanes();
    ASSERT_TRUE(manager.moveLayer(2, 5));
    const std::vector<std::wstring> names = {L"0", L"1", L"3", L"4", L"5", L"2", L"6"};
    for (std::int32_t i = 0; i <= 6; ++i) {
        const Edit::LayerLane& lane = manager.getLayerLane(i);
        EXPECT_EQ(lane.layer->name, names[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(lane.layer->index, i);
        EXPECT_EQ(lane.index(), i);
        ASSERT_EQ(lane.objects.size(), 1u);
        EXPECT_EQ(lane.objects[0]->layer, i);
    }
    EXPECT_EQ(objects[2]->layer, 5);
    // Refused moves return false: source equal to target, a negative index, and 7 where the seven
    // lanes end at 6.
    EXPECT_FALSE(manager.moveLayer(3, 3));
    EXPECT_FALSE(manager.moveLayer(-1, 2));
    EXPECT_FALSE(manager.moveLayer(1, 7));
}

// Moving up shifts the lanes between the other way: 2, 3 and 4 go to 3, 4 and 5. Renumbering the
// objects of a shifted lane must skip those that are listed there but no longer belong to it.
TEST_F(Lanes, MovingALaneUpLeavesRemovedObjectsOff) {
    std::vector<ObjectPtr> objects;
    for (std::int32_t layer = 0; layer <= 6; ++layer) {
        objects.push_back(place(layer, layer * 10, layer * 10 + 5));
        manager.findLayerLane(layer)->layer->name = std::to_wstring(layer);
    }
    const auto removed = place(3, 100, 120);
    manager.updateLayerLanes();
    // Within one section: an object is removed (it waits in its lane for the update), another is put
    // on its own layer again, then lane 5 moves up to 2.
    manager.detachObject(*removed);
    // Setting the layer an object already has must not leave it listed twice; the size check on
    // each lane below would show it.
    manager.setObjectLayer(objects[4], 4);
    ASSERT_TRUE(manager.moveLayer(5, 2));
    manager.updateLayerLanes();
    const std::vector<std::wstring> names = {L"0", L"1", L"5", L"2", L"3", L"4", L"6"};
    for (std::int32_t i = 0; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const Edit::LayerLane& lane = manager.getLayerLane(i);
        EXPECT_EQ(lane.layer->name, names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(lane.layer->index, i);
        ASSERT_EQ(lane.objects.size(), 1u);
        EXPECT_EQ(lane.objects[0]->layer, i);
    }
    EXPECT_EQ(removed->layer, -1) << "the lane that carried it must not put it back";
    EXPECT_EQ(objects[5]->layer, 2);
    EXPECT_EQ(objects[4]->layer, 5);
}

TEST_F(Lanes, AnObjectMovedBetweenTwoLanesFollowsItsNewLaneWhenTheyAreSwapped) {
    // Until the update the object is listed both in the lane it left and in the one it joined; swapping
    // those two lanes must not send it back to the one it left, where it may now overlap.
    for (const auto& [from, to] : {std::pair{1, 2}, std::pair{2, 1}}) {
        SCOPED_TRACE(from);
        manager.clear();
        const auto moved = place(1, 0, 10);
        const auto stays = place(1, 30, 40);
        const auto other = place(2, 100, 110);
        manager.updateLayerLanes();
        manager.setObjectLayer(moved, 2);
        moved->start = 35;  // now where `stays` stands on its old lane
        moved->end = 38;
        // The start and end were written directly, so the lane has to be told before the update.
        manager.markObjectChanged(*moved);
        ASSERT_TRUE(manager.moveLayer(from, to));
        manager.updateLayerLanes();
        EXPECT_EQ(moved->layer, 1) << "with the lane it joined";
        EXPECT_EQ(other->layer, 1);
        EXPECT_EQ(stays->layer, 2);
        // Lane 1 now carries what stood on lane 2: the moved object at 35 and the other at 100.
        // Back with `stays` at 30..40 the moved object would overlap it.
        EXPECT_EQ(startsOf(1), (std::vector<std::int32_t>{35, 100}));
        EXPECT_EQ(startsOf(2), (std::vector<std::int32_t>{30}));
    }
}

TEST_F(Lanes, InsertThenDeleteALayerRestoresTheOrder) {
    for (std::int32_t layer = 0; layer <= 3; ++layer) {
        place(layer, 0, 10);
        manager.findLayerLane(layer)->layer->name = std::to_wstring(layer);
    }
    manager.updateLayerLanes();
    const std::string before = EditTest::serialize(manager);

    // A null settings pointer makes the layer get new ones. Lanes 1 to 3 shift to 2 to 4, and
    // their objects' layers follow.
    const auto inserted = manager.insertLayer(1, nullptr);
    manager.updateLayerLanes();
    EXPECT_EQ(inserted->index, 1);
    EXPECT_TRUE(manager.getLayerLane(1).objects.empty());
    EXPECT_EQ(manager.getLayerLane(2).layer->name, L"1");
    EXPECT_EQ(manager.getLayerLane(4).layer->name, L"3");
    EXPECT_EQ(manager.getLayerLane(4).objects[0]->layer, 4);

    manager.deleteLayer(1);
    manager.updateLayerLanes();
    EXPECT_EQ(inserted->index, -1) << "the deleted layer's settings are detached";
    EXPECT_TRUE(manager.getLayerLane(4).objects.empty());
    EXPECT_TRUE(manager.getLayerLane(4).layer->isDefault());
    // Compare what stood in lanes 0 to 3.
    std::string after = EditTest::serialize(manager);
    // The insertion left five lanes where there were four, so the two texts can't match whole. The
    // new one is cut before lane 4 and the old one before its closing part, which leaves lanes 0
    // to 3 in both.
    after = after.substr(0, after.find("layer 4"));
    EXPECT_EQ(after, before.substr(0, before.find("last=")));
}

// Covers the pieces an undo of a deletion needs: the settings object survives by shared pointer
// with index -1, and inserting must take that same object back rather than a copy, so that
// pointers to it stay valid.
TEST_F(Lanes, DeletingALayerTakesItsObjectsOffAndGivesTheSettingsBack) {
    const auto a = place(0, 0, 10);
    const auto b = place(1, 0, 10);
    place(2, 0, 10);
    manager.updateLayerLanes();
    const auto settings = manager.getLayerLane(1).layer;
    settings->hide = 1;
    manager.deleteLayer(1);
    EXPECT_EQ(b->layer, -1);
    manager.updateLayerLanes();
    EXPECT_EQ(manager.lastUsedLayer, 1) << "the layers below moved up";
    EXPECT_EQ(settings->index, -1);
    // The undo record inserts the very same settings again.
    settings->index = 1;
    EXPECT_EQ(manager.insertLayer(1, settings), settings);
    EXPECT_EQ(manager.getLayerLane(1).layer, settings);
    EXPECT_EQ(manager.getLayerLane(0).objects[0], a);
    // A layer beyond the last used one holds nothing: deleting it moves no other lane.
    manager.updateLayerLanes();
    // Adds empty lanes behind the last used layer, which is 2 again: the re-inserted lane 1 holds
    // no object, but the third object was pushed back down to 2.
    manager.ensureLayer(6);
    const auto beyond = manager.getLayerLane(5).layer;
    const auto last = manager.getLayerLane(manager.lastUsedLayer).layer;
    manager.deleteLayer(5);
    EXPECT_EQ(manager.getLayerLane(manager.lastUsedLayer).layer, last);
    EXPECT_EQ(beyond->index, -1);
}

TEST_F(Lanes, InsertingFromTheLaneADeletionEmptiedPutsEveryLaneBack) {
    // Objects on 0 to 2; named lanes without objects after the last used one.
    for (std::int32_t layer = 0; layer <= 4; ++layer) {
        if (layer <= 2) place(layer, 0, 10);
        // Lanes 3 and 4 get no object, so they have to be created explicitly before they can be
        // named.
        manager.ensureLayer(layer);
        manager.findLayerLane(layer)->layer->name = std::to_wstring(layer);
    }
    manager.updateLayerLanes();
    const std::string before = EditTest::serialize(manager);
    // Deleted layer, and where the emptied lane stands: the gap closes up to the last used layer only.
    for (const auto& [index, spare] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 3}, std::pair{0, 2}}) {
        SCOPED_TRACE(index);
        const auto settings = manager.getLayerLane(index).layer;
        // A copy of the list, taken before the deletion, since the lane drops its objects at the
        // update.
        const std::vector<ObjectPtr> objects = manager.getLayerLane(index).objects;
        EXPECT_EQ(manager.deleteLayer(index), spare);
        manager.updateLayerLanes();
        EXPECT_EQ(manager.getLayerLane(4).layer->name, L"4");
        // What the undo records do: the settings and the objects go back where they were.
        settings->index = index;
        // Passing the emptied lane's position makes the insert reuse it, so the lanes behind it
        // stay put. After deleting 1, lane 2 comes back to 1, the lane at 1 returns to 2, and
        // lanes 3 and 4 never move.
        EXPECT_EQ(manager.insertLayer(index, settings, spare), settings);
        for (const ObjectPtr& object : objects) manager.setObjectLayer(object, index);
        manager.updateLayerLanes();
        EXPECT_EQ(EditTest::serialize(manager), before);
    }
    // A lane brought in from the end (the header's insert) goes back there, the lanes after it back up.
    const auto fresh = manager.insertLayer(1, nullptr, manager.getLaneCount());
    EXPECT_EQ(manager.getLayerLane(5).layer->name, L"4");
    // The second argument says where the emptied lane has to end up. With 5 the gap closes through
    // the named lanes without objects as well, which stopping at the last used layer would leave
    // one too low.
    EXPECT_EQ(manager.deleteLayer(fresh->index, 5), 5);
    manager.updateLayerLanes();
    const std::string after = EditTest::serialize(manager);
    EXPECT_EQ(after.substr(0, after.find("layer 5")), before.substr(0, before.find("last=")));
    EXPECT_TRUE(manager.getLayerLane(5).layer->isDefault());
    EXPECT_TRUE(manager.getLayerLane(5).objects.empty());
}

// A control range acts on layers after its own, over its own frames, and for a limited number of
// layers or for all. The group control on 0 keeps its default of all layers; the camera on 1 is
// limited to two, so it reaches 2 and 3.
TEST_F(Lanes, ControlRangesReachTheLayersBelow) {
    const auto all = place(0, 100, 200, L"グループ制御");
    const auto two = place(1, 0, 50, L"カメラ制御");
    EditTest::as(two->effects[0]).range->value = 2;
    place(1, 60, 70);  // no control range
    manager.updateLayerLanes();
    ASSERT_EQ(manager.getLayerLane(0).controlRanges.size(), 1u);
    EXPECT_EQ(manager.getLayerLane(0).controlRanges[0].layerCount, Edit::LayerLane::kAllLayers);
    EXPECT_EQ(manager.getLayerLane(1).controlRanges.size(), 1u);

    struct Met {
        std::int32_t start, end;
        bool last;
        bool operator==(const Met&) const = default;
    };
    // Collects the callbacks into a list, so a single comparison checks which ranges are met,
    // their order from the top layer down, and the flag.
    const auto reached = [&](std::int32_t layer, std::int32_t from, std::int32_t to) {
        std::vector<Met> met;
        manager.forEachControlRange(layer, from, to, [&](std::int32_t s, std::int32_t e, bool l) {
            met.push_back({s, e, l});
        });
        return met;
    };
    EXPECT_EQ(reached(5, 150, 150), (std::vector<Met>{{100, 200, false}}));
    // The flag is true for the camera, because layer 3 is 1 + 2, the furthest it reaches, and
    // false for the range without a limit.
    EXPECT_EQ(reached(3, 0, 300), (std::vector<Met>{{100, 200, false}, {0, 50, true}}));
    EXPECT_EQ(reached(4, 0, 300), (std::vector<Met>{{100, 200, false}})) << "the camera reaches two layers";
    // The camera ends at 50 and the group control starts at 100. The object at 60..70 on layer 1
    // lies in the asked frames but brings no range.
    EXPECT_TRUE(reached(3, 60, 90).empty());
    EXPECT_TRUE(reached(0, 0, 300).empty()) << "nothing above layer 0";
    // Widening the range takes effect once the lane's ranges are rebuilt.
    EditTest::as(two->effects[0]).range->value = 5;
    // The range value was written on the effect directly; marking the object makes the update
    // rebuild the ranges. With 5 the camera reaches layer 1 + 5 = 6.
    manager.markObjectChanged(*two);
    manager.updateLayerLanes();
    EXPECT_EQ(reached(6, 0, 10), (std::vector<Met>{{0, 50, true}}));
    (void)all;
}

TEST_F(Lanes, GroupMembersOnTheTimeline) {
    auto group = std::make_shared<Edit::Group>();
    const auto a = place(0, 0, 10);
    const auto b = place(2, 20, 30);
    const auto gone = place(3, 0, 10);
    for (const auto& object : {a, b, gone}) object->joinGroup(group);
    manager.updateLayerLanes();
    // Detaching takes the object off the timeline but not out of its group, so the group's list
    // has to filter it out by itself.
    manager.detachObject(*gone);
    manager.updateLayerLanes();
    auto members = Edit::Group::getObjectList(group, manager);
    // Both lists are sorted by pointer, so the comparison doesn't depend on the order in which the
    // members are listed.
    std::sort(members.begin(), members.end());
    std::vector<ObjectPtr> expected{a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members, expected);
    EXPECT_TRUE(Edit::Group::getObjectList(nullptr, manager).empty());

    // A member that is destroyed leaves the set; the group lives while one member holds it.
    std::weak_ptr<Edit::Group> weak = group;
    // Drops the test's own reference; from here the members' pointers keep the group alive, and
    // the weak pointer watches it without adding an owner.
    group.reset();
    gone->leaveGroup();
    EXPECT_EQ(weak.lock()->members.size(), 2u);
    {
        std::vector<ObjectPtr> clones;
        Object::pushClone(clones, a);
        EXPECT_EQ(clones[0]->group, a->group) << "a copy shares the group pointer";
        EXPECT_EQ(weak.lock()->members.count(clones[0].get()), 0u) << "without joining it";
        EXPECT_NE(clones[0]->id, a->id);
        EXPECT_NE(clones[0]->effects[0], a->effects[0]) << "with fresh effect copies";
    }
    // The clone is destroyed at the end of the block. It held the group pointer without being a
    // member, so its end must not change the set.
    EXPECT_EQ(weak.lock()->members.size(), 2u);
}

TEST_F(Lanes, MovedGroupMembersStayInOrder) {
    auto group = std::make_shared<Edit::Group>();
    std::vector<ObjectPtr> members;
    for (std::int32_t layer = 0; layer < 3; ++layer) {
        members.push_back(place(layer, 100, 150));
        members.back()->joinGroup(group);
        // Placed after the member although it starts earlier, so each lane needs sorting at the
        // first update.
        place(layer, 0, 49);
        place(layer, 300, 350);
    }
    manager.updateLayerLanes();
    // A group move: each member goes 100 frames left, into the gap before its lane's first object.
    for (const auto& member : Edit::Group::getObjectList(group, manager)) {
        // Each member goes from 100..150 to 200..250, which fits between the objects ending at 49
        // and starting at 300. The order in the lane stays the same while the starts change.
        manager.updateObjectFrameSection(*member, member->start + 100, member->end + 100);
    }
    manager.updateLayerLanes();
    for (std::int32_t layer = 0; layer < 3; ++layer) {
        EXPECT_EQ(startsOf(layer), (std::vector<std::int32_t>{0, 200, 300})) << layer;
        EXPECT_EQ(manager.getLayerLane(layer).findObject(220), members[static_cast<std::size_t>(layer)]);
    }
}

TEST_F(Lanes, FreePlaceSearchesMoveTheListPastCollisions) {
    place(0, 0, 99);
    place(1, 0, 49);
    place(1, 135, 160);
    manager.updateLayerLanes();
    std::vector<ObjectPtr> list;
    for (auto [layer, start, end] : {std::tuple{0, 90, 95}, std::tuple{1, 100, 120}, std::tuple{1, 110, 130}}) {
        // These objects are built by hand and never given to the manager, so the searches test
        // them against the lanes without meeting the list itself.
        auto object = std::make_shared<Object>();
        object->layer = layer;
        object->start = start;
        object->end = end;
        list.push_back(object);
    }
    const Edit::ObjectRange range(list);
    EXPECT_EQ(range.minLayer, 0);
    EXPECT_EQ(range.maxLayer, 1);
    EXPECT_EQ(range.minStart, 90);
    EXPECT_EQ(range.maxEnd, 130);
    // Objects on the same layer are joined into one span: 100..120 and 110..130 give 100..130.
    EXPECT_EQ(range.spans.at(1).start, 100);
    EXPECT_EQ(range.spans.at(1).end, 130);

    // Span 90..95 meets the object ending at 99: the offset grows by 10.
    std::int32_t frames = 0;
    // The frame offset is read and written: a collision returns false and raises it to just behind
    // the object met, here 99 + 1 - 90 = 10.
    EXPECT_FALSE(range.isFreeAtFrame(manager, 0, frames));
    EXPECT_EQ(frames, 10);
    // The body is empty because each failing call moves the offset itself; a false return that
    // left it unchanged would loop forever. At 10 the layer 1 span is 110..140 and meets 135..160,
    // so the offset becomes 160 + 1 - 100 = 61, where both spans are free.
    while (!range.isFreeAtFrame(manager, 0, frames)) {
    }
    EXPECT_EQ(frames, 61) << "then past the object at 135..160 on layer 1";
    std::int32_t layers = 0;
    // The same pattern along the layers. At 0 the span 90..95 meets 0..99; one layer down it lies
    // between 49 and 135, and the other span falls on layer 2, which is empty.
    while (!range.isFreeAtLayer(manager, layers)) {
    }
    EXPECT_EQ(layers, 1);

    const Edit::ObjectRange single({list[1]});
    EXPECT_EQ(single.minStart, 100);
    EXPECT_EQ(single.maxEnd, 120);
    // An empty list must give plain zeros and no spans, not leftover starting values of a minimum
    // or maximum search.
    const Edit::ObjectRange none({});
    EXPECT_TRUE(none.spans.empty());
    EXPECT_EQ(none.maxEnd, 0);
}

}  // namespace
