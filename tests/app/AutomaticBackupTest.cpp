// The file histories and the automatic backup in the program as installed: the timer's minutes, playback,
// the edit commands and the lists trimmed at start-up.
#include "ProgramFixture.h"
#include "edit/commands/EditCommand.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"

namespace {

namespace fs = std::filesystem;
using namespace AppTest;

// A backup that fell due during playback is written when an edit command stops the player; it holds the
// model before that edit, so the edit is backed up at the next interval.
TEST_F(ProgramLifecycleTest, AnEditThatStopsPlaybackIsBackedUpAtTheNextInterval) {
    std::vector<std::string> contents;
    bool playing = false;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        // The loop ends also when a step below fails.
        struct Quit {
            ~Quit() { Platform::Ui::postQuitMessage(0); }
        } quit;
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        Edit::BackupHistory& backups = System::Singleton<Edit::ProjectCommands>::instance()->backupHistory;
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        edit.options().autoBackupInterval = 1;
        edit.options().autoBackupFileMax = 10;
        const auto newest = [&] {
            return backups.paths.empty() ? std::string() : ::Test::TempDir::read(System::wideToUtf8(backups.paths[0]));
        };

        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));
        player.play(Render::kTaskPlayerEdit, false);
        playing = player.isPlaying();
        backups.onTimer();  // due, but playing
        EXPECT_TRUE(backups.paths.empty());

        // The second object's command stops the player, which writes the backup of the first object.
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 1, 0));
        EXPECT_FALSE(player.isPlaying());
        ASSERT_EQ(backups.paths.size(), 1u);
        contents.push_back(newest());

        backups.onTimer();
        ASSERT_EQ(backups.paths.size(), 2u) << "the second object is in no backup";
        contents.push_back(newest());
        backups.onTimer();
        EXPECT_EQ(backups.paths.size(), 2u) << "no edit since";
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(playing);
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_NE(contents[0].find("\r\n[0]\r\n"), std::string::npos);
    EXPECT_EQ(contents[0].find("\r\n[1]\r\n"), std::string::npos);
    EXPECT_NE(contents[1].find("\r\n[1]\r\n"), std::string::npos);
}

// A playback stop tries the backup too; with automatic backups off, or without an interval, it writes
// nothing, also when the minutes counted while they were on would be due.
TEST_F(ProgramLifecycleTest, APlaybackStopWritesNoBackupWhileAutomaticBackupsAreOff) {
    struct Case {
        const char* what;
        std::int32_t on, interval;
    };
    const Case cases[] = {{"turned off after the minutes were counted", 0, 1}, {"no interval", 1, 0}};
    std::vector<std::wstring> written;
    std::size_t stops = 0;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        struct Quit {
            ~Quit() { Platform::Ui::postQuitMessage(0); }
        } quit;
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        Edit::BackupHistory& backups = System::Singleton<Edit::ProjectCommands>::instance()->backupHistory;
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        edit.options().autoBackupFileMax = 10;
        for (const Case& c : cases) {
            edit.options().autoBackup = 1;
            edit.options().autoBackupInterval = 1;
            backups.updateTimer();
            backups.onTimer();  // counted while on; written or not, the next edit is due at once
            backups.onTimer();
            backups.clear();
            edit.options().autoBackup = c.on;
            edit.options().autoBackupInterval = c.interval;
            backups.updateTimer();
            if (c.interval == 0) backups.elapsedMinutes = 0;

            ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", static_cast<std::int32_t>(stops), 0));
            player.play(Render::kTaskPlayerEdit, false);
            if (player.isPlaying()) ++stops;
            player.stop(false);
            for (const std::wstring& path : backups.paths) written.push_back(path);
        }
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(stops, std::size(cases));
    EXPECT_TRUE(written.empty()) << System::wideToUtf8(written.front());
}

// At start-up the backup list is trimmed to the configured number: the oldest automatic backups go from
// the folder first, the recovery files written after a crash stay and lead the File menu's list.
TEST_F(ProgramLifecycleTest, StartUpTrimsTheOldestAutomaticBackupsBeforeAnyRecoveryFile) {
    dir.write("data/mobrix2.ini", "[Edit]\r\nAutoBackupFileMax=3\r\n");
    const char* const files[] = {
        "AutoBackup_2024-05-01_10-00-00-000.mbp2",      "AutoBackup_2024-05-03_10-00-00-000.mbp2",
        "AutoBackup_2024-05-02_10-00-00-000.mbp2",      "ExceptionBackup_2024-04-01_09-00-00-000.mbp2",
        "ExceptionBackup_2024-05-02_11-00-00-000.mbp2", "AutoBackup_notes.mbp2"};
    for (const char* name : files) dir.write(std::string("data/Backup/") + name, "[project]\r\n");
    std::vector<std::string> listed;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        for (const std::wstring& path : System::Singleton<Edit::ProjectCommands>::instance()->backupHistory.paths)
            listed.push_back(fs::path(System::wideToUtf8(path)).filename().string());
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"ExceptionBackup_2024-05-02_11-00-00-000.mbp2",
                                                "ExceptionBackup_2024-04-01_09-00-00-000.mbp2",
                                                "AutoBackup_2024-05-03_10-00-00-000.mbp2"}));
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(dir.path() / "data" / "Backup"))
        kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"AutoBackup_2024-05-03_10-00-00-000.mbp2", "AutoBackup_notes.mbp2",
                                              "ExceptionBackup_2024-04-01_09-00-00-000.mbp2",
                                              "ExceptionBackup_2024-05-02_11-00-00-000.mbp2"}));
}

// The recent projects are trimmed to the configured number at start-up and kept in history.ini: a project
// saved twice keeps one entry at the front, the same path in other letter case is an entry of its own.
TEST_F(ProgramLifecycleTest, TheRecentProjectsAreTrimmedAtStartAndKeptInTheHistoryFile) {
    dir.write("data/mobrix2.ini", "[Edit]\r\nHistoryFileMax=3\r\n");
    dir.write("data/history.ini",
              "[project]\r\n1=/p/1.mbp2\r\n2=/p/2.mbp2\r\n0=/p/zero.mbp2\r\n5=/p/5.mbp2\r\n"
              "101=/p/over.mbp2\r\n3=/p/3.mbp2\r\n4=/p/4.mbp2\r\n");
    const std::string saved = (dir.path() / "saved.mbp2").string();
    const std::string other = (dir.path() / "Saved.mbp2").string();
    std::vector<std::wstring> atStart;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        struct Quit {
            ~Quit() { Platform::Ui::postQuitMessage(0); }
        } quit;
        Edit::ProjectCommands& commands = *System::Singleton<Edit::ProjectCommands>::instance();
        atStart = commands.projectHistory.paths;
        for (const std::string& path : {saved, other, saved}) {
            commands.edit.project.path = System::utf8ToWide(path);
            ASSERT_TRUE(commands.saveProject(commands.edit.project.path, false));
        }
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(atStart, (std::vector<std::wstring>{L"/p/1.mbp2", L"/p/2.mbp2", L"/p/3.mbp2"}));
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "data" / "history.ini"),
              "[project]\r\n1=" + saved + "\r\n2=" + other + "\r\n3=/p/1.mbp2\r\n");
}

}  // namespace
