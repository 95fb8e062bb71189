/*
 * Runs a real Logger against a throwaway install folder and checks which lines arrive in its view
 * list, in its log file and, for a traced child process, on standard error. Settings go into the
 * shared ini document first, then the logger is created and reads them, then the free functions of
 * System::Log send lines to it. Releasing the logger writes its settings back into the same
 * document, so a test that changes a key for a second logger releases the first one beforehand.
 * Tests that need a second process fork, and the child reports through its exit code. The last
 * group swaps the logger for a capturing handler to look at the messages alone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "InstallFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace {

namespace fs = std::filesystem;
using System::Log::Logger;

// True when text starts with the shape, where '9' stands for any digit.
bool startsWithShape(std::string_view text, std::string_view shape) {
    // Shorter text is refused first, so the loop can index both strings by the length of the
    // shape. Longer text passes, and a caller that needs an exact length has to check it
    // separately.
    if (text.size() < shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '9' in the shape demands a digit, any other character demands itself: "[99/" accepts
        // "[07/" and refuses "[7/1" at index 2, where '/' is no digit.
        if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}
// The stamp is 17 characters long, blank included, which is where the substr(17) calls below get
// their number.
constexpr std::string_view kStamp = "[99/99 99:99:99] ";

// Members are destroyed in reverse order: the logger goes first, while the document that it writes
// its settings to still exists, and the install folder goes last.
class LoggerTest : public ::testing::Test {
protected:
    // Keys of section "Logger" of mobrix2.ini, set before the logger is created.
    void setKey(const char* key, const char* value) { document->get().findOrAddValue("Logger", key).text = value; }

    // A logger that is still held is destroyed before the new one is built, so a reference from an
    // earlier call must not be used afterwards.
    Logger& create() { return logger.emplace(); }

    // Gives bare names, sorted because directory iteration has no defined order. A folder that
    // does not exist counts as empty, so "no log file" holds whether or not the folder was made.
    std::vector<fs::path> logFiles() const {
        std::vector<fs::path> files;
        const fs::path folder = ::Test::InstallFolder::folder(L"%Log%");
        if (!fs::exists(folder)) return files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Reads while the logger is still alive, so its callers also rely on a line being in the file
    // by the time the log call returns.
    std::string fileText(Logger& log) { return ::Test::TempDir::read(System::wideToUtf8(log.filePath())); }

    ::Test::InstallFolder folder;
    // in_place builds the reference together with the fixture; a plain optional would start empty
    // and setKey would have nothing to dereference.
    std::optional<System::Config::DocumentReference> document{std::in_place};
    std::optional<Logger> logger;
};

TEST_F(LoggerTest, LineFormatInViewListAndFile) {
    // Without this key only errors reach the file; 2 lets INFO through as well.
    setKey("FileLogLevel", "2");
    Logger& log = create();
    System::Log::info("Edit::EditService::loadProject", "loaded %s (%d)", "a.mbp2", 3);

    ASSERT_EQ(log.viewLines.size(), 1u);
    const std::string& view = log.viewLines[0].text;
    EXPECT_TRUE(startsWithShape(view, kStamp)) << view;
    EXPECT_EQ(view.substr(17), "[INFO] [Edit::EditService::loadProject] loaded a.mbp2 (3)");
    // Log types are single global objects, so a type is identified by its address.
    EXPECT_EQ(log.viewLines[0].type, &System::Log::INFO);

    // The file holds the formatted line as it is, line feed included.
    EXPECT_EQ(fileText(log), view + "\n");
    const std::string name = System::wideToUtf8(log.filePath());
    const std::string file = fs::path(name).filename().string();
    // 8 characters of "mobrix2_", 10 of date, 1 underscore, 12 of time and 4 of ".log" make 35.
    // The length is tested too because startsWithShape accepts a longer name.
    EXPECT_TRUE(file.size() == 35 && startsWithShape(file, "mobrix2_9999-99-99_99-99-99-999.log")) << name;
}

TEST_F(LoggerTest, NarrowBytesThatAreNoUtf8ReachViewAndFileUnchanged) {
    // A script's text in Shift-JIS and a stray byte: narrow messages are not converted, only wide ones.
    setKey("FileLogLevel", "2");
    Logger& log = create();
    // In UTF-8 the byte 0x83 cannot begin a character and 0xff does not occur at all, so a
    // conversion on the way could not leave this text intact.
    const std::string bytes = "\x83\x65\x83\x58\x83\x67 \xff";
    System::Log::script(L"名前", "%s", bytes);
    ASSERT_EQ(log.viewLines.size(), 1u);
    EXPECT_EQ(log.viewLines[0].text.substr(17), "[SCRIPT] [名前] " + bytes);
    EXPECT_EQ(fileText(log).substr(17), "[SCRIPT] [名前] " + bytes + "\n");
}

// One threshold and type pair, with whether the view list is expected to take the line.
struct ThresholdCase {
    const char* threshold;
    const System::Log::Type* type;
    bool reached;
};

TEST_F(LoggerTest, ViewThresholdsAcrossTypes) {
    using namespace System::Log;
    // The cases fit levels of 1 for VERBOSE, 2 for INFO, PLUGIN and SCRIPT, 3 for WARN and 4 for
    // ERROR: a line passes when its level is at least the threshold. Threshold 0 is the exception
    // and turns the sink off, even for errors.
    const ThresholdCase cases[] = {
        {"0", &ERROR, false}, {"1", &VERBOSE, true}, {"2", &VERBOSE, false}, {"2", &INFO, true},  {"2", &PLUGIN, true},
        {"2", &SCRIPT, true}, {"3", &SCRIPT, false}, {"3", &WARN, true},     {"4", &WARN, false}, {"4", &ERROR, true},
    };
    for (const ThresholdCase& c : cases) {
        // The release comes before setKey because it writes the old logger's thresholds into the
        // document and would overwrite the new ones.
        logger.reset();
        setKey("ViewLogLevel", c.threshold);
        setKey("FileLogLevel", "0");
        Logger& log = create();
        System::Log::write(*c.type, L"Place", L"text");
        EXPECT_EQ(log.viewLines.size(), c.reached ? 1u : 0u) << "threshold " << c.threshold << " type " << c.type->name;
        // The counter starts at 1 and grows by one per view line, so a refused line leaves it at
        // 1.
        EXPECT_EQ(log.lineCount.load(), c.reached ? 2u : 1u);
    }
}

TEST_F(LoggerTest, DefaultsSendInfoToTheViewAndOnlyErrorsToTheFile) {
    Logger& log = create();
    System::Log::info("Place", "info line");
    System::Log::warn("Place", "warn line");
    EXPECT_EQ(log.viewLines.size(), 2u);
    // The file is created by the first line that passes its threshold, not by the logger's
    // construction.
    EXPECT_TRUE(logFiles().empty());

    System::Log::error("Place", "error line");
    ASSERT_EQ(logFiles().size(), 1u);
    const std::string text = fileText(log);
    EXPECT_NE(text.find("[ERROR] [Place] error line\n"), std::string::npos);
    EXPECT_EQ(text.find("info line"), std::string::npos);
    // A single line feed shows that the file begins with the error line itself, with no header and
    // none of the earlier lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST_F(LoggerTest, FileSinkOffCreatesAndDeletesNothing) {
    folder.writeUser("Log/mobrix2_2000-01-01_00-00-00-000.log", "old\n");
    setKey("FileLogLevel", "0");
    // With the file sink on, a limit of 0 would delete the old file; that it survives shows that
    // trimming does not run when the sink is off.
    setKey("MaxFileNum", "0");
    Logger& log = create();
    System::Log::error("Place", "error line");
    EXPECT_EQ(log.viewLines.size(), 1u);
    EXPECT_EQ(logFiles(), std::vector<fs::path>{"mobrix2_2000-01-01_00-00-00-000.log"});
}

TEST_F(LoggerTest, MultiLineMessageGivesOneViewEntryPerLine) {
    setKey("FileLogLevel", "2");
    Logger& log = create();
    // Both "\r\n" and "\n" end a piece, and the empty piece between the two line feeds gives no
    // entry, which leaves three.
    System::Log::warn("Place", "first\r\nsecond\n\nthird");
    ASSERT_EQ(log.viewLines.size(), 3u);
    // The newest entry is at index 0, so the pieces appear in reverse. Only the first piece
    // carries the stamp, type and place.
    EXPECT_EQ(log.viewLines[0].text, "third");
    EXPECT_EQ(log.viewLines[1].text, "second");
    EXPECT_EQ(log.viewLines[2].text.substr(17), "[WARN] [Place] first");
    for (const auto& line : log.viewLines) EXPECT_EQ(line.type, &System::Log::WARN);
    EXPECT_EQ(log.lineCount.load(), 4u);
    // The file gets the message unsplit, with its carriage return and blank line.
    EXPECT_EQ(fileText(log).substr(17), "[WARN] [Place] first\r\nsecond\n\nthird\n");
}

TEST_F(LoggerTest, ViewListKeepsMaxViewLineNewestEntries) {
    setKey("MaxViewLine", "1");
    Logger& log = create();
    System::Log::info("Place", "one\ntwo");
    System::Log::info("Place", "three");
    ASSERT_EQ(log.viewLines.size(), 1u);
    EXPECT_EQ(log.viewLines[0].text.substr(17), "[INFO] [Place] three");

    logger.reset();
    // A negative limit means no limit. The 250 lines below exceed the default of 200, so falling
    // back to the default would be noticed.
    setKey("MaxViewLine", "-1");
    Logger& unlimited = create();
    for (int i = 0; i < 250; ++i) System::Log::info("Place", "line %d", i);
    EXPECT_EQ(unlimited.viewLines.size(), 250u);
    EXPECT_NE(unlimited.viewLines[0].text.find("line 249"), std::string::npos);
}

TEST_F(LoggerTest, LongLineIsCutWithoutItsLineBreak) {
    setKey("FileLogLevel", "2");
    Logger& log = create();
    // The message itself fits the limit of 1023, but the stamp (17) and "[INFO] [Place] " (15)
    // push the whole line beyond it. The line is cut to 1023 bytes in total, of which 991 are 'x'.
    System::Log::info("Place", "%s", std::string(1023, 'x'));
    System::Log::info("Place", "next");
    const std::string text = fileText(log);
    // The first line lost its line feed, so the next one continues on the same text line.
    const std::size_t firstBreak = text.find('\n');
    EXPECT_EQ(firstBreak, text.size() - 1);
    EXPECT_EQ(text.size(), 1023u + 17u + std::string("[INFO] [Place] next\n").size());
    // Index 1022 is the last byte of the cut line and index 1023 the bracket that opens the next
    // stamp.
    EXPECT_EQ(text.substr(1023 - 1, 2), "x[");
}

// The running file is left out of the expectation because its name is known only once it has been
// created.
struct TrimCase {
    const char* maxFileNum;
    std::set<fs::path> kept;  // the older files that remain besides the running one and the text file
};

TEST_F(LoggerTest, TrimmingKeepsTheLastLogFilesInNameOrderAndTheRunningOne) {
    // Any file with the extension "log" counts: "editor.log" comes first in name order (taken as the
    // oldest), "other.log" last (taken as newer than the running file).
    const std::vector<std::string> older = {"editor.log",
                                            "mobrix2_2000-01-01_00-00-00-000.log",
                                            "mobrix2_2000-01-02_00-00-00-000.log",
                                            "mobrix2_2000-01-03_00-00-00-000.log",
                                            "mobrix2_2000-01-04_00-00-00-000.log",
                                            "mobrix2_2000-01-05_00-00-00-000.log",
                                            "mobrix2_2000-01-06_00-00-00-000.log",
                                            "other.log"};
    const std::set<fs::path> all(older.begin(), older.end());
    // The running file sorts after the names from 2000 and before "other.log", which makes nine
    // log files. A limit of 5 keeps the last five: 01-04, 01-05, 01-06, the running file and
    // "other.log". A negative limit, or one above nine, deletes nothing.
    const TrimCase cases[] = {
        {"5",
         {"other.log", "mobrix2_2000-01-06_00-00-00-000.log", "mobrix2_2000-01-05_00-00-00-000.log",
          "mobrix2_2000-01-04_00-00-00-000.log"}},
        {"2", {"other.log"}},
        // The running file stays even where its position is beyond the limit.
        {"1", {"other.log"}},
        {"0", {}},
        {"-1", all},
        {"20", all},
    };
    for (const TrimCase& c : cases) {
        logger.reset();
        // Also removes the running file of the previous case, which would otherwise count towards
        // the limit.
        fs::remove_all(::Test::InstallFolder::folder(L"%Log%"));
        for (const std::string& name : older) folder.writeUser("Log/" + name, "old\n");
        // Has another extension, so it neither counts nor is deleted, even with the limit 0.
        folder.writeUser("Log/mobrix2_notes.txt", "notes\n");
        setKey("MaxFileNum", c.maxFileNum);
        Logger& log = create();
        // Only after this line does the running file exist and filePath give its name for the
        // expected set.
        System::Log::error("Place", "creates the file");

        std::set<fs::path> expected = c.kept;
        expected.insert("mobrix2_notes.txt");
        expected.insert(fs::path(System::wideToUtf8(log.filePath())).filename());
        const std::vector<fs::path> files = logFiles();
        EXPECT_EQ(std::set<fs::path>(files.begin(), files.end()), expected) << "MaxFileNum " << c.maxFileNum;
    }
}

// A second instance running with the same log folder: its trimming deletes old files but never the file
// that the first instance still writes, even with MaxFileNum 0.
TEST_F(LoggerTest, TrimmingLeavesTheLogFileOfAnotherRunningInstance) {
    // Set before the fork, so the child's copy of the document holds the same limit.
    setKey("MaxFileNum", "0");
    // The pipes make the processes take turns: one carries the path of the child's log file to the
    // parent, the other a single byte that tells the child to go on.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(toParent[0]);
        ::close(toChild[1]);
        // Test failures in the child would not reach the parent, so it reports by exit code: 2
        // when the path is missing or cannot be sent, 3 when the parent's byte does not come.
        int code = 0;
        {
            // Lives in an inner block because _exit runs no destructors; the logger has to be
            // released before it.
            Logger log;
            System::Log::error("Place", "first instance");
            const std::string path = System::wideToUtf8(log.filePath());
            if (path.empty() || write(toParent[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
                code = 2;
            ::close(toParent[1]);
            char done = 0;
            // Blocks here with its log file in use while the parent creates the second logger and
            // trims the folder.
            if (read(toChild[0], &done, 1) != 1) code = 3;
            System::Log::error("Place", "first instance goes on");
        }
        // Ends the child at once: returning would run the destructors of its fixture copy and
        // carry on with the remaining tests in a second process.
        _exit(code);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    std::string childPath;
    char buffer[512];
    // Ends at end of file, which needs every write end closed, the parent's own copy included. A
    // child that sent nothing leaves the path empty.
    for (ssize_t got; (got = read(toParent[0], buffer, sizeof buffer)) > 0;) childPath.append(buffer, got);
    ::close(toParent[0]);
    ASSERT_FALSE(childPath.empty());
    ASSERT_TRUE(fs::exists(childPath));

    // Written after the first instance created its file, so its removal must come from the
    // trimming of the second one.
    folder.writeUser("Log/mobrix2_2000-01-01_00-00-00-000.log", "old\n");
    // Time-stamped names are in milliseconds: a later one is the second instance's own.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Logger& log = create();
    System::Log::error("Place", "second instance");
    // The three results are taken while the child still waits, so they describe the folder with
    // both instances running.
    const bool childFileKept = fs::exists(childPath);
    const bool oldFileKept =
        fs::exists(::Test::InstallFolder::folder(L"%Log%") / "mobrix2_2000-01-01_00-00-00-000.log");
    const bool ownFileKept = fs::exists(System::wideToUtf8(log.filePath()));

    // Releases the child, which then writes its second line and exits.
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(childFileKept);
    EXPECT_FALSE(oldFileKept);
    EXPECT_TRUE(ownFileKept);
    const std::string childText = ::Test::TempDir::read(childPath);
    EXPECT_NE(childText.find("first instance\n"), std::string::npos) << childText;
    EXPECT_NE(childText.find("first instance goes on\n"), std::string::npos) << childText;
}

TEST_F(LoggerTest, FailingLogFileDropsItsOwnErrorLinesAndIsTriedAgain) {
    // A file where the log folder should be: the log file cannot be created.
    const fs::path blocked = folder.install("blocked");
    folder.writeInstall("blocked", "");
    System::FileName::setVariable(L"%Log%", System::utf8ToWide(blocked.string()));
    setKey("FileLogLevel", "4");
    Logger& log = create();
    System::Log::error("Place", "first");
    // Only the line itself: the exception texts of the failed open were dropped, not logged into it.
    ASSERT_EQ(log.viewLines.size(), 1u);
    EXPECT_EQ(log.viewLines[0].text.substr(17), "[ERROR] [Place] first");
    // The path stays empty as long as no file could be opened.
    EXPECT_TRUE(log.filePath().empty());

    const fs::path good = folder.install("logs");
    fs::create_directories(good);
    System::FileName::setVariable(L"%Log%", System::utf8ToWide(good.string()));
    // The same logger tries again with its next line and looks up %Log% anew, so the changed
    // folder takes effect without a restart.
    System::Log::error("Place", "second");
    ASSERT_FALSE(log.filePath().empty());
    // The line that met the failed open is not made up for later: the file starts with the second
    // one.
    EXPECT_EQ(fileText(log).substr(17), "[ERROR] [Place] second\n");
}

TEST_F(LoggerTest, FailedWritesAreDroppedAndLaterLinesStillReachTheFile) {
    setKey("FileLogLevel", "2");
    Logger& log = create();
    System::Log::info("Place", "before");
    const std::string first = fileText(log);
    ASSERT_FALSE(first.empty());
    {
        // The file may not grow more than 10 bytes: the next line is cut short, the one after fails at once,
        // as when the disk is full.
        struct FileSizeLimit {
            rlimit before{};
            // The previous handler of SIGXFSZ, put back by the destructor.
            void (*handler)(int) = SIG_DFL;
            explicit FileSizeLimit(rlim_t bytes) {
                getrlimit(RLIMIT_FSIZE, &before);
                rlimit small = before;
                // Only the soft limit is lowered. The hard limit stays, so the destructor may
                // raise the soft one again without privileges.
                small.rlim_cur = bytes;
                // The default action of SIGXFSZ ends the process; ignored, it lets the write fail
                // with an error instead. It must be in place before the limit is.
                handler = std::signal(SIGXFSZ, SIG_IGN);
                setrlimit(RLIMIT_FSIZE, &small);
            }
            // The limit is lifted first and the handler restored second, so the default action is
            // not active while the small limit still holds.
            ~FileSizeLimit() {
                setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, handler);
            }
        } limit(first.size() + 10);
        // The whole line would take 17 + 15 + 200 + 1 = 233 bytes, of which the first 10 fit.
        System::Log::warn("Place", "%s", std::string(200, 'w'));
        System::Log::error("Place", "refused");
    }
    System::Log::info("Place", "after");

    // Every line still reached the view list; the exception texts of the failed writes did not.
    ASSERT_EQ(log.viewLines.size(), 4u);
    EXPECT_EQ(log.viewLines[0].text.substr(17), "[INFO] [Place] after");
    EXPECT_EQ(log.viewLines[1].text.substr(17), "[ERROR] [Place] refused");
    const std::string text = fileText(log);
    // The 10 bytes of the cut line stay in the file without a line feed, and the next line follows
    // directly behind them.
    ASSERT_EQ(text.size(), first.size() + 10 + 17 + std::string("[INFO] [Place] after\n").size()) << text;
    EXPECT_EQ(text.substr(first.size() + 10 + 17), "[INFO] [Place] after\n");
    EXPECT_EQ(text.find("refused"), std::string::npos);
}

TEST_F(LoggerTest, LinesBeforeAndAfterTheLoggerLeaveNoTrace) {
    // An error passes the default thresholds of both view and file, so it would show up if lines
    // were held back for a logger created later.
    System::Log::error("Place", "before");
    {
        Logger& log = create();
        EXPECT_TRUE(log.viewLines.empty());
        logger.reset();
    }
    System::Log::error("Place", "after");
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(LoggerTest, SettingsAreWrittenBackAtRelease) {
    setKey("ViewLogLevel", "3");
    Logger& log = create();
    EXPECT_EQ(log.viewLogLevel, 3);
    // This key was not set, so the value is the default.
    EXPECT_EQ(log.maxViewLine, 200);
    log.maxFileNum.set(9);
    logger.reset();
    System::IniFile& ini = document->get();
    EXPECT_EQ(ini.getSection("Logger").findValue("MaxFileNum").text, "9");
    EXPECT_EQ(ini.getSection("Logger").findValue("ViewLogLevel").text, "3");
    // A key that was not set before is written as well, here with its default 0.
    EXPECT_EQ(ini.getSection("Logger").findValue("DebuggerLogLevel").text, "0");
}

TEST_F(LoggerTest, ColoursComeFromStyleSettings) {
    folder.writeInstall("style.conf",
                        "[Color]\nLogInfo=102030\nLogError=ff000080\n"
                        "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\n");
    {
        // The service must exist before create(), and the style file before the service. The block
        // ends its life so that the second service reads the rewritten file.
        System::Singleton<Setting::SettingService> settings;
        create();
        EXPECT_EQ(System::Log::INFO.color, 0x102030u);
        // Of eight hex digits the last two are dropped: ff000080 gives FF0000.
        EXPECT_EQ(System::Log::ERROR.color, 0xFF0000u);
        // A colour without an entry falls back to white.
        EXPECT_EQ(System::Log::WARN.color, 0xFFFFFFu);
        logger.reset();
    }
    folder.writeInstall("style.conf",
                        "[Color]\nLogWarn=nothex\n"
                        "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\n");
    System::Singleton<Setting::SettingService> settings;
    // A malformed colour makes the creation throw, which leaves the optional empty and nothing for
    // the fixture to release.
    EXPECT_ANY_THROW(create());
}

// What the log functions hand to the handler: a formatted message cut to 1023 characters (bytes of a
// narrow format, UTF-16 units of a wide one, before the conversion), wide texts converted, and the plain
// text of write neither formatted nor cut.
TEST(LogFunctions, FormatCutAndConvertBeforeTheHandler) {
    ::Test::LogCapture capture;
    System::Log::info("Place", "%s", std::string(1500, 'a'));
    // This character is one UTF-16 unit but two UTF-8 bytes. Cutting before the conversion keeps
    // 1023 characters, or 2046 bytes.
    System::Log::warn("Place", L"%s", std::wstring(1500, L'\u00E9'));
    System::Log::script(L"スクリプト名", L"%d%%", 50);
    // As a format, this text would lose half of its percent signs; write passes on all 1100,
    // beyond the limit of 1023.
    System::Log::write(System::Log::PLUGIN, L"プラグイン", std::wstring(1100, L'%'));
    System::Log::error("Place", L"");
    // The 600 characters need 1200 UTF-16 units. 511 pairs fill 1022, and the one unit left is not
    // used for half a pair.
    System::Log::info("Place", L"%s", std::wstring(600, L'\U0001F600'));

    // Entries are in the order of the calls, unlike the view list, which starts with the newest.
    const std::vector<::Test::LogEntry> entries = capture.entries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].type, "INFO");
    EXPECT_EQ(entries[0].message, std::string(1023, 'a'));
    EXPECT_EQ(entries[1].type, "WARN");
    EXPECT_EQ(entries[1].message, System::wideToUtf8(std::wstring(1023, L'\u00E9')));
    EXPECT_EQ(entries[2].type, "SCRIPT");
    EXPECT_EQ(entries[2].place, "スクリプト名");
    EXPECT_EQ(entries[2].message, "50%");
    EXPECT_EQ(entries[3].type, "PLUGIN");
    EXPECT_EQ(entries[3].place, "プラグイン");
    EXPECT_EQ(entries[3].message, std::string(1100, '%'));
    EXPECT_EQ(entries[4].type, "ERROR");
    EXPECT_EQ(entries[4].message, "");
    // Two UTF-16 units (four UTF-8 bytes) each: 511 of them fit in 1023 units.
    EXPECT_EQ(entries[5].message.size(), 511u * 4);
}

// The debugger sink writes only while a tracer is attached; a child process that asks its parent to trace
// it sees its own lines on standard error.
TEST(LoggerDebuggerSink, ReceivesLinesAtItsThreshold) {
    ::Test::TempDir dir;
    const fs::path captured = dir.file("stderr.txt");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Must come before the lines are logged, as it is what makes the parent the tracer. The
        // exit code 77 tells the parent that the system refused, and the test is then skipped.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
        const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Standard error now leads into the file, which the parent reads after the child has
        // ended.
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(2);
        {
            ::Test::InstallFolder folder;
            // Built in the same order as in the fixture, so the logger is again the first to be
            // released.
            System::Config::DocumentReference document;
            document.get().findOrAddValue("Logger", "DebuggerLogLevel").text = "3";
            document.get().findOrAddValue("Logger", "FileLogLevel").text = "0";
            Logger log;
            System::Log::info("Place", "not shown");
            System::Log::warn("Place", "shown warn");
            System::Log::error("Place", "shown error");
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A traced child that receives a signal stops and is reported by waitpid as stopped; this
    // check catches that as well as a crash.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "tracing is not permitted here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ::Test::TempDir::read(captured);
    EXPECT_EQ(text.find("not shown"), std::string::npos);
    EXPECT_NE(text.find("[WARN] [Place] shown warn\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ERROR] [Place] shown error\n"), std::string::npos) << text;
}

}  // namespace
