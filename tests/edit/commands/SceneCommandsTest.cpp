// The scene commands: switching, creating, renaming, settings, duplicating, deleting, copy and paste, the
// display history walk, scene files; and the scene menu, the information text and the selection queries.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "edit/ProjectTestSupport.h"
#include "edit/commands/SceneMenu.h"
#include "edit/commands/SceneQuery.h"
#include "window/model/PopupMenu.h"

namespace {

using Platform::Ui::MessageBoxResult;
using ProjectTest::Fixture;

// Runs the scene commands on a project that starts with a single root scene, id 0. A test puts
// further scenes straight into the project's table, calls a command through scenes(), then reads
// the result back from the project, the edit service and the undo service, which must agree on the
// current scene. Questions and file dialogs are answered by script: the answer has to be queued
// before the command runs, and the boxes or requests are collected afterwards. The helpers below
// bypass the commands, so their changes neither switch the scene nor mark the project modified.
class SceneCommands : public Fixture {
protected:
    // Scenes made directly in the table with orders 1, 2, ...
    std::shared_ptr<Edit::Scene> addScene(std::uint32_t id, const std::wstring& name) {
        // Going to the table instead of createScene leaves scene 0 current, so a test decides
        // itself when the switch happens.
        auto scene = project().findOrCreateScene(id);
        scene->name = name;
        return scene;
    }
    // Adds an object of ten frames on layer 0. The end frame is inclusive, so start 5 gives frames
    // 5 to 14.
    void addObject(Edit::Scene& scene, std::int32_t start) {
        scene.createObject(L"図形", 0, start, start + 9);
        // The tests find objects through getLayerLane and read lastUsedLayer, so the lanes are
        // brought up to date after the direct edit.
        scene.updateLayerLanes();
    }
    // Gives the ids in display order, not in id order: a scene 3 placed before scene 2 reads as 0,
    // 1, 3, 2.
    std::vector<std::uint32_t> listIds() {
        std::vector<std::uint32_t> ids;
        for (const auto& scene : project().getSceneList()) ids.push_back(scene->id);
        return ids;
    }
    std::vector<int> sceneEvents;
    // Appends each scene change event to sceneEvents. Call it before the action under test, since
    // events fired earlier are not recorded.
    void listenScenes() {
        auto& events = services->eventService();
        events.addListener(events.changeSceneHandlers, commands.get(), [this](int id) { sceneEvents.push_back(id); });
    }
};

TEST_F(SceneCommands, SetCurrentSceneSwitchesSceneHistoryAndUndoTogether) {
    addScene(1, L"A");
    listenScenes();
    // The counter is static and carries over from earlier edits, so only its difference says
    // something.
    const auto before = Edit::EditService::editCounter;
    scenes().setCurrentScene(1);
    EXPECT_EQ(project().displaySceneId, 1u);
    EXPECT_EQ(edit().currentScene, project().findScene(1));
    // Undo has to work on the history of the scene now shown. If the service kept the old pointer,
    // an undo here would change scene 0.
    EXPECT_EQ(services->undo().history, &current().undoHistory);
    // The newest scene is at the front; the root is already in the history before the first
    // switch.
    EXPECT_EQ(project().displayHistory, (std::deque<std::uint32_t>{1, 0}));
    EXPECT_EQ(Edit::EditService::editCounter, before + 1);
    // One switch sends exactly one event, carrying the new scene's id.
    EXPECT_EQ(sceneEvents, (std::vector<int>{1}));
}

TEST_F(SceneCommands, CreateSceneTakesTheReferencePlaceAndBecomesCurrent) {
    addScene(1, L"A");
    addScene(2, L"B");
    Edit::SceneSettings values;
    values.name = L"New";
    values.width = 640;
    values.height = 480;
    values.outputWidth = 99;  // the dialog starts without an export size
    // With reference 2 the new scene takes the place of scene 2 and pushes it back, so the list
    // becomes 0, 1, 3, 2. Its id 3 is the free one after 0, 1 and 2.
    ASSERT_TRUE(scenes().createScene(values, 2));
    EXPECT_EQ(current().id, 3u);
    EXPECT_EQ(current().name, L"New");
    EXPECT_EQ(current().width, 640);
    // The 99 passed in is dropped: creation resets the export size to 0 whatever the values say.
    EXPECT_EQ(current().outputWidth, 0);
    EXPECT_EQ(listIds(), (std::vector<std::uint32_t>{0, 1, 3, 2}));

    // From the timeline's button (no row) it goes last; like the current scene it takes its size.
    ASSERT_TRUE(scenes().createSceneLikeCurrent(-1));
    EXPECT_EQ(current().id, 4u);
    EXPECT_EQ(current().name, Edit::Scene::getDefaultName(4));
    // The 640 comes from scene 3, which the first creation made current.
    EXPECT_EQ(current().width, 640);
    EXPECT_EQ(listIds().back(), 4u);
}

TEST_F(SceneCommands, DialogValuesTheSceneDialogWouldRefuseChangeNothing) {
    // Each case breaks one field of otherwise valid values. The sizes lie one step outside the
    // limits: 31 is just under 32, 16385 just over 16384.
    const struct {
        const char* what;
        void (*spoil)(Edit::SceneSettings&);
    } cases[] = {
        {"width below 32", [](Edit::SceneSettings& v) { v.width = 31; }},
        {"height above 16384", [](Edit::SceneSettings& v) { v.height = 16385; }},
        {"rate 0", [](Edit::SceneSettings& v) { v.videoRate = 0; }},
        {"scale 0", [](Edit::SceneSettings& v) { v.videoScale = 0; }},
        {"sample rate 0", [](Edit::SceneSettings& v) { v.audioRate = 0; }},
        {"empty name", [](Edit::SceneSettings& v) { v.name.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the current scene's own settings leaves the spoiled field as the only
        // reason for a refusal.
        Edit::SceneSettings values = Edit::SceneSettings::of(current());
        // Set before spoil runs, so that the empty-name case can clear it again. In the other
        // cases X is the mark that would appear on the scene if settingScene applied the values.
        values.name = L"X";
        c.spoil(values);
        const auto count = project().scenes.size();
        EXPECT_FALSE(scenes().createScene(values, -1));
        EXPECT_EQ(project().scenes.size(), count);
        // The same values must be refused when changing an existing scene, not only when creating
        // one.
        scenes().settingScene(0, values);
        EXPECT_NE(current().name, L"X");
    }
    // A dialog hook that is cancelled.
    commands->dialogs.sceneDialog = [](const std::wstring&, bool, Edit::SceneSettings&) { return false; };
    EXPECT_FALSE(scenes().createSceneLikeCurrent(-1));
    // Only the root is left: neither the refused values nor the cancelled dialog left a half-made
    // scene behind.
    EXPECT_EQ(project().scenes.size(), 1u);
}

TEST_F(SceneCommands, RenameAndSettingsChangeTheNamedScene) {
    addScene(1, L"A");
    std::wstring shownTitle;
    // Takes the place of the name dialog: the text is passed by reference and carries the new name
    // back, and returning true stands for OK.
    commands->dialogs.nameDialog = [&](const std::wstring& title, std::wstring& text) {
        shownTitle = title;
        text = L"Renamed";
        return true;
    };
    // Without a name argument renameScene asks through nameDialog; the overload with a name, used
    // further down, renames directly.
    scenes().renameScene(1);
    EXPECT_EQ(shownTitle, L"シーン名を変更");
    EXPECT_EQ(project().findScene(1)->name, L"Renamed");
    // Renaming scene 1 from its row must not bring it on display.
    EXPECT_EQ(project().displaySceneId, 0u);
    scenes().renameScene(42);  // missing scene: no dialog
    EXPECT_EQ(shownTitle, L"シーン名を変更");

    // Reading the present settings first means that only the three fields changed below differ
    // when they are applied.
    Edit::SceneSettings values = Edit::SceneSettings::of(*project().findScene(1));
    values.width = 1280;
    values.audioRate = 48000;
    values.outputAudio = 0;
    scenes().settingScene(1, values);
    EXPECT_EQ(project().findScene(1)->width, 1280);
    EXPECT_EQ(project().findScene(1)->audioRate, 48000);
    EXPECT_EQ(project().findScene(1)->outputAudio, 0);
}

TEST_F(SceneCommands, DuplicateGoesRightAfterItsSourceAndKeepsTheCurrentScene) {
    auto a = addScene(1, L"A");
    addScene(2, L"B");
    // The object shows that the contents are copied along with the scene's settings.
    addObject(*a, 0);
    scenes().duplicateScene(1, L"");  // the name is required
    // Still the root, A and B: an empty name makes no scene.
    EXPECT_EQ(project().scenes.size(), 3u);
    scenes().duplicateScene(1, L"A copy");
    ASSERT_EQ(project().scenes.size(), 4u);
    EXPECT_EQ(listIds(), (std::vector<std::uint32_t>{0, 1, 3, 2}));
    // A has order 1, the copy takes 2, and B moves from 2 to 3, which is A's order plus 2.
    EXPECT_EQ(project().findScene(2)->displayOrder, a->displayOrder + 2);
    const auto copy = project().findScene(3);
    EXPECT_EQ(copy->name, L"A copy");
    EXPECT_EQ(copy->getLayerLane(0).objects.size(), 1u);
    // Unlike creating or pasting, duplicating leaves the scene on display as it was.
    EXPECT_EQ(project().displaySceneId, 0u);
}

TEST_F(SceneCommands, DeleteAsksOnlyForASceneThatHoldsObjects) {
    // Scene 1 is the one deleted. The two object flags are separate, so that a check looking at
    // the current scene instead of the deleted one gives the wrong boxes.
    struct Case {
        const char* what;
        bool deletedHasObjects;
        bool currentHasObjects;
        bool deleteCurrent;
        MessageBoxResult answer;
        std::vector<std::wstring> boxes;
        bool deleted;
    };
    // Where no box is expected the queued answer is Cancel. Should the command ask after all, the
    // scene would stay and the deleted check would fail as well as the list of boxes.
    const Case cases[] = {
        {"empty scene, objects in the current one", false, true, false, MessageBoxResult::Cancel, {}, true},
        {"scene with objects, empty current one",
         true,
         false,
         false,
         MessageBoxResult::Cancel,
         {L"シーンを削除しますか？"},
         false},
        {"scene with objects, agreed", true, false, false, MessageBoxResult::Ok, {L"シーンを削除しますか？"}, true},
        {"current scene with objects", true, true, true, MessageBoxResult::Ok, {L"現在のシーンを削除しますか？"}, true},
        {"current scene empty", false, false, true, MessageBoxResult::Cancel, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project().clear();
        // After the clear, the edit service is put back on scene 0 before new scenes are added, so
        // no case works on a scene of the case before it.
        edit().switchScene(0, false);
        auto a = addScene(1, L"A");
        auto b = addScene(2, L"B");
        if (c.deletedHasObjects) addObject(*a, 0);
        // When scene 1 is itself current, both objects go into it: the first covers frames 0 to 9
        // and this one 20 to 29, so they do not overlap.
        if (c.currentHasObjects) addObject(c.deleteCurrent ? *a : *b, 20);
        if (!c.deleteCurrent) {
            scenes().setCurrentScene(2);
        } else {
            scenes().setCurrentScene(1);
        }
        // The result is dropped on purpose: boxes shown up to here must not count as those of the
        // deletion.
        boxTexts();
        answer(c.answer);
        scenes().deleteScene(1);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(project().findScene(1) == nullptr, c.deleted);
        // A case without a question leaves its queued answer unused, and it would otherwise answer
        // a box in the next case.
        Platform::Ui::Testing::reset();
    }
}

TEST_F(SceneCommands, DeletingTheCurrentSceneHandsOverToItsNeighbourInTheList) {
    addScene(1, L"A");
    addScene(2, L"B");
    scenes().setCurrentScene(1);
    // The list is 0, 1, 2, so the scene after the deleted one takes over.
    scenes().deleteScene(1);
    EXPECT_EQ(current().id, 2u);  // the one after it
    addScene(3, L"C");
    scenes().setCurrentScene(3);
    // The list is now 0, 2, 3. Nothing follows scene 3, so the display falls back to scene 2.
    scenes().deleteScene(3);
    EXPECT_EQ(current().id, 2u);  // the last one: the one before it
    scenes().deleteScene(2);
    EXPECT_EQ(current().id, 0u);
    scenes().deleteScene(0);  // never the root
    EXPECT_EQ(project().scenes.size(), 1u);
    // The histories of the deleted scenes went with them, so the undo service has to end on the
    // root's own history.
    EXPECT_EQ(services->undo().history, &current().undoHistory);
}

TEST_F(SceneCommands, DuplicateAndPasteKeepLayerSettingsAboveTheLastObject) {
    auto a = addScene(1, L"A");
    addObject(*a, 0);
    // Makes layers up to 6 without putting objects on them, so that layers 3 and 6 can carry
    // settings of their own.
    a->ensureLayer(6);
    a->findLayerLane(3)->layer->hide = 1;
    a->findLayerLane(6)->layer->name = L"Titles";
    a->findLayerLane(6)->layer->lock = 1;
    a->updateLayerLanes();
    // Precondition of the test: the last layer with an object is 0. A copy that stopped there
    // would lose the hidden layer 3 and the locked, named layer 6.
    ASSERT_EQ(a->lastUsedLayer, 0);
    scenes().duplicateScene(1, L"A copy");
    scenes().copyScene(1);
    scenes().pasteScene(-1);
    // Scene 2 comes from duplicating and scene 3 from pasting; both ways have to copy the layers
    // in full.
    for (const std::uint32_t id : {2u, 3u}) {
        SCOPED_TRACE(id);
        const auto copy = project().findScene(id);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getLayerLane(0).objects.size(), 1u);
        EXPECT_EQ(copy->getLayerLane(3).layer->hide, 1);
        EXPECT_EQ(copy->getLayerLane(6).layer->name, L"Titles");
        EXPECT_EQ(copy->getLayerLane(6).layer->lock, 1);
        // The copy needs a layer object of its own. Sharing the pointer would let a change of name
        // or lock in one scene show up in the other.
        EXPECT_NE(copy->getLayerLane(6).layer, a->getLayerLane(6).layer);
    }
}

TEST_F(SceneCommands, PasteCopiesTheCopiedSceneOnlyWhileItExists) {
    auto a = addScene(1, L"A");
    addObject(*a, 5);
    scenes().copyScene(1);
    scenes().pasteScene(0);  // from the root's row: right after the root
    // Pasting switches to the new scene, which duplicating does not do.
    ASSERT_EQ(current().id, 2u);
    EXPECT_EQ(current().name, L"A");
    EXPECT_EQ(current().getLayerLane(0).objects.size(), 1u);
    EXPECT_EQ(listIds(), (std::vector<std::uint32_t>{0, 2, 1}));

    scenes().setCurrentScene(0);
    // No answer is queued for this call, so scene 1 has to survive it. The count taken next is
    // therefore 3, and the agreed deletion brings it to 2.
    scenes().deleteScene(1);  // asks: A holds an object
    const auto count = project().scenes.size();
    answer(MessageBoxResult::Ok);
    scenes().deleteScene(1);
    ASSERT_EQ(project().scenes.size(), count - 1);
    // Brings the count back to 3 with a different scene under the copied id. The paste must still
    // do nothing, so the copied scene has to be told apart by more than its id.
    addScene(1, L"reuses the id");
    scenes().pasteScene(-1);
    EXPECT_EQ(project().scenes.size(), count);
    EXPECT_EQ(current().id, 0u);
}

TEST_F(SceneCommands, HistoryWalkSkipsRemovedAndCurrentScenes) {
    for (std::uint32_t id = 1; id <= 3; ++id) addScene(id, L"S" + std::to_wstring(id));
    scenes().setCurrentScene(1);
    scenes().setCurrentScene(2);
    scenes().setCurrentScene(3);
    // Each switch puts its scene in front, and the root from the start of the project stays last.
    EXPECT_EQ(project().displayHistory, (std::deque<std::uint32_t>{3, 2, 1, 0}));

    const auto before = project().displayHistory;
    scenes().selectPreviousScene();
    EXPECT_EQ(current().id, 2u);
    // If a step were recorded like an ordinary switch, the list would change under the walk and
    // stepping forward again could not return to 3.
    EXPECT_EQ(project().displayHistory, before);  // the walk records nothing
    scenes().selectNextScene();
    EXPECT_EQ(current().id, 3u);
    scenes().selectNextScene();  // already at the newest
    EXPECT_EQ(current().id, 3u);

    // Scene 2 goes: back from 3 lands on 1.
    project().removeScene(2);
    scenes().selectPreviousScene();
    EXPECT_EQ(current().id, 1u);
    // The position is an index into 3, 2, 1, 0. The step from index 0 passes over the dead entry
    // at 1 and stops at 2, where scene 1 is.
    EXPECT_EQ(project().displayHistoryPos, 2);
    scenes().selectPreviousScene();
    EXPECT_EQ(current().id, 0u);
    scenes().selectPreviousScene();  // nothing older
    EXPECT_EQ(current().id, 0u);

    // Showing a new scene after stepping back drops the newer entries.
    addScene(4, L"S4");
    // The walk stands on the root, the oldest entry. The newer 3, 2 and 1 are cut off before 4
    // goes in front, which leaves 4, 0.
    scenes().setCurrentScene(4);
    EXPECT_EQ(project().displayHistory, (std::deque<std::uint32_t>{4, 0}));
}

TEST_F(SceneCommands, ObjectSceneTakesTheFirstEnabledEffectThatNamesAScene) {
    // An effect that reports a scene chosen by the test, with -1 for none, and whose kind can be
    // set to input or filter.
    class SceneEffect : public EditTest::TestEffect {
    public:
        SceneEffect(std::uint8_t kind, std::int32_t scene) : TestEffect({L"シーン", kind}), scene(scene) {}
        std::int32_t getReferenceScene() const override { return scene; }
        std::int32_t scene;
    };
    addScene(1, L"A");
    addScene(2, L"B");
    using E = Effect::EffectBase;
    struct Case {
        const char* what;
        std::vector<std::tuple<std::uint8_t, std::int32_t, bool>> effects;  // kind, named scene, disabled
        std::uint32_t expected;
    };
    // The walk goes on past an effect that names no scene, names a missing one (9) or is a
    // disabled filter. A disabled input stops it, so the filter naming scene 2 is not reached and
    // the root stays.
    const Case cases[] = {
        {"first naming effect", {{E::kInput, 1, false}, {E::kFilter, 2, false}}, 1},
        {"none named, then a filter", {{E::kInput, -1, false}, {E::kFilter, 2, false}}, 2},
        {"missing scene is passed over", {{E::kInput, 9, false}, {E::kFilter, 2, false}}, 2},
        {"disabled filter is passed over", {{E::kFilter, 1, true}, {E::kFilter, 2, false}}, 2},
        {"disabled input ends the walk", {{E::kInput, 1, true}, {E::kFilter, 2, false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the root, so an expected 0 means that no switch took place and
        // the scene of the previous case cannot pass for a result.
        edit().switchScene(0, false);
        auto object = std::make_shared<Edit::Object>();
        for (const auto& [kind, scene, disabled] : c.effects) {
            auto effect = std::make_shared<SceneEffect>(kind, scene);
            effect->disable = disabled;
            object->effects.push_back(effect);
        }
        scenes().selectObjectScene(object);
        EXPECT_EQ(current().id, c.expected);
    }
    // Goes straight by the one effect, without an object to walk. The last case left the root
    // current, so arriving at 2 proves the switch.
    scenes().selectEffectScene(std::make_shared<SceneEffect>(E::kInput, 2));
    EXPECT_EQ(current().id, 2u);
}

// No scene command records undo, so the commands that change the project's scenes mark it modified
// themselves: closing the project afterwards asks to save. Moving about the scenes changes nothing.
TEST_F(SceneCommands, CommandsThatChangeTheScenesMakeClosingAskToSave) {
    // The file uses the simple text form that the fixture's own file format reads.
    const std::wstring sceneFile = ProjectTest::wide(dir.write("in.scene", "scene=1,1,Loaded\n"));
    struct Case {
        const char* what;
        std::function<void(Edit::SceneCommands&)> command;
        bool changes;
    };
    // Builds scene 1's present settings with another width. Every case sets the scene to 1920
    // first, so 640 is a change and 1920 is none.
    const auto settings = [](Edit::SceneCommands& c, std::int32_t width) {
        Edit::SceneSettings values = Edit::SceneSettings::of(*c.project().findScene(1));
        values.width = width;
        return values;
    };
    // Commands that end with the same name or the same settings count as no change. The last case
    // only moves about: to scene 1, copy it, back to the root and forward again.
    const Case cases[] = {
        {"create", [](Edit::SceneCommands& c) { c.createSceneLikeCurrent(-1); }, true},
        {"rename", [](Edit::SceneCommands& c) { c.renameScene(1, L"Renamed"); }, true},
        {"rename to the same name", [](Edit::SceneCommands& c) { c.renameScene(1, L"A"); }, false},
        {"settings", [&](Edit::SceneCommands& c) { c.settingScene(1, settings(c, 640)); }, true},
        {"settings as they are", [&](Edit::SceneCommands& c) { c.settingScene(1, settings(c, 1920)); }, false},
        {"duplicate", [](Edit::SceneCommands& c) { c.duplicateScene(1, L"Copy"); }, true},
        {"delete another scene", [](Edit::SceneCommands& c) { c.deleteScene(1); }, true},
        {"delete the current scene",
         [](Edit::SceneCommands& c) {
             c.setCurrentScene(1);
             c.deleteScene(1);
         },
         true},
        {"paste",
         [](Edit::SceneCommands& c) {
             c.copyScene(1);
             c.pasteScene(-1);
         },
         true},
        {"load a scene file", [&](Edit::SceneCommands& c) { c.loadScene(sceneFile, -1); }, true},
        {"switch and copy",
         [](Edit::SceneCommands& c) {
             c.setCurrentScene(1);
             c.copyScene(1);
             c.selectPreviousScene();
             c.selectNextScene();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives every case a fresh, unmodified project, since the flag set by one case would hide
        // a missing one in the next.
        commands->newProject();
        auto a = addScene(1, L"A");
        a->width = 1920;
        // Adding the scene directly must not have marked the project, or the check after the
        // command would prove nothing.
        ASSERT_FALSE(modified());
        c.command(scenes());
        EXPECT_EQ(modified(), c.changes);
        boxTexts();
        // With Cancel queued, confirmSaveModified returns false if it asks. For an unmodified
        // project it returns true without a box, so its result is the opposite of changes.
        answer(MessageBoxResult::Cancel);
        EXPECT_EQ(commands->confirmSaveModified(), !c.changes);
        EXPECT_EQ(boxTexts().size(), c.changes ? 1u : 0u);
        // Drops the Cancel that a case without a question did not use up.
        Platform::Ui::Testing::reset();
    }
}

TEST_F(SceneCommands, SceneFilesLoadIntoANewSceneAndAFailedReadLeavesNothing) {
    addScene(1, L"A");
    const std::wstring good = ProjectTest::wide(dir.write("good.scene", "scene=1,1,Loaded\nobject=1,0,0,9\n"));
    const std::wstring bad = ProjectTest::wide(dir.write("bad.scene", "broken\n"));
    // Reference 1 works as it does for creating: the loaded scene goes where scene 1 was. The file
    // names id 1, which is taken, so the scene gets 2.
    ASSERT_TRUE(scenes().loadScene(good, 1));
    EXPECT_EQ(current().id, 2u);
    EXPECT_EQ(current().name, L"Loaded");
    EXPECT_EQ(current().getLayerLane(0).objects.size(), 1u);
    EXPECT_EQ(listIds(), (std::vector<std::uint32_t>{0, 2, 1}));

    EXPECT_FALSE(scenes().loadScene(bad, -1));
    // The root, scene 1 and the good file's scene 2: the failed read must leave no empty scene in
    // the list, nor move the display away from 2.
    EXPECT_EQ(project().scenes.size(), 3u);
    EXPECT_EQ(current().id, 2u);
    EXPECT_TRUE(errorLogged("シーンの読み込みに失敗しました"));

    // Saving asks for the file, starting with the scene's name.
    using Platform::Ui::FileDialogResult;
    using Platform::Ui::FileDialogStatus;
    const std::wstring target = ProjectTest::wide(dir.file("out.scene"));
    // One queued answer serves one dialog. The second save below finds none and counts as
    // cancelled.
    Platform::Ui::Testing::scriptFileDialogAnswer(FileDialogResult{FileDialogStatus::Chosen, target});
    EXPECT_TRUE(scenes().saveScene(2));
    const auto dialogs = Platform::Ui::Testing::takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.fileName, L"Loaded.scene");
    EXPECT_TRUE(std::filesystem::exists(dir.file("out.scene")));
    EXPECT_FALSE(scenes().saveScene(2));  // cancelled
    // Now the dialog is answered but the write itself fails, which has to be logged, unlike a
    // cancelled dialog.
    format.failSave = true;
    Platform::Ui::Testing::scriptFileDialogAnswer(FileDialogResult{FileDialogStatus::Chosen, target});
    EXPECT_FALSE(scenes().saveScene(2));
    EXPECT_TRUE(errorLogged("シーンの保存に失敗しました"));
    // A scene that does not exist cannot be saved, and the call reports false.
    EXPECT_FALSE(scenes().saveScene(77));

    // A separator in the name does not turn the proposed file into a folder.
    Platform::Ui::Testing::takeFileDialogs();
    // Only the separators are replaced, each by an underscore; the dots in the second name stay. A
    // name that is nothing but a separator still gives a usable file name.
    for (const auto& [name, proposed] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"Intro/Outro", L"Intro_Outro.scene"}, {L"..\\up", L".._up.scene"}, {L"/", L"_.scene"}}) {
        current().name = name;
        ASSERT_FALSE(scenes().saveScene(2));  // cancelled
        const auto asked = Platform::Ui::Testing::takeFileDialogs();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].request.fileName, proposed);
    }
}

TEST_F(SceneCommands, ASavedSceneFileLoadsBackAsANewSceneInItsOwnFormat) {
    // Default ProjectFiles replace the fixture's simple format, so the scene goes through the
    // program's own reader and writer.
    commands->files = Edit::ProjectFiles{};
    auto a = addScene(1, L"Titles");
    a->width = 640;
    a->height = 360;
    // On layer 1 and starting at frame 5, so that a layer or start lost on the way would not look
    // like a default 0.
    a->createObject(L"図形", 1, 5, 24);
    a->updateLayerLanes();
    const std::wstring target = ProjectTest::wide(dir.file("titles.scene"));
    Platform::Ui::Testing::scriptFileDialogAnswer(
        Platform::Ui::FileDialogResult{Platform::Ui::FileDialogStatus::Chosen, target});
    ASSERT_TRUE(scenes().saveScene(1));
    ASSERT_TRUE(scenes().loadScene(target, -1));
    // Scene 1 is still in the project, so the loaded one takes the next free id instead of
    // replacing it.
    EXPECT_EQ(current().id, 2u);
    EXPECT_EQ(current().name, L"Titles");
    EXPECT_EQ(current().width, 640);
    ASSERT_EQ(current().getLayerLane(1).objects.size(), 1u);
    EXPECT_EQ(current().getLayerLane(1).objects[0]->start, 5);
    EXPECT_NE(current().getLayerLane(1).objects[0], a->getLayerLane(1).objects[0]);
}

// A scene file from another project: the scene takes a free id, its own settings and every object that
// reads, whatever scene its sections name; it goes right after the root when the root is the reference,
// and the objects that did not read are told of in one box.
TEST_F(SceneCommands, ASceneFileWithABrokenObjectJoinsWithTheOthersAndOneBox) {
    commands->files = Edit::ProjectFiles{};
    addScene(1, L"A");
    addScene(2, L"B");
    // Continues the first object, whose header ends the scene text below. Object 1 does not read
    // because its start frame is x; object 2 is sound and names scene 4, while the scene section
    // names 9.
    const std::string objects =
        "[0.0]\neffect.name=図形\n[0.1]\neffect.name=標準描画\n"
        "[1]\nlayer=0\nscene=9\nframe=x,9\n"
        "[2]\nlayer=2\nscene=4\nframe=20,29\nfocus=1\n"
        "[2.0]\neffect.name=図形\n[2.1]\neffect.name=標準描画\n";
    const std::wstring path =
        ProjectTest::wide(dir.write("other.scene",
                                    "[scene]\nversion=2003800\nscene=9\nname=Other\nvideo.width=320\n"
                                    "video.height=240\nvideo.rate=24000\nvideo.scale=1001\naudio.rate=22050\n"
                                    "display.order=0\ndisplay.grid.x=5,7\ndisplay.tempo.bpm=90.000000\n"
                                    "display.tempo.beat=3\n[0]\nlayer=0\nscene=9\nframe=0,9\n" +
                                        objects));
    // The boxes are counted from the log at the end, so it must hold only what this load writes.
    log.clear();
    ASSERT_TRUE(scenes().loadScene(path, 0));
    EXPECT_EQ(current().id, 3u);
    // The file's display.order=0 does not decide the place; the reference does, and the root stays
    // first.
    EXPECT_EQ(listIds(), (std::vector<std::uint32_t>{0, 3, 1, 2}));
    EXPECT_EQ(current().name, L"Other");
    EXPECT_EQ(current().width, 320);
    EXPECT_EQ(current().videoRate, 24000);
    EXPECT_EQ(current().videoScale, 1001);
    EXPECT_EQ(current().audioRate, 22050);
    EXPECT_EQ(current().gridX, (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(current().tempoBpm, 90.0f);
    EXPECT_EQ(current().tempoBeat, 3);
    // Objects 0 and 1 are both meant for layer 0, so a single one here shows that the broken
    // object was left out.
    EXPECT_EQ(current().getLayerLane(0).objects.size(), 1u);
    ASSERT_EQ(current().getLayerLane(2).objects.size(), 1u);
    // The focus=1 of object 2 is restored in the new scene even though an object before it failed.
    EXPECT_EQ(current().getFocusObject(), current().getLayerLane(2).objects[0]);
    // Neither id named in the sections may turn up as a scene; the objects were moved to scene 3.
    EXPECT_EQ(project().findScene(4), nullptr);
    EXPECT_EQ(project().findScene(9), nullptr);
    std::size_t boxes = 0;
    for (const auto& entry : log.ofType("ERROR")) {
        // A partial load counts as a success, so the headline for a failed load must not appear
        // beside the one counted below.
        EXPECT_EQ(entry.message.find("シーンの読み込みに失敗しました"), std::string::npos) << entry.message;
        if (entry.message.find("一部のオブジェクトの読み込みに失敗しました") != std::string::npos) ++boxes;
    }
    EXPECT_EQ(boxes, 1u);
}

// A scene file that cannot be read or written gives a box naming the file and why; the open project
// keeps its scenes and the scene on display.
TEST_F(SceneCommands, AFailedSceneFileNamesTheFileAndTheReasonAndKeepsTheProject) {
    commands->files = Edit::ProjectFiles{};
    addScene(1, L"A");
    scenes().setCurrentScene(1);
    // Returns the first logged error containing the headline, or an empty string if there is none,
    // in which case the searches in the text fail and report it.
    const auto box = [this](const std::string& headline) {
        for (const auto& entry : log.ofType("ERROR"))
            if (entry.message.find(headline) != std::string::npos) return entry.message;
        return std::string();
    };
    const std::string noWidth =
        dir.write("nowidth.scene", "[scene]\nvideo.height=9\nvideo.rate=30\nvideo.scale=1\n").string();
    const std::string missing = dir.file("missing.scene").string();
    // The section header is there but has no keys, which counts as having no scene section.
    const std::string noSection = dir.write("nosection.scene", "[scene]\n[0]\nlayer=0\nframe=0,9\n").string();
    struct Case {
        const char* what;
        std::string path;
        std::string reason;
    };
    for (const Case& c : {Case{"a required key missing", noWidth, "key=video.width"},
                          Case{"no such file", missing, "failed to open file."},
                          Case{"an empty scene section", noSection, "scene section not found."}}) {
        SCOPED_TRACE(c.what);
        log.clear();
        // The reference is the root while scene 1 is current, so a load that switched before
        // failing would show in the id checked below.
        EXPECT_FALSE(scenes().loadScene(ProjectTest::wide(c.path), 0));
        const std::string text = box("シーンの読み込みに失敗しました");
        // The headline, an empty line and the path have to stand together in this order; the
        // reason is looked for on its own.
        EXPECT_NE(text.find("シーンの読み込みに失敗しました\n\n" + c.path), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(listIds(), (std::vector<std::uint32_t>{0, 1}));
        EXPECT_EQ(current().id, 1u);
    }

    log.clear();
    // The folder does not exist, so the write fails although the dialog returned a path.
    const std::string target = (dir.path() / "no-folder" / "a.scene").string();
    Platform::Ui::Testing::scriptFileDialogAnswer(
        Platform::Ui::FileDialogResult{Platform::Ui::FileDialogStatus::Chosen, ProjectTest::wide(target)});
    EXPECT_FALSE(scenes().saveScene(1));
    const std::string text = box("シーンの保存に失敗しました");
    EXPECT_NE(text.find("シーンの保存に失敗しました\n\n" + target + "\n\n"), std::string::npos) << text;
}

TEST_F(SceneCommands, SceneMenuEntriesFollowTheRowAndTheCopiedScene) {
    auto a = addScene(1, L"A");
    // Writes a separator as a dash, so that the grouping of the menu is compared together with its
    // texts.
    const auto texts = [](const Window::PopupMenu& menu) {
        std::vector<std::wstring> result;
        for (const auto& entry : menu.model().entries)
            result.push_back(entry.type == Window::MenuEntry::Type::kSeparator ? L"-" : entry.text);
        return result;
    };
    // Returns an entry of the menu itself, valid as long as the menu is. Throwing on a missing
    // text ends the test there, as there is no entry to refer to.
    const auto find = [](const Window::PopupMenu& menu, const std::wstring& text) -> const Window::MenuEntry& {
        for (const auto& entry : menu.model().entries)
            if (entry.text == text) return entry;
        throw std::runtime_error("no such entry");
    };
    // Built with row -1, as for the timeline's button, and therefore without the copy and paste
    // entries.
    Window::PopupMenu button;
    Edit::SceneMenu::appendSceneMenu(scenes(), edit().currentScene, button, -1);
    EXPECT_EQ(texts(button), (std::vector<std::wstring>{L"シーンを新規作成", L"シーンを削除", L"シーンを複製", L"-",
                                                        L"シーン名を変更", L"シーンの設定", L"-",
                                                        L"シーンをファイルから作成", L"シーンをファイルに保存"}));
    EXPECT_FALSE(find(button, L"シーンを削除").enabled);  // the root

    {
        Window::PopupMenu row;
        Edit::SceneMenu::appendSceneMenu(scenes(), a, row, 1);
        EXPECT_EQ(texts(row)[4], L"コピー");
        EXPECT_EQ(texts(row)[5], L"貼り付け");
        EXPECT_EQ(texts(row)[6], L"-");
        EXPECT_TRUE(find(row, L"シーンを削除").enabled);
        // Nothing has been copied yet. Running the copy entry next is what enables paste in the
        // menu built after it.
        EXPECT_FALSE(find(row, L"貼り付け").enabled);
        EXPECT_TRUE(row.runCommand(find(row, L"コピー").id));
    }
    {
        // Whether an entry is enabled is settled when the menu is built, so a new menu is needed
        // to see the effect of the copy.
        Window::PopupMenu row;
        Edit::SceneMenu::appendSceneMenu(scenes(), a, row, 1);
        EXPECT_TRUE(find(row, L"貼り付け").enabled);
        row.runCommand(find(row, L"シーンを削除").id);  // empty scene: no question
        EXPECT_FALSE(project().findScene(1));
    }
    {
        Window::PopupMenu row;
        Edit::SceneMenu::appendSceneMenu(scenes(), project().findScene(0), row, 0);
        // The copied scene was the one just deleted, so there is nothing left to paste.
        EXPECT_FALSE(find(row, L"貼り付け").enabled);
    }
    // An entry of a menu built for a scene that is gone does nothing.
    button.runCommand(find(button, L"シーンを複製").id);
    EXPECT_EQ(project().scenes.size(), 1u);
}

TEST_F(SceneCommands, InfoTextShowsLengthSizeRateAndSampleRate) {
    Edit::Scene& scene = current();
    scene.name = L"Main";
    scene.width = 1920;
    scene.height = 1080;
    scene.videoRate = 30;
    scene.videoScale = 1;
    scene.audioRate = 48000;
    // Frames 0 to 299 are 300 frames, which at 30 per second make the 10 seconds expected below.
    scene.createObject(L"図形", 0, 0, 299);
    scene.updateLayerLanes();
    EXPECT_EQ(Edit::SceneMenu::getInfoText(scene),
              L"Main\nTotalTime: 00:00:10\nVideo: 1920 x 1080 / 30fps\nAudio: 48khz\n");
    scene.videoRate = 30000;
    scene.videoScale = 1001;
    scene.audioRate = 44100;
    // The rate is 30000 / 1001 = 29.97003, and 44100 shows as 44.1. Only the end of the text is
    // compared here.
    EXPECT_NE(Edit::SceneMenu::getInfoText(scene).find(L"/ 29.97003fps\nAudio: 44.1khz\n"), std::wstring::npos);
}

TEST_F(SceneCommands, SelectionQueriesWalkTheSelectionForTheSameEffects) {
    Edit::Scene& scene = current();
    auto a = scene.createObject(L"図形", 0, 0, 9);
    auto b = scene.createObject(L"図形", 1, 0, 9);
    auto c = scene.createObject(L"テキスト", 2, 0, 9);
    auto d = scene.createObject(L"図形", 3, 0, 9);
    auto e = scene.createObject(L"図形", 4, 0, 9);  // no filter: its list ends before the blur's place
    a->setEffectByDefine(registry.handle(L"ぼかし"));
    b->setEffectByDefine(registry.handle(L"ぼかし"));
    c->setEffectByDefine(registry.handle(L"ぼかし"));
    d->setEffectByDefine(registry.handle(L"色調補正"));
    scene.updateLayerLanes();

    const auto always = [](const std::shared_ptr<Edit::Object>&) { return true; };
    EXPECT_FALSE(Edit::SceneQuery::anySelected(scene, always));
    // The focus is enough for anySelected to find a; no selectObject call is needed.
    edit().setFocusObject(a);
    EXPECT_TRUE(Edit::SceneQuery::anySelected(scene, always));
    // A negative layer means that the object is no longer in the scene, and the query passes over
    // it though it is still referred to.
    a->layer = -1;  // taken off the timeline
    EXPECT_FALSE(Edit::SceneQuery::anySelected(scene, always));
    a->layer = 0;

    for (const auto& object : {a, b, c, d, e}) edit().selectObject(object, false);
    // The predicate holds only for the fourth object, so the walk has to go on past those it
    // rejects.
    EXPECT_TRUE(Edit::SceneQuery::anySelected(scene, [&](const auto& object) { return object == d; }));
    EXPECT_FALSE(Edit::SceneQuery::anySelected(scene, [](const auto&) { return false; }));

    const auto blur = a->effects.back();
    ASSERT_STREQ(blur->name, L"ぼかし");
    // The place of the blur in a's list; the same place is looked up in the other selected
    // objects.
    const std::int32_t index = Edit::findEffectIndex(a->effects, [&](const auto& e) { return e == blur; });
    const auto same = Edit::SceneQuery::getSameItemEffects(scene, a, blur);
    // b has it at the same place; c's list holds it there too; d has another filter there; e's list is
    // shorter.
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0], b->effects[static_cast<std::size_t>(index)]);
    EXPECT_EQ(same[1], c->effects[static_cast<std::size_t>(index)]);
    const auto pairs = Edit::SceneQuery::getSameEffects(scene, a, blur);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, b);
    // The effect belongs to d. Without a place in a's own list there is nothing to compare the
    // others with.
    EXPECT_TRUE(Edit::SceneQuery::getSameItemEffects(scene, a, d->effects.back()).empty());  // not a's effect

    // Here the object's kind decides and not its filters: c is a text and drops out, while d with
    // another filter and e with none are in. The object asked about is not listed.
    const auto kinds = Edit::SceneQuery::getSameKindObjects(scene, a);
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].first, b);
    EXPECT_EQ(kinds[1].first, d);
    EXPECT_EQ(kinds[2].first, e);
    EXPECT_FALSE(kinds[0].second);
    EXPECT_EQ(Edit::findEffectIndex(a->effects, [](const auto&) { return false; }), -1);
}

}  // namespace
