// The project commands: new, create, open (with path fixing and backup files), save, save as, and the
// save prompt; failures that must leave the open project and the user's files as they were.

#include <gtest/gtest.h>

#include "edit/ProjectTestSupport.h"

namespace {

using Platform::Ui::FileDialogResult;
using Platform::Ui::FileDialogStatus;
using Platform::Ui::MessageBoxResult;
using ProjectTest::Fixture;
using ProjectTest::narrow;
using ProjectTest::wide;

// The prompt test compares this with the whole box text, so the line break and the full-width
// question mark must match exactly.
const wchar_t* const kSavePrompt = L"現在の編集データは更新されています\nプロジェクトを保存しますか？";

// Both unnamed namespace blocks below use this fixture; within one translation unit they are the
// same namespace, so the class is visible in the second one too.
class ProjectCommands : public Fixture {
protected:
    // A project in the model: scenes A (1) and B (2), B current, a path, one edit.
    void openSomething() {
        const std::wstring path = writeProject("open.mbp2", "", {{0, "Root"}, {1, "A"}, {2, "B"}}, 2);
        // The three flags are, in order: ask about unsaved changes first, fix media paths, and
        // open as a backup file.
        ASSERT_TRUE(commands->loadProject(path, false, true, false));
        // Loading leaves the project unmodified, so the edit has to come after it; tests that
        // check modified() after a failure rely on the flag being set here.
        makeEdit();
    }
    std::vector<std::wstring> sceneNames() {
        std::vector<std::wstring> names;
        for (const auto& scene : project().getSceneList()) names.push_back(scene->name);
        return names;
    }
};

TEST_F(ProjectCommands, NewProjectLeavesOneEmptyRootScene) {
    openSomething();
    ASSERT_TRUE(modified());
    auto copy = std::make_shared<Edit::Object>();
    // Puts something on the clipboard, so that finding it empty later shows that newProject
    // cleared it.
    services->edit().objectClipboard.objects.push_back(copy);
    int calls = 0;
    auto& events = services->eventService();
    events.addListener(events.loadProjectHandlers, commands.get(), [&] {
        ++calls;
        throw std::runtime_error("plug-in failure");
    });
    events.addListener(events.loadProjectHandlers, commands.get(), [&] { ++calls; });
    commands->newProject();
    EXPECT_EQ(project().scenes.size(), 1u);
    EXPECT_EQ(current().id, 0u);
    EXPECT_TRUE(current().getLayerLane(0).objects.empty());
    EXPECT_TRUE(project().path.empty());
    EXPECT_FALSE(modified());
    EXPECT_TRUE(services->edit().objectClipboard.empty());
    EXPECT_EQ(calls, 2);  // the failing handler stops only itself: the next one still runs
    // Compares addresses: the undo service must point at the history of the new root scene, not at
    // that of a scene that has just been replaced.
    EXPECT_EQ(services->undo().history, &current().undoHistory);
}

TEST_F(ProjectCommands, CreateProjectSetsUpTheRootScene) {
    Edit::SceneSettings values;
    // The root scene takes the default name for id 0 whatever name is passed in; the check on
    // getDefaultName(0) below shows this.
    values.name = L"ignored";
    values.width = 1280;
    values.height = 720;
    values.videoRate = 60;
    values.audioRate = 48000;
    ASSERT_TRUE(commands->createProject(values));
    EXPECT_EQ(current().id, 0u);
    EXPECT_EQ(current().width, 1280);
    EXPECT_EQ(current().videoRate, 60);
    EXPECT_EQ(current().name, Edit::Scene::getDefaultName(0));
    // A non-zero timer id shows that creating a project also started the backup timer.
    EXPECT_NE(commands->backupHistory.timer.id(), 0u);
    // The other values are the ones just accepted, so the width of 8 alone causes the refusal. The
    // scene still being 1280 wide shows that the refused call did not replace the project.
    values.width = 8;
    EXPECT_FALSE(commands->createProject(values));
    EXPECT_EQ(current().width, 1280);
}

TEST_F(ProjectCommands, OpeningAdoptsTheFileAndItsSceneOnDisplay) {
    // The ids have a gap on purpose: scene 3 stands at position 2 of the list, so choosing the
    // displayed scene by position instead of by id would fail.
    const std::wstring path = writeProject("p.mbp2", "", {{0, "Root"}, {1, "A"}, {3, "C"}}, 3);
    ASSERT_TRUE(commands->loadProject(path, false, true, false));
    EXPECT_EQ(sceneNames(), (std::vector<std::wstring>{L"Root", L"A", L"C"}));
    EXPECT_EQ(current().id, 3u);
    EXPECT_EQ(current().name, L"C");
    EXPECT_EQ(services->undo().history, &current().undoHistory);
    EXPECT_FALSE(modified());
    EXPECT_EQ(project().path, path);
    EXPECT_EQ(commands->projectHistory.getPath(0), path);
}

TEST_F(ProjectCommands, AFileThatCannotBeOpenedLeavesTheOpenProjectAsItWas) {
    openSomething();
    const std::wstring before = project().path;
    const auto names = sceneNames();
    struct Case {
        const char* what;
        std::wstring path;
        const char* error;
    };
    // The folder exists on disk but still counts as a missing file. The broken file gives a path
    // before its bad line, so a loader that took values over while still reading would change
    // project().path and be caught below.
    const Case cases[] = {
        {"missing", wide(dir.file("missing.mbp2")), "指定のファイルが存在しません"},
        {"a folder", wide(dir.path()), "指定のファイルが存在しません"},
        {"broken", wide(dir.write("broken.mbp2", "path=/elsewhere/x.mbp2\nbroken\n")),
         "プロジェクトの読み込みに失敗しました"},
        {"empty", wide(dir.write("empty.mbp2", "")), "プロジェクトの読み込みに失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the log so that the error found belongs to this case and not to the one before
        // it.
        log.clear();
        EXPECT_FALSE(commands->loadProject(c.path, false, true, false));
        EXPECT_TRUE(errorLogged(c.error));
        EXPECT_EQ(project().path, before);
        EXPECT_EQ(sceneNames(), names);
        // Scene 2 is the one openSomething put on display; together with the modified flag it
        // shows that the old project was not reloaded or reset.
        EXPECT_EQ(current().id, 2u);
        EXPECT_TRUE(modified());
        EXPECT_EQ(commands->projectHistory.getPath(0), before);
    }
}

TEST_F(ProjectCommands, PathFixingMovesMediaOnlyForAnotherStoredFile) {
    const std::string here = narrow(wide(dir.file("moved.mbp2")));
    struct Case {
        const char* what;
        std::string stored;
        bool fixPaths;
        bool fixed;
        std::wstring path;  // empty: the opened path
    };
    // The file name moved.mbp2 has 10 characters, so cutting 10 from the end of the full path
    // leaves the folder, and MOVED.MBP2 then names the same file in other letters. A stored path
    // that is empty or ends in a slash names no file, so there is nothing to move media from.
    const Case cases[] = {
        {"stored elsewhere", "/old/place/moved.mbp2", true, true, L""},
        {"same file in other letter case", here.substr(0, here.size() - 10) + "MOVED.MBP2", true, false, L""},
        {"no stored path", "", true, false, L""},
        {"stored folder only", "/old/place/", true, false, L""},
        {"fixing off keeps the stored path", "/old/place/moved.mbp2", false, false, L"/old/place/moved.mbp2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake format is shared by all the cases, so fixes recorded by an earlier one would
        // spoil the count.
        format.pathFixes.clear();
        const std::wstring path = writeProject("moved.mbp2", c.stored, {{0, "Root"}});
        ASSERT_TRUE(commands->loadProject(path, false, c.fixPaths, false));
        EXPECT_EQ(format.pathFixes.size(), c.fixed ? 1u : 0u);
        if (c.fixed) {
            // The opened path comes first in the pair and the stored one second.
            EXPECT_EQ(format.pathFixes[0], std::make_pair(path, wide(c.stored)));
        }
        // The project takes the path it was opened from, except with fixing off, where the stored
        // path stays even though it differs from the opened one.
        EXPECT_EQ(project().path, c.path.empty() ? path : c.path);
    }
}

TEST_F(ProjectCommands, ABackupFileKeepsOnlyTheFolderSoTheNextSaveAsksForAName) {
    const std::wstring path =
        writeProject("AutoBackup_2024-01-01_00-00-00-000.mbp2", "/work/films/cut.mbp2", {{0, "Root"}});
    // The last flag marks the file as a backup: its stored path is cut to the folder, and the file
    // does not enter the history.
    ASSERT_TRUE(commands->loadProject(path, true, true, true));
    EXPECT_EQ(project().path, L"/work/films/");
    EXPECT_TRUE(commands->projectHistory.paths.empty());
    EXPECT_FALSE(project().hasFilePath());
    // Drops dialogs recorded so far, so that the count below covers the next call alone.
    Platform::Ui::Testing::takeFileDialogs();
    EXPECT_FALSE(commands->saveProjectOrAs());  // the dialog is cancelled
    const auto dialogs = Platform::Ui::Testing::takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.folder, L"/work/films/");
    EXPECT_TRUE(dialogs[0].request.fileName.empty());
    // A cancelled dialog must end the command before anything is written.
    EXPECT_EQ(format.saves, 0);
}

TEST_F(ProjectCommands, SaveWritesClearsTheModifiedFlagAndRemembersThePath) {
    openSomething();
    auto& events = services->eventService();
    // A throwing save listener must not turn a finished save into a failed one: the call below
    // still returns true and the flag is cleared.
    events.addListener(events.saveProjectHandlers, commands.get(), [] { throw std::runtime_error("plug-in"); });
    const std::wstring target = wide(dir.file("saved.mbp2"));
    // With a full file path set, saveProjectOrAs writes straight to it without asking for a name.
    project().path = target;
    ASSERT_TRUE(commands->saveProjectOrAs());
    EXPECT_TRUE(std::filesystem::exists(narrow(target)));
    EXPECT_FALSE(modified());
    EXPECT_EQ(commands->projectHistory.getPath(0), target);

    // Backup mode changes neither the path, nor the flag, nor the history.
    makeEdit(100);
    const std::wstring backup = wide(dir.file("backup.mbp2"));
    // The edit just made sets the flag that the first save cleared; without it the modified()
    // check below could not tell whether a backup save leaves the flag alone.
    ASSERT_TRUE(commands->saveProject(backup, true));
    EXPECT_TRUE(std::filesystem::exists(narrow(backup)));
    EXPECT_TRUE(modified());
    EXPECT_EQ(project().path, target);
    EXPECT_EQ(commands->projectHistory.getPath(0), target);
}

TEST_F(ProjectCommands, AFailedSaveSaysSoAndKeepsTheModifiedFlag) {
    openSomething();
    format.failSave = true;
    project().path = wide(dir.file("saved.mbp2"));
    // A copy taken before the save, so that an entry added for the unwritten file would show up in
    // the comparison.
    const auto historyBefore = commands->projectHistory.paths;
    EXPECT_FALSE(commands->saveProjectOrAs());
    EXPECT_TRUE(errorLogged("プロジェクトの保存に失敗しました"));
    EXPECT_TRUE(modified());
    EXPECT_EQ(commands->projectHistory.paths, historyBefore);

    // Save as under a new name that cannot be written: the project keeps the name it had.
    const std::wstring previous = project().path;
    Platform::Ui::Testing::scriptFileDialogAnswer(
        FileDialogResult{FileDialogStatus::Chosen, wide(dir.file("new.mbp2"))});
    EXPECT_FALSE(commands->saveProjectAs());
    EXPECT_EQ(project().path, previous);

    // The same name is chosen again and just the write now succeeds, which shows that the failed
    // attempt left nothing behind that blocks a retry.
    format.failSave = false;
    Platform::Ui::Testing::scriptFileDialogAnswer(
        FileDialogResult{FileDialogStatus::Chosen, wide(dir.file("new.mbp2"))});
    EXPECT_TRUE(commands->saveProjectAs());
    EXPECT_EQ(project().path, wide(dir.file("new.mbp2")));
    EXPECT_FALSE(modified());
}

TEST_F(ProjectCommands, SaveAsTellsTheSceneListenersOfTheNewPath) {
    openSomething();
    // What the title and the footer would show: the path at each scene-changed event, with its scene.
    std::vector<std::pair<int, std::wstring>> heard;
    Event::EventService& events = services->eventService();
    Event::EventInstance listener;
    // The path is read while the event runs, so an event sent before the path was changed would
    // record the old name.
    events.addListener(events.changeSceneHandlers, &listener,
                       [&](int scene) { heard.emplace_back(scene, project().path); });
    const std::wstring chosen = wide(dir.file("renamed.mbp2"));
    Platform::Ui::Testing::scriptFileDialogAnswer(FileDialogResult{FileDialogStatus::Chosen, chosen});
    ASSERT_TRUE(commands->saveProjectAs());
    EXPECT_EQ(heard, (std::vector<std::pair<int, std::wstring>>{{2, chosen}}));

    // A save that fails puts the old name back, and the listeners hear of that too.
    heard.clear();
    format.failSave = true;
    Platform::Ui::Testing::scriptFileDialogAnswer(
        FileDialogResult{FileDialogStatus::Chosen, wide(dir.file("unwritable.mbp2"))});
    EXPECT_FALSE(commands->saveProjectAs());
    // Two events mean that the new name is set and announced before the write, then taken back and
    // announced again once the write fails.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].second, wide(dir.file("unwritable.mbp2")));
    EXPECT_EQ(heard[1].second, chosen);

    // The same name again changes no path and tells nobody.
    heard.clear();
    format.failSave = false;
    Platform::Ui::Testing::scriptFileDialogAnswer(FileDialogResult{FileDialogStatus::Chosen, chosen});
    EXPECT_TRUE(commands->saveProjectAs());
    EXPECT_TRUE(heard.empty());
}

TEST_F(ProjectCommands, SavePromptAnswersDecideWhetherTheProjectMayGo) {
    struct Case {
        const char* what;
        bool modified;
        bool restart;
        MessageBoxResult answer;
        bool saveFails;
        bool result;
        bool asked;
    };
    // The first two cases script a Cancel, which would give false if a box were shown; their
    // result of true therefore shows that the answer was not used.
    const Case cases[] = {
        {"nothing modified", false, false, MessageBoxResult::Cancel, false, true, false},
        {"restart pending", true, true, MessageBoxResult::Cancel, false, true, false},
        {"yes saves", true, false, MessageBoxResult::Yes, false, true, true},
        {"yes but the save fails", true, false, MessageBoxResult::Yes, true, false, true},
        {"no discards", true, false, MessageBoxResult::No, false, true, true},
        {"cancel", true, false, MessageBoxResult::Cancel, false, false, true},
        {"closed box counts as cancel", true, false, MessageBoxResult::None, false, false, true},
    };
    // A full file path lets the Yes answer save directly instead of opening a file dialog.
    project().path = wide(dir.file("prompt.mbp2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew on each turn, because a successful save in an earlier case clears it.
        services->undo().setModified(c.modified);
        // This flag is shared by the whole program, so each case stores its own value; the last
        // case leaves it false for the tests that follow.
        System::ApplicationFlags::restart.store(c.restart);
        format.failSave = c.saveFails;
        // Called to throw away the texts of earlier boxes; the result is not needed.
        boxTexts();
        answer(c.answer);
        EXPECT_EQ(commands->confirmSaveModified(), c.result);
        const auto boxes = boxTexts();
        EXPECT_EQ(!boxes.empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(boxes[0], kSavePrompt);
        }
        // Removes an answer that no box used up, as in the first two cases, so that it cannot
        // answer the prompt of the next one.
        Platform::Ui::Testing::reset();
    }
}

TEST_F(ProjectCommands, OpeningWithThePromptKeepsTheProjectWhenTheUserCancels) {
    openSomething();
    const std::wstring other = writeProject("other.mbp2", "", {{0, "Other root"}});
    answer(MessageBoxResult::Cancel);
    EXPECT_FALSE(commands->loadProject(other, true, true, false));
    EXPECT_EQ(current().id, 2u);
    EXPECT_TRUE(modified());
    // Yes, but the project cannot be saved: it stays open.
    project().path = wide(dir.file("locked.mbp2"));
    format.failSave = true;
    answer(MessageBoxResult::Yes);
    EXPECT_FALSE(commands->loadProject(other, true, true, false));
    EXPECT_EQ(current().id, 2u);
    // Saving is still set to fail here, yet the load goes through, because No discards the changes
    // without trying to save.
    answer(MessageBoxResult::No);
    EXPECT_TRUE(commands->loadProject(other, true, true, false));
    EXPECT_EQ(current().name, L"Other root");
}

}  // namespace

namespace {

TEST_F(ProjectCommands, OpeningTellsTheListenersOnceOfTheProjectAsReadAndThrowsAFailingOne) {
    openSomething();
    const std::wstring path = writeProject("once.mbp2", "", {{0, "Root"}, {4, "D"}}, 4);
    auto& events = services->eventService();
    std::vector<int> shown;
    std::vector<std::size_t> loads;  // the scene count each load handler saw
    bool failScene = false;
    // The open project has three scenes and the new file two, so a recorded 2 shows that the
    // handler runs after the new project has been adopted.
    events.addListener(events.loadProjectHandlers, commands.get(), [&] { loads.push_back(project().scenes.size()); });
    events.addListener(events.changeSceneHandlers, commands.get(), [&](int id) {
        shown.push_back(id);
        if (failScene) throw std::runtime_error("listener failure");
    });
    std::vector<std::wstring> status;
    commands->setStatus = [&](const std::wstring& text) { status.push_back(text); };

    ASSERT_TRUE(commands->loadProject(path, false, true, false));
    EXPECT_EQ(shown, std::vector<int>{4});
    EXPECT_EQ(loads, std::vector<std::size_t>{2});
    // The empty text at the end clears the loading message.
    EXPECT_EQ(status, (std::vector<std::wstring>{L"Loading...", L""}));

    // A failing listener is reported to the caller; the project is open all the same.
    shown.clear();
    status.clear();
    failScene = true;
    const std::wstring other = writeProject("other.mbp2", "", {{0, "Other root"}});
    // Unlike the load handler that newProject survives, a throwing scene handler reaches the
    // caller here. It does so after the load has finished, so the checks below find the new scene
    // and the new history entry.
    EXPECT_THROW(commands->loadProject(other, false, true, false), std::runtime_error);
    EXPECT_EQ(shown, std::vector<int>{0});
    EXPECT_EQ(current().name, L"Other root");
    // The message is cleared even when the exception leaves loadProject.
    EXPECT_EQ(status, (std::vector<std::wstring>{L"Loading...", L""}));
    EXPECT_EQ(commands->projectHistory.getPath(0), other);
    // The exception must also release the edit section; one still held would keep the edit lock
    // after the failed call.
    EXPECT_FALSE(Edit::heldSectionCount());
}

}  // namespace
