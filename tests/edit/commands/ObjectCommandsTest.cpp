// The object and section commands: creating objects with their placement and the file-drop request,
// adding and removing section points, closing left gaps, inserting empty frames, changing object and
// section lengths, renaming, and the menus' enable tests. Every change is checked through its undo step:
// undo gives back the exact scene before, redo the exact scene after.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "edit/EditTestSupport.h"
#include "edit/LayerObjectManager.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/EditCommand.h"
#include "edit/file/IniValueCheck.h"
#include "effect/EffectMenuDefine.h"
#include "support/LogCapture.h"
#include "system/EventInstance.h"
#include "system/Log.h"

namespace {

using Edit::EditCommand;
using ObjectPtr = std::shared_ptr<Edit::Object>;
using Frames = std::vector<std::int32_t>;

struct Listener : Event::EventInstance {};

// What an input effect saw of the drop request it was sent.
struct DropRecord {
    int calls = 0;
    std::uint32_t kind = 0;
    std::wstring path;
    bool sectionGiven = false;
    bool objectIsOwner = false;
    bool effectIsSelf = false;
    bool objectInLane = false;
    bool fail = false;  // the effect throws once it has recorded the request
};
DropRecord drops;

// An input effect that records the item commands it receives, as a media input would when a file is dropped.
class DropEffect : public EditTest::TestEffect {
public:
    using TestEffect::TestEffect;
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        return std::make_shared<DropEffect>(EditTest::EffectDeclaration{name, kind, media, subMedia});
    }
    bool itemCommand(Effect::ItemCommandRequest& request) override {
        ++drops.calls;
        drops.kind = request.kind;
        drops.path = request.path;
        drops.sectionGiven = request.section != nullptr;
        drops.objectIsOwner =
            request.object && !request.object->effects.empty() && request.object->effects.front().get() == this;
        drops.effectIsSelf = request.effect.get() == this;
        if (request.section && request.object) {
            const Edit::Scene& scene = *request.section->scene;
            drops.objectInLane =
                scene.getLayerLane(request.object->layer).findObject(request.object->start) == request.object;
        }
        if (drops.fail) throw std::runtime_error("unreadable media");
        return true;
    }
};

class ObjectCommands : public ::testing::Test {
protected:
    ObjectCommands() {
        registry.entry(L"画像ファイル").prototype = std::make_shared<DropEffect>(EditTest::EffectDeclaration{
            L"画像ファイル", Effect::EffectBase::kInput, Effect::EffectBase::kVideo, Effect::EffectBase::kVideo});
        drops = {};
        // Lanes made by a command stay after its undo; with these in place the scenes compare exactly.
        scene().ensureLayer(5);
        auto& events = services.eventService();
        events.addListener(events.changeSelectObjectHandlers, &listener, [this] { ++selectionEvents; });
        events.addListener(events.changeFocusObjectHandlers, &listener,
                           [this](std::shared_ptr<Edit::Object>&) { ++focusEvents; });
    }
    ~ObjectCommands() override { Edit::CommandDialogs::instance().reset(); }

    Edit::EditService& edit() { return services.edit(); }
    Edit::Scene& scene() { return services.scene(); }
    const Undo::UndoHistory& history() { return scene().undoHistory; }

    // An object of the shape input on the layer, with points at the given frames; its X item moves
    // linearly from 0 at the start to the object's length at the end (so X at a frame is its offset).
    ObjectPtr add(std::int32_t layer, std::int32_t start, std::int32_t end, const Frames& points = {}) {
        ObjectPtr object = scene().createObject(L"図形", layer, start, end);
        std::vector<double> values{0.0};
        for (std::int32_t p : points) {
            object->sections.push_back(p - start);
            values.push_back(p - start);
        }
        values.push_back(end - start);
        EditTest::setPoints(x(object), L"直線移動", values);
        scene().updateLayerLanes();
        return object;
    }
    static Effect::EffectItemNumber& x(const ObjectPtr& object) { return *EditTest::as(object->effects[0]).x; }
    static Frames pointFrames(const Edit::Object& object) {
        Frames frames;
        for (std::int32_t offset : object.sections) frames.push_back(object.start + offset);
        return frames;
    }
    static Frames frames(const Edit::Object& object) { return {object.start, object.end}; }
    void select(const std::vector<ObjectPtr>& objects) {
        for (const ObjectPtr& object : objects) edit().selectObject(object, false);
    }

    // The scene before and after one command, what it logged and how often the edit counter moved.
    struct Outcome {
        std::string before;
        std::string after;
        std::vector<std::string> log;  // "place: message" of the INFO lines
        std::uint64_t edits = 0;
        std::size_t steps = 0;  // undo steps it added
    };
    Outcome run(const std::function<void()>& command) {
        scene().updateLayerLanes();
        Outcome outcome;
        outcome.before = EditTest::serialize(scene());
        const std::uint64_t counter = Edit::EditService::editCounter;
        const std::size_t steps = history().steps.size();
        log.clear();
        command();
        outcome.after = EditTest::serialize(scene());
        for (const ::Test::LogEntry& entry : log.ofType("INFO"))
            outcome.log.push_back(entry.place + ": " + entry.message);
        outcome.edits = Edit::EditService::editCounter - counter;
        outcome.steps = history().steps.size() - steps;
        return outcome;
    }
    // One command, one undo step: undo restores the scene before exactly, redo the scene after.
    void expectUndoRedo(const Outcome& outcome, const std::string& what = "") {
        ASSERT_EQ(outcome.steps, 1u) << what;
        ASSERT_NE(outcome.before, outcome.after) << what;
        services.undo().undo();
        EXPECT_EQ(EditTest::serialize(scene()), outcome.before) << what;
        services.undo().redo();
        EXPECT_EQ(EditTest::serialize(scene()), outcome.after) << what;
    }
    static void expectNoTrace(const Outcome& outcome, const std::string& what = "") {
        EXPECT_EQ(outcome.after, outcome.before) << what;
        EXPECT_TRUE(outcome.log.empty()) << what;
        EXPECT_EQ(outcome.edits, 0u) << what;
        EXPECT_EQ(outcome.steps, 0u) << what;
    }
    // Answers the frame-length dialog with a count (or cancels it) and keeps what the command asked.
    void answerFrames(std::int32_t frames, bool ok = true, bool checked = true) {
        Edit::CommandDialogs::instance().frameLengthDialog = [=, this](Edit::FrameLengthRequest& request) {
            asked.push_back(request);
            request.frames = frames;
            request.checked = checked;
            return ok;
        };
    }

    EditTest::TestRegistry registry;
    EditTest::Services services;
    ::Test::LogCapture log;
    Listener listener;
    int selectionEvents = 0;
    int focusEvents = 0;
    std::vector<Edit::FrameLengthRequest> asked;
};

TEST_F(ObjectCommands, CreateObjectPlacesTheNewObjectAfterObjectsCoveringTheFrame) {
    struct Case {
        const char* what;
        std::vector<Frames> existing;  // on layer 2
        std::int32_t frame;
        std::int32_t zoom;
        Frames expected;
    };
    const Case cases[] = {
        {"free layer, default zoom: 80 frames beyond the start", {}, 10, 10000, {10, 90}},
        {"the finest zoom", {}, 10, 100000, {10, 18}},
        {"the coarsest zoom", {}, 10, 20, {10, 40010}},
        {"inside an object: right after it", {{0, 49}}, 20, 10000, {50, 130}},
        {"inside a chain of objects: after the last", {{0, 49}, {50, 59}}, 20, 10000, {60, 140}},
        {"the next object is nearer than the length", {{0, 49}, {100, 199}}, 20, 10000, {50, 99}},
        {"free frame before an object", {{30, 59}}, 0, 10000, {0, 29}},
        {"on the last frame of an object", {{0, 49}}, 49, 10000, {50, 130}},
        {"an object far enough away stays untouched", {{200, 209}}, 0, 10000, {0, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        scene().ensureLayer(5);
        for (const Frames& f : c.existing) add(2, f[0], f[1]);
        scene().frameZoom.zoom = c.zoom;
        ObjectPtr created;
        const Outcome outcome = run([&] { created = EditCommand::createObject(L"図形", 2, c.frame); });
        ASSERT_TRUE(created);
        EXPECT_EQ(frames(*created), c.expected);
        EXPECT_EQ(created->layer, 2);
        EXPECT_EQ(scene().getLayerLane(2).findObject(c.expected[0]), created);
        EXPECT_EQ(scene().getFocusObject(), created);
        EXPECT_EQ(outcome.edits, 1u);
        EXPECT_EQ(outcome.log, std::vector<std::string>{"Edit::EditCommand::createObject: " +
                                                        System::Log::wideMessage(System::format(
                                                            L"create object [図形] layer=2 frame=%d", c.frame))});
        expectUndoRedo(outcome, c.what);
    }
}

TEST_F(ObjectCommands, CreateObjectMakesMissingLanesAndTakesTheFocusOnce) {
    const ObjectPtr old = add(0, 0, 9);
    scene().setFocusObjectValue(old);
    const ObjectPtr created = EditCommand::createObject(L"図形", 9, 100);
    EXPECT_EQ(scene().getLaneCount(), 10);
    EXPECT_EQ(scene().lastUsedLayer, 9);
    EXPECT_EQ(scene().getFocusObject(), created);
    EXPECT_EQ(focusEvents, 1);
    // Undoing the creation takes the object off again, and with it the focus.
    services.undo().undo();
    EXPECT_EQ(created->layer, -1);
    EXPECT_EQ(scene().getFocusObject(), nullptr);
}

TEST_F(ObjectCommands, CreateObjectFailureStillClosesTheSection) {
    const std::uint64_t counter = Edit::EditService::editCounter;
    EXPECT_THROW(EditCommand::createObject(L"存在しない効果", 1, 0), std::exception);
    EXPECT_THROW(EditCommand::createObject(L"図形", -1, 0), std::exception);
    EXPECT_EQ(Edit::EditService::editCounter, counter + 2);
    EXPECT_EQ(Edit::heldSectionCount(), 0);
    EXPECT_TRUE(edit().editLock.try_lock());
    edit().editLock.unlock();
    EXPECT_TRUE(scene().getLayerLane(1).objects.empty());
    EXPECT_FALSE(history().canUndo());
}

// Nothing a command makes goes past the last layer an object may stand on: the command is refused as a
// whole with its reason, the scene and the undo history as they were, and no lanes made beyond it.
TEST_F(ObjectCommands, CommandsStopAtTheLastAllowedLayer) {
    constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
    const ObjectPtr bottom = EditCommand::createObject(L"図形", kLast, 0);
    ASSERT_EQ(bottom->layer, kLast);
    const ObjectPtr top = add(kLast - 1, 0, 9);
    const struct {
        const char* what;
        std::function<void()> command;
    } cases[] = {
        {"create one layer past it", [] { EditCommand::createObject(L"図形", kLast + 1, 0); }},
        {"create far past it", [] { EditCommand::createObject(L"図形", INT32_MAX, 0); }},
        // Both objects copied: the copies would stand on the two layers below the bottom one.
        {"duplicate next to the bottom layer",
         [&] {
             edit().clearSelection(false);
             select({top, bottom});
             EditCommand::duplicateObject();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene().updateLayerLanes();
        const std::string before = EditTest::serialize(scene());
        const std::size_t steps = history().steps.size();
        try {
            c.command();
            ADD_FAILURE() << "not refused";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("invalid layer index."), std::string::npos) << error.what();
        }
        EXPECT_EQ(EditTest::serialize(scene()), before);
        EXPECT_EQ(history().steps.size(), steps);
        EXPECT_EQ(scene().getLaneCount(), kLast + 1);
        EXPECT_EQ(Edit::heldSectionCount(), 0);
    }
}

// A project file holds frames 0 .. IniValueCheck::kMaxFrame and drops an object beyond them when it is read
// back: a new object near the last frame ends there, and one that has no place left (or no place at all) is
// refused with the scene, its lanes and the undo history as they were.
TEST_F(ObjectCommands, NewObjectsStayWithinTheFramesAProjectHolds) {
    constexpr std::int32_t kLast = Edit::IniValueCheck::kMaxFrame;
    const ObjectPtr last = add(1, kLast - 100, kLast);
    const struct {
        const char* what;
        std::int32_t layer;
        std::int32_t frame;
        Frames expected;  // empty: refused
    } cases[] = {
        {"the default length would pass the last frame", 2, kLast - 10, {kLast - 10, kLast}},
        {"on the last frame", 3, kLast, {kLast, kLast}},
        {"past the last frame", 4, INT32_MAX, {}},
        {"inside an object that ends on the last frame", 1, kLast - 50, {}},
        {"before the first frame, on a layer without a lane yet", 9, -5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene().updateLayerLanes();
        const std::string before = EditTest::serialize(scene());
        const std::int32_t lanes = scene().getLaneCount();
        const std::size_t steps = history().steps.size();
        try {
            const ObjectPtr created = EditCommand::createObject(L"図形", c.layer, c.frame);
            ASSERT_FALSE(c.expected.empty()) << "not refused: " << created->start << ".." << created->end;
            EXPECT_EQ(frames(*created), c.expected);
            EXPECT_EQ(history().steps.size(), steps + 1);
        } catch (const std::exception& error) {
            EXPECT_TRUE(c.expected.empty()) << error.what();
            EXPECT_NE(std::string(error.what()).find("invalid frame number."), std::string::npos) << error.what();
            EXPECT_EQ(EditTest::serialize(scene()), before);
            EXPECT_EQ(scene().getLaneCount(), lanes);
            EXPECT_EQ(history().steps.size(), steps);
        }
        EXPECT_EQ(Edit::heldSectionCount(), 0);
    }
    EXPECT_EQ(frames(*last), (Frames{kLast - 100, kLast}));
}

TEST_F(ObjectCommands, CreationCallbackRunsInsideTheEditAndItsChangesUndoWithIt) {
    bool called = false;
    const Outcome outcome = run([&] {
        EditCommand::createObject(L"図形", 1, 10, [&](const ObjectPtr& object, Edit::UpdateSection& section) {
            called = true;
            EXPECT_TRUE(section.isLocked());
            EXPECT_EQ(object->layer, 1);
            object->name = L"named";  // part of the created object's state
        });
    });
    EXPECT_TRUE(called);
    expectUndoRedo(outcome);
}

// A creation whose callback fails is taken back whole: the new object, what the callback put on it and
// what it recorded of other objects; the undo history stays as it was, the failure reaches the caller
// with its reason, and the next command works.
TEST_F(ObjectCommands, CreationWhoseCallbackThrowsLeavesNoObjectAndNoUndoStep) {
    const ObjectPtr other = add(3, 0, 9);
    const std::wstring path = L"/media/broken.png";
    struct Case {
        const char* what;
        std::function<void()> command;
        const char* reason;
    };
    const Case cases[] = {
        {"the effect menu's creation with a filter put in and a neighbour renamed",
         [&] {
             Effect::EffectMenuDefine::editCommands().createObject(L"図形", 1, 10, [&](const ObjectPtr& object) {
                 Effect::EffectMenuDefine::editCommands().putEffectInEdit(object, L"ぼかし");
                 services.undo().pushObjectUpdate(other);
                 other->name = L"renamed";
                 throw std::runtime_error("callback failed");
             });
         },
         "callback failed"},
        {"a file drop whose input effect fails after the lanes were put in order",
         [&] {
             drops.fail = true;
             EditCommand::createObject(L"画像ファイル", 1, 10, EditCommand::dropRequest(&path));
         },
         "unreadable media"},
    };
    // One step in the history before, so that "as before" is not just "empty".
    EditCommand::createObject(L"図形", 0, 0);
    const ObjectPtr focus = scene().getFocusObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drops = {};
        const std::size_t steps = history().steps.size();
        const std::string before = EditTest::serialize(scene());
        const std::int32_t lanes = scene().getLaneCount();
        try {
            c.command();
            ADD_FAILURE() << "the failure was swallowed";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.reason);
        }
        EXPECT_EQ(EditTest::serialize(scene()), before);
        EXPECT_TRUE(scene().getLayerLane(1).objects.empty());
        EXPECT_EQ(other->name, L"");
        EXPECT_EQ(scene().getLaneCount(), lanes);
        EXPECT_EQ(history().steps.size(), steps);
        EXPECT_EQ(history().undone, 0u);
        EXPECT_EQ(scene().getFocusObject(), focus);
        EXPECT_EQ(Edit::heldSectionCount(), 0);
    }
    // The editor goes on: the next creation is one step, and undo takes back the earlier one, not a ghost.
    drops = {};
    const ObjectPtr next = EditCommand::createObject(L"図形", 1, 10);
    EXPECT_EQ(scene().getLayerLane(1).findObject(10), next);
    services.undo().undo();
    EXPECT_TRUE(scene().getLayerLane(1).objects.empty());
    services.undo().undo();
    EXPECT_EQ(focus->layer, -1);
}

TEST_F(ObjectCommands, DropRequestHandsThePathToTheInputEffect) {
    const std::wstring path = L"/media/clip.png";
    const ObjectPtr created = EditCommand::createObject(L"画像ファイル", 1, 10, EditCommand::dropRequest(&path));
    EXPECT_EQ(drops.calls, 1);
    EXPECT_EQ(drops.kind, Effect::ItemCommandRequest::FileDropped);
    EXPECT_EQ(drops.path, path);
    EXPECT_TRUE(drops.sectionGiven);
    EXPECT_TRUE(drops.objectIsOwner);
    EXPECT_TRUE(drops.effectIsSelf);
    EXPECT_TRUE(drops.objectInLane) << "the lanes are put in order before the effect is asked";
    EXPECT_EQ(scene().getFocusObject(), created);

    // A first effect that is no input (a filter standing alone) gets no request.
    drops = {};
    registry.entry(L"ぼかし").prototype = std::make_shared<DropEffect>(EditTest::EffectDeclaration{
        L"ぼかし", Effect::EffectBase::kFilter, Effect::EffectBase::kVideo, Effect::EffectBase::kVideo});
    const ObjectPtr filter = EditCommand::createObject(L"ぼかし", 2, 10, EditCommand::dropRequest(&path));
    ASSERT_EQ(filter->effects.size(), 1u);
    EXPECT_EQ(drops.calls, 0);
}

TEST_F(ObjectCommands, CreateSectionOnAnObjectAddsAPointWithTheValueThere) {
    struct Case {
        const char* what;
        Frames points;
        std::int32_t frame;
        Frames expected;
        std::size_t newPoint;  // the index the new point gets
        double value;          // its X: the value at the frame asked for, wherever the point lands
    };
    const Case cases[] = {
        {"inside a section", {30, 60}, 45, {30, 45, 60}, 2, 45.0},
        {"on a point: one frame after it", {30, 60}, 30, {30, 31, 60}, 2, 30.0},
        {"inside a one-frame section: the next one with room", {30, 31}, 30, {30, 31, 32}, 3, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        scene().ensureLayer(5);
        const ObjectPtr object = add(1, 0, 99, c.points);
        const Outcome outcome = run([&] { EditCommand::createSection(object, c.frame); });
        EXPECT_EQ(pointFrames(*object), c.expected);
        const std::vector<double> values = EditTest::pointsOf(x(object));
        ASSERT_EQ(values.size(), c.expected.size() + 2);
        EXPECT_NEAR(values[c.newPoint], c.value, 0.05);
        EXPECT_EQ(values.back(), 99.0) << "the other values stay";
        EXPECT_EQ(outcome.log, std::vector<std::string>{System::format(
                                   "Edit::EditCommand::createSection: create section layer=1 frame=%d", c.frame)});
        expectUndoRedo(outcome, c.what);
    }
    // An object without room anywhere: the command runs but nothing changes.
    const ObjectPtr tight = add(2, 200, 202, {201});
    const Outcome outcome = run([&] { EditCommand::createSection(tight, 200); });
    EXPECT_EQ(outcome.edits, 1u);
    EXPECT_EQ(outcome.after, outcome.before);
    EXPECT_EQ(outcome.steps, 0u);
}

TEST_F(ObjectCommands, CreateAndDeleteSectionAtAFrameChangeOnlyTargetsThatFit) {
    const ObjectPtr free = add(0, 0, 99, {20});
    const ObjectPtr onPoint = add(1, 0, 99, {40});
    const ObjectPtr outside = add(2, 50, 99);
    select({free, onPoint, outside});

    const Outcome created = run([] { EditCommand::createSection(40); });
    EXPECT_EQ(pointFrames(*free), (Frames{20, 40}));
    EXPECT_EQ(pointFrames(*onPoint), (Frames{40})) << "a point stands there already";
    EXPECT_TRUE(outside->sections.empty()) << "the frame lies before the object";
    EXPECT_EQ(created.log, std::vector<std::string>{"Edit::EditCommand::createSection: create section frame=40 num=3"});
    expectUndoRedo(created, "create");

    const Outcome deleted = run([] { EditCommand::deleteSection(20); });
    EXPECT_EQ(pointFrames(*free), (Frames{40}));
    EXPECT_EQ(pointFrames(*onPoint), (Frames{40})) << "its nearest point is not at the frame";
    EXPECT_EQ(x(free).values().size(), 3u);
    EXPECT_EQ(deleted.log, std::vector<std::string>{"Edit::EditCommand::deleteSection: delete section frame=20 num=3"});
    expectUndoRedo(deleted, "delete");
}

TEST_F(ObjectCommands, DeleteSectionOfAnObjectRemovesPointNAndItsValues) {
    const ObjectPtr object = add(3, 10, 109, {30, 60});
    const Outcome outcome = run([&] { EditCommand::deleteSection(object, 1); });
    EXPECT_EQ(pointFrames(*object), (Frames{60}));
    EXPECT_EQ(EditTest::pointsOf(x(object)), (std::vector<double>{0, 50, 99}));
    EXPECT_EQ(outcome.log,
              std::vector<std::string>{"Edit::EditCommand::deleteSection: delete section layer=3 frame=10 section=1"});
    expectUndoRedo(outcome);

    for (const std::int32_t n : {0, 2, -1}) {
        const Outcome none = run([&] { EditCommand::deleteSection(object, n); });
        EXPECT_EQ(none.after, none.before) << n;
        EXPECT_EQ(none.steps, 0u) << n;
    }
}

TEST_F(ObjectCommands, SectionMenuEnableTests) {
    // Points at 30, 31 and 32: the sections after 30 are one frame long, then 32..99 has room.
    const ObjectPtr object = add(0, 0, 99, {30, 31, 32});
    const ObjectPtr full = add(1, 0, 3, {1, 2});  // no section with room at all
    struct Case {
        const ObjectPtr* object;
        std::int32_t frame;
        bool create;
        bool remove;
    };
    const Case cases[] = {
        {&object, 0, false, false},  // the start is no point that can go
        {&object, 20, true, false},   {&object, 30, false, true},  {&object, 31, false, true},
        {&object, 33, true, false},   {&object, 99, false, false},  // the end is no point either
        {&object, 120, false, false}, {&full, 1, false, true},     {&full, 2, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditCommand::canCreateSectionAt(**c.object, c.frame), c.create) << c.frame;
        EXPECT_EQ(EditCommand::canDeleteSectionAt(**c.object, c.frame), c.remove) << c.frame;
    }
    // The command removes every point standing at the frame, also where no section has room left.
    select({full});
    EditCommand::deleteSection(2);
    EXPECT_EQ(pointFrames(*full), (Frames{1}));
}

TEST_F(ObjectCommands, RemoveObjectLeftGap) {
    struct Case {
        const char* what;
        std::vector<Frames> layer0;
        std::vector<Frames> layer1;
        std::vector<std::pair<int, int>> targets;  // (layer, index in the lane), in selection order
        std::vector<Frames> after0;
        std::vector<Frames> after1;
    };
    const Case cases[] = {
        {"first object at 30: it and every later object move 30 left",
         {{30, 39}, {50, 59}, {70, 79}},
         {{5, 9}},
         {{0, 0}},
         {{0, 9}, {20, 29}, {40, 49}},
         {{5, 9}}},
        {"a gap after another object", {{0, 9}, {20, 29}, {50, 59}}, {}, {{0, 1}}, {{0, 9}, {10, 19}, {40, 49}}, {}},
        {"two targets of one layer selected right to left",
         {{0, 9}, {20, 29}, {30, 39}, {50, 59}},
         {},
         {{0, 3}, {0, 1}},
         {{0, 9}, {10, 19}, {20, 29}, {30, 39}},
         {}},
        {"targets on two layers close independently",
         {{10, 19}},
         {{0, 9}, {40, 49}},
         {{0, 0}, {1, 1}},
         {{0, 9}},
         {{0, 9}, {10, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        scene().ensureLayer(5);
        std::vector<ObjectPtr> lane0, lane1;
        for (const Frames& f : c.layer0) lane0.push_back(add(0, f[0], f[1]));
        for (const Frames& f : c.layer1) lane1.push_back(add(1, f[0], f[1]));
        std::vector<ObjectPtr> targets;
        for (const auto& [layer, index] : c.targets)
            targets.push_back((layer == 0 ? lane0 : lane1)[static_cast<std::size_t>(index)]);
        select(targets);
        selectionEvents = 0;
        const Outcome outcome = run([] { EditCommand::removeObjectLeftGap(); });
        std::vector<Frames> after0, after1;
        for (const ObjectPtr& o : lane0) after0.push_back(frames(*o));
        for (const ObjectPtr& o : lane1) after1.push_back(frames(*o));
        EXPECT_EQ(after0, c.after0);
        EXPECT_EQ(after1, c.after1);
        EXPECT_EQ(outcome.log, std::vector<std::string>{
                                   System::format("Edit::EditCommand::removeObjectLeftGap: remove left gap num=%d",
                                                  static_cast<int>(targets.size()))});
        EXPECT_TRUE(scene().selection.objects.empty());
        for (const ObjectPtr& o : targets) EXPECT_EQ(o->selected, 0);
        EXPECT_EQ(selectionEvents, 0) << "the selection empties without its event";
        expectUndoRedo(outcome, c.what);
    }
}

TEST_F(ObjectCommands, RemoveLeftGapOfAnObjectAtFrameZeroMovesNothing) {
    const ObjectPtr first = add(0, 0, 9);
    const ObjectPtr second = add(0, 10, 19);
    select({first, second});
    const Outcome outcome = run([] { EditCommand::removeObjectLeftGap(); });
    EXPECT_EQ(outcome.after, outcome.before);
    EXPECT_EQ(outcome.edits, 1u);
    EXPECT_EQ(outcome.steps, 0u);
    EXPECT_TRUE(scene().selection.objects.empty());
}

TEST_F(ObjectCommands, InsertNullFrame) {
    struct Case {
        const char* what;
        bool stretch;
        Frames covering;  // layer 0: starts before F = 30 and covers it, points given
        Frames coveringAfter;
        Frames pointsAfter;
    };
    // Layer 0 also holds an object after the covering one, layer 1 one that starts at F, layer 2 one that
    // ends before F.
    const Case cases[] = {
        {"stretched: points after F move with the end", true, {0, 49, 20, 40}, {0, 59}, {20, 50}},
        {"stretched: a point exactly at F moves too", true, {0, 49, 30}, {0, 59}, {40}},
        {"without the check box the covering object keeps its frames", false, {0, 49, 20, 40}, {0, 49}, {20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        scene().ensureLayer(5);
        const ObjectPtr covering =
            add(0, c.covering[0], c.covering[1], Frames(c.covering.begin() + 2, c.covering.end()));
        const ObjectPtr later = add(0, 60, 69);
        const ObjectPtr atF = add(1, 30, 39);
        const ObjectPtr before = add(2, 0, 29);
        asked.clear();
        answerFrames(10, true, c.stretch);
        const Outcome outcome = run([] { EditCommand::insertNullFrame(30); });
        EXPECT_EQ(frames(*covering), c.coveringAfter);
        EXPECT_EQ(pointFrames(*covering), c.pointsAfter);
        EXPECT_EQ(frames(*later), (Frames{70, 79}));
        EXPECT_EQ(frames(*atF), (Frames{40, 49}));
        EXPECT_EQ(frames(*before), (Frames{0, 29}));
        EXPECT_EQ(outcome.log,
                  std::vector<std::string>{"Edit::EditCommand::insertNullFrame: insert null frame length=10"});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, L"空のフレームを挿入");
        EXPECT_EQ(asked[0].frames, 0);
        EXPECT_TRUE(asked[0].withCheck);
        EXPECT_TRUE(asked[0].checked) << "the box starts ticked";
        expectUndoRedo(outcome, c.what);
    }
}

// The inserted frames push the objects no further than the last frame a project file holds: the count
// shrinks to the room left after the scene's last object, for the moved and the stretched ones alike.
TEST_F(ObjectCommands, InsertedFramesStopAtTheLastFrameAProjectHolds) {
    constexpr std::int32_t kLast = Edit::IniValueCheck::kMaxFrame;
    const ObjectPtr covering = add(0, kLast - 20, kLast - 3, {kLast - 5});
    const ObjectPtr moved = add(1, kLast - 10, kLast - 4);
    answerFrames(10);
    const Outcome outcome = run([] { EditCommand::insertNullFrame(kLast - 10); });
    EXPECT_EQ(outcome.log, std::vector<std::string>{"Edit::EditCommand::insertNullFrame: insert null frame length=3"});
    EXPECT_EQ(frames(*covering), (Frames{kLast - 20, kLast}));
    EXPECT_EQ(pointFrames(*covering), (Frames{kLast - 2}));
    EXPECT_EQ(frames(*moved), (Frames{kLast - 7, kLast - 1}));
    expectUndoRedo(outcome);

    // No room left at all: nothing to insert, and no trace.
    expectNoTrace(run([] { EditCommand::insertNullFrame(kLast - 10); }), "full");
}

TEST_F(ObjectCommands, DialogCommandsCancelledOrGivenNoCountLeaveNoTrace) {
    const ObjectPtr object = add(0, 0, 99, {30});
    select({object});
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> command;
        std::size_t frameDialogs;  // how often the frame-length dialog was asked
    };
    const Case cases[] = {
        {"insert: cancelled", [&] { answerFrames(10, false); }, [] { EditCommand::insertNullFrame(10); }, 1},
        {"insert: count 0", [&] { answerFrames(0); }, [] { EditCommand::insertNullFrame(10); }, 1},
        {"insert: negative count", [&] { answerFrames(-5); }, [] { EditCommand::insertNullFrame(10); }, 1},
        {"insert: no dialog installed (it starts at 0)", [] {}, [] { EditCommand::insertNullFrame(10); }, 0},
        {"object length: cancelled", [&] { answerFrames(10, false); }, [] { EditCommand::changeObjectLength(); }, 1},
        {"section length: cancelled", [&] { answerFrames(10, false); },
         [&] { EditCommand::changeSectionLength(object, 0); }, 1},
        {"section length: index past the last section", [&] { answerFrames(10); },
         [&] { EditCommand::changeSectionLength(object, 2); }, 0},
        {"section length: negative index", [&] { answerFrames(10); },
         [&] { EditCommand::changeSectionLength(object, -1); }, 0},
        {"rename: cancelled",
         [] { Edit::CommandDialogs::instance().textDialog = [](Edit::TextRequest&) { return false; }; },
         [&] { EditCommand::renameObject(object); }, 0},
    };
    for (const Case& c : cases) {
        Edit::CommandDialogs::instance().reset();
        asked.clear();
        c.arrange();
        expectNoTrace(run(c.command), c.what);
        EXPECT_EQ(asked.size(), c.frameDialogs) << c.what;
    }
}

TEST_F(ObjectCommands, CommandsWithoutTargetsDoNothing) {
    const ObjectPtr onLayer = add(0, 0, 99, {30});
    answerFrames(10);
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"createSection", [] { EditCommand::createSection(50); }},
        {"deleteSection", [] { EditCommand::deleteSection(30); }},
        {"removeObjectLeftGap", [] { EditCommand::removeObjectLeftGap(); }},
        {"changeObjectLength", [] { EditCommand::changeObjectLength(); }},
    };
    // Nothing selected and no focus; then a focus object that is off the timeline.
    for (const bool focusOffTimeline : {false, true}) {
        if (focusOffTimeline) {
            scene().setFocusObjectValue(std::make_shared<Edit::Object>());
        }
        for (const auto& [what, command] : commands) expectNoTrace(run(command), what);
    }
    EXPECT_TRUE(asked.empty()) << "no dialog without a target";

    // The focus object alone on a layer is the target.
    scene().setFocusObjectValue(onLayer);
    const Outcome outcome = run([] { EditCommand::createSection(50); });
    EXPECT_EQ(pointFrames(*onLayer), (Frames{30, 50}));
    expectUndoRedo(outcome);
}

TEST_F(ObjectCommands, ChangeObjectLengthGivesEveryTargetTheSameCount) {
    const ObjectPtr first = add(0, 0, 99, {50});
    const ObjectPtr second = add(1, 10, 19);
    const ObjectPtr limited = add(2, 0, 9);
    add(2, 20, 29);  // limits `limited`
    select({first, second, limited});
    answerFrames(50);
    const Outcome outcome = run([] { EditCommand::changeObjectLength(); });
    EXPECT_EQ(frames(*first), (Frames{0, 49}));
    EXPECT_EQ(pointFrames(*first), (Frames{24})) << "points scale with the length";
    EXPECT_EQ(frames(*second), (Frames{10, 59}));
    EXPECT_EQ(frames(*limited), (Frames{0, 19})) << "stops before the next object";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, L"オブジェクトの長さを変更");
    EXPECT_EQ(asked[0].frames, 100) << "the first target's frame count";
    EXPECT_FALSE(asked[0].withCheck);
    EXPECT_EQ(outcome.log,
              std::vector<std::string>{"Edit::EditCommand::changeObjectLength: change object length num=3 length=50"});
    expectUndoRedo(outcome);

    // A count of 0 is used as 1.
    answerFrames(0);
    const Outcome one = run([] { EditCommand::changeObjectLength(); });
    EXPECT_EQ(frames(*second), (Frames{10, 11})) << "one frame without points still spans two";
    EXPECT_EQ(one.log,
              std::vector<std::string>{"Edit::EditCommand::changeObjectLength: change object length num=3 length=1"});
    expectUndoRedo(one, "count 0");
}

TEST_F(ObjectCommands, ChangeSectionLengthMovesLaterPointsAndTheEnd) {
    const ObjectPtr object = add(0, 0, 99, {30, 60});
    scene().videoRate = 24000;
    scene().videoScale = 1001;
    answerFrames(40);
    const Outcome outcome = run([&] { EditCommand::changeSectionLength(object, 0); });
    EXPECT_EQ(frames(*object), (Frames{0, 109}));
    EXPECT_EQ(pointFrames(*object), (Frames{40, 70}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, L"区間の長さを変更");
    EXPECT_EQ(asked[0].frames, 30);
    EXPECT_EQ(asked[0].videoRate, 24000);
    EXPECT_EQ(asked[0].videoScale, 1001);
    EXPECT_EQ(outcome.log, std::vector<std::string>{
                               "Edit::EditCommand::changeSectionLength: change section length section=0 length=40"});
    expectUndoRedo(outcome);

    // The last section; a count of 0 is used as 1.
    asked.clear();
    answerFrames(0);
    const Outcome last = run([&] { EditCommand::changeSectionLength(object, 2); });
    EXPECT_EQ(asked.at(0).frames, 39);
    EXPECT_EQ(frames(*object), (Frames{0, 71}));
    EXPECT_EQ(last.log, std::vector<std::string>{
                            "Edit::EditCommand::changeSectionLength: change section length section=2 length=1"});
    expectUndoRedo(last, "last section");
}

// A project file holds frames up to IniValueCheck::kMaxFrame and refuses an object beyond it, so a long
// count ends the object there instead of at the integer limit.
TEST_F(ObjectCommands, LengthChangesStopAtTheLastFrameAProjectHolds) {
    constexpr std::int32_t kLast = Edit::IniValueCheck::kMaxFrame;
    const ObjectPtr object = add(0, 2000000000, 2000000099, {2000000050});
    select({object});
    answerFrames(Edit::FrameLengthRequest::kMaxFrames);
    const Outcome length = run([] { EditCommand::changeObjectLength(); });
    EXPECT_EQ(object->end, kLast);
    expectUndoRedo(length, "object length");
    const ObjectPtr other = add(1, 2000000000, 2000000099, {2000000050});
    const Outcome section = run([&] { EditCommand::changeSectionLength(other, 1); });
    EXPECT_EQ(other->end, kLast);
    EXPECT_EQ(pointFrames(*other), (Frames{2000000050}));
    expectUndoRedo(section, "section length");
}

TEST_F(ObjectCommands, RenameObject) {
    const ObjectPtr object = add(2, 15, 40);
    object->name = L"old";
    std::vector<Edit::TextRequest> requests;
    std::wstring answer = L"新しい名前";
    Edit::CommandDialogs::instance().textDialog = [&](Edit::TextRequest& request) {
        requests.push_back(request);
        request.text = answer;
        return true;
    };
    const Outcome outcome = run([&] { EditCommand::renameObject(object); });
    EXPECT_EQ(object->name, L"新しい名前");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, L"オブジェクト名を変更");
    EXPECT_EQ(requests[0].caption, L"名前");
    EXPECT_EQ(requests[0].text, L"old");
    EXPECT_FALSE(requests[0].required);
    EXPECT_EQ(outcome.log, std::vector<std::string>{"Edit::EditCommand::renameObject: rename object layer=2 frame=15"});
    expectUndoRedo(outcome);

    // An empty name is a name.
    answer.clear();
    expectUndoRedo(run([&] { EditCommand::renameObject(object); }), "empty");
    EXPECT_TRUE(object->name.empty());

    // The same name: the command runs, but there is no step to undo.
    const Outcome same = run([&] { EditCommand::renameObject(object); });
    EXPECT_EQ(same.edits, 1u);
    EXPECT_EQ(same.log.size(), 1u);
    EXPECT_EQ(same.steps, 0u);
}

TEST_F(ObjectCommands, SplitTestHoldsAfterTheStartUpToTheEnd) {
    const ObjectPtr object = add(0, 10, 20);
    const std::pair<std::int32_t, bool> cases[] = {{9, false}, {10, false}, {11, true}, {20, true}, {21, false}};
    for (const auto& [frame, expected] : cases) {
        EXPECT_EQ(EditCommand::canSplitAt(*object, frame), expected) << frame;
        Edit::Object left, right;
        EXPECT_EQ(object->split(frame, left, right, scene()), expected) << "the split agrees at " << frame;
    }
}

}  // namespace
