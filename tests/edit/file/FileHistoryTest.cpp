// The recent-project list with history.ini, the backup list in %Backup% and the automatic backup.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "edit/ProjectTestSupport.h"
#include "edit/file/FileHistory.h"
#include "platform/os/FileStream.h"

namespace {

using ProjectTest::Fixture;
using ProjectTest::wide;

class FileHistory : public Fixture {
protected:
    std::filesystem::path backupDir() {
        return std::filesystem::path(ProjectTest::narrow(System::FileName::getVariable(L"%Backup%")));
    }
    std::wstring backupFile(const std::string& name, const std::string& text = "path=\n") {
        std::ofstream(backupDir() / name, std::ios::binary) << text;
        return wide(backupDir() / name);
    }
    std::vector<std::string> backupNames() {
        std::vector<std::string> names;
        for (const auto& path : commands->backupHistory.paths)
            names.push_back(std::filesystem::path(ProjectTest::narrow(path)).filename().string());
        return names;
    }
    Edit::BackupHistory& backups() { return commands->backupHistory; }
};

TEST_F(FileHistory, AddKeepsOneEntryPerExactPathNewestFirst) {
    Edit::ProjectHistory history;
    history.add(L"/p/a.mbp2");
    history.add(L"/p/b.mbp2");
    history.add(L"/p/a.mbp2");
    history.add(L"/p/A.mbp2");  // another spelling is another entry
    history.add(L"");
    history.add(L"/p/folder/");
    EXPECT_EQ(history.paths, (std::vector<std::wstring>{L"/p/A.mbp2", L"/p/a.mbp2", L"/p/b.mbp2"}));
    EXPECT_EQ(history.getList().front(), L"/p/A.mbp2");
    EXPECT_EQ(history.getPath(2), L"/p/b.mbp2");
    EXPECT_EQ(history.getPath(3), L"");
    EXPECT_EQ(history.getPath(-1), L"");

    const std::pair<std::int32_t, std::int32_t> limits[] = {{150, 100}, {-3, 0}, {7, 7}};
    for (const auto& [given, kept] : limits) {
        history.setMaxCount(given);
        EXPECT_EQ(history.maxCount, kept);
    }
}

TEST_F(FileHistory, HistoryFileKeepsTheNewestWithinTheLimit) {
    Edit::ProjectHistory history;
    for (const char* name : {"1", "2", "3", "4", "5"}) history.add(wide(std::string("/p/") + name + ".mbp2"));
    history.setMaxCount(3);
    history.trim();
    history.save();
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "data" / "history.ini"),
              "[project]\r\n1=/p/5.mbp2\r\n2=/p/4.mbp2\r\n3=/p/3.mbp2\r\n");

    Edit::ProjectHistory loaded;
    loaded.load();
    EXPECT_EQ(loaded.paths, history.paths);
}

// A file name may hold a line break; written as it is, the rest of its line would read back as another
// entry (here an existing project the user never opened) or as another key.
TEST_F(FileHistory, HistoryFileLeavesOutPathsThatCannotStandOnOneLine) {
    Edit::ProjectHistory history;
    history.add(L"/p/old.mbp2");
    history.add(L"/p/x\n9=/p/other.mbp2");
    history.add(std::wstring(L"/p/a\0b.mbp2", 11));
    history.add(L"/p/y\r.mbp2");
    history.add(L"/p/new.mbp2");
    history.save();
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "data" / "history.ini"),
              "[project]\r\n1=/p/new.mbp2\r\n2=/p/old.mbp2\r\n");
    EXPECT_EQ(history.paths.size(), 5u);  // this run's menu still lists them

    Edit::ProjectHistory loaded;
    loaded.load();
    EXPECT_EQ(loaded.paths, (std::vector<std::wstring>{L"/p/new.mbp2", L"/p/old.mbp2"}));
}

TEST_F(FileHistory, HistoryFileReadsKeysOneToAHundredInOrder) {
    dir.write("data/history.ini",
              "[project]\r\n5=/p/five.mbp2\r\n0=/p/zero.mbp2\r\n1=/p/one.mbp2\r\n"
              "101=/p/over.mbp2\r\n2=/p/two.mbp2\r\n");
    Edit::ProjectHistory history;
    history.load();
    EXPECT_EQ(history.paths, (std::vector<std::wstring>{L"/p/one.mbp2", L"/p/two.mbp2", L"/p/five.mbp2"}));
    std::filesystem::remove(dir.path() / "data" / "history.ini");
    history.load();
    EXPECT_TRUE(history.paths.empty());
}

// Another instance writing history.ini holds it while this one reads it at start: the list starts empty,
// but the next write keeps the file's entries behind this run's instead of replacing them, and the file is
// not written over while it still cannot be read.
TEST_F(FileHistory, AHistoryFileThatCouldNotBeReadIsNotReplacedByThisRunsList) {
    const std::string stored = "[project]\r\n1=/p/one.mbp2\r\n2=/p/two.mbp2\r\n";
    const std::filesystem::path file = dir.path() / "data" / "history.ini";
    dir.write("data/history.ini", stored);
    Edit::ProjectHistory history;
    Edit::ProjectHistory stillHeld;
    {
        Platform::Os::FileStream writer;
        ASSERT_EQ(writer.open(file.string(), Platform::Os::FileStream::Mode::Replace), 0);
        history.load();
        stillHeld.load();
        EXPECT_TRUE(history.paths.empty());
        stillHeld.add(L"/p/held.mbp2");
        EXPECT_NO_THROW(stillHeld.save());
        writer.discard();
    }
    EXPECT_EQ(::Test::TempDir::read(file), stored);
    history.add(L"/p/new.mbp2");
    history.add(L"/p/two.mbp2");
    history.save();
    EXPECT_EQ(::Test::TempDir::read(file), "[project]\r\n1=/p/two.mbp2\r\n2=/p/new.mbp2\r\n3=/p/one.mbp2\r\n");
    EXPECT_EQ(history.paths.size(), 3u);
}

// The listing comes in name order and each backup goes to the front: recovery files first, then the
// automatic ones, each newest first; trimming therefore drops the oldest automatic backups first.
TEST_F(FileHistory, BackupsAreListedRecoveryFilesFirstAndOnlyWhenNamedLikeBackups) {
    backupFile("AutoBackup_2024-05-01_10-00-00-000.mbp2");
    backupFile("ExceptionBackup_2024-05-01_11-00-00-000.mbp2");
    backupFile("ExceptionBackup_2024-04-01_09-00-00-000.mbp2");
    backupFile("AutoBackup_2024-05-01_12-00-00-000.mbp2");
    backupFile("AutoBackup_.mbp2");
    backupFile("AutoBackup_notes.mbp2");
    backupFile("autobackup_2024-05-01_12-00-00-000.mbp2");
    backupFile("AutoBackup_2024-05-01_12-00-00-000.mbp2.bak");
    backupFile("mine.mbp2");
    backups().load();
    EXPECT_EQ(backupNames(),
              (std::vector<std::string>{
                  "ExceptionBackup_2024-05-01_11-00-00-000.mbp2", "ExceptionBackup_2024-04-01_09-00-00-000.mbp2",
                  "AutoBackup_2024-05-01_12-00-00-000.mbp2", "AutoBackup_2024-05-01_10-00-00-000.mbp2"}));
    // Trimming deletes the files of the dropped entries and nothing else.
    backups().setMaxCount(2);
    backups().trim();
    EXPECT_EQ(backupNames().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(backupDir() / "AutoBackup_2024-05-01_10-00-00-000.mbp2"));
    EXPECT_FALSE(std::filesystem::exists(backupDir() / "AutoBackup_2024-05-01_12-00-00-000.mbp2"));
    EXPECT_TRUE(std::filesystem::exists(backupDir() / "ExceptionBackup_2024-05-01_11-00-00-000.mbp2"));
    EXPECT_TRUE(std::filesystem::exists(backupDir() / "ExceptionBackup_2024-04-01_09-00-00-000.mbp2"));
    for (const char* kept : {"AutoBackup_.mbp2", "AutoBackup_notes.mbp2", "mine.mbp2",
                             "autobackup_2024-05-01_12-00-00-000.mbp2", "AutoBackup_2024-05-01_12-00-00-000.mbp2.bak"})
        EXPECT_TRUE(std::filesystem::exists(backupDir() / kept)) << kept;
}

TEST_F(FileHistory, AutomaticBackupNeedsAnEditAndTheInterval) {
    edit().options().autoBackupInterval = 5;
    backups().lastEditCounter = Edit::EditService::editCounter;
    for (int minute = 0; minute < 10; ++minute) backups().onTimer();
    EXPECT_TRUE(backups().paths.empty());  // no edit, no backup

    makeEdit();
    backups().elapsedMinutes = 0;
    for (int minute = 1; minute < 5; ++minute) backups().onTimer();
    EXPECT_TRUE(backups().paths.empty());
    backups().onTimer();
    ASSERT_EQ(backups().paths.size(), 1u);
    EXPECT_TRUE(Edit::BackupHistory::isBackupFileName(
        wide(std::filesystem::path(ProjectTest::narrow(backups().paths[0])).filename().string())));
    EXPECT_TRUE(std::filesystem::exists(ProjectTest::narrow(backups().paths[0])));
    // A backup leaves the project as it was: path, modified flag and recent projects.
    EXPECT_TRUE(modified());
    EXPECT_TRUE(project().path.empty());
    EXPECT_TRUE(commands->projectHistory.paths.empty());
    for (int minute = 0; minute < 10; ++minute) backups().onTimer();
    EXPECT_EQ(backups().paths.size(), 1u);  // not again until the next edit
}

TEST_F(FileHistory, AutomaticBackupWaitsForPlaybackExportAndNeverRunsAfterAFailure) {
    edit().options().autoBackupInterval = 1;
    makeEdit();
    bool exporting = false;
    commands->isExporting = [&] { return exporting; };
    struct Case {
        const char* what;
        bool playing, exporting, abnormal;
    };
    const Case blocked[] = {{"playing", true, false, false},
                            {"exporting", false, true, false},
                            {"after an abnormal exit", false, false, true}};
    for (const Case& c : blocked) {
        SCOPED_TRACE(c.what);
        current().playing = c.playing;
        exporting = c.exporting;
        System::ApplicationFlags::abnormalExit.store(c.abnormal);
        backups().onTimer();
        EXPECT_TRUE(backups().paths.empty());
    }
    current().playing = 0;
    exporting = false;
    System::ApplicationFlags::abnormalExit.store(false);
    // The minutes kept counting meanwhile: the stop of playback writes it at once.
    EXPECT_GE(backups().elapsedMinutes, 1);
    EXPECT_TRUE(backups().autoBackupProject());
    EXPECT_EQ(backups().paths.size(), 1u);
}

TEST_F(FileHistory, NewBackupIsWrittenBeforeTheOldestIsDeleted) {
    edit().options().autoBackupInterval = 1;
    edit().options().autoBackupFileMax = 2;
    const std::wstring oldest = backupFile("AutoBackup_2000-01-01_00-00-00-000.mbp2");
    const std::wstring older = backupFile("AutoBackup_2000-01-02_00-00-00-000.mbp2");
    backups().load();

    // A failed write deletes nothing and keeps the list.
    format.failSave = true;
    makeEdit();
    backups().onTimer();
    EXPECT_TRUE(std::filesystem::exists(ProjectTest::narrow(oldest)));
    EXPECT_EQ(backups().paths.size(), 2u);
    EXPECT_TRUE(errorLogged("プロジェクトの保存に失敗しました"));

    // The next interval tries again; the written backup replaces the oldest one.
    format.failSave = false;
    backups().onTimer();
    ASSERT_EQ(backups().paths.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(ProjectTest::narrow(backups().paths[0])));
    EXPECT_EQ(backups().paths[1], older);
    EXPECT_FALSE(std::filesystem::exists(ProjectTest::narrow(oldest)));
}

// Backups of this run are trimmed like those listed at start-up: the entry names the file itself, so
// the oldest one really goes from the folder and the File menu shows where it lies.
TEST_F(FileHistory, BackupsOfThisRunAreDeletedWhenTrimmedAway) {
    edit().options().autoBackupInterval = 1;
    edit().options().autoBackupFileMax = 1;
    makeEdit();
    backups().onTimer();
    ASSERT_EQ(backups().paths.size(), 1u);
    const std::wstring first = backups().paths[0];
    EXPECT_EQ(first.find(L'%'), std::wstring::npos) << ProjectTest::narrow(first);
    ASSERT_TRUE(std::filesystem::exists(ProjectTest::narrow(System::FileName::expanded(first))));

    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a time stamp of its own
    makeEdit(20);
    backups().onTimer();
    ASSERT_EQ(backups().paths.size(), 1u);
    EXPECT_NE(backups().paths[0], first);
    EXPECT_FALSE(std::filesystem::exists(ProjectTest::narrow(System::FileName::expanded(first))));
}

// The backup folder is made at start-up; removed while the program runs, it is made again rather than
// every later backup failing.
TEST_F(FileHistory, AutomaticBackupMakesItsFolderAgainWhenItWasRemoved) {
    edit().options().autoBackupInterval = 1;
    std::filesystem::remove_all(backupDir());
    makeEdit();
    backups().onTimer();
    ASSERT_EQ(backups().paths.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(ProjectTest::narrow(backups().paths[0])));
    EXPECT_FALSE(errorLogged("プロジェクトの保存に失敗しました"));
}

TEST_F(FileHistory, TimerRunsOnlyWithBackupsOnAndPositiveLimits) {
    struct Case {
        std::int32_t on, interval, fileMax;
        bool runs;
    };
    const Case cases[] = {{1, 5, 20, true}, {1, 0, 20, false}, {0, 5, 20, false}, {1, 5, 0, false}};
    for (const Case& c : cases) {
        edit().options().autoBackup = c.on;
        edit().options().autoBackupInterval = c.interval;
        edit().options().autoBackupFileMax = c.fileMax;
        backups().elapsedMinutes = 3;
        backups().updateTimer();
        EXPECT_EQ(backups().timer.id() != 0, c.runs) << c.on << " " << c.interval << " " << c.fileMax;
        if (c.runs) {
            EXPECT_EQ(backups().elapsedMinutes, 0);
        }
    }
    backups().stopTimer();
    EXPECT_EQ(backups().timer.id(), 0u);
}

}  // namespace
