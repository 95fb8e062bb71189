// Section points and lengths: finding and inserting points, splitting and joining objects, changing an
// object's or a section's length, refitting its frames, and the item values that follow the points.

#include <gtest/gtest.h>

#include "edit/EditTestSupport.h"
#include "edit/LayerObjectManager.h"
#include "edit/file/IniValueCheck.h"
#include "effect/EffectItemNumber.h"

namespace {

using Edit::Object;
using ObjectPtr = std::shared_ptr<Object>;
using EditTest::pointsOf;

// Builds objects on layer 0 of a manager, changes their points or frames, and checks three things
// that must stay in step: the object's frames, its list of points and the values of its input's X.
// Points are stored as offsets from the object's start, so the helpers translate: make takes
// absolute frames and subtracts the start, pointFrames adds it back. A moving item that follows
// the points has one value for the start, one for each point and one for the end, which is points
// + 2. Lanes are updated after an object is created, before its length or neighbours matter.
class ObjectSections : public ::testing::Test {
protected:
    // An object on layer 0 with points at the given frames; its input's X moves linearly through values.
    ObjectPtr make(std::int32_t start, std::int32_t end, std::vector<std::int32_t> points,
                   std::vector<double> values = {}) {
        ObjectPtr object = manager.createObject(L"図形", 0, start, end);
        // The points go straight into the list, past insertSection, so nothing adjusts the item's
        // values here. The setPoints call below has to supply a matching number of them, and
        // callers passing their own values must give points + 2.
        for (std::int32_t p : points) object->sections.push_back(p - start);
        // Two points give the four values 0, 10, 20, 30.
        if (values.empty())
            for (std::size_t i = 0; i < points.size() + 2; ++i) values.push_back(10.0 * static_cast<double>(i));
        EditTest::setPoints(x(object), L"直線移動", values);
        manager.updateLayerLanes();
        return object;
    }
    // The reference points into the object's own first effect, so it is good only while that
    // effect lives. Its address also serves as the key into snapshots.
    static Effect::EffectItemNumber& x(const ObjectPtr& object) { return *EditTest::as(object->effects[0]).x; }
    static std::vector<std::int32_t> pointFrames(const Object& object) {
        std::vector<std::int32_t> frames;
        for (std::int32_t offset : object.sections) frames.push_back(object.start + offset);
        return frames;
    }

    // Members are built in this order and destroyed in reverse, so the registry is there before
    // the manager and outlives it.
    EditTest::TestRegistry registry;
    Edit::LayerObjectManager manager;
};

TEST_F(ObjectSections, FindAndInsertTests) {
    const ObjectPtr object = make(0, 99, {30, 60});
    struct Case {
        std::int32_t frame;
        std::int32_t section;
        bool canInsert;
        bool canAdd;
    };
    // Frames outside 0..99 count towards the nearest section: -5 gives 0 and 150 gives 2.
    // canInsertSection asks about the exact frame and refuses the first frame, the last one and
    // existing points. canAddSection asks whether the object has room for one more point anywhere,
    // so it holds for every frame of this object.
    const Case cases[] = {
        {-5, 0, false, true}, {0, 0, false, true},  {29, 0, true, true}, {30, 1, false, true}, {31, 1, true, true},
        {59, 1, true, true},  {60, 2, false, true}, {98, 2, true, true}, {99, 2, false, true}, {150, 2, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(object->findSection(c.frame), c.section) << c.frame;
        EXPECT_EQ(object->canInsertSection(c.frame), c.canInsert) << c.frame;
        EXPECT_EQ(object->canAddSection(c.frame), c.canAdd) << c.frame;
    }
    // ObjectSections of one frame have no room.
    const ObjectPtr tight = make(200, 202, {201});
    // Start, point and end take up 200, 201 and 202, so there is no free frame between any two of
    // them.
    EXPECT_FALSE(tight->canAddSection(200));
    EXPECT_FALSE(tight->canInsertSection(201));
}

TEST_F(ObjectSections, InsertingOnAPointLandsInTheNextFrameAndKeepsItemValuesInStep) {
    const ObjectPtr object = make(0, 99, {30, 60});
    // Frame 30 is taken, so the point moves on to 31. The values grow from 4 to 5 with it.
    object->insertSection(30, nullptr);
    EXPECT_EQ(pointFrames(*object), (std::vector<std::int32_t>{30, 31, 60}));
    EXPECT_EQ(x(object).values().size(), 5u) << "one value per point";
    object->insertSection(45, nullptr);
    EXPECT_EQ(pointFrames(*object), (std::vector<std::int32_t>{30, 31, 45, 60}));
    // A snapshot gives the new point its value.
    Object::Snapshot snapshot;
    // The snapshot is keyed by the item's address, so it speaks for this X only.
    snapshot[&x(object)] = Effect::PreparedValue{77.0};
    object->insertSection(80, &snapshot);
    // The points are now 30, 31, 45, 60, 80. Value 0 belongs to the start, so the fifth point, 80,
    // has value 5 and the end has value 6.
    EXPECT_EQ(pointsOf(x(object))[5], 77.0);
    // Points are counted from 1 here, as value 0 is the start: 1 removes frame 30, and its value
    // goes with it, from 7 to 6.
    object->removeSection(1);
    EXPECT_EQ(pointFrames(*object), (std::vector<std::int32_t>{31, 45, 60, 80}));
    EXPECT_EQ(x(object).values().size(), 6u);
    // With four points left the valid indexes are 1 to 4, so 0 (the start) and 5 (the end) both
    // miss.
    object->removeSection(0);
    object->removeSection(5);
    EXPECT_EQ(object->sections.size(), 4u) << "indexes outside 1..k do nothing";
    // Inside one-frame sections the point goes to the next section with room.
    const ObjectPtr tight = make(200, 210, {201, 202});
    // Sections 200 and 201 are one frame long each. The first section with a free frame begins at
    // 202, so the point lands on 203.
    tight->insertSection(200, nullptr);
    EXPECT_EQ(pointFrames(*tight), (std::vector<std::int32_t>{201, 202, 203}));
}

TEST_F(ObjectSections, SplitKeepsThePointsOfEachSide) {
    struct Case {
        std::int32_t frame;
        std::vector<std::int32_t> leftPoints;   // frames
        std::vector<std::int32_t> rightPoints;  // frames
    };
    // The frame given becomes the first of the right half. A point that falls on the new end of
    // the left or the new start of the right disappears, because the edge takes its place: at 31
    // the left ends on 30 and loses that point, at 30 the right starts on it. At 99 the right half
    // is a single frame.
    const Case cases[] = {
        {50, {30}, {60}}, {31, {}, {60}}, {30, {}, {60}}, {61, {30}, {}}, {99, {30, 60}, {}},
    };
    for (const Case& c : cases) {
        // The values equal the frames at every point, so X equals the frame number throughout and
        // the value expected at a cut can be read off the frame.
        const ObjectPtr object = make(0, 99, {30, 60}, {0, 30, 60, 99});
        Object left, right;
        ASSERT_TRUE(object->split(c.frame, left, right, manager)) << c.frame;
        EXPECT_EQ(left.start, 0);
        EXPECT_EQ(left.end, c.frame - 1);
        EXPECT_EQ(right.start, c.frame);
        EXPECT_EQ(right.end, 99);
        EXPECT_EQ(pointFrames(left), c.leftPoints) << c.frame;
        EXPECT_EQ(pointFrames(right), c.rightPoints) << c.frame;
        EXPECT_NE(left.effects[0], object->effects[0]) << "fresh effect copies";
        // The values at the cut follow the movement: X runs one unit per frame here.
        const auto& leftX = *EditTest::as(left.effects[0]).x;
        const auto& rightX = *EditTest::as(right.effects[0]).x;
        // The count has to hold on both sides even where a point was dropped at the cut.
        EXPECT_EQ(leftX.values().size(), left.sections.size() + 2);
        EXPECT_EQ(rightX.values().size(), right.sections.size() + 2);
        // A cut at 50 leaves 49 as the last value of the left half and 50 as the first of the
        // right, not the same value on both sides.
        EXPECT_NEAR(pointsOf(leftX).back(), c.frame - 1, 0.05) << c.frame;
        EXPECT_NEAR(pointsOf(rightX).front(), c.frame, 0.05) << c.frame;
    }
    const ObjectPtr object = make(200, 299, {});
    Object left, right;
    // A cut on the first frame would leave the left half empty, and 300 lies past the end. 299 is
    // allowed, as one frame remains for the right half.
    EXPECT_FALSE(object->split(200, left, right, manager));
    EXPECT_FALSE(object->split(300, left, right, manager));
    EXPECT_TRUE(object->split(299, left, right, manager));
}

TEST_F(ObjectSections, MergeJoinsAdjacentObjectsOfOneLayer) {
    const ObjectPtr preceding = make(0, 49, {}, {5, 15});
    const ObjectPtr following = make(50, 99, {70}, {20, 30, 40});
    // The second argument receives the first. The seam at 50 becomes a point, while the inner
    // point of the following object at 70 is dropped along with its values 20 and 30.
    ASSERT_TRUE(Object::mergeInto(*following, *preceding));
    EXPECT_EQ(preceding->start, 0);
    EXPECT_EQ(preceding->end, 99);
    EXPECT_EQ(pointFrames(*preceding), (std::vector<std::int32_t>{50}));
    EXPECT_EQ(pointsOf(x(preceding)), (std::vector<double>{5, 15, 40})) << "its own values, then the end of the other";

    const ObjectPtr gap = make(200, 249, {});
    const ObjectPtr after = make(251, 299, {});
    // Frame 250 lies free between 249 and 251, so the objects do not touch.
    EXPECT_FALSE(Object::mergeInto(*after, *gap));
    // This one does start right after 249, so only the layer can be the reason for the refusal.
    const ObjectPtr other = manager.createObject(L"図形", 1, 250, 260);
    EXPECT_FALSE(Object::mergeInto(*other, *gap)) << "another layer";
}

TEST_F(ObjectSections, LengthChanges) {
    struct Case {
        const char* what;
        std::int32_t start, end;
        std::vector<std::int32_t> points;
        std::function<void(Edit::LayerObjectManager&, Object&)> change;
        std::int32_t newStart, newEnd;
        std::vector<std::int32_t> newPoints;
    };
    using M = Edit::LayerObjectManager;
    // Points scale with the distance from start to end, not the frame count, and round down: 50 *
    // 49 / 99 = 24.7 gives 24. Each point keeps a frame of its own, so three points need an end of
    // at least 4, and without points a length of 1 still gives 0..1. fitObjectLength, by contrast,
    // can go down to one frame. The last section's length is the distance from its point to the
    // end: point 30 and length 10 give end 40. Changing an earlier section shifts everything after
    // it, or moves the start when the end is kept.
    const std::vector<Case> cases = {
        {"object to 50 frames", 0, 99, {50}, [](M& m, Object& o) { m.setObjectLength(o, 50); }, 0, 49, {24}},
        {"object to 1 frame", 0, 99, {}, [](M& m, Object& o) { m.setObjectLength(o, 1); }, 0, 1, {}},
        {"object to 200 frames", 0, 99, {30}, [](M& m, Object& o) { m.setObjectLength(o, 200); }, 0, 199, {60}},
        {"object kept to its points",
         0,
         99,
         {10, 20, 30},
         [](M& m, Object& o) { m.setObjectLength(o, 2); },
         0,
         4,
         {1, 2, 3}},
        {"section 0 to 40", 0, 99, {30}, [](M& m, Object& o) { m.setSectionLength(o, 0, 40, false); }, 0, 109, {40}},
        {"section 0 to 20 keeping the end",
         0,
         99,
         {30},
         [](M& m, Object& o) { m.setSectionLength(o, 0, 20, true); },
         10,
         99,
         {30}},
        {"section 1 to 10", 0, 99, {30}, [](M& m, Object& o) { m.setSectionLength(o, 1, 10, false); }, 0, 40, {30}},
        {"section to 0 stays 1", 0, 99, {30}, [](M& m, Object& o) { m.setSectionLength(o, 0, 0, false); }, 0, 70, {1}},
        {"section beyond the points",
         0,
         99,
         {30},
         [](M& m, Object& o) { m.setSectionLength(o, 2, 5, false); },
         0,
         99,
         {30}},
        {"refit to the same length",
         0,
         99,
         {30, 60},
         [](M& m, Object& o) { m.updateObjectFrameSection(o, 10, 109); },
         10,
         109,
         {40, 70}},
        {"refit to half",
         0,
         99,
         {30, 60},
         [](M& m, Object& o) { m.updateObjectFrameSection(o, 0, 49); },
         0,
         49,
         {14, 29}},
        {"fit growing the end", 0, 9, {}, [](M& m, Object& o) { m.fitObjectLength(o, 31, false); }, 0, 30, {}},
        {"fit growing the start", 50, 59, {}, [](M& m, Object& o) { m.fitObjectLength(o, 21, true); }, 39, 59, {}},
        {"fit shrinking the end", 0, 99, {}, [](M& m, Object& o) { m.fitObjectLength(o, 10, false); }, 0, 9, {}},
        {"fit shrinking the start", 0, 99, {}, [](M& m, Object& o) { m.fitObjectLength(o, 0, true); }, 99, 99, {}},
        {"fit growing the start stops at frame 0",
         10,
         19,
         {},
         [](M& m, Object& o) { m.fitObjectLength(o, 100, true); },
         0,
         19,
         {}},
        {"fit growing the end stops at the last frame",
         2000000000,
         2000000009,
         {},
         [](M& m, Object& o) { m.fitObjectLength(o, 2000000000, false); },
         2000000000,
         Edit::IniValueCheck::kMaxFrame,
         {}},
        // Near the last frame the scaled offsets round past the 32-bit range; the point must stay by the end.
        {"object lengthened to the last frame",
         0,
         1000000000,
         {999999999},
         [](M& m, Object& o) { m.setObjectLength(o, INT32_MAX); },
         0,
         Edit::IniValueCheck::kMaxFrame,
         {Edit::IniValueCheck::kMaxFrame - 1}},
        {"refit to the last frame",
         0,
         2147483000,
         {2147482999},
         [](M& m, Object& o) { m.updateObjectFrameSection(o, 0, Edit::IniValueCheck::kMaxFrame); },
         0,
         Edit::IniValueCheck::kMaxFrame,
         {2147483520}},
        {"fit leaves objects with points",
         0,
         99,
         {50},
         [](M& m, Object& o) { m.fitObjectLength(o, 10, false); },
         0,
         99,
         {50}},
    };
    for (const Case& c : cases) {
        // A manager for each case keeps the objects of earlier cases from acting as neighbours
        // that limit the length.
        Edit::LayerObjectManager own;
        const ObjectPtr object = own.createObject(L"図形", 0, c.start, c.end);
        for (std::int32_t p : c.points) object->sections.push_back(p - c.start);
        own.updateLayerLanes();
        // The lanes are up to date by now; the change may look at them for neighbours.
        c.change(own, *object);
        EXPECT_EQ(object->start, c.newStart) << c.what;
        EXPECT_EQ(object->end, c.newEnd) << c.what;
        EXPECT_EQ(pointFrames(*object), c.newPoints) << c.what;
    }
}

TEST_F(ObjectSections, LengthsStopAtTheNextObject) {
    const ObjectPtr object = make(0, 99, {50});
    make(150, 200, {});
    const ObjectPtr before = make(300, 309, {});
    const ObjectPtr moving = make(320, 329, {});
    // 500 frames would end at 499, but the next object starts at 150, so growth stops one frame
    // before it.
    manager.setObjectLength(*object, 500);
    EXPECT_EQ(object->end, 149);
    manager.setSectionLength(*object, 1, 500, false);
    EXPECT_EQ(object->end, 149) << "already touching";
    // 100 frames ending at 329 would start at 230, inside the previous object, so the start stops
    // right behind it.
    manager.fitObjectLength(*moving, 100, true);
    EXPECT_EQ(moving->start, 310) << "the previous object ends at 309";
    // This relies on the step above: the neighbour started at 320 before it grew, and 310 is its
    // new start. Run the other way round, this object would have had room up to 319.
    manager.fitObjectLength(*before, 100, false);
    EXPECT_EQ(before->end, 309) << "the next object starts at 310";
}

TEST_F(ObjectSections, RefitThatCannotKeepThePointsThrowsAndChangesNothing) {
    const ObjectPtr object = make(0, 99, {30, 60});
    // Two points need two different frames strictly between start and end, so 0..3 is the shortest
    // range that works. 0..1 and 0..2 are too short, and 10..5 runs backwards.
    for (auto [start, end] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{10, 5}}) {
        try {
            manager.updateObjectFrameSection(*object, start, end);
            ADD_FAILURE() << start << ".." << end;
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("invalid object range"), std::string::npos);
        }
        // The check after every throw shows that the range is tested before the object is touched,
        // not halfway through the change.
        EXPECT_EQ(object->start, 0);
        EXPECT_EQ(object->end, 99);
        EXPECT_EQ(pointFrames(*object), (std::vector<std::int32_t>{30, 60}));
    }
    // The shortest range that fits: 30 * 3 / 99 rounds down to 0 and 60 * 3 / 99 to 1, so both
    // points have to be pushed up to stay apart from the start and from each other.
    manager.updateObjectFrameSection(*object, 0, 3);
    EXPECT_EQ(pointFrames(*object), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ObjectSections, SectionTimeOfAFrame) {
    const ObjectPtr object = make(100, 199, {130, 160});
    struct Case {
        std::int32_t frame;
        std::int32_t index;
        double time;
        std::int32_t length;
        double position;
    };
    // Inner sections run up to the next point, 130 - 100 = 30, while the last runs to the last
    // frame, 199 - 160 = 39. That is why time reaches the full length only at 199, and position,
    // measured over 99 for the whole object, reaches exactly 1.0 there.
    const Case cases[] = {
        {100, 0, 0, 30, 0.0},        {129, 0, 29, 30, 29.0 / 99}, {130, 1, 0, 30, 30.0 / 99},
        {170, 2, 10, 39, 70.0 / 99}, {199, 2, 39, 39, 1.0},
    };
    for (const Case& c : cases) {
        const Render::SectionTime time = object->getSectionTime(c.frame, c.frame);
        EXPECT_EQ(time.index, c.index) << c.frame;
        EXPECT_EQ(time.count, 3u);
        EXPECT_DOUBLE_EQ(time.time, c.time) << c.frame;
        EXPECT_EQ(time.length, c.length) << c.frame;
        EXPECT_DOUBLE_EQ(time.position, c.position) << c.frame;
    }
    // In a one-frame object start and end coincide. The length is still 1, not 0, and the position
    // is 0.
    const ObjectPtr single = make(300, 300, {});
    EXPECT_EQ(single->getSectionTime(300, 300).length, 1);
    EXPECT_DOUBLE_EQ(single->getSectionTime(300, 300).position, 0.0);
}

TEST_F(ObjectSections, ItemValuesAtAFrame) {
    const ObjectPtr object = make(0, 100, {50}, {0, 100, 0});
    // Frame 25 is halfway through section 0, where X goes from 0 to 100 over 50 frames. The plain
    // linear mode yields a finished value, so no position comes with it.
    const Object::Snapshot at25 = object->getItemValues(manager, 25, false);
    ASSERT_TRUE(at25.count(&x(object)));
    EXPECT_NEAR(at25.at(&x(object)).value, 50.0, 1e-9);
    EXPECT_EQ(at25.at(&x(object)).position, Effect::PreparedValue::kNoPosition);

    // A time-controlled mode with interpolate gives the straight line between the section's values.
    EditTest::setPoints(x(object), L"直線移動(時間制御)", {0, 100, 0});
    // Frame 75 is halfway through section 1, from 100 down to 0.
    EXPECT_NEAR(object->getItemValues(manager, 75, true).at(&x(object)).value, 50.0, 1e-9);
    const Effect::PreparedValue plain = object->getItemValues(manager, 75, false).at(&x(object));
    EXPECT_NE(plain.position, Effect::PreparedValue::kNoPosition) << "the mode's own section";

    // Point values are looked up by index, not by frame: 0 is the start, 1 the point at 50 and 2
    // the end.
    const Object::Snapshot end = object->getPointValues(*object, 2, nullptr);
    EXPECT_EQ(end.at(&x(object)).value, 0.0);
    EXPECT_EQ(object->getPointValues(*object, 1, nullptr).at(&x(object)).value, 100.0);
    EXPECT_EQ(object->getPointValues(*object, 9, nullptr).at(&x(object)).value, 0.0) << "beyond: the last value";
    // Keyed by another object's items at the same places.
    const ObjectPtr other = make(200, 300, {});
    // Values come from the first object but the keys are the items of the second, so the result
    // can be handed to insertSection on that one.
    const Object::Snapshot keyed = object->getPointValues(*object, 1, other.get());
    EXPECT_TRUE(keyed.count(&x(other)));
    EXPECT_FALSE(keyed.count(&x(object)));
}

// An item that ignores the points keeps its two values: it moves over the whole object, and its point
// values stand at the start for every inner point and at the end beyond them.
TEST_F(ObjectSections, ItemsThatIgnoreThePointsUseTheWholeObject) {
    const ObjectPtr object = make(0, 100, {50}, {0, 100, 0});
    Effect::EffectItemNumber& item = x(object);
    item.flags |= Effect::EffectItemNumber::kIgnoreMidpoints;
    // Replaces the three values that make set: this item has just a start and an end, however many
    // points the object has.
    EditTest::setPoints(item, L"直線移動", {0, 100});
    ASSERT_EQ(item.values().size(), 2u);
    EXPECT_NEAR(object->getItemValues(manager, 25, false).at(&item).value, 25.0, 1e-9);
    // If the point at 50 counted, frame 75 would lie in a second section. Over the whole object it
    // is 100 * 75 / 100.
    EXPECT_NEAR(object->getItemValues(manager, 75, false).at(&item).value, 75.0, 1e-9);
    // The point's value is the stored start value, not the 50 the movement passes through at that
    // frame.
    EXPECT_EQ(object->getPointValues(*object, 1, nullptr).at(&item).value, 0.0);
    EXPECT_EQ(object->getPointValues(*object, 2, nullptr).at(&item).value, 100.0);
}

}  // namespace
