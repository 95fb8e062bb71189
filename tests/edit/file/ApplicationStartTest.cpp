// Start-up with a project argument, "-restart", the resume file and crash recovery; the end handler's
// resume file; restart requests and the exception backup.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>

#include "edit/ProjectTestSupport.h"
#include "edit/file/ProjectFile.h"

namespace {

using Edit::ApplicationStart;
using Platform::Ui::MessageBoxResult;
using ProjectTest::Fixture;
using ProjectTest::narrow;
using ProjectTest::wide;

// In English: the application did not end normally last time; restore the project? The tests
// compare the texts of the message boxes with this string in full, so a change of wording or line
// breaks in the application has to be made here too.
const wchar_t* const kRecoveryQuestion =
    L"前回アプリケーションが正常に終了しませんでした\n\nプロジェクトを復元しますか？";

// Plays whole program runs inside one process: runBegin() stands for a start and runEnd() for an
// exit, both through the event service's listeners. Objects and process-wide flags outlive such a
// "run", so tests call newProject() and reset abnormalExit themselves where a real new process
// would begin afresh.
class Start : public Fixture {
protected:
    ApplicationStart& start() { return commands->start; }
    // Puts a program name in front, as in argv, so callers pass the real arguments only. The
    // command line stays set until the next call; a second runBegin() without a new arguments()
    // sees the same one.
    void arguments(std::vector<std::wstring> args) {
        args.insert(args.begin(), L"mobrix2");
        ApplicationStart::setCommandLine(std::move(args));
    }
    void runBegin() { services->eventService().callListeners(services->eventService().applicationBeginHandlers); }
    void runEnd() { services->eventService().callListeners(services->eventService().applicationEndHandlers); }
    bool exists(const std::string& dataFile) { return std::filesystem::exists(dir.path() / "data" / dataFile); }
    // Lists the exception backups in the folder that %Backup% expands to. The directory order is
    // unspecified, so callers rely on the count, or on an index only once the count is known to be
    // one.
    std::vector<std::filesystem::path> exceptionBackups() {
        std::vector<std::filesystem::path> found;
        const std::filesystem::path folder(narrow(System::FileName::getVariable(L"%Backup%")));
        // rfind with position 0 can match only at the very start of the name, which makes it a
        // prefix test; AutoBackup_ files in the same folder are left out.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("ExceptionBackup_", 0) == 0) found.push_back(entry.path());
        return found;
    }
};

TEST_F(Start, ArgumentsNameTheProjectAndTheRestart) {
    struct Case {
        std::vector<std::wstring> args;
        bool restart;
        std::wstring project;  // empty: none
    };
    // The option is matched with its case ("-Restart" is none), the extension without it
    // ("CUT.MBP2" counts), and the extension must end the name ("a.mbp2.bak" does not count). Of
    // two projects the last wins: a.mbp2 and b.mbp2 give b.mbp2, made absolute with the current
    // folder. A path that begins with a %variable% stays as typed instead of getting that folder
    // in front.
    const Case cases[] = {
        {{L"-restart"}, true, L""},
        {{L"-Restart", L"-x"}, false, L""},
        {{L"/films/CUT.MBP2"}, false, L"/films/CUT.MBP2"},
        {{L"notes.txt", L"/films/a.mbp2.bak"}, false, L""},
        {{L"a.mbp2", L"-restart", L"b.mbp2"}, true, wide(std::filesystem::current_path() / "b.mbp2")},
        {{L"%AppData%/p.mbp2"}, false, L"%AppData%/p.mbp2"},
    };
    for (const Case& c : cases) {
        const auto options = ApplicationStart::parseArguments(c.args);
        EXPECT_EQ(options.count(ApplicationStart::Restart) != 0, c.restart);
        const auto found = options.find(ApplicationStart::ProjectFile);
        // A missing ProjectFile option is turned into an empty string, so one comparison covers
        // both the rows with a project and those without.
        EXPECT_EQ(found == options.end() ? std::wstring() : found->second, c.project);
    }
    // parseArguments above took lists without a program name; this goes through the stored command
    // line, which has one in front.
    arguments({L"-restart"});
    EXPECT_TRUE(start().parseCommandLine().count(ApplicationStart::Restart));
}

TEST_F(Start, AProjectOnTheCommandLineIsOpenedAndResumedAtTheNextStart) {
    // The project named on the command line opens through the begin handler, with path fixing.
    edit().options().editResume = 1;
    // The path stored in the file, /old/film.mbp2, differs from where the file really is, which is
    // what gives the one path fix expected below. The last argument makes scene 1, "Cut", the
    // displayed one.
    const std::wstring path = writeProject("film.mbp2", "/old/film.mbp2", {{0, "Root"}, {1, "Cut"}}, 1);
    arguments({path});
    runBegin();
    EXPECT_EQ(project().path, path);
    EXPECT_EQ(current().name, L"Cut");
    EXPECT_EQ(format.pathFixes.size(), 1u);
    EXPECT_EQ(commands->projectHistory.getPath(0), path);

    // At exit, with resuming on, the project goes to the resume file...
    runEnd();
    ASSERT_TRUE(exists("resume.mbp2"));
    // Nothing was edited since loading, so the resume file gets no companion that marks unsaved
    // changes.
    EXPECT_FALSE(exists("resume.mbp2.modified"));

    // ... which the next start without arguments opens, keeping it.
    commands->newProject();
    // Without this the old argument would still be set and would open film.mbp2 itself, and the
    // resume file would go untested.
    arguments({});
    runBegin();
    EXPECT_EQ(current().name, L"Cut");
    EXPECT_EQ(project().path, path);
    EXPECT_TRUE(exists("resume.mbp2"));
    EXPECT_FALSE(modified());
}

// A shell passes the path as typed: relative to the folder the program was started in. The project, its
// recent entry and the resume file name the file itself, so that a later start from another folder
// opens and saves that file rather than one of the same name in its own folder.
TEST_F(Start, AProjectNamedRelativeToTheStartFolderKeepsItsFullPath) {
    edit().options().editResume = 1;
    const std::wstring full = writeProject("film.mbp2", "/old/film.mbp2", {{0, "Root"}, {1, "Cut"}}, 1);
    const std::filesystem::path startFolder = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is changed only around the first
    // start.
    std::filesystem::current_path(dir.path());
    arguments({L"./film.mbp2"});
    runBegin();
    // Going back before the exit and the second start means that a relative path kept anywhere
    // would now point to another folder and fail the checks below.
    std::filesystem::current_path(startFolder);
    EXPECT_EQ(current().name, L"Cut");
    EXPECT_EQ(project().path, full);
    EXPECT_EQ(commands->projectHistory.getPath(0), full);
    ASSERT_EQ(format.pathFixes.size(), 1u);
    // The first part of a path fix is the new location, which must be the full path too and not
    // "./film.mbp2".
    EXPECT_EQ(format.pathFixes[0].first, full);

    runEnd();
    commands->newProject();
    arguments({});
    runBegin();
    EXPECT_EQ(current().name, L"Cut");
    EXPECT_EQ(project().path, full);
}

TEST_F(Start, TheProjectFileOnTheCommandLineOpensInItsOwnFormatAndResumes) {
    // A default ProjectFiles replaces the one set up by the fixture, so this test reads and writes
    // real project files instead of the simple text format that the other tests use.
    commands->files = Edit::ProjectFiles{};
    edit().options().editResume = 1;
    {
        // The project lives only in this inner block. After it, the scene, its size and its object
        // can come from nowhere but the file.
        Edit::Project saved;
        auto root = saved.findOrCreateScene(0);
        auto cut = saved.findOrCreateScene(1);
        cut->name = L"Cut";
        cut->width = 1280;
        cut->height = 720;
        // Layer 2, ending at 39: the checks after loading look for exactly this object in lane 2.
        cut->createObject(L"図形", 2, 10, 39);
        cut->updateLayerLanes();
        saved.displaySceneId = 1;
        saved.path = wide(dir.file("film.mbp2"));
        Edit::ProjectFile::saveFile(saved, saved.path);
    }
    const std::wstring path = wide(dir.file("film.mbp2"));
    arguments({path});
    runBegin();
    ASSERT_EQ(current().name, L"Cut");
    EXPECT_EQ(current().width, 1280);
    // An ASSERT, because the next check indexes objects[0] and must not run on an empty lane.
    ASSERT_EQ(current().getLayerLane(2).objects.size(), 1u);
    EXPECT_EQ(current().getLayerLane(2).objects[0]->end, 39);
    EXPECT_EQ(project().path, path);

    runEnd();
    ASSERT_TRUE(exists("resume.mbp2"));
    commands->newProject();
    arguments({});
    runBegin();
    EXPECT_EQ(current().name, L"Cut");
    EXPECT_EQ(current().getLayerLane(2).objects.size(), 1u);
    EXPECT_EQ(project().path, path);
}

TEST_F(Start, AMissingProjectArgumentShowsTheErrorAndStartsANewProject) {
    // Adds a scene beforehand, so that the single scene found at the end shows that a new project
    // was really started and not that the old one was left alone.
    scenes().createSceneLikeCurrent(-1);
    arguments({wide(dir.file("gone.mbp2"))});
    runBegin();
    // The message says that the given file does not exist, followed by a blank line and the full
    // path.
    EXPECT_EQ(boxTexts(),
              (std::vector<std::wstring>{L"指定のファイルが存在しません\n\n" + wide(dir.file("gone.mbp2"))}));
    EXPECT_EQ(project().scenes.size(), 1u);
}

TEST_F(Start, RestartOpensTheRestartFileBeforeAProjectArgumentAndRemovesIt) {
    dir.write("data/restart.mbp2", "path=/films/a.mbp2\ndisplay=0\nscene=0,0,From restart\n");
    // The companion file is empty: its mere existence carries the unsaved state across the
    // restart.
    dir.write("data/restart.mbp2.modified", "");
    const std::wstring other = writeProject("other.mbp2", "", {{0, "From argument"}});
    // Both are given at once; if the argument were followed, the scene would be named "From
    // argument".
    arguments({L"-restart", other});
    runBegin();
    EXPECT_EQ(current().name, L"From restart");
    EXPECT_EQ(project().path, L"/films/a.mbp2");
    EXPECT_TRUE(modified());  // it had unsaved changes when the restart was asked for
    EXPECT_FALSE(exists("restart.mbp2"));
    EXPECT_FALSE(exists("restart.mbp2.modified"));

    // A broken restart file gives a new project and is removed all the same.
    dir.write("data/restart.mbp2", "broken\n");
    // The arguments are still "-restart" and other.mbp2. The default scene name below therefore
    // also shows that a broken restart file does not fall back to the project argument.
    runBegin();
    EXPECT_EQ(project().scenes.size(), 1u);
    EXPECT_EQ(current().name, Edit::Scene::getDefaultName(0));
    EXPECT_FALSE(exists("restart.mbp2"));
}

// The restart and recovery files go at the start that opens them: their unsaved work becomes a backup at
// once, named by the run's mark, so that a crash before the first automatic backup still offers it.
TEST_F(Start, UnsavedWorkOfARemovedStartFileIsBackedUpAtOnce) {
    // The third row is the counterpart: a start file without the .modified companion holds nothing
    // unsaved, so no backup is expected for it.
    const struct {
        const char* file;
        std::vector<std::wstring> args;
        bool modified;
    } cases[] = {
        {"restart.mbp2", {L"-restart"}, true},
        {"recover.mbp2", {}, true},
        {"restart.mbp2", {L"-restart"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.modified ? " modified" : " saved"));
        // Backups of the previous row would spoil the count of one. The files go first and the
        // history is then loaded again, so that its list matches the emptied folder.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "data" / "Backup"))
            std::filesystem::remove(entry.path());
        commands->backupHistory.load();
        dir.write(std::string("data/") + c.file, "path=/films/a.mbp2\ndisplay=0\nscene=0,0,Unsaved work\n");
        if (c.modified) dir.write(std::string("data/") + c.file + ".modified", "");
        // Needed for the recover.mbp2 row, which asks before it opens the file.
        answer(MessageBoxResult::Ok);
        arguments(c.args);
        runBegin();
        ASSERT_EQ(current().name, L"Unsaved work");
        EXPECT_FALSE(exists(c.file));
        // The mark is a small text file of two lines, project= and backup=, that tells a later
        // start what this run was working on.
        const std::string mark = ::Test::TempDir::read(narrow(start().runMarkPath()));
        if (!c.modified) {
            EXPECT_EQ(commands->backupHistory.paths.size(), 0u);
            // The project line is empty although the opened project has a path: without a backup
            // there is nothing to offer, and neither value is recorded.
            EXPECT_EQ(mark, "project=\nbackup=\n");
            continue;
        }
        ASSERT_EQ(commands->backupHistory.paths.size(), 1u);
        const std::string backup = narrow(commands->backupHistory.getPath(0));
        // Looks into the backup itself, since a history entry alone would not prove that the
        // unsaved scene was written.
        EXPECT_NE(::Test::TempDir::read(backup).find("Unsaved work"), std::string::npos);
        EXPECT_EQ(mark, "project=/films/a.mbp2\nbackup=" + backup + "\n");
        // Ends the run in an orderly way, which removes its mark before the next row starts
        // another.
        runEnd();
    }
}

TEST_F(Start, WithoutResumingTheResumeFileIsNeverRead) {
    dir.write("data/resume.mbp2", "path=\ndisplay=0\nscene=0,0,Resumed\n");
    edit().options().editResume = 0;
    runBegin();
    EXPECT_EQ(current().name, Edit::Scene::getDefaultName(0));
    edit().options().editResume = 1;
    runBegin();
    // The same file opens as soon as the option is on, so the start before it neither opened nor
    // removed it.
    EXPECT_EQ(current().name, L"Resumed");
}

TEST_F(Start, TheEndHandlerWritesTheResumeFileWithItsModifiedMark) {
    edit().options().editResume = 1;
    // Adds one object on layer 0, which is what the start below has to bring back.
    makeEdit();
    ASSERT_TRUE(modified());
    runEnd();
    EXPECT_TRUE(exists("resume.mbp2"));
    EXPECT_TRUE(exists("resume.mbp2.modified"));
    EXPECT_TRUE(modified());  // a backup-mode save

    commands->newProject();
    runBegin();
    EXPECT_EQ(current().getLayerLane(0).objects.size(), 1u);
    EXPECT_TRUE(modified());  // so quitting still asks

    edit().options().editResume = 0;
    // The earlier exit left this file and the start kept it, so it has to go before its absence
    // can show that the exit wrote none.
    std::filesystem::remove(dir.path() / "data" / "resume.mbp2");
    runEnd();
    EXPECT_FALSE(exists("resume.mbp2"));
}

TEST_F(Start, AFailureWritesTheExceptionBackupAndTheNextStartOffersIt) {
    edit().options().editResume = 1;
    // An older resume file lies ready, so that its absence after the failure shows it was removed
    // and not merely left unwritten.
    dir.write("data/resume.mbp2", "path=\ndisplay=0\nscene=0,0,Old resume\n");
    const std::wstring path = writeProject("work.mbp2", "", {{0, "Root"}, {1, "Work"}}, 1);
    ASSERT_TRUE(commands->loadProject(path, false, true, false));
    makeEdit();

    // An exception left the message loop: the entry function set the flag; the end handler writes the
    // failure files when nobody has yet, and no resume file.
    System::ApplicationFlags::abnormalExit.store(true);
    runEnd();
    const auto backups = exceptionBackups();
    ASSERT_EQ(backups.size(), 1u);
    // The name has to pass the backup history's own test for backup names, or the history would
    // not recognise the file as a backup.
    EXPECT_TRUE(Edit::BackupHistory::isBackupFileName(wide(backups[0].filename().string())));
    ASSERT_TRUE(exists("recover.mbp2"));
    // The backup and the recovery file hold the same bytes: one stays as a backup, the other is
    // used up by the next start.
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "data" / "recover.mbp2"), ::Test::TempDir::read(backups[0]));
    EXPECT_TRUE(exists("recover.mbp2.modified"));
    EXPECT_FALSE(exists("resume.mbp2"));
    start().applicationRecovery();  // once only
    EXPECT_EQ(exceptionBackups().size(), 1u);

    // The next start asks and, on OK, opens the recovered project with the path it had.
    System::ApplicationFlags::abnormalExit.store(false);
    // Drops the work from memory, so that what appears after the start can only come from the
    // recovery file.
    commands->newProject();
    answer(MessageBoxResult::Ok);
    // A project argument is given as well, to show that an accepted recovery goes before it.
    arguments({writeProject("ignored.mbp2", "", {{0, "Argument"}})});
    runBegin();
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{kRecoveryQuestion}));
    EXPECT_EQ(current().name, L"Work");
    EXPECT_EQ(project().path, path);
    EXPECT_TRUE(modified());
    EXPECT_FALSE(exists("recover.mbp2"));
    EXPECT_FALSE(exists("recover.mbp2.modified"));
}

TEST_F(Start, AFailureWhoseBackupCannotBeWrittenStillLeavesTheWorkForTheNextStart) {
    edit().options().editResume = 1;
    dir.write("data/resume.mbp2", "path=\ndisplay=0\nscene=0,0,Old resume\n");
    runBegin();
    // The 100 reappears in the saved object line, which is how the check below finds this edit in
    // the recovery file.
    makeEdit(100);

    // The backup folder is gone: the project goes straight to the recovery file, with both edits.
    start().backupFolder = wide(dir.path() / "data" / "gone");
    System::ApplicationFlags::abnormalExit.store(true);
    runEnd();
    ASSERT_TRUE(exists("recover.mbp2"));
    EXPECT_NE(::Test::TempDir::read(dir.path() / "data" / "recover.mbp2").find("object=0,0,100,"), std::string::npos);
    EXPECT_FALSE(exists("resume.mbp2"));
    // The work is in the recovery file, so this run gives up its mark and has an empty mark path.
    // The next test shows the opposite case: nothing could be written and the mark stays.
    EXPECT_TRUE(start().runMarkPath().empty());
}

TEST_F(Start, AFailureThatCanWriteNothingKeepsTheResumeFileAndTheRunsLastBackup) {
    edit().options().editResume = 1;
    dir.write("data/resume.mbp2", "path=\ndisplay=0\nscene=0,0,Old resume\n");
    runBegin();
    makeEdit();
    // Makes the automatic backup due at once by claiming that the whole interval has passed.
    commands->backupHistory.elapsedMinutes = edit().options().autoBackupInterval;
    ASSERT_TRUE(commands->backupHistory.autoBackupProject());
    const std::string backup = narrow(commands->backupHistory.getPath(0));

    // From here on saving a project fails, so neither the exception backup nor the recovery file
    // can come into being.
    format.failSave = true;
    System::ApplicationFlags::abnormalExit.store(true);
    runEnd();
    EXPECT_FALSE(exists("recover.mbp2"));
    // The old resume file is given up only when a recovery file takes its place; here it is still
    // the best there is.
    EXPECT_TRUE(exists("resume.mbp2"));
    // The run's mark stays, naming its last backup, as a crashed run leaves it.
    const std::filesystem::path mark(narrow(start().runMarkPath()));
    ASSERT_TRUE(std::filesystem::exists(mark));
    const std::string content = ::Test::TempDir::read(mark);
    EXPECT_EQ(content, "project=\nbackup=" + backup + "\n");

    // The next start (the lock went with the process) offers that backup.
    format.failSave = false;
    System::ApplicationFlags::abnormalExit.store(false);
    // This process still has its own mark, so the dead run is played by a copy under another
    // number that nobody has locked.
    dir.write("data/running.4000004.mark", content);
    commands->newProject();
    answer(MessageBoxResult::Ok);
    runBegin();
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{kRecoveryQuestion}));
    // The old resume file has no object, so the one found here shows that the backup was opened
    // instead.
    EXPECT_EQ(current().getLayerLane(0).objects.size(), 1u);
}

TEST_F(Start, DecliningTheRecoveryRemovesItAndTheUsualRulesApply) {
    dir.write("data/recover.mbp2", "path=\ndisplay=0\nscene=0,0,Recovered\n");
    const std::wstring argument = writeProject("arg.mbp2", "", {{0, "Argument"}});
    arguments({argument});
    answer(MessageBoxResult::Cancel);
    runBegin();
    EXPECT_EQ(current().name, L"Argument");
    EXPECT_FALSE(exists("recover.mbp2"));
    // The argument is still set, but the recovery file is gone, so this start has nothing to ask
    // about.
    runBegin();  // asked once only
    // The box texts of both starts are read together here; one in all means that the second start
    // asked nothing.
    EXPECT_TRUE(boxTexts().size() == 1u);
}

// A folder that happens to carry a start file's name is no project: no question, no error box at every
// start, and the folder stays as it is.
TEST_F(Start, FoldersNamedLikeTheStartFilesAreNotOpened) {
    for (const char* name : {"recover.mbp2", "restart.mbp2", "resume.mbp2"})
        dir.write(std::string("data/") + name + "/inside.txt", "kept");
    edit().options().editResume = 1;
    // One start with "-restart" and one without, so that the restart folder is tried as well as
    // the recovery and resume ones.
    for (const std::vector<std::wstring>& args :
         {std::vector<std::wstring>{L"-restart"}, std::vector<std::wstring>{}}) {
        arguments(args);
        answer(MessageBoxResult::Ok);
        runBegin();
        EXPECT_EQ(boxTexts(), std::vector<std::wstring>());
        EXPECT_EQ(current().name, Edit::Scene::getDefaultName(0));
    }
    for (const char* name : {"recover.mbp2", "restart.mbp2", "resume.mbp2"})
        EXPECT_TRUE(exists(std::string(name) + "/inside.txt")) << name;
}

TEST_F(Start, ARunThatDidNotEndHasItsLastBackupOfferedAtTheNextStart) {
    runBegin();
    const std::filesystem::path mark(narrow(start().runMarkPath()));
    ASSERT_TRUE(std::filesystem::exists(mark));
    EXPECT_EQ(mark.parent_path(), dir.path() / "data");
    makeEdit();
    // As if the whole interval had passed, so that the automatic backup is due without waiting.
    commands->backupHistory.elapsedMinutes = edit().options().autoBackupInterval;
    ASSERT_TRUE(commands->backupHistory.autoBackupProject());
    const std::string backup = narrow(commands->backupHistory.getPath(0));
    // The automatic backup also updates the mark. The project line stays empty because this
    // project was never saved.
    EXPECT_EQ(::Test::TempDir::read(mark), "project=\nbackup=" + backup + "\n");

    // That run is killed: its mark stays behind, unlocked. Another instance runs: its mark is held.
    const std::string content = ::Test::TempDir::read(mark);
    const std::filesystem::path dead = dir.write("data/running.4000001.mark", content);
    const std::filesystem::path live = dir.write("data/running.4000002.mark", content);
    // A flock lock belongs to the open file description, not to the process. The descriptor opened
    // here therefore holds off the application code's own attempt to lock the file, just as
    // another instance would.
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB fails at once instead of waiting, so an unexpected holder ends the test rather than
    // hanging it.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    // The next start: the backup is offered and, on OK, opened as unsaved work.
    commands->newProject();
    EXPECT_EQ(::Test::TempDir::read(mark), "project=\nbackup=\n") << "the new project has no backup yet";
    answer(MessageBoxResult::Ok);
    runBegin();
    EXPECT_EQ(boxTexts(), (std::vector<std::wstring>{kRecoveryQuestion}));
    EXPECT_EQ(current().getLayerLane(0).objects.size(), 1u);
    EXPECT_TRUE(modified());
    // The lock decides: the free mark is taken as a dead run and removed once dealt with, the held
    // one belongs to a living run and must stay.
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    // The backup is opened directly; no recovery file is made on the way.
    EXPECT_FALSE(exists("recover.mbp2"));
    ::close(held);

    // An orderly end removes this run's mark; the unlocked one is offered at the next start.
    runEnd();
    EXPECT_FALSE(std::filesystem::exists(mark));
    commands->newProject();
    answer(MessageBoxResult::Cancel);
    runBegin();
    EXPECT_EQ(boxTexts().size(), 1u);
    // Closing the descriptor released the lock, so this mark now counts as a dead run's. It is
    // removed even though the offer is declined, and the question does not come back.
    EXPECT_FALSE(std::filesystem::exists(live));
    EXPECT_TRUE(current().getLayerLane(0).objects.empty());
}

TEST_F(Start, ABackupOlderThanItsProjectsFileOrGoneIsNotOffered) {
    const std::wstring saved = writeProject("saved.mbp2", "", {{0, "Saved"}});
    const std::filesystem::path backup =
        dir.write("data/Backup/AutoBackup_2026-01-01_00-00-00-000.mbp2", "path=\ndisplay=0\nscene=0,0,Backup\n");
    // Both files were written moments ago and could carry the same time. Setting the project five
    // seconds after the backup makes it clearly the newer one, so the backup has nothing to add.
    std::filesystem::last_write_time(narrow(saved), std::filesystem::last_write_time(backup) + std::chrono::seconds(5));
    // Each row is the content of a dead run's mark that must lead to no question; the last two
    // have no backup to offer at all.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"saved after the backup", "project=" + narrow(saved) + "\nbackup=" + backup.string() + "\n"},
        {"backup gone", "project=\nbackup=" + (dir.path() / "data" / "Backup" / "gone.mbp2").string() + "\n"},
        {"no backup", "project=\nbackup=\n"},
        {"no content", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path dead = dir.write("data/running.4000003.mark", c.content);
        // No answer is prepared, as no box may appear. The mark is removed all the same, so a
        // useless one is not looked at again at every start.
        runBegin();
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_FALSE(exists("recover.mbp2"));
        EXPECT_FALSE(std::filesystem::exists(dead));
    }
}

TEST_F(Start, TheRecentProjectsAreWrittenWhenTheyChange) {
    const std::wstring path = writeProject("recent.mbp2", "", {{0, "Root"}});
    ASSERT_TRUE(commands->loadProject(path, false, true, false));
    // The file is there right after loading, without an exit. Entries are numbered from 1 and
    // lines end in CR LF.
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "data" / "history.ini"), "[project]\r\n1=" + narrow(path) + "\r\n");
    const std::wstring other = writeProject("other.mbp2", "", {{0, "Root"}});
    ASSERT_TRUE(commands->loadProject(other, false, true, false));
    makeEdit();
    // With the file gone, its return can only be the work of the save that follows.
    std::filesystem::remove(dir.path() / "data" / "history.ini");
    ASSERT_TRUE(commands->saveProject(other, false));
    // The newest project comes first, and saving the one already at the top adds no second entry
    // for it.
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "data" / "history.ini"),
              "[project]\r\n1=" + narrow(other) + "\r\n2=" + narrow(path) + "\r\n");
}

TEST_F(Start, RecoveryFromAnotherThreadWritesNothingWhileAChangeIsUnderWay) {
    // A short wait, because the first call below has to run into this limit before it gives up.
    start().recoveryLockWait = std::chrono::milliseconds(100);
    std::optional<Edit::UpdateSection> change;
    // Holds the edit lock on this thread as a running change does. The optional lets the test end
    // the change with reset() instead of at the end of the scope.
    change.emplace(edit().currentScene, edit().editLock, &edit());
    // Joining at once means that the call is over, having written or given up, before the checks
    // look at its files.
    std::thread([this] { start().applicationRecovery(true); }).join();
    EXPECT_TRUE(exceptionBackups().empty());
    // An attempt that gave up must not count as the one recovery a run gets, or the second call
    // below would write nothing.
    EXPECT_FALSE(start().recoveryWritten());
    change.reset();
    std::thread([this] { start().applicationRecovery(true); }).join();
    EXPECT_EQ(exceptionBackups().size(), 1u);
    EXPECT_TRUE(exists("recover.mbp2"));
    // Nothing in this test sets the flag, so it comes from applicationRecovery(true); with it set,
    // an end handler would take the failure path.
    EXPECT_TRUE(System::ApplicationFlags::abnormalExit.load());
}

TEST_F(Start, RestartSavesTheWorkFirstAndNeverDuringAnExport) {
    makeEdit();
    bool exporting = true;
    // Captures the variable by reference, so setting exporting to false below changes the answer
    // without a new callback.
    commands->isExporting = [&] { return exporting; };
    start().applicationRestart();
    EXPECT_FALSE(System::ApplicationFlags::restart.load());
    EXPECT_FALSE(exists("restart.mbp2"));
    bool warned = false;
    // Goes through all warnings, as others may be logged too; the text has to match exactly.
    for (const auto& entry : log.ofType("WARN")) warned |= entry.message == "can not restart because output file";
    EXPECT_TRUE(warned);

    exporting = false;
    format.failSave = true;  // without the restart file the work would be lost
    start().applicationRestart();
    EXPECT_FALSE(System::ApplicationFlags::restart.load());

    format.failSave = false;
    start().applicationRestart();
    EXPECT_TRUE(System::ApplicationFlags::restart.load());
    EXPECT_TRUE(exists("restart.mbp2"));
    EXPECT_TRUE(exists("restart.mbp2.modified"));
    // The edit is still unsaved in the open project, but the restart file already holds it, so the
    // answer is yes without a box.
    EXPECT_TRUE(commands->confirmSaveModified());  // no prompt while the restart is pending
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(Start, HistoryLimitsAreAppliedAtStartUp) {
    // The entries need no files on disk; only their number matters here.
    for (int i = 0; i < 3; ++i) commands->projectHistory.add(wide("/p/" + std::to_string(i) + ".mbp2"));
    // The limits go downwards because the rows share one list and entries cut by one limit do not
    // return: 150 keeps all three, 2 keeps two and -3 keeps none.
    const struct {
        std::int32_t limit;
        std::size_t kept;
    } cases[] = {{150, 3}, {2, 2}, {-3, 0}};
    for (const auto& c : cases) {
        edit().options().historyFileMax = c.limit;
        runBegin();
        EXPECT_EQ(commands->projectHistory.paths.size(), c.kept);
    }
    // The negative limit is stored as 0 and not as -3.
    EXPECT_EQ(commands->projectHistory.maxCount, 0);
}

}  // namespace
