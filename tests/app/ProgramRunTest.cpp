#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/FileStream.h"
#include "support/TempDir.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The real program, started with its home and data folders inside a temporary folder.
class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The build puts the tests beside the program's folder: <build>/tests and <build>/bin.
        const char* variable = std::getenv("MOBRIX_APP_DIR");
        const fs::path appDir =
            variable ? fs::path(variable) : fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
        program = appDir / "mobrix2";
        ASSERT_TRUE(fs::exists(program)) << program;
        // A "data" folder beside the program would be its data folder instead of the one below.
        ASSERT_FALSE(fs::exists(appDir / "data"));
        fs::create_directories(dataFolder());
        fs::create_directories(home.path() / "run");
        fs::permissions(home.path() / "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    // A virtual X display of the test's own ("" without Xvfb): the server picks a free display number and
    // writes it to a pipe once it accepts clients.
    std::string startDisplay() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return {};
        int fds[2];
        if (pipe(fds) != 0) return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string serverLog = (home.path() / "xvfb.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, serverLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::string args[] = {"Xvfb",      "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                              "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const bool spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (spawned && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        return number.empty() ? std::string() : ":" + number;
    }

    fs::path dataFolder() const { return home.path() / "share" / "mobrix2"; }

    // On a display given (QT_QPA_PLATFORM=xcb, DISPLAY) the boxes wait for their answer as for a user;
    // without one the program runs offscreen, where every box answers by itself.
    void start(const std::string& display = {}, std::vector<std::string> arguments = {}) {
        std::vector<std::string> variables = {"HOME=" + home.path().string(),
                                              "XDG_DATA_HOME=" + (home.path() / "share").string(),
                                              "XDG_CONFIG_HOME=" + (home.path() / "config").string(),
                                              "XDG_CACHE_HOME=" + (home.path() / "cache").string(),
                                              "XDG_RUNTIME_DIR=" + (home.path() / "run").string(),
                                              display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb",
                                              "LANG=C.UTF-8"};
        if (!display.empty()) variables.push_back("DISPLAY=" + display);
        if (const char* path = std::getenv("PATH")) variables.push_back(std::string("PATH=") + path);
        for (char** entry = environ; *entry; ++entry) {
            // The sanitizer builds pass their options on.
            if (std::string(*entry).rfind("ASAN_", 0) == 0 || std::string(*entry).rfind("UBSAN_", 0) == 0 ||
                std::string(*entry).rfind("LSAN_", 0) == 0)
                variables.push_back(*entry);
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string path = program.string();
        std::vector<char*> argv = {path.data()};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errors = (home.path() / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The exit status once the program has ended, or empty after the timeout.
    std::optional<int> waitForExit(std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    // True once the program has its own handler for the signal (SigCgt of /proc/<pid>/status), so that the
    // signal reaches the program's orderly shut-down rather than the default action.
    bool waitUntilCaught(int signal, std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        while (std::chrono::steady_clock::now() < until) {
            const std::string text = ::Test::TempDir::read(status);
            const std::size_t at = text.find("SigCgt:");
            if (at != std::string::npos) {
                const unsigned long long mask = std::strtoull(text.c_str() + at + 7, nullptr, 16);
                if (mask & (1ull << (signal - 1))) return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The text of the run's log file once it holds needle.
    std::string waitForLog(const std::string& needle, std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        std::string text;
        while (std::chrono::steady_clock::now() < until) {
            const fs::path folder = dataFolder() / "Log";
            if (fs::exists(folder)) {
                for (const auto& entry : fs::directory_iterator(folder)) {
                    text = ::Test::TempDir::read(entry.path());
                    if (text.find(needle) != std::string::npos) return text;
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return text;
    }

    // A settings file of the user's data folder (mobrix2.ini unless named) with exactly that text.
    void writeSettings(const std::string& text, const char* name = "mobrix2.ini") {
        std::FILE* file = std::fopen((dataFolder() / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }

    // Ends the running program with a termination signal; its exit status is checked.
    void endInOrder() {
        ASSERT_TRUE(waitUntilCaught(SIGTERM, 30s));
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        const std::optional<int> status = waitForExit(30s);
        ASSERT_TRUE(status) << "the program did not end after SIGTERM";
        EXPECT_EQ(*status, 0) << ::Test::TempDir::read(home.path() / "stderr.txt");
    }

    ::Test::TempDir home;
    fs::path program;
    pid_t pid = -1;
    pid_t server = -1;
};

TEST_F(ProgramRunTest, StartsLogsAndShutsDownInOrderOnSigterm) {
    writeSettings("[Logger]\r\nFileLogLevel=2\r\n");
    start();
    const std::string log = waitForLog("Memory: ", 30s);
    // The first three lines, each after its time stamp "[MM/DD hh:mm:ss] ".
    std::istringstream lines(log);
    std::vector<std::string> first(3);
    for (std::string& line : first) {
        std::getline(lines, line);
        ASSERT_GT(line.size(), 17u) << log;
        EXPECT_EQ(line[0], '[');
        EXPECT_EQ(line.substr(15, 2), "] ");
        line = line.substr(17);
    }
    EXPECT_EQ(first[0], "[INFO] [wWinMain] Application Start: Mobrix Tavlek2 2.0beta38 (2003800)");
    EXPECT_EQ(first[1].rfind("[INFO] [wWinMain] CPU: ", 0), 0u) << first[1];
    const std::string memory = "[INFO] [wWinMain] Memory: ";
    ASSERT_EQ(first[2].rfind(memory, 0), 0u) << first[2];
    EXPECT_GT(std::atoi(first[2].c_str() + memory.size()), 0) << first[2];
    EXPECT_EQ(first[2].substr(first[2].size() - 2), "MB");

    ASSERT_TRUE(waitUntilCaught(SIGTERM, 30s));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = waitForExit(30s);
    ASSERT_TRUE(status) << "the program did not end after SIGTERM";
    EXPECT_EQ(*status, 0) << ::Test::TempDir::read(home.path() / "stderr.txt");

    System::IniFile ini;
    ini.loadFile(System::utf8ToWide((dataFolder() / "mobrix2.ini").string()), false, false);
    for (const char* section : {"Edit", "Logger", "Translate", "Window", "Direct3D", "Undo"})
        EXPECT_TRUE(ini.hasSection(section)) << section;
    EXPECT_EQ(ini.getSection("Logger").findValue("FileLogLevel").text, "2");
    EXPECT_EQ(ini.getSection("Logger").size(), 5u);
    EXPECT_EQ(ini.getSection("Undo").findValue("UndoMax").text, "100");
    // "Edit" is shared: the project defaults of the settings service and the edit service's options each
    // write their own keys into it.
    for (const char* key : {"ProjectWidth", "DragAutoScrollRatio", "EditResume", "AutoBackupInterval"})
        EXPECT_FALSE(ini.getSection("Edit").findValue(key).text.empty()) << key;
    EXPECT_EQ(ini.getSection("Translate").findValue("Language").text, "");
}

// The nice value of each thread of the running program by its name (names cut to 15 characters, as the
// system keeps them), once every named thread exists and each of them shows the nice value expected of it
// (a worker names itself just before it sets its priority), or when waiting longer is of no use; the main
// thread is under "main".
std::map<std::string, int> threadNices(pid_t pid, const std::vector<std::string>& names, int expected) {
    std::map<std::string, int> nices;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        nices.clear();
        const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
        std::error_code error;
        for (const auto& task : fs::directory_iterator(tasks, error)) {
            const std::string stat = ::Test::TempDir::read(task.path() / "stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            // The fields after the name, from the state (field 3) on; the nice value is field 19.
            std::istringstream fields(stat.substr(close + 2));
            std::string field;
            for (int i = 3; i <= 19 && fields >> field; ++i) {
            }
            std::string name =
                task.path().filename() == std::to_string(pid) ? "main" : ::Test::TempDir::read(task.path() / "comm");
            if (!name.empty() && name.back() == '\n') name.pop_back();
            nices.emplace(name, std::atoi(field.c_str()));
        }
        bool all = true;
        for (const std::string& name : names) {
            const auto found = nices.find(name.substr(0, 15));
            all = all && found != nices.end() && found->second == expected;
        }
        if (all) return nices;
        std::this_thread::sleep_for(20ms);
    }
    return nices;
}

// Each key sets its own threads' priority only: the workers start at the program's normal priority, not
// at the main thread's that made them, and the main thread keeps its own.
TEST_F(ProgramRunTest, ThreadPriorityKeysSetOnlyTheirOwnThreads) {
    const int normal = getpriority(PRIO_PROCESS, 0);
    bool mayRise = false;
    std::thread([&] {
        const id_t self = static_cast<id_t>(syscall(SYS_gettid));
        mayRise = setpriority(PRIO_PROCESS, self, -5) == 0;
    }).join();
    if (!mayRise) GTEST_SKIP() << "no right to raise a thread's priority";
    struct Case {
        const char* config;
        int main;
        int worker;
    };
    const Case cases[] = {
        {"MainThreadPriority=-1\r\n", std::min(normal + 5, 19), normal},
        {"WorkerThreadPriority=1\r\n", normal, std::max(normal - 5, -20)},
        {"MainThreadPriority=-2\r\nWorkerThreadPriority=-1\r\n", std::min(normal + 10, 19), std::min(normal + 5, 19)},
        // A text that is no number leaves the main thread as it is, and the start-up goes on.
        {"MainThreadPriority=low\r\nWorkerThreadPriority=-2\r\n", normal, std::min(normal + 10, 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        writeSettings(std::string("[Config]\r\n") + c.config, "system.conf");
        start();
        const std::vector<std::string> workers = {"EventTaskWorker", "RenderVideoWorker", "RenderAudioWorker"};
        const std::map<std::string, int> nices = threadNices(pid, workers, c.worker);
        EXPECT_EQ(nices.at("main"), c.main);
        for (const std::string& worker : workers) {
            ASSERT_TRUE(nices.count(worker.substr(0, 15))) << worker;
            EXPECT_EQ(nices.at(worker.substr(0, 15)), c.worker) << worker;
        }
        endInOrder();
    }
}

// The GPU service's warning box comes up on every start on a software renderer, before the main window: a
// termination signal while it waits for its answer cancels it, and the program starts up, quits and
// writes its settings as on any other termination.
TEST_F(ProgramRunTest, SigtermWhileTheStartUpBoxIsOpenCancelsItAndEndsInOrder) {
    const std::string display = startDisplay();
    if (display.empty()) GTEST_SKIP() << "no Xvfb";
    writeSettings("[Logger]\r\nFileLogLevel=2\r\n");
    start(display);
    const std::string log = waitForLog("D3D ROVsSupported : ", 30s);
    ASSERT_NE(log.find("D3D ROVsSupported : "), std::string::npos)
        << log << ::Test::TempDir::read(home.path() / "stderr.txt");
    if (log.find("D3D ROVsSupported : 0") == std::string::npos) GTEST_SKIP() << "the renderer has ROVs: no box";
    // The box follows that line at once; on a display it stays open until it is answered.
    EXPECT_TRUE(waitUntilCaught(SIGTERM, 5s)) << "the program handles the signal while the box is open";
    std::this_thread::sleep_for(700ms);
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program ended before the signal";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = waitForExit(30s);
    ASSERT_TRUE(status) << "the program did not end after SIGTERM";
    EXPECT_EQ(*status, 0) << ::Test::TempDir::read(home.path() / "stderr.txt");
    System::IniFile ini;
    ini.loadFile(System::utf8ToWide((dataFolder() / "mobrix2.ini").string()), false, false);
    for (const char* section : {"Logger", "Window", "Direct3D"}) EXPECT_TRUE(ini.hasSection(section)) << section;
}

// A termination signal that ends the start-up's boxes also ends the recovery question unanswered: the
// recovery file, perhaps the only copy of the work, stays for the next start's question.
TEST_F(ProgramRunTest, SigtermBeforeTheRecoveryQuestionIsAnsweredKeepsTheRecoveryFile) {
    const std::string display = startDisplay();
    if (display.empty()) GTEST_SKIP() << "no Xvfb";
    writeSettings("[Logger]\r\nFileLogLevel=2\r\n");
    const fs::path recover = dataFolder() / "recover.mbp2";
    std::FILE* file = std::fopen(recover.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[project]\r\nversion=2003800\r\n", file);
    std::fclose(file);
    start(display, {"-restart"});
    std::string log = waitForLog("D3D ROVsSupported : ", 30s);
    ASSERT_NE(log.find("D3D ROVsSupported : "), std::string::npos)
        << log << ::Test::TempDir::read(home.path() / "stderr.txt");
    ASSERT_TRUE(waitUntilCaught(SIGTERM, 5s));
    if (log.find("D3D ROVsSupported : 0") != std::string::npos) {
        // The GPU service's box comes first and waits: a signal ends it; the question after it still waits
        // for its answer.
        std::this_thread::sleep_for(700ms);
        ASSERT_EQ(kill(pid, SIGTERM), 0);
    }
    // The argument's log line comes right before the question (no restart file follows it: no box).
    log = waitForLog("[Edit::EditService::parseCommandLine] option : restart", 30s);
    ASSERT_NE(log.find("[Edit::EditService::parseCommandLine] option : restart"), std::string::npos) << log;
    std::this_thread::sleep_for(700ms);
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program ended before the question was ended";
    ASSERT_TRUE(fs::exists(recover)) << "the question is still open";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = waitForExit(30s);
    ASSERT_TRUE(status) << "the program did not end after SIGTERM";
    EXPECT_EQ(*status, 0) << ::Test::TempDir::read(home.path() / "stderr.txt");
    EXPECT_TRUE(fs::exists(recover)) << waitForLog("recovery question", 1s);
}

TEST_F(ProgramRunTest, BrokenUserSettingsEndTheProgramWithItsErrorAndStatusZero) {
    writeSettings("[Layout]\r\nSettingItemHeight=tall\r\n", "style.conf");
    start();
    const std::optional<int> status = waitForExit(30s);
    ASSERT_TRUE(status) << "the program did not end by itself";
    EXPECT_EQ(*status, 0);
    // The unattended error box writes its text to standard error.
    const std::string errors = ::Test::TempDir::read(home.path() / "stderr.txt");
    EXPECT_NE(errors.find("ini file parameter invalid format(int) or undefined."), std::string::npos) << errors;
    EXPECT_NE(errors.find("SettingItemHeight"), std::string::npos) << errors;
}

// The shadow map edge has no default: an empty one in the user's system.conf (it wins over the installed
// one) ends the start with the settings error, but only after the device was made and named in the log,
// and before the device's capabilities are asked for.
TEST_F(ProgramRunTest, AnEmptyShadowBufferSizeEndsTheStartAfterTheDeviceIsLogged) {
    writeSettings("[Logger]\r\nFileLogLevel=2\r\n");
    writeSettings("[Config]\r\nShadowBufferSize=\r\n", "system.conf");
    start();
    const std::optional<int> status = waitForExit(30s);
    ASSERT_TRUE(status) << "the program did not end by itself";
    EXPECT_EQ(*status, 0);
    const std::string errors = ::Test::TempDir::read(home.path() / "stderr.txt");
    EXPECT_NE(errors.find("ini file parameter invalid format(int) or undefined."), std::string::npos) << errors;
    EXPECT_NE(errors.find("key=ShadowBufferSize"), std::string::npos) << errors;
    const std::string log = waitForLog("ShadowBufferSize", 5s);
    const std::size_t level = log.find("[Media::Direct3DService::Direct3DService] D3D feature level : 0x");
    const std::size_t memory = log.find("[Media::Direct3DService::Direct3DService] GPU Memory: ");
    const std::size_t error = log.find("[ERROR] [Exception] ini file parameter invalid format(int) or undefined.");
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_LT(level, memory) << log;
    EXPECT_LT(memory, error) << log;
    EXPECT_EQ(log.find("D3D ROVsSupported"), std::string::npos) << log;
}

// The settings file is there but held by another writer while the program reads it: the program starts
// with its defaults and, at the end, leaves the user's file as it was instead of writing the defaults over
// it.
TEST_F(ProgramRunTest, SettingsThatCouldNotBeReadAtStartAreNotOverwrittenAtExit) {
    const std::string stored = "[Logger]\r\nFileLogLevel=2\r\n[Edit]\r\nProjectWidth=1280\r\n";
    writeSettings(stored.c_str());
    Platform::Os::FileStream writer;
    ASSERT_EQ(writer.open((dataFolder() / "mobrix2.ini").string(), Platform::Os::FileStream::Mode::Replace), 0);
    start();
    // The run's mark is made when the application begins, long after the settings were read.
    const fs::path mark = dataFolder() / ("running." + std::to_string(pid) + ".mark");
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(mark) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(mark)) << ::Test::TempDir::read(home.path() / "stderr.txt");
    writer.discard();
    ASSERT_TRUE(waitUntilCaught(SIGTERM, 30s));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const std::optional<int> status = waitForExit(30s);
    ASSERT_TRUE(status) << "the program did not end after SIGTERM";
    EXPECT_EQ(*status, 0) << ::Test::TempDir::read(home.path() / "stderr.txt");
    EXPECT_TRUE(::Test::TempDir::read(dataFolder() / "mobrix2.ini") == stored) << "the settings were replaced";
}

// The program's own command line: "-restart" opens the restart file rather than the project named beside
// it, and removes it; a project path in capitals is taken for a project file and opened.
TEST_F(ProgramRunTest, TheCommandLineOpensTheRestartFileOrTheNamedProject) {
    writeSettings("[Logger]\r\nFileLogLevel=2\r\n");
    const fs::path restartFile = dataFolder() / "restart.mbp2";
    std::FILE* restart = std::fopen(restartFile.c_str(), "wb");
    ASSERT_NE(restart, nullptr);
    std::fputs("[project]\r\n", restart);
    std::fclose(restart);
    const std::string named = (home.path() / "FILM.MBP2").string();
    start({}, {"-restart", named});
    std::string log = waitForLog("load project file : ", 30s);
    EXPECT_NE(log.find("[Edit::EditService::parseCommandLine] option : restart"), std::string::npos) << log;
    EXPECT_NE(log.find("[Edit::EditService::parseCommandLine] project : " + named), std::string::npos) << log;
    EXPECT_NE(log.find("load project file : " + restartFile.string()), std::string::npos) << log;
    endInOrder();
    EXPECT_FALSE(fs::exists(restartFile));
    log = waitForLog("load project file : ", 1s);
    EXPECT_EQ(log.find("load project file : " + named), std::string::npos) << log;

    // Without "-restart" the named file is the project: it is missing, which the error box says.
    for (const auto& entry : fs::directory_iterator(dataFolder() / "Log")) fs::remove(entry.path());
    start({}, {named, "-unknown"});
    log = waitForLog("指定のファイルが存在しません", 30s);
    endInOrder();
    EXPECT_NE(log.find("[Edit::EditService::parseCommandLine] project : " + named), std::string::npos) << log;
    EXPECT_NE(log.find("指定のファイルが存在しません"), std::string::npos) << log;
    EXPECT_EQ(log.find("option : restart"), std::string::npos) << log;
}

}  // namespace

namespace {

// Without a project file among the arguments the resume rule decides: another extension and a "-" option in
// other letters are passed over, the resume file is opened and kept, and it is never read while resuming is
// off. A negative history limit keeps no recent project; the backup limit deletes the oldest backups.
TEST_F(ProgramRunTest, ArgumentsThatNameNoProjectLeaveTheStartToTheResumeRule) {
    const fs::path resumeFile = dataFolder() / "resume.mbp2";
    const fs::path history = dataFolder() / "history.ini";
    const auto writeFile = [](const fs::path& path, const char* text) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    };
    writeFile(resumeFile, "[project]\r\n");
    writeFile(history, "[project]\r\n1=/nowhere/a.mbp2\r\n2=/nowhere/b.mbp2\r\n");
    writeSettings("[Logger]\r\nFileLogLevel=2\r\n[Edit]\r\nEditResume=1\r\nHistoryFileMax=-3\r\n");
    const std::string other = (home.path() / "film.mbp").string();
    start({}, {"-Restart", other});
    std::string log = waitForLog("load project file : ", 30s);
    endInOrder();
    EXPECT_NE(log.find("load project file : " + resumeFile.string()), std::string::npos) << log;
    EXPECT_EQ(log.find("option : restart"), std::string::npos) << log;
    EXPECT_EQ(log.find("project : "), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(resumeFile));
    const std::string kept = ::Test::TempDir::read(history);
    EXPECT_EQ(kept.find("mbp2"), std::string::npos) << kept;

    // The backup limit is applied at the start: the oldest backups beyond it are deleted.
    for (const auto& entry : fs::directory_iterator(dataFolder() / "Log")) fs::remove(entry.path());
    fs::create_directories(dataFolder() / "Backup");
    const std::vector<std::string> backups = {"AutoBackup_2026-03-01_10-00-00-000.mbp2",
                                              "ExceptionBackup_2026-03-02_10-00-00-000.mbp2",
                                              "AutoBackup_2026-03-03_10-00-00-000.mbp2"};
    for (const std::string& name : backups) writeFile(dataFolder() / "Backup" / name, "[project]\r\n");
    writeSettings("[Logger]\r\nFileLogLevel=2\r\n[Edit]\r\nEditResume=0\r\nAutoBackupFileMax=2\r\n");
    start();
    log = waitForLog("set current scnene", 30s);
    endInOrder();
    EXPECT_NE(log.find("set current scnene"), std::string::npos) << log;
    EXPECT_EQ(log.find("load project file : "), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dataFolder() / "Backup" / backups[0]));
    EXPECT_TRUE(fs::exists(dataFolder() / "Backup" / backups[1]));
    EXPECT_TRUE(fs::exists(dataFolder() / "Backup" / backups[2]));
}

}  // namespace
