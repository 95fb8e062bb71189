// The group, effect, flag and movement commands: what each changes, that one undo gives back the exact
// scene before it and one redo the scene after it, their log lines and section flags, and the requests
// that leave no trace at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/CommandHooks.h"
#include "edit/EditTestSupport.h"
#include "edit/SelectionInput.h"
#include "edit/SettingRefresh.h"
#include "edit/commands/EditCommand.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "support/LogCapture.h"
#include "system/EventInstance.h"
#include "system/TranslateService.h"
#include "window/MovementSettingDialog.h"

namespace {

using Command = Edit::EditCommand;
using ObjectPtr = std::shared_ptr<Edit::Object>;

// An effect whose X and Y form a number group (a position).
class PositionEffect : public EditTest::TestEffect {
public:
    // Hands the declaration to the base and keeps its own copy as well, because newInstance has to
    // build further instances from it.
    explicit PositionEffect(EditTest::EffectDeclaration declaration)
        : TestEffect(declaration), declaration_(declaration) {}
    // Builds a fresh effect from the kept declaration rather than copying this one. Item values
    // set on the prototype therefore do not carry over, and the number group of the new instance
    // points at that instance's own X and Y.
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        return std::make_shared<PositionEffect>(declaration_);
    }

    // Has to stay above the group: members are constructed in declaration order, and the group's
    // initializer takes the address of this item. X comes from the base class and exists before
    // either of them.
    Effect::EffectItemNumber y{items, L"Y", 0.0, -100000.0, 100000.0, 0.1};
    Effect::EffectItemNumberGroup position{items, L"座標", {x.get(), &y}};

private:
    EditTest::EffectDeclaration declaration_;
};

// A movement mode with three parameters.
class ParameterMove : public Effect::MovementBase {
public:
    // The defaults and the names pair up by index, so both lists need the same length. The dialog
    // test reads them as three rows holding 1, 2 and 3.
    ParameterMove() : MovementBase(L"揺れ") {
        defaultParams = {1.0, 2.0, 3.0};
        paramNames = {L"幅", L"周期", L"位相"};
    }
};

// Keyboard and mouse state under the control of the test. Ctrl can be switched; all other queries
// answer with a fixed false or 0, so no shift, drag or double click can influence which objects a
// command picks.
class KeyInput : public Edit::SelectionInput {
public:
    bool isCtrlDown() const override { return ctrl; }
    bool isShiftDown() const override { return false; }
    bool isDragging() const override { return false; }
    bool isDoubleClickPress() const override { return false; }
    bool hasFocusControl() const override { return false; }
    bool hasKeyHoldTarget() const override { return false; }
    std::uint32_t getKeyHoldCode() const override { return 0; }
    void setKeyHoldTarget(Window::WindowMouse*, std::uint32_t) override {}

    bool ctrl = false;
};

// Carries no state. Its address is what the fixture passes along with the handlers when it
// registers them at the event service.
struct Listener : Event::EventInstance {};

class GroupCommandsTest : public ::testing::Test {
protected:
    // Writes the name of each refresh call into the list it was given. The event handlers of the
    // fixture append to the same list, so a test sees window refreshes and events in one common
    // order.
    class Window : public Edit::SettingRefresh {
    public:
        explicit Window(std::vector<std::string>& notes) : notes_(notes) {}
        void rebuildSetting() override { notes_.push_back("rebuildSetting"); }
        void refreshSettingValues() override { notes_.push_back("refreshSettingValues"); }
        // Notes whether a target object came along, since some commands refresh the time setting
        // for one object and others without naming one.
        void refreshTimeSetting(const ObjectPtr& target) override {
            notes_.push_back(target ? "refreshTimeSetting(target)" : "refreshTimeSetting");
        }
        void refreshColorSetting() override { notes_.push_back("refreshColorSetting"); }
        void refreshTextSetting() override { notes_.push_back("refreshTextSetting"); }

    private:
        std::vector<std::string>& notes_;
    };

    // Wires the switchable keys, the recording window and the event handlers into the services
    // before a test body runs. The handlers capture this fixture and append to its notes.
    GroupCommandsTest() {
        registry.add({L"座標", Effect::EffectBase::kFilter, Effect::EffectBase::kVideo, Effect::EffectBase::kVideo});
        // Replaces the prototype that add has just registered under this name. Objects given this
        // filter then hold a PositionEffect, which the dynamic_cast in position() relies on.
        registry.entry(L"座標").prototype = std::make_shared<PositionEffect>(EditTest::EffectDeclaration{
            L"座標", Effect::EffectBase::kFilter, Effect::EffectBase::kVideo, Effect::EffectBase::kVideo});
        edit().setSelectionInput(&keys);
        edit().addSettingRefresh(&window);
        auto& events = services.eventService();
        events.addListener(events.updateObjectHandlers, &listener,
                           [this](ObjectPtr& o) { notes.push_back(o ? "objectUpdated(target)" : "objectUpdated"); });
        events.addListener(events.updateLayerHandlers, &listener, [this] { notes.push_back("layerUpdated"); });
    }
    // The keys and the window are declared after the services and so are destroyed before them;
    // both are taken out here while they still exist. The presenter is static and may hold
    // references to locals of the finished test, so it is cleared too.
    ~GroupCommandsTest() override {
        edit().removeSettingRefresh(&window);
        edit().setSelectionInput(nullptr);
        Dialog::MovementSettingDialog::presenter = nullptr;
    }

    Edit::EditService& edit() { return services.edit(); }
    Edit::Scene& scene() { return services.scene(); }
    Undo::UndoService& undo() { return services.undo(); }
    std::string snapshot() { return EditTest::serialize(scene()); }
    // Counts the stored steps, including those that have been undone. Code that wants a fresh
    // count has to empty the list first.
    std::size_t steps() { return scene().undoHistory.steps.size(); }

    // Creates the object directly in the scene, which leaves no undo step, so the step counts in
    // the tests start at 0. The lanes are rebuilt afterwards so that lookups by layer see the new
    // object.
    ObjectPtr make(const wchar_t* effect, std::int32_t layer, std::int32_t start = 0, std::int32_t end = 9) {
        ObjectPtr object = scene().createObject(effect, layer, start, end);
        scene().updateLayerLanes();
        return object;
    }
    // Goes straight to the object instead of through the edit command, so preparing a test adds no
    // undo step and touches no other selected object.
    void addFilter(const ObjectPtr& object, const wchar_t* name) { object->setEffectByDefine(registry.handle(name)); }
    void select(std::initializer_list<ObjectPtr> objects) {
        for (const ObjectPtr& object : objects) edit().selectObject(object, false);
    }
    // The command made one step; undo gives back `before`, redo gives back the state after it.
    void expectOneUndoableStep(const std::string& before) {
        // Checks the total in the history, not an increase, so a test that has already run another
        // command must clear the steps before calling this. A failed ASSERT leaves this helper
        // only; the calling test goes on. On success the scene is left in the redone state.
        ASSERT_EQ(steps(), 1u);
        const std::string after = snapshot();
        // Without a real change the comparisons after undo and redo would hold trivially, so a
        // command that does nothing must fail here.
        EXPECT_NE(after, before);
        undo().undo();
        EXPECT_EQ(snapshot(), before);
        undo().redo();
        EXPECT_EQ(snapshot(), after);
    }
    // Keeps the messages whose place matches exactly, in the order they were logged. Comparing the
    // whole list therefore also catches a line that was written twice.
    std::vector<std::string> infoLines(const std::string& place) {
        std::vector<std::string> lines;
        for (const ::Test::LogEntry& entry : log.ofType("INFO"))
            if (entry.place == place) lines.push_back(entry.message);
        return lines;
    }
    // Returns the first matching effect and throws when there is none, so a test with a wrong
    // setup stops with a message instead of using a null pointer.
    PositionEffect& position(const ObjectPtr& object) {
        for (const auto& effect : object->effects)
            if (auto* found = dynamic_cast<PositionEffect*>(effect.get())) return *found;
        throw std::runtime_error("no position effect");
    }

    // Declared before the services, so it is constructed earlier and destroyed later than they
    // are. The effect definitions thus outlast the scene that uses them.
    EditTest::TestRegistry registry;
    EditTest::Services services;
    KeyInput keys;
    ::Test::LogCapture log;
    // Must stay above the window, which stores a reference to this list when it is constructed.
    std::vector<std::string> notes;
    Listener listener;
    Window window{notes};
    // The program's hooks: the movement command reaches the real dialog through them.
    System::Singleton<App::CommandHooks> commandHooks;
};

// The selection mixes two members of an existing group with an object that had none, and leaves
// one old member, d, unselected. That shows both the move between groups and what stays behind.
TEST_F(GroupCommandsTest, GroupingTakesObjectsOutOfTheirGroupsIntoOneNewGroup) {
    const ObjectPtr a = make(L"図形", 0), b = make(L"図形", 1), c = make(L"図形", 2), d = make(L"図形", 3);
    const auto old = std::make_shared<Edit::Group>();
    for (const ObjectPtr& member : {a, b, d}) member->joinGroup(old);
    select({a, b, c});
    const std::string before = snapshot();

    Command::setGroup();

    ASSERT_TRUE(a->group);
    EXPECT_NE(a->group, old);
    EXPECT_EQ(b->group, a->group);
    EXPECT_EQ(c->group, a->group);
    EXPECT_EQ(a->group->members.size(), 3u);
    EXPECT_EQ(d->group, old) << "the fourth stays, alone, in the old group";
    EXPECT_EQ(old->members, (std::unordered_set<Edit::Object*>{d.get()}));
    EXPECT_EQ(infoLines("Edit::EditCommand::setGroup"), std::vector<std::string>{"set group object num=3"});

    expectOneUndoableStep(before);
    // The helper has ended on the redone state, so one more undo is needed to look at the original
    // membership directly. Here a and b must be back in the same old group object, and c must have
    // no group again.
    undo().undo();
    EXPECT_EQ(old->members, (std::unordered_set<Edit::Object*>{a.get(), b.get(), d.get()}));
    EXPECT_FALSE(c->group);
}

// Three members and one target: taking b out leaves a and c, and the group object they share must
// survive with exactly these two.
TEST_F(GroupCommandsTest, UngroupingOneTargetLeavesTheOthersGrouped) {
    const ObjectPtr a = make(L"図形", 0), b = make(L"図形", 1), c = make(L"図形", 2);
    const auto group = std::make_shared<Edit::Group>();
    for (const ObjectPtr& member : {a, b, c}) member->joinGroup(group);
    edit().setFocusObject(b);  // nothing selected: the focus object is the target
    const std::string before = snapshot();

    Command::clearGroup();

    EXPECT_FALSE(b->group);
    EXPECT_EQ(a->group, group);
    EXPECT_EQ(group->members, (std::unordered_set<Edit::Object*>{a.get(), c.get()}));
    EXPECT_EQ(infoLines("Edit::EditCommand::clearGroup"), std::vector<std::string>{"clear group object"});
    expectOneUndoableStep(before);
    // Undo has to put b back into the very same group object, not into a new one with equal
    // members, hence the pointer comparison that follows.
    undo().undo();
    EXPECT_EQ(b->group, group);
    EXPECT_EQ(group->members.size(), 3u);
}

TEST_F(GroupCommandsTest, UngroupingWithoutTargetsStillRunsAsACommandButRecordsNothing) {
    make(L"図形", 0);
    // The counter is static and keeps running from test to test, so it is compared with its value
    // before the call and not with a fixed number.
    const auto counter = Edit::EditService::editCounter;
    Command::clearGroup();
    EXPECT_EQ(infoLines("Edit::EditCommand::clearGroup").size(), 1u);
    // The edit was opened and counted although there was no target; an edit that records no change
    // adds no step to the history. Grouping a single object differs: it is turned away before the
    // counter moves.
    EXPECT_EQ(Edit::EditService::editCounter, counter + 1);
    EXPECT_EQ(steps(), 0u);
}

// The kind is decided by the first effect. Object b has the same input as a but twice the length
// and still gets the filter, while c starts with another input and stays as it is.
TEST_F(GroupCommandsTest, AddingAFilterReachesTheSelectedObjectsOfTheSameKind) {
    const ObjectPtr a = make(L"図形", 0), b = make(L"図形", 1, 0, 19), c = make(L"テキスト", 2);
    select({a, b, c});
    const std::string before = snapshot();

    Command::setEffect(a, L"ぼかし", nullptr, false);

    for (const ObjectPtr& object : {a, b}) {
        // A figure starts with two effects, the input at 0 and the output at 1, so the first added
        // filter is found at index 2.
        ASSERT_EQ(object->effects.size(), 3u);
        EXPECT_STREQ(object->effects[2]->name, L"ぼかし");
    }
    EXPECT_EQ(c->effects.size(), 2u) << "another first effect: not the same kind";
    EXPECT_NE(a->effects[2], b->effects[2]) << "each object gets an instance of its own";
    EXPECT_EQ(infoLines("Edit::EditCommand::setEffect"),
              std::vector<std::string>{System::wideToUtf8(L"set effect [ぼかし] layer=0 frame=0")});
    expectOneUndoableStep(before);
}

// Replacing looks for the same filter in the other selected objects, not for the same kind of
// object. Object b begins with a text input and is changed all the same, because it holds the
// replaced filter; c is a figure like a but has a different filter there and is left alone.
TEST_F(GroupCommandsTest, ReplacingAFilterReplacesTheMatchingFilterOfTheOtherSelectedObjects) {
    const ObjectPtr a = make(L"図形", 0, 5, 9), b = make(L"テキスト", 1), c = make(L"図形", 2);
    for (const ObjectPtr& object : {a, b}) {
        addFilter(object, L"ぼかし");
        addFilter(object, L"反転");
    }
    addFilter(c, L"色調補正");  // another filter at that place
    select({a, b, c});
    const std::string before = snapshot();

    Command::setEffect(a, L"色調補正", a->effects[2], true);  // an entry of the list it grows, as menus pass it

    for (const ObjectPtr& object : {a, b}) {
        // The count stays at four, input, output and two filters, since the old filter leaves as
        // the new one enters. A plain insertion would give five.
        ASSERT_EQ(object->effects.size(), 4u);
        EXPECT_STREQ(object->effects[2]->name, L"色調補正") << "placed where the replaced one stood";
        EXPECT_STREQ(object->effects[3]->name, L"反転");
    }
    EXPECT_EQ(c->effects.size(), 3u);
    EXPECT_EQ(infoLines("Edit::EditCommand::setEffect"),
              std::vector<std::string>{System::wideToUtf8(L"set effect [色調補正] layer=0 frame=5")});
    expectOneUndoableStep(before);
}

// Whether an object controls layers depends on its input effect, and the lane keeps ranges derived
// from that. The test does not rebuild lanes itself, so the command, and later the undo, must do
// it.
TEST_F(GroupCommandsTest, ReplacingTheInputByALayerControllingOneRebuildsTheLaneRanges) {
    const ObjectPtr a = make(L"図形", 1);
    Command::setEffect(a, L"画像合成(オブジェクト)", a->effects[0], true);
    EXPECT_STREQ(a->effects[0]->name, L"画像合成(オブジェクト)");
    EXPECT_EQ(a->controlsLayers, 1);
    EXPECT_EQ(scene().getLayerLane(1).controlRanges.size(), 1u);
    undo().undo();
    EXPECT_EQ(a->controlsLayers, 0);
    EXPECT_TRUE(scene().getLayerLane(1).controlRanges.empty());
}

// Two ways to fail: a filter of the wrong medium and a name the registry does not know. In both
// cases the exception must reach the caller and the edit section must be released on the way out,
// or the held count would not return to 0.
TEST_F(GroupCommandsTest, AFailingEffectLeavesThroughTheSectionWithWhatWasRecorded) {
    const ObjectPtr a = make(L"図形", 0);
    const std::string before = snapshot();
    EXPECT_THROW(Command::setEffect(a, L"音量", nullptr, false), std::exception);  // audio filter on video
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(Edit::heldSectionCount(), 0);
    EXPECT_THROW(Command::setEffect(a, L"存在しない", nullptr, false), std::exception);
    EXPECT_EQ(Edit::heldSectionCount(), 0);
}

// Both objects are selected and carry the same filter, yet b keeps its own. Adding and replacing
// spread over the selection; removing does not.
TEST_F(GroupCommandsTest, RemovingAnEffectTouchesOnlyThatObject) {
    const ObjectPtr a = make(L"図形", 0, 3, 9), b = make(L"図形", 1);
    addFilter(a, L"ぼかし");
    addFilter(b, L"ぼかし");
    select({a, b});
    const std::string before = snapshot();

    Command::removeEffect(a, a->effects[2]);

    EXPECT_EQ(a->effects.size(), 2u);
    EXPECT_EQ(b->effects.size(), 3u);
    EXPECT_EQ(infoLines("Edit::EditCommand::removeEffect"),
              std::vector<std::string>{System::wideToUtf8(L"remove effect [ぼかし] layer=0 frame=3")});
    expectOneUndoableStep(before);
}

// The first object starts with a filter, so all its effects are switched. The image has an input,
// and switching that off is enough; its output and filter keep their own flags, so they come back
// unchanged when the object is enabled again.
TEST_F(GroupCommandsTest, SwitchingOffAFilterObjectDisablesAllItsFiltersAMediaObjectOnlyItsInput) {
    const ObjectPtr filters = make(L"ぼかし", 0);
    addFilter(filters, L"色調補正");
    const ObjectPtr image = make(L"画像ファイル", 1);
    addFilter(image, L"ぼかし");
    const std::string before = snapshot();

    Command::setEnableObject({filters, image}, false);

    EXPECT_EQ(filters->effects[0]->disable, 1);
    EXPECT_EQ(filters->effects[1]->disable, 1);
    EXPECT_EQ(image->effects[0]->disable, 1);
    EXPECT_EQ(image->effects[1]->disable, 0) << "the output keeps its state";
    EXPECT_EQ(image->effects[2]->disable, 0) << "the filter keeps its state";
    // The number in the log line counts the two objects passed in, not the three effects whose
    // flag changed.
    EXPECT_EQ(infoLines("Edit::EditCommand::setEnableObject"),
              std::vector<std::string>{"set enable effect num=2 enable=0"});
    expectOneUndoableStep(before);

    // Runs after the step check because it adds a second step, which the helper would reject.
    Command::setEnableObject({filters}, true);
    EXPECT_EQ(filters->effects[0]->disable, 0);
    EXPECT_EQ(filters->effects[1]->disable, 0);
}

// The targets are the selected objects or, with nothing selected, the focus object. With ctrl held
// and the clicked object among them, all targets change. In the other cases the click affects just
// the object under it, even when others are selected.
TEST_F(GroupCommandsTest, CtrlClickOnATargetChangesEveryTargetOtherwiseOnlyTheClickedObject) {
    struct Case {
        const char* what;
        bool ctrl;
        int clicked;                // index into a, b, c
        std::vector<int> selected;  // empty: nothing selected, c is the focus object
        std::vector<int> changed;
    };
    const Case cases[] = {
        {"ctrl on a selected object", true, 0, {0, 1}, {0, 1}},
        {"ctrl on an unselected object", true, 2, {0, 1}, {2}},
        {"no ctrl on a selected object", false, 1, {0, 1}, {1}},
        {"ctrl on the focus object, nothing selected", true, 2, {}, {2}},
        {"ctrl on another object than the focus, nothing selected", true, 0, {}, {0}},
    };
    std::int32_t frame = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        edit().clearSelection(false);
        // The three layers are reused, so each case moves 100 frames on: the first uses 100 to
        // 109, the next 200 to 209. The new objects then do not overlap those of the earlier
        // cases.
        frame += 100;  // fresh objects for every case
        const std::vector<ObjectPtr> objects = {make(L"図形", 0, frame, frame + 9), make(L"図形", 1, frame, frame + 9),
                                                make(L"図形", 2, frame, frame + 9)};
        for (int i : test.selected) edit().selectObject(objects[static_cast<std::size_t>(i)], false);
        if (test.selected.empty()) edit().setFocusObject(objects[2]);
        keys.ctrl = test.ctrl;

        // Disabling and locking go through the same choice of targets, so both run on one click
        // and are checked against the same expected list.
        Command::setEnableObjects(objects[static_cast<std::size_t>(test.clicked)], false);
        Command::setLockObjects(objects[static_cast<std::size_t>(test.clicked)], true);

        for (std::size_t i = 0; i < objects.size(); ++i) {
            const bool changed =
                std::find(test.changed.begin(), test.changed.end(), static_cast<int>(i)) != test.changed.end();
            // Looks at the input effect alone, because for a figure the disable command changes
            // just that one; the output would read 0 in both situations.
            EXPECT_EQ(objects[i]->effects[0]->disable, changed ? 1 : 0) << "object " << i;
            EXPECT_EQ(objects[i]->effects[0]->displayLock, changed ? 1 : 0) << "object " << i;
        }
    }
}

// Locking differs from disabling here: the object has three effects, input, output and filter, and
// all three get the flag. Nothing is selected and ctrl is up, so b must stay unlocked.
TEST_F(GroupCommandsTest, LockingAnObjectLocksTheAnchorsOfAllItsEffects) {
    const ObjectPtr a = make(L"図形", 0), b = make(L"図形", 1);
    addFilter(a, L"ぼかし");
    const std::string before = snapshot();

    Command::setLockObjects(a, true);

    for (const auto& effect : a->effects) EXPECT_EQ(effect->displayLock, 1);
    EXPECT_EQ(b->effects[0]->displayLock, 0);
    // The line carries the singular name setLockObject although the plural command was called, and
    // its count of 1 stands for one object, not for three effects.
    EXPECT_EQ(infoLines("Edit::EditCommand::setLockObject"), std::vector<std::string>{"set lock effect num=1 lock=1"});
    expectOneUndoableStep(before);
}

TEST_F(GroupCommandsTest, MovementParametersReachEveryMemberOfALinkedGroupOnlyTheItemOnceUnlinked) {
    // Static, so that the movement outlives the effects, which refer to it by address, including
    // during undo and while the fixture is torn down.
    static const ParameterMove move;
    const ObjectPtr a = make(L"図形", 0, 0, 29);
    addFilter(a, L"座標");
    PositionEffect& effect = position(a);
    // Both items get the movement directly, without a command, so that the group agrees from the
    // start and the history stays empty.
    for (Effect::EffectItemNumber* item : {effect.x.get(), &effect.y}) item->assignMovement(move);
    std::string before = snapshot();

    Command::setMovementSettings(a, effect.x.get(), {4.0, 5.0, 6.0});
    EXPECT_EQ(effect.x->params, (std::vector<double>{4.0, 5.0, 6.0}));
    EXPECT_EQ(effect.y.params, (std::vector<double>{4.0, 5.0, 6.0}));
    EXPECT_EQ(infoLines("Edit::EditCommand::setMovementSettings"),
              std::vector<std::string>{"set movement settings layer=0 frame=0"});
    expectOneUndoableStep(before);

    Command::toggleMovementGroup(a, &effect.position, effect.x.get());
    EXPECT_EQ(effect.position.linked, 0);
    EXPECT_EQ(infoLines("Edit::EditCommand::toggleMovementGroup"),
              std::vector<std::string>{"toggle move group layer=0 frame=0"});
    // The settings and the toggle have left two steps by now, while the helper accepts exactly
    // one. The snapshot is then taken anew, since the unlinked state is the new starting point.
    scene().undoHistory.steps.clear();
    before = snapshot();

    Command::setMovementSettings(a, effect.x.get(), {7.0, 8.0, 9.0});
    EXPECT_EQ(effect.x->params, (std::vector<double>{7.0, 8.0, 9.0}));
    EXPECT_EQ(effect.y.params, (std::vector<double>{4.0, 5.0, 6.0}));
    expectOneUndoableStep(before);
}

// The item handed to the command is the model. The other member takes over its movement, flags,
// parameters and time curve but keeps its own value: 5 under no movement becomes 5, 5, 5, since
// one section point calls for three points.
TEST_F(GroupCommandsTest, LinkingAGroupAgainMakesTheOtherMembersFollowTheItem) {
    const ObjectPtr a = make(L"図形", 0, 0, 29);
    addFilter(a, L"座標");
    // The section point is written directly into the object, so the two items have to be told
    // separately that there are now two sections.
    a->sections = {10};  // one section point: three points per item
    PositionEffect& effect = position(a);
    effect.x->setSectionCount(2);
    effect.y.setSectionCount(2);
    effect.position.linked = 0;
    EditTest::setPoints(*effect.x, L"ランダム移動", {1.0, 2.0, 3.0});
    effect.x->flags = Effect::EffectItemNumber::kAccelerate;
    effect.x->params = {30.0};
    effect.x->timeCurve = {0.25, 0.75};
    EditTest::setPoints(effect.y, L"移動無し", {5.0});
    const std::string before = snapshot();

    Command::toggleMovementGroup(a, &effect.position, effect.x.get());

    EXPECT_EQ(effect.position.linked, 1);
    EXPECT_EQ(effect.y.movement(), effect.x->movement());
    EXPECT_EQ(effect.y.flags, Effect::EffectItemNumber::kAccelerate);
    EXPECT_EQ(effect.y.params, (std::vector<double>{30.0}));
    EXPECT_EQ(effect.y.timeCurve, (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(EditTest::pointsOf(effect.y), (std::vector<double>{5.0, 5.0, 5.0})) << "k + 2 points, the value kept";
    EXPECT_EQ(EditTest::pointsOf(*effect.x), (std::vector<double>{1.0, 2.0, 3.0}));
    expectOneUndoableStep(before);
    undo().undo();
    EXPECT_EQ(effect.y.movement(), &Effect::Movements::noMove());
    // After undo the value list of Y must shrink to one entry again; restoring the movement alone
    // would leave the three points behind.
    EXPECT_EQ(effect.y.values().size(), 1u);
}

// With the fixed flag set, toggling must not clear the link. The two items still have equal
// default settings, so bringing them in line changes nothing and no step appears.
TEST_F(GroupCommandsTest, AFixedLinkIsNotToggled) {
    const ObjectPtr a = make(L"図形", 0);
    addFilter(a, L"座標");
    PositionEffect& effect = position(a);
    effect.position.linkedFixed = 1;
    Command::toggleMovementGroup(a, &effect.position, effect.x.get());
    EXPECT_EQ(effect.position.linked, 1);
    EXPECT_EQ(steps(), 0u) << "the members agree already: nothing changed";
}

TEST_F(GroupCommandsTest, TheMovementDialogShowsTranslatedNamesAndAppliesTheValuesOnOk) {
    static const ParameterMove move;
    System::Singleton<Translate::TranslateService> translation;
    Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
    // The title and the third label are found in the general table; the first two labels come from
    // the table of this movement. The name absent from the movement's own table is thus what tests
    // the fallback.
    translate.effectTable = {{L"揺れ", L"Shake"}, {L"位相", L"Phase"}};
    translate.sectionTables[L"揺れ"] = {{L"幅", L"Width"}, {L"周期", L"Period"}};

    const ObjectPtr a = make(L"図形", 0);
    addFilter(a, L"座標");
    PositionEffect& effect = position(a);
    for (Effect::EffectItemNumber* item : {effect.x.get(), &effect.y}) item->assignMovement(move);
    // One parameter where the movement has three: the stored list does not fit, so the dialog must
    // start from 1, 2 and 3 instead of showing the 9.
    effect.x->params = {9.0};  // another count than the movement's: shown as its defaults
    const std::string before = snapshot();

    std::wstring title;
    std::vector<std::wstring> labels;
    std::vector<double> shown;
    // Takes the place of the visible dialog: it notes what would be shown, multiplies each row by
    // ten and confirms with true. The rows are taken by reference so the new values, 10, 20 and
    // 30, reach the dialog.
    Dialog::MovementSettingDialog::presenter = [&](Dialog::MovementSettingDialog& dialog) {
        title = dialog.title;
        for (auto& row : dialog.rows) {
            labels.push_back(row.label);
            shown.push_back(row.value);
            row.value *= 10.0;
        }
        return true;
    };
    // The switch is global, so it is turned on just around the call and off again before the
    // results are compared.
    Translate::translationActive = true;
    Command::showMovementSetting(a, effect.x.get());
    Translate::translationActive = false;

    EXPECT_EQ(title, L"Shake");
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Width", L"Period", L"Phase"})) << "the effect table as fallback";
    EXPECT_EQ(shown, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(effect.x->params, (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_EQ(effect.y.params, (std::vector<double>{10.0, 20.0, 30.0}));
    expectOneUndoableStep(before);
    undo().undo();
    EXPECT_EQ(effect.x->params, (std::vector<double>{9.0}));
}

// The range is the highest selected layer minus the object's own layer: with the figure on 5, the
// group on 0 gets 5 and the camera on 2 gets 3. The object on layer 6 is not selected, so it
// neither changes nor raises the limit.
TEST_F(GroupCommandsTest, ControllingObjectsReachDownToTheHighestSelectedLayer) {
    const ObjectPtr group = make(L"グループ制御", 0), camera = make(L"カメラ制御", 2), figure = make(L"図形", 5);
    const ObjectPtr below = make(L"グループ制御", 6);  // not selected
    // Starts from 1, so the test shows that an existing range is overwritten and not just a
    // default filled in.
    EditTest::as(group->effects[0]).range->value = 1;
    select({group, camera, figure});
    const std::string before = snapshot();
    log.clear();

    Command::adjustTargetLayerRange();

    EXPECT_EQ(EditTest::as(group->effects[0]).range->value, 5);
    EXPECT_EQ(EditTest::as(camera->effects[0]).range->value, 3);
    EXPECT_EQ(EditTest::as(below->effects[0]).range->value, 0);
    ASSERT_EQ(scene().getLayerLane(0).controlRanges.size(), 1u);
    EXPECT_EQ(scene().getLayerLane(0).controlRanges[0].layerCount, 5) << "the lane's ranges were rebuilt";
    EXPECT_TRUE(log.ofType("INFO").empty()) << "no log line of its own";
    expectOneUndoableStep(before);
}

TEST_F(GroupCommandsTest, TheCursorLayerIsClampedToTheLanes) {
    struct Case {
        std::int32_t cursor;
        bool lock;
        std::int32_t lane;
    };
    const Case cases[] = {{1, true, 1}, {50, true, 3}, {-4, false, 0}, {50, false, 3}};
    // An object on layer 3 makes lanes 0 to 3 exist. A cursor at 50 is therefore brought back to 3
    // and one at -4 up to 0.
    make(L"図形", 3);
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << test.cursor << (test.lock ? " lock" : " hide"));
        // The previous round ended with an undo, so its step is still stored and counted as
        // undone. Both values are reset together, or the undone count would exceed the number of
        // steps.
        scene().undoHistory.steps.clear();
        scene().undoHistory.undone = 0;
        scene().cursorLayer = test.cursor;
        const std::string before = snapshot();

        test.lock ? Command::toggleCurrentLayerLock() : Command::toggleCurrentLayerHide();

        const Edit::Layer& layer = *scene().getLayerLane(test.lane).layer;
        EXPECT_EQ(test.lock ? layer.lock : layer.hide, 1);
        expectOneUndoableStep(before);
        // Takes back the flag, so each round starts with unlocked, visible layers and a toggle can
        // be expected to give 1.
        undo().undo();
    }
}

TEST_F(GroupCommandsTest, EachCommandRefreshesWhatItChanged) {
    const ObjectPtr a = make(L"図形", 0);
    addFilter(a, L"座標");
    // Commands that change the effect list or the link rebuild the whole setting view. Flag
    // commands need just the values refreshed and name no target, neither to the window nor in the
    // event.
    const std::vector<std::string> effectList = {"rebuildSetting", "refreshTimeSetting(target)", "refreshColorSetting",
                                                 "refreshTextSetting", "objectUpdated(target)"};
    const std::vector<std::string> flags = {"refreshSettingValues", "refreshTimeSetting", "refreshColorSetting",
                                            "objectUpdated"};
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> expected;
    };
    // The cases run in this order on the same object: the second removes the filter that the first
    // has appended. The lambdas look up the effects when they run, not when the table is built.
    const Case cases[] = {
        {"setEffect", [&] { Command::setEffect(a, L"ぼかし", nullptr, false); }, effectList},
        {"removeEffect", [&] { Command::removeEffect(a, a->effects.back()); }, effectList},
        {"setEnableObject", [&] { Command::setEnableObject({a}, false); }, flags},
        {"setLockObject", [&] { Command::setLockObject({a}, true); }, flags},
        {"setMovementSettings",
         [&] { Command::setMovementSettings(a, position(a).x.get(), {}); },
         {"refreshTimeSetting(target)", "objectUpdated(target)"}},
        {"toggleMovementGroup", [&] { Command::toggleMovementGroup(a, &position(a).position, position(a).x.get()); },
         effectList},
        {"toggleCurrentLayerLock",
         [] { Command::toggleCurrentLayerLock(); },
         {"refreshTimeSetting", "objectUpdated", "layerUpdated"}},
        {"toggleCurrentLayerHide",
         [] { Command::toggleCurrentLayerHide(); },
         {"refreshTimeSetting", "objectUpdated", "layerUpdated"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        notes.clear();
        test.run();
        // Compares the complete list, so an extra refresh or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(notes, test.expected);
    }
}

TEST_F(GroupCommandsTest, RequestsWithNothingToDoLeaveNoTrace) {
    const ObjectPtr a = make(L"図形", 0), b = make(L"グループ制御", 1), c = make(L"図形", 2);
    addFilter(a, L"座標");
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"grouping one object", [&] { select({a}); }, [] { Command::setGroup(); }},
        {"enabling no objects", [] {}, [] { Command::setEnableObject({}, true); }},
        {"locking no objects", [] {}, [] { Command::setLockObject({}, true); }},
        {"layer range with one selected object", [&] { select({b}); }, [] { Command::adjustTargetLayerRange(); }},
        {"layer range without a controlling object",
         [&] {
             select({a, c});
         },
         [] { Command::adjustTargetLayerRange(); }},
        {"layer range after the controlling object was taken out again",
         [&] {
             // The controlling object is selected and then taken out again, which leaves two plain
             // figures. The command must go by the selection as it stands now, not by what was
             // once in it.
             select({b, a, c});
             scene().selection.unselect(b);
         },
         [] { Command::adjustTargetLayerRange(); }},
        {"cancelled movement dialog",
         [] { Dialog::MovementSettingDialog::presenter = [](Dialog::MovementSettingDialog&) { return false; }; },
         [&] { Command::showMovementSetting(a, position(a).x.get()); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        edit().clearSelection(false);
        test.setUp();
        // Cleared after the setup, and the snapshot follows it too, so that notes, log lines or
        // changes caused by selecting are not blamed on the command.
        log.clear();
        notes.clear();
        const std::string before = snapshot();
        const auto counter = Edit::EditService::editCounter;

        test.run();

        EXPECT_EQ(snapshot(), before);
        // Stricter than having no step: the edit must not even begin. That sets these requests
        // apart from ungrouping without targets, which does raise the counter.
        EXPECT_EQ(Edit::EditService::editCounter, counter);
        EXPECT_EQ(steps(), 0u);
        EXPECT_TRUE(log.ofType("INFO").empty());
        EXPECT_TRUE(notes.empty());
    }
}

}  // namespace
