// Undo: every record kind undone and redone, what a commit keeps, the history limit, the modified flag,
// the text window's undo, and a random series of edits undone to the start and redone to the end.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "edit/EditTestSupport.h"
#include "edit/undo/ColorSettingUndo.h"
#include "edit/undo/EffectUndoUpdate.h"
#include "edit/undo/LayerUndo.h"
#include "edit/undo/ObjectUndo.h"
#include "support/LogCapture.h"
#include "system/Config.h"
#include "system/EventInstance.h"

namespace {

using Edit::UpdateSection;
using ObjectPtr = std::shared_ptr<Edit::Object>;

// Carries no state of its own. Its address tells the event service whose handler is being
// registered.
struct Listener : Event::EventInstance {};

// Every test starts with its own services and an empty undo history. Changes go through command(),
// which records them as one step, while a test that assigns to an object directly is setting up a
// state that the history must not know about.
class Undoing : public ::testing::Test {
protected:
    Undoing() {
        auto& events = services.eventService();
        // The handler logs each announced value in order, so a test can check both how often the
        // modified flag was announced and in which direction.
        events.addListener(events.changeModifiedHandlers, &listener,
                           [this](bool value) { modifiedEvents.push_back(value); });
        // Layers 0 to 5 exist before any test runs. The random series draws its layers with
        // pick(6) and relies on that range.
        scene().ensureLayer(5);
    }

    Edit::EditService& edit() { return services.edit(); }
    Undo::UndoService& undo() { return services.undo(); }
    Edit::Scene& scene() { return services.scene(); }
    // Looked up through the current scene on each call, so after a scene switch it names the other
    // scene's history. In steps the newest step is at index 0, and undone counts how many steps
    // from that end are currently taken back.
    Undo::UndoHistory& history() { return scene().undoHistory; }

    // One edit command: the pattern's steps around the change.
    template <typename F>
    void command(F&& change) {
        // The edit begins before the section opens, and the section is a local of this function.
        // Its destructor closes it after the change has run, and that is when the group is
        // committed. A test can therefore look at the history as soon as command() returns.
        edit().beginEdit();
        UpdateSection section = edit().beginUpdateSection();
        change(section, section.openUndoGroup());
    }
    // The create record is pushed after the object exists, unlike the update records, which have
    // to capture the state before the change. The commands in these tests that place, move or
    // detach objects also set refreshLanes, so that the lanes are brought up to date when the
    // section closes.
    ObjectPtr create(std::int32_t layer, std::int32_t start, std::int32_t end) {
        ObjectPtr object;
        command([&](UpdateSection& section, Undo::UndoService& undo) {
            object = scene().createObject(L"図形", layer, start, end);
            undo.pushObjectCreate(object);
            section.refreshLanes = 1;
        });
        return object;
    }
    void rename(const ObjectPtr& object, const std::wstring& name) {
        command([&](UpdateSection&, Undo::UndoService& undo) {
            // The push must come before the assignment, because it captures the old name. If the
            // new name equals the old one, the commit finds no difference and adds no step.
            undo.pushObjectUpdate(object);
            object->name = name;
        });
    }
    // Undo then redo must give back exactly the state before and after.
    template <typename F>
    void expectUndoRedo(F&& change, const std::string& what) {
        // The whole scene is compared as serialized text, so a side effect on something other than
        // the edited object shows up too.
        const std::string before = EditTest::serialize(scene());
        const std::size_t steps = history().steps.size();
        command(change);
        const std::string after = EditTest::serialize(scene());
        ASSERT_NE(before, after) << what << ": the change changed nothing";
        // The count holds only if nothing is undone on entry, since a commit drops the undone
        // steps. The helper ends with a redo, so calls can follow one another.
        ASSERT_EQ(history().steps.size(), steps + 1) << what;
        undo().undo();
        EXPECT_EQ(EditTest::serialize(scene()), before) << what;
        undo().redo();
        EXPECT_EQ(EditTest::serialize(scene()), after) << what;
    }
    // Gives the object a text effect as one step.
    std::shared_ptr<Effect::EffectBase> makeText(const ObjectPtr& object) {
        // The list is cleared first so that the text effect ends up at index 0, where the return
        // below reads it. The record holds the list as it was before the clearing, which makes
        // this step one of the effect list and not of a text item.
        command([&](UpdateSection&, Undo::UndoService& u) {
            u.pushObjectEffect(object);
            object->effects.clear();
            object->setEffectByName(L"テキスト");
        });
        return object->effects[0];
    }
    static Effect::EffectItemNumber& x(const ObjectPtr& object, std::size_t effect = 0) {
        return *EditTest::as(object->effects[effect]).x;
    }

    // Members are built in the order they are declared and destroyed in reverse, so the registry
    // exists before the services start and is still there when they go.
    EditTest::TestRegistry registry;
    EditTest::Services services;
    Listener listener;
    std::vector<bool> modifiedEvents;
};

TEST_F(Undoing, ObjectRecordsUndoAndRedo) {
    const ObjectPtr object = create(0, 0, 99);
    const ObjectPtr other = create(1, 0, 99);
    // Frames, layer and name change under a single record. Undo has to take the object from layer
    // 2, frames 200 to 250, back to layer 0, frames 0 to 99, in one step.
    expectUndoRedo(
        [&](UpdateSection& s, Undo::UndoService& u) {
            u.pushObjectUpdate(object);
            scene().updateObjectFrameSection(*object, 200, 250);
            scene().setObjectLayer(object, 2);
            object->name = L"移動";
            s.refreshLanes = 1;
        },
        "update");
    // The last redo leaves this object detached, so the cases below work on the other one.
    expectUndoRedo(
        [&](UpdateSection& s, Undo::UndoService& u) {
            u.pushObjectDelete(object);
            object->selected = 0;
            scene().detachObject(*object);
            s.refreshLanes = 1;
        },
        "delete");
    // The record is pushed before both changes. Undo must take back the new section point at 40
    // and also the points given to the x item, since the two belong together.
    expectUndoRedo(
        [&](UpdateSection&, Undo::UndoService& u) {
            u.pushObjectSection(other);
            EditTest::setPoints(x(other), L"直線移動", {0, 10});
            other->insertSection(40, nullptr);
        },
        "section points with the items' points");
    // The group is created inside the command and the object leaves it again on undo, so redo
    // depends on the record to restore the membership.
    expectUndoRedo(
        [&](UpdateSection&, Undo::UndoService& u) {
            auto group = std::make_shared<Edit::Group>();
            u.pushObjectGroup(other);
            other->joinGroup(group);
        },
        "group");
    expectUndoRedo(
        [&](UpdateSection&, Undo::UndoService& u) {
            u.pushObjectEffect(other);
            other->setEffectByName(L"ぼかし");
        },
        "effect list");
    expectUndoRedo(
        [&](UpdateSection&, Undo::UndoService& u) {
            u.pushObjectFlag(other);
            other->clipping = 1;
            other->camera = 0;
        },
        "flags");
    // The control object is prepared in a step of its own, so that the case after it differs from
    // its starting state by the layer range alone.
    const ObjectPtr control = create(3, 0, 50);
    command([&](UpdateSection& s, Undo::UndoService& u) {
        u.pushObjectEffect(control);
        // Clearing the list puts the group control effect at index 0, where the next command looks
        // for its range item.
        control->effects.clear();
        control->setEffectByName(L"グループ制御");
        scene().markObjectChanged(*control);
        s.refreshLanes = 1;
    });
    expectUndoRedo(
        [&](UpdateSection& s, Undo::UndoService& u) {
            u.pushObjectLayerRange(control);
            EditTest::as(control->effects[0]).range->value = 2;
            scene().markObjectChanged(*control);
            s.refreshLanes = 1;
        },
        "layer range");
    // The helper has left the step redone, so the range of 2 is in force here. The lane keeps its
    // own layer count taken from the object's item, and the undo below must update that as well as
    // the item.
    EXPECT_EQ(scene().getLayerLane(3).controlRanges.at(0).layerCount, 2);
    undo().undo();
    EXPECT_EQ(scene().getLayerLane(3).controlRanges.at(0).layerCount, Edit::LayerLane::kAllLayers)
        << "the lane's ranges follow the restored value";
}

// The object and its effect are compared by pointer. A restored copy with equal values would not
// do, because other records in the history refer to the same object.
TEST_F(Undoing, UndoingADeletePutsTheSameObjectBack) {
    const ObjectPtr object = create(2, 10, 20);
    const auto effect = object->effects[0];
    edit().selectObject(object, false);
    command([&](UpdateSection& s, Undo::UndoService& u) {
        u.pushObjectDelete(object);
        scene().selection.unselect(object);
        scene().detachObject(*object);
        s.refreshLanes = 1;
    });
    // Frame 15 lies inside 10 to 20, so the lane finds the object exactly while it is on the
    // timeline.
    EXPECT_EQ(scene().getLayerLane(2).findObject(15), nullptr);
    undo().undo();
    EXPECT_EQ(scene().getLayerLane(2).findObject(15), object);
    EXPECT_EQ(object->effects[0], effect);
    undo().redo();
    EXPECT_EQ(scene().getLayerLane(2).findObject(15), nullptr);
    // Undoing a create takes the object out of the selection too.
    const ObjectPtr created = create(4, 0, 5);
    edit().selectObject(created, false);
    undo().undo();
    // A layer of -1 marks an object that is not on the timeline. The shared pointer held by the
    // test keeps it alive, so its fields can still be read after the undo.
    EXPECT_EQ(created->layer, -1);
    EXPECT_EQ(created->selected, 0);
    EXPECT_TRUE(scene().selection.objects.empty());
}

// The object is off the timeline both before the group and at its commit, so the create record has
// nothing to restore. With its only record dropped the group is empty, and it neither adds a step
// nor announces a modification.
TEST_F(Undoing, ACreateRecordWhoseObjectLeftAgainIsDropped) {
    command([&](UpdateSection& s, Undo::UndoService& u) {
        const ObjectPtr object = scene().createObject(L"図形", 0, 0, 10);
        u.pushObjectCreate(object);
        scene().detachObject(*object);
        s.refreshLanes = 1;
    });
    EXPECT_TRUE(history().steps.empty());
    EXPECT_TRUE(modifiedEvents.empty());
}

TEST_F(Undoing, SectionPointsOfAnUpdateRecordAreKeptOnlyWhenTheyMoved) {
    const ObjectPtr object = create(0, 0, 99);
    // Assigned outside a command, so that 30 is the starting state and no step holds it.
    object->sections = {30};
    command([&](UpdateSection& s, Undo::UndoService& u) {
        u.pushObjectUpdate(object);
        object->sections = {40};
        s.refreshLanes = 1;
    });
    // The first index picks the newest step and the second a record within it. The cast gives
    // access to the typed before state, where a null sections pointer means that the points did
    // not change.
    auto* moved =
        dynamic_cast<Undo::UndoItemTemplate<Edit::Object, Edit::ObjectUndoUpdate>*>(history().steps[0][0].get());
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved->before.sections, nullptr);
    command([&](UpdateSection&, Undo::UndoService& u) {
        u.pushObjectUpdate(object);
        object->name = L"名前";
    });
    auto* renamed =
        dynamic_cast<Undo::UndoItemTemplate<Edit::Object, Edit::ObjectUndoUpdate>*>(history().steps[0][0].get());
    EXPECT_EQ(renamed->before.sections, nullptr) << "equal points are dropped";
    // The first undo takes back the rename and, having no points, leaves 40 in place. The second
    // restores 30 from the record that does hold them.
    undo().undo();
    undo().undo();
    EXPECT_EQ(object->sections, (std::vector<std::int32_t>{30}));
    EXPECT_EQ(object->name, L"");
}

TEST_F(Undoing, EffectRecordsKeepOnlyChangedItems) {
    const ObjectPtr object = create(0, 0, 99);
    // Added outside a command, as the third effect of the object, so the newest step below holds
    // nothing but the value change.
    object->setEffectByName(L"ぼかし");
    const auto filter = object->effects[2];
    command([&](UpdateSection&, Undo::UndoService& u) {
        // All three effects are recorded although only the last one changes. The commit compares
        // each with its captured state and drops the two that stayed equal.
        for (const auto& effect : object->effects) u.pushEffectUpdate(effect);
        x(object, 2).setValue(12.0, 0);
    });
    ASSERT_EQ(history().steps.front().size(), 1u) << "one record: the changed effect";
    auto* record = dynamic_cast<Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>*>(
        history().steps[0][0].get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->target, filter);
    ASSERT_EQ(record->before.items.size(), filter->items.size());
    // The copies keep the positions of the effect's items, with null for an unchanged item, so
    // index i means the same item in the record and in the effect.
    for (std::size_t i = 0; i < filter->items.size(); ++i) {
        const bool changedItem = filter->items[i] == EditTest::as(filter).x.get();
        EXPECT_EQ(record->before.items[i] != nullptr, changedItem) << "before copy of item " << i;
        EXPECT_EQ(record->after.items[i] != nullptr, changedItem) << "after copy of item " << i;
    }
    undo().undo();
    EXPECT_EQ(x(object, 2).pointValue(0), 0.0);
    EXPECT_EQ(filter->changed, 1) << "the effect learns that its items changed";
    undo().redo();
    EXPECT_EQ(x(object, 2).pointValue(0), 12.0);

    // The disable flag alone: a record without item copies that restores only the flag.
    x(object, 2).setValue(3.0, 0);
    command([&](UpdateSection&, Undo::UndoService& u) {
        u.pushEffectUpdate(filter);
        filter->disable = 1;
    });
    record = dynamic_cast<Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>*>(
        history().steps[0][0].get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->before.items[0], nullptr);
    // Changed after the commit and behind the history's back. If undo wrote back a copy of this
    // item, the value would read 3.0 afterwards.
    x(object, 2).setValue(4.0, 0);
    undo().undo();
    EXPECT_EQ(filter->disable, 0);
    EXPECT_EQ(x(object, 2).pointValue(0), 4.0) << "items without a copy are left alone";
}

TEST_F(Undoing, AChangedItemCountFailsClearly) {
    const ObjectPtr object = create(0, 0, 99);
    // The effect belongs to no object. The record needs only the effect itself, which keeps the
    // rest of the scene out of this failure.
    auto effect = std::make_shared<EditTest::TestEffect>(EditTest::EffectDeclaration{L"ぼかし"});
    edit().beginEdit();
    try {
        UpdateSection section = edit().beginUpdateSection();
        section.openUndoGroup().pushEffectUpdate(effect);
        // The record captured one more item than the effect has at commit. The commit runs when
        // the section leaves the try block, so the exception comes from that scope end and not
        // from this statement.
        effect->items.pop_back();
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("different number of items."), std::string::npos);
    }
    // Getting the lock shows that the failed commit released it. It has to be given back at once,
    // or the fixture would go on holding it.
    EXPECT_TRUE(edit().editLock.try_lock()) << "the lock is free after the failed commit";
    edit().editLock.unlock();
    EXPECT_FALSE(undo().isGroupOpen());
}

// A record whose commit fails is dropped, but the change its command made is in the project: the other
// records still make an undoable step, and a close must ask before the change is lost.
TEST_F(Undoing, ACommitThatFailsKeepsTheOtherRecordsAndMarksTheProjectModified) {
    // With the rename, one record fails and the other must still become a step. Without it no
    // record is left, so the step count stays the same, but the modified flag must be raised in
    // both passes.
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "with a rename" : "the failing record alone");
        const ObjectPtr object = create(0, 0, 99);
        object->name = L"";
        auto effect = std::make_shared<EditTest::TestEffect>(EditTest::EffectDeclaration{L"ぼかし"});
        // Creating the object has already raised the flag. It is lowered and the log emptied so
        // that the single announcement expected below can only come from the failing commit.
        undo().setModified(false);
        modifiedEvents.clear();
        const std::size_t steps = history().steps.size();
        std::string message;
        edit().beginEdit();
        try {
            UpdateSection section = edit().beginUpdateSection();
            Undo::UndoService& u = section.openUndoGroup();
            u.pushEffectUpdate(effect);
            if (renamed) u.pushObjectUpdate(object);
            effect->items.pop_back();
            if (renamed) object->name = L"renamed";
            // Closed explicitly, so the commit and its exception happen at this call.
            section.close();
        } catch (const std::exception& error) {
            message = error.what();
        }
        EXPECT_NE(message.find("different number of items."), std::string::npos) << message;
        EXPECT_TRUE(undo().modified);
        EXPECT_EQ(modifiedEvents, (std::vector<bool>{true}));
        EXPECT_FALSE(undo().isGroupOpen());
        if (!renamed) {
            EXPECT_EQ(history().steps.size(), steps);
            continue;
        }
        ASSERT_EQ(history().steps.size(), steps + 1);
        EXPECT_EQ(history().steps.front().size(), 1u) << "the failed record is dropped";
        // The step that survives must be a working one, so the rename is undone and redone as
        // usual.
        undo().undo();
        EXPECT_EQ(object->name, L"");
        undo().redo();
        EXPECT_EQ(object->name, L"renamed");
    }
}

TEST_F(Undoing, TextUndoActsOnlyOnAStepOfThatText) {
    const ObjectPtr object = create(0, 0, 99);
    const auto effect = makeText(object);
    Effect::EffectItemText& text = *EditTest::as(effect).text;
    // The starting text is assigned outside a command, so the only text step is the insertion that
    // follows.
    text.text = L"Hello, world";
    command([&](UpdateSection&, Undo::UndoService& u) {
        u.pushEffectUpdate(effect);
        text.text = L"Hello, brave world";
    });
    auto* record = dynamic_cast<Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>*>(
        history().steps[0][0].get());
    ASSERT_NE(record, nullptr);
    // The texts share the prefix "Hello, " and the suffix "world". Between them the old text has
    // nothing left and the new one has "brave ", so undo has to join the kept middle with the
    // parts still in the live text.
    const auto& after = dynamic_cast<const Effect::EffectItemText&>(*record->after.items[1]);
    EXPECT_EQ(after.text, L"brave ") << "the copies keep only the changed middle";

    EXPECT_TRUE(Undo::UndoService::isSingleEffectItemStep(history().steps[0], &text));
    EXPECT_FALSE(Undo::UndoService::isSingleEffectItemStep(history().steps[0], EditTest::as(effect).x.get()));
    // The step changed the text item, so a request made for the x item must not run it.
    undo().undoText(EditTest::as(effect).x.get());
    EXPECT_EQ(history().undone, 0u) << "another item: nothing";
    undo().undoText(&text);
    EXPECT_EQ(text.text, L"Hello, world");
    EXPECT_EQ(history().undone, 1u);
    // The next step to undo is now the one from makeText. It recorded an effect list, so it is no
    // step of this text and the undone count stays at 1.
    undo().undoText(&text);
    EXPECT_EQ(history().undone, 1u) << "the step before changed the effect list";
    undo().redoText(&text);
    EXPECT_EQ(text.text, L"Hello, brave world");
    EXPECT_EQ(history().undone, 0u);
}

// A parameter read as "nan" (an odd project file) is still the value its copy holds: an unchanged item
// keeps no copy, so a step of another item stays that item's alone, a no-op records nothing, and the text
// window's undo key still acts on its text.
TEST_F(Undoing, AnItemReadWithANanParameterCountsAsUnchanged) {
    const ObjectPtr object = create(0, 0, 99);
    const auto effect = makeText(object);
    Effect::EffectItemText& text = *EditTest::as(effect).text;
    Effect::EffectItemNumber& number = *EditTest::as(effect).x;
    // Both spellings are tried, with and without a sign. A NaN is unequal to itself, so a plain
    // comparison of the parameter with its copy would report a change each time.
    for (const char* read : {"0,10,ランダム移動,0|nan", "0,10,ランダム移動,0|-nan"}) {
        SCOPED_TRACE(read);
        number.fromString(read);
        ASSERT_EQ(number.params.size(), 1u);
        const std::size_t steps = history().steps.size();
        // The number of steps that survive the next real commit. In the second pass the history
        // holds 3 steps with 1 undone, so live is 2, and the commit replaces the undone step and
        // gives 3 again.
        const std::size_t live = steps - history().undone;
        // An effect recorded and left untouched must not become a step. In the second pass it must
        // also leave the undone step in place, which is why the full count is compared.
        command([&](UpdateSection&, Undo::UndoService& u) { u.pushEffectUpdate(effect); });
        EXPECT_EQ(history().steps.size(), steps) << "nothing changed: no step";
        text.text = L"ab";
        command([&](UpdateSection&, Undo::UndoService& u) {
            u.pushEffectUpdate(effect);
            text.text = L"abc";
        });
        ASSERT_EQ(history().steps.size(), live + 1);
        EXPECT_TRUE(Undo::UndoService::isSingleEffectItemStep(history().steps[0], &text));
        undo().undoText(&text);
        EXPECT_EQ(text.text, L"ab");
        // Undoing the text must leave the number item alone, including the parameter that was read
        // as NaN.
        EXPECT_EQ(number.params.size(), 1u);
    }
}

// The text window's own undo runs the step like any undo, but of the setting windows only the text window
// takes its target again: the others would lose what the user is looking at for a change they do not show.
TEST_F(Undoing, TheTextWindowsUndoRefreshesOnlyTheTextWindow) {
    const ObjectPtr object = create(0, 0, 99);
    const auto effect = makeText(object);
    Effect::EffectItemText& text = *EditTest::as(effect).text;
    command([&](UpdateSection&, Undo::UndoService& u) {
        u.pushEffectUpdate(effect);
        text.text = L"abc";
    });
    std::vector<std::string> refreshed;
    EditTest::NotingSettingWindow window(refreshed);
    edit().addSettingRefresh(&window);
    ::Test::LogCapture capture;
    const std::vector<std::string> textOnly{"refreshTextSetting"};
    // Each entry pairs the expected log message with the call that produces it. The order matters,
    // because the redo needs the step that the undo has just taken back.
    const std::vector<std::pair<const char*, std::function<void()>>> replays{
        {"UndoText: 1", [&] { undo().undoText(&text); }},
        {"Redo: 1", [&] { undo().redoText(&text); }},
    };
    for (const auto& [message, replay] : replays) {
        refreshed.clear();
        capture.clear();
        // The counter is static and keeps running across edits and tests, so only its increase is
        // compared. One replay must count as exactly one edit.
        const std::uint64_t counter = Edit::EditService::editCounter;
        replay();
        EXPECT_EQ(refreshed, textOnly) << message;
        EXPECT_EQ(Edit::EditService::editCounter, counter + 1) << message;
        ASSERT_EQ(capture.count("INFO"), 1u) << message;
        EXPECT_EQ(capture.ofType("INFO")[0].message, message);
    }
    // The log is cleared at the start of each pass, so what remains here comes from the redo, the
    // last one to run.
    EXPECT_EQ(capture.ofType("INFO")[0].place, "Undo::UndoService::redoText");
    EXPECT_EQ(text.text, L"abc");
    refreshed.clear();
    undo().undo();
    EXPECT_NE(refreshed, textOnly) << "the menu's undo refreshes every window the change concerns";
    EXPECT_EQ(text.text, L"");
    // The window and its list are locals of this test, while the edit service belongs to the
    // fixture and lives longer, so it must not keep the pointer.
    edit().removeSettingRefresh(&window);
}

// Each scene keeps its own steps and undone count; the service works on the current scene's.
TEST_F(Undoing, EachSceneKeepsItsOwnHistory) {
    const ObjectPtr root = create(0, 0, 10);
    rename(root, L"a");
    // Leaves one undone step behind in the first scene. If the scenes shared a history, the
    // commits in the second scene would drop it.
    undo().undo();
    Edit::Scene* const first = &scene();
    // Switches scenes inside an edit section but opens no undo group, so the switch itself adds no
    // step to either history.
    const auto show = [&](std::uint32_t id) {
        edit().beginEdit();
        UpdateSection section = edit().beginUpdateSection();
        section.notifySceneChanged = 1;
        edit().switchScene(id, true);
    };
    show(1);
    ASSERT_NE(&scene(), first);
    EXPECT_EQ(undo().history, &scene().undoHistory);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(undo().canRedo());
    // The fixture prepared layers only for the scene it started with, so this one needs its layer
    // before an object can be placed.
    scene().ensureLayer(0);
    const ObjectPtr other = create(0, 0, 10);
    rename(other, L"b");
    EXPECT_EQ(scene().undoHistory.steps.size(), 2u);
    show(0);
    ASSERT_EQ(&scene(), first);
    EXPECT_EQ(history().undone, 1u) << "the undone count stays with its scene";
    EXPECT_EQ(history().steps.size(), 2u) << "a commit in another scene drops no redo tail here";
    // The redo replays the step of the first scene only. The object in the other scene keeps the
    // name it was given there.
    undo().redo();
    EXPECT_EQ(root->name, L"a");
    EXPECT_EQ(other->name, L"b");
}

// The handlers that an undo's closing section calls may run commands of their own: the step one of them
// commits is a new change after the undo or redo, which drops the redo tail and is itself undone next.
TEST_F(Undoing, AChangeMadeByAHandlerOfTheUndoIsTheNewestStep) {
    const ObjectPtr object = create(0, 0, 10);
    const ObjectPtr other = create(1, 0, 10);
    rename(object, L"a");
    bool armed = false;
    Listener handler;
    auto& events = services.eventService();
    events.addListener(events.updateObjectHandlers, &handler, [&](std::shared_ptr<Edit::Object>&) {
        if (!armed) return;
        // Disarmed before the rename, since the handler's own command may raise the same event and
        // would otherwise start another rename.
        armed = false;
        rename(other, other->name + L"+");
    });
    // Armed only after the setup, so the renames and creations above do not set the handler off.
    armed = true;
    undo().undo();
    EXPECT_EQ(object->name, L"");
    EXPECT_EQ(other->name, L"+");
    // The undo first counts the rename of the object as undone. The handler then commits a step of
    // its own, which drops that rename and brings the count back to 0.
    EXPECT_EQ(history().undone, 0u) << "the undone rename went with the redo tail";
    EXPECT_FALSE(undo().canRedo());
    undo().undo();
    EXPECT_EQ(other->name, L"") << "the handler's change is undone first";
    EXPECT_EQ(object->name, L"");

    // The handler is not armed here, so this pair only replays its earlier step and leaves it
    // undone for the armed redo below.
    undo().redo();
    ASSERT_EQ(other->name, L"+");
    undo().undo();
    armed = true;
    undo().redo();
    // The redo restores one plus sign and the handler adds the second in a new step. The two undos
    // that follow take them off one at a time.
    EXPECT_EQ(other->name, L"++");
    EXPECT_EQ(history().undone, 0u);
    EXPECT_FALSE(undo().canRedo());
    undo().undo();
    EXPECT_EQ(other->name, L"+") << "the handler's step, then the redone one";
    undo().undo();
    EXPECT_EQ(other->name, L"");
}

// A step whose record fails to restore stays where it was, to be offered again.
TEST_F(Undoing, AStepThatFailsToReplayIsOfferedAgain) {
    const ObjectPtr object = create(0, 0, 99);
    const auto effect = object->effects[0];
    command([&](UpdateSection&, Undo::UndoService& u) {
        u.pushEffectUpdate(effect);
        x(object).setValue(5.0, 0);
    });
    Effect::EffectItem* last = effect->items.back();
    // One item fewer than the record captured makes the restore throw. The list holds plain
    // pointers, so the item itself stays alive and the same pointer can be put back later.
    effect->items.pop_back();
    EXPECT_THROW(undo().undo(), std::exception);
    // The count moves only once a step has been replayed. Had it moved before the failure, the
    // step would be counted as undone while its value of 5.0 was still in place.
    EXPECT_EQ(history().undone, 0u);
    EXPECT_TRUE(undo().canUndo());
    effect->items.push_back(last);
    undo().undo();
    EXPECT_EQ(x(object).pointValue(0), 0.0);
    EXPECT_EQ(history().undone, 1u);
    effect->items.pop_back();
    EXPECT_THROW(undo().redo(), std::exception);
    EXPECT_EQ(history().undone, 1u);
    // The effect is made whole again, so that the fixture is taken down with the item back in its
    // list.
    effect->items.push_back(last);
}

TEST_F(Undoing, LayerRecordsUndoAndRedo) {
    for (std::int32_t layer = 0; layer < 3; ++layer) create(layer, 0, 10);
    // The settings object is held by pointer and stays the same while its layer changes position,
    // so the move record below can still be built from it.
    const auto settings = scene().getLayerLane(1).layer;
    expectUndoRedo(
        [&](UpdateSection&, Undo::UndoService& u) {
            u.pushLayerUpdate(settings);
            settings->name = L"音楽";
            settings->volume = 50.0f;
            settings->lock = 1;
        },
        "settings");
    // The layer header's move: its record, captured before the move.
    expectUndoRedo(
        [&](UpdateSection& s, Undo::UndoService& u) {
            auto record = std::make_unique<Undo::UndoItemTemplate<Edit::Layer, Edit::LayerUndoMove>>(settings);
            // Has to run before moveLayer, as it reads the position that undo must go back to.
            record->captureBefore();
            u.push(std::move(record));
            scene().moveLayer(1, 2);
            s.refreshLanes = 1;
        },
        "move");
    // Inserting a layer (captured as not in the scene before).
    expectUndoRedo(
        [&](UpdateSection& s, Undo::UndoService& u) {
            const auto inserted = scene().insertLayer(0, nullptr);
            inserted->name = L"新規";
            auto record = std::make_unique<Undo::UndoItemTemplate<Edit::Layer, Edit::LayerUndoCreateDelete>>(inserted);
            // The record can be built only once the layer exists, and capturing then would find it
            // in the scene. The index is therefore set by hand to -1, the value for a layer that
            // is not there.
            record->before.index = -1;
            u.push(std::move(record));
            s.refreshLanes = 1;
        },
        "insert");
    // Deleting a layer with its objects: the objects' records first, so that undo restores the layer first.
    expectUndoRedo(
        [&](UpdateSection& s, Undo::UndoService& u) {
            // This refers to the live lane. All records are taken from it before deleteLayer runs,
            // and the loop only records the objects without detaching them, so the list does not
            // change while it is walked.
            const Edit::LayerLane& lane = scene().getLayerLane(1);
            for (const auto& object : lane.objects) u.pushObjectDelete(object);
            auto record =
                std::make_unique<Undo::UndoItemTemplate<Edit::Layer, Edit::LayerUndoCreateDelete>>(lane.layer);
            record->captureBefore();
            u.push(std::move(record));
            scene().deleteLayer(1);
            s.refreshLanes = 1;
        },
        "delete");
}

TEST_F(Undoing, ColorSettingRecords) {
    struct ColorWindow : Component::ColorSettingUndoTarget {
        void getUndoColors(Component::ColorValue& c, Component::ColorValue& p) const override {
            c = current;
            p = previous;
        }
        void setUndoColors(const Component::ColorValue& c, const Component::ColorValue& p) override {
            current = c;
            previous = p;
        }
        Component::ColorValue current{1, 0, 0, 1}, previous{0, 0, 0, 1};
    };
    auto window = std::make_unique<ColorWindow>();
    // The colour window records outside a section and commits itself.
    undo().beginGroup();
    undo().pushColorSetting(*window);
    window->current = {0, 1, 0, 1};
    undo().commit();
    ASSERT_EQ(history().steps.size(), 1u);
    undo().undo();
    EXPECT_EQ(window->current, (Component::ColorValue{1, 0, 0, 1}));
    undo().redo();
    EXPECT_EQ(window->current, (Component::ColorValue{0, 1, 0, 1}));
    // A NaN compares as a change.
    undo().beginGroup();
    // Set before the push, so the captured and the current state hold the same NaN. The step is
    // recorded all the same, because the NaN compares unequal to itself.
    window->previous[0] = std::numeric_limits<float>::quiet_NaN();
    undo().pushColorSetting(*window);
    undo().commit();
    EXPECT_EQ(history().steps.size(), 2u);
    // Records that outlive the window do nothing.
    window.reset();
    // Both steps still run and count as undone, but their records find no window to restore and
    // must not touch the destroyed one.
    undo().undo();
    undo().undo();
    EXPECT_EQ(history().undone, 2u);
}

TEST_F(Undoing, AStepThatChangedNothingLeavesNoTrace) {
    const ObjectPtr object = create(0, 0, 10);
    rename(object, L"a");
    rename(object, L"b");
    undo().setModified(false);
    modifiedEvents.clear();
    undo().undo();
    ASSERT_EQ(history().undone, 1u);
    undo().setModified(false);  // saved after the undo
    // The undo has brought the name back to "a", so this commit finds no difference. It must
    // neither drop the undone step nor raise the flag lowered just before.
    rename(object, L"a");       // the same name again
    EXPECT_EQ(history().undone, 1u) << "the redo tail stays";
    EXPECT_TRUE(undo().canRedo());
    EXPECT_FALSE(undo().modified);
    undo().undo();
    rename(object, L"c");
    EXPECT_EQ(history().undone, 0u) << "both undone steps are gone";
    EXPECT_TRUE(undo().canUndo());
    EXPECT_FALSE(undo().canRedo());
    // Creating the object and three commands that took effect leave 2 steps. The renames to "a"
    // and "b" were both undone when the rename to "c" dropped them, so the creation and the new
    // rename remain.
    EXPECT_EQ(history().steps.size(), 2u);
}

// One group records a target again after it changed (an edit applied step by step, and what an effect
// fits to each step): only where the group began counts. Back where it began, the target leaves no step;
// changed, undo gives back the state from before the group, not one from midway.
TEST_F(Undoing, ATargetRecordedAgainInOneGroupUndoesToWhereTheGroupBegan) {
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed as well" : "back to its length");
        const ObjectPtr object = create(0, 0, 59);
        const std::size_t steps = history().steps.size();
        command([&](UpdateSection& s, Undo::UndoService& u) {
            u.pushObjectUpdate(object);
            scene().updateObjectFrameSection(*object, 0, 599);
            // The second push comes while the object ends at 599. Taking that as a new before
            // state would make undo restore the longer object, and would make the return to 59
            // look like a change.
            u.pushObjectUpdate(object);
            scene().updateObjectFrameSection(*object, 0, 59);
            if (renamed) object->name = L"fitted";
            s.refreshLanes = 1;
        });
        EXPECT_EQ(history().steps.size(), steps + (renamed ? 1 : 0));
        // Without the rename there is no step of this group, and an undo would take back the
        // creation of the object instead.
        if (renamed) undo().undo();
        EXPECT_EQ(object->end, 59);
        EXPECT_EQ(object->name, L"");
    }
}

TEST_F(Undoing, TheModifiedFlagIsAnnouncedOncePerSeries) {
    const ObjectPtr object = create(0, 0, 10);
    for (const wchar_t* name : {L"a", L"b", L"c"}) rename(object, name);
    // The creation raises the flag and announces it. The three renames find it raised already and
    // stay silent.
    EXPECT_EQ(modifiedEvents, (std::vector<bool>{true}));
    undo().setModified(false);
    undo().setModified(false);
    rename(object, L"d");
    // The second lowering changes nothing and is not announced, so the log gains one false, and
    // then one true from the next rename.
    EXPECT_EQ(modifiedEvents, (std::vector<bool>{true, false, true}));
}

// An undo or a redo after a save changes the project from what the file holds: closing must ask, or the
// file keeps the change the user took back.
TEST_F(Undoing, UndoAndRedoAfterASaveMarkTheProjectModified) {
    const ObjectPtr object = create(0, 0, 10);
    rename(object, L"a");
    undo().setModified(false);
    // The log is emptied after the flag is lowered. The first entry therefore comes from the undo,
    // the second from the lowering that stands for a save, and the third from the redo.
    modifiedEvents.clear();
    undo().undo();
    EXPECT_TRUE(undo().modified);
    undo().setModified(false);
    undo().redo();
    EXPECT_TRUE(undo().modified);
    EXPECT_EQ(modifiedEvents, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(object->name, L"a");
}

// A step that fails half-way has already put back what its earlier records restored: the project differs
// from the saved file all the same, so a close must still ask.
TEST_F(Undoing, AnUndoThatFailsHalfWayStillMarksTheProjectModified) {
    const ObjectPtr object = create(0, 0, 99);
    const auto effect = object->effects[0];
    // Undone newest first: the rename is put back before the effect record fails.
    command([&](UpdateSection&, Undo::UndoService& u) {
        u.pushEffectUpdate(effect);
        u.pushObjectUpdate(object);
        x(object).setValue(5.0, 0);
        object->name = L"renamed";
    });
    undo().setModified(false);
    modifiedEvents.clear();
    Effect::EffectItem* last = effect->items.back();
    effect->items.pop_back();
    EXPECT_THROW(undo().undo(), std::exception);
    // Put back before the assertions, since a failing ASSERT leaves the test at once and the
    // effect would stay an item short.
    effect->items.push_back(last);
    ASSERT_EQ(object->name, L"") << "the rename was not put back before the failure";
    EXPECT_TRUE(undo().modified);
    EXPECT_EQ(modifiedEvents, (std::vector<bool>{true}));
}

TEST_F(Undoing, TheHistoryKeepsUndoMaxSteps) {
    const ObjectPtr object = create(0, 0, 10);
    undo().undoMax = 3;
    for (const wchar_t* name : {L"1", L"2", L"3", L"4", L"5"}) rename(object, name);
    ASSERT_EQ(history().steps.size(), 3u);
    for (int i = 0; i < 5; ++i) undo().undo();
    // The creation and five renames make 6 steps, of which "3", "4" and "5" are kept. Undoing
    // these leads back to "2", and the remaining two of the five undo calls find nothing to do.
    EXPECT_EQ(object->name, L"2") << "the three newest steps";
    for (std::int32_t limit : {0, -4}) {
        undo().undoMax = limit;
        undo().setModified(false);
        modifiedEvents.clear();
        // The limit serves as the name too. Neither "0" nor "-4" equals the current name, so each
        // pass makes a real change.
        rename(object, std::to_wstring(limit));
        EXPECT_TRUE(history().steps.empty());
        EXPECT_EQ(history().undone, 0u);
        EXPECT_FALSE(undo().canUndo());
        EXPECT_EQ(modifiedEvents, (std::vector<bool>{true})) << "the change still counts";
    }
}

TEST_F(Undoing, NothingToUndoDoesNothing) {
    ::Test::LogCapture capture;
    const std::uint64_t counter = Edit::EditService::editCounter;
    undo().undo();
    undo().redo();
    // A null item is allowed here. With no step in the history the call must return without
    // starting an edit or writing to the log.
    undo().undoText(nullptr);
    undo().redoText(nullptr);
    EXPECT_EQ(Edit::EditService::editCounter, counter);
    EXPECT_EQ(capture.count("INFO"), 0u);
    const ObjectPtr object = create(0, 0, 10);
    capture.clear();
    undo().undo();
    ASSERT_EQ(capture.count("INFO"), 1u);
    EXPECT_EQ(capture.ofType("INFO")[0].place, "Undo::UndoService::undo");
    EXPECT_EQ(capture.ofType("INFO")[0].message, "Undo: 1");
    undo().redo();
    // The log was not cleared after the undo, so the redo's message is the second entry.
    EXPECT_EQ(capture.ofType("INFO")[1].message, "Redo: 1");
}

TEST(UndoSettings, UndoMaxComesFromTheConfiguration) {
    // The configuration and the event service are set up first and outlive the undo service, which
    // reads its limit when created and writes it back when released at the end of the inner block.
    System::Config::DocumentReference document;
    document.get().loadMemory("[Undo]\nUndoMax=3\n");
    System::Singleton<Event::EventService> events;
    {
        System::Singleton<Undo::UndoService> undo;
        Undo::UndoService& service = *System::Singleton<Undo::UndoService>::instance();
        EXPECT_EQ(service.undoMax, 3);
        service.undoMax = 7;
    }
    EXPECT_EQ(document.get().findOrAddValue("Undo", "UndoMax").toInt(), 7) << "written back when released";
}

TEST_F(Undoing, ARandomSeriesUndoesToTheStartAndRedoesToTheEnd) {
    // The seed is fixed and the generator's output is laid down by the standard, so a failing
    // series can be repeated exactly.
    std::mt19937 random(20240611);
    // A plain remainder is used because the standard's distributions may give different numbers
    // with different libraries. The argument must be at least 1.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<ObjectPtr> live;
    for (int i = 0; i < 6; ++i) live.push_back(create(i % 3, i * 100, i * 100 + 50));
    // High enough for every step of the series. If old steps were cut off, undoing could not reach
    // the starting state.
    undo().undoMax = 1000;
    const std::string start = EditTest::serialize(scene());
    const std::size_t startSteps = history().steps.size();

    // Whether the frames are free on the layer apart from the object itself.
    const auto isFree = [&](std::int32_t layer, std::int32_t from, std::int32_t to, const Edit::Object* self) {
        // Both ends of a range belong to it, so touching at one frame counts as an overlap. An
        // object at 0 to 50 blocks a request for 25 to 45, because 0 <= 45 and 25 <= 50.
        for (const auto& other : scene().getLayerLane(layer).objects)
            if (other.get() != self && other->layer == layer && other->start <= to && from <= other->end) return false;
        return true;
    };
    int made = 0;
    for (int n = 0; n < 120; ++n) {
        // Deleted objects stay in live with a layer below 0, because an undo would need the same
        // objects. They are filtered out here so that a command only works on what is on the
        // timeline.
        std::vector<ObjectPtr> onTimeline;
        for (const auto& object : live)
            if (object->layer >= 0) onTimeline.push_back(object);
        if (onTimeline.empty()) continue;
        const ObjectPtr target = onTimeline[static_cast<std::size_t>(pick(static_cast<int>(onTimeline.size())))];
        switch (pick(9)) {
            case 0: {
                const std::int32_t layer = pick(6), from = pick(40) * 25;
                if (!isFree(layer, from, from + 20, nullptr)) break;
                live.push_back(create(layer, from, from + 20));
                ++made;
                break;
            }
            case 1:
                command([&](UpdateSection& s, Undo::UndoService& u) {
                    u.pushObjectDelete(target);
                    scene().detachObject(*target);
                    s.refreshLanes = 1;
                });
                break;
            case 2: {
                const std::int32_t layer = pick(6), from = pick(40) * 25, length = 10 + pick(40);
                // The object's own frames are ignored, so it may be moved to a place that overlaps
                // its present one.
                if (!isFree(layer, from, from + length, target.get())) break;
                command([&](UpdateSection& s, Undo::UndoService& u) {
                    u.pushObjectUpdate(target);
                    scene().updateObjectFrameSection(*target, from, from + length);
                    if (layer != target->layer) scene().setObjectLayer(target, layer);
                    s.refreshLanes = 1;
                });
                break;
            }
            case 3:
                rename(target, L"n" + std::to_wstring(n));
                break;
            case 4:
                command([&](UpdateSection&, Undo::UndoService& u) {
                    for (const auto& effect : target->effects) u.pushEffectUpdate(effect);
                    x(target).setValue(pick(1000) / 10.0, 0);
                    // The flag flips each time, so the command leaves a step even if the value
                    // drawn equals the current one.
                    target->effects[0]->disable ^= 1;
                });
                break;
            case 5:
                command([&](UpdateSection&, Undo::UndoService& u) {
                    u.pushObjectSection(target);
                    // For an object at 0 to 50 this gives 1 to 49, strictly between its ends. The
                    // max keeps the argument of pick at 1 or more for very short objects.
                    const std::int32_t at = target->start + 1 + pick(std::max(1, target->end - target->start - 1));
                    // If no point can be added, the recorded object stays as it was and the
                    // command leaves no step.
                    if (target->canAddSection(at)) target->insertSection(at, nullptr);
                });
                break;
            case 6:
                command([&](UpdateSection&, Undo::UndoService& u) {
                    u.pushObjectEffect(target);
                    target->setEffectByName(pick(2) ? L"ぼかし" : L"色調補正");
                });
                break;
            case 7:
                command([&](UpdateSection&, Undo::UndoService& u) {
                    // The partner may be the target itself. The object is then recorded twice in
                    // one group and its groupControl flips twice, ending where it began, and undo
                    // must still restore the state from before the command.
                    const ObjectPtr partner =
                        onTimeline[static_cast<std::size_t>(pick(static_cast<int>(onTimeline.size())))];
                    auto group = std::make_shared<Edit::Group>();
                    for (const auto& member : {target, partner}) {
                        u.pushObjectGroup(member);
                        u.pushObjectFlag(member);
                        member->joinGroup(group);
                        member->groupControl ^= 1;
                    }
                });
                break;
            case 8:
                command([&](UpdateSection&, Undo::UndoService& u) {
                    const auto layer = scene().getLayerLane(pick(6)).layer;
                    u.pushLayerUpdate(layer);
                    layer->hide ^= 1;
                    layer->x += 5;
                });
                break;
        }
    }
    const std::string end = EditTest::serialize(scene());
    // Some rounds place nothing or change nothing, so the number of steps is read from the history
    // and not taken from the loop count.
    const std::size_t steps = history().steps.size() - startSteps;
    // Guards against a series in which hardly anything happened, where the comparisons below would
    // prove little.
    ASSERT_GT(steps, 60u);
    EXPECT_GT(made, 0);
    // Exactly the steps of the series are undone. One more would take back the last of the six
    // objects created before the starting state was stored.
    for (std::size_t i = 0; i < steps; ++i) undo().undo();
    EXPECT_EQ(EditTest::serialize(scene()), start);
    for (std::size_t i = 0; i < steps; ++i) undo().redo();
    EXPECT_EQ(EditTest::serialize(scene()), end);
}

}  // namespace
