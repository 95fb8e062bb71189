#pragma once
// System::Log::Logger: the logger service behind the free log functions of system/Log.h.
//
// While it exists, every log line comes here through the log handler it installs; it stamps the line with
// the local time ("[%02d/%02d %02d:%02d:%02d] [%s] [%s] %s\n") and hands it to up to three sinks, each with
// its own threshold (0 "NONE" ... 4 "ERROR"): the log window's view list, one log file per run in %Log%
// (mobrix2_<time stamp>.log, created with the first line that reaches it) and the debugger output. The
// thresholds and limits are section "Logger" of mobrix2.ini.
//
// Threads: any thread may log; one mutex serialises the sinks, so every sink gets the lines in the same
// order and never interleaved. A line logged from inside write on the same thread (the exception texts of
// a failing log file) is dropped instead of deadlocking. The log window reads lineCount without the lock
// and copies or clears viewLines while holding mutex. The five settings are written on the main thread
// only; any thread may read them (configuration numbers are atomic).

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "system/Config.h"
#include "system/File.h"
#include "system/Log.h"

namespace System::Log {

// One entry of the view list: one line of a formatted log line, without line breaks.
struct LogLine {
    const Type* type = nullptr;
    std::string text;
};

class Logger {
public:
    // Loads the "Logger" group, takes the six types' colours from style.conf and installs the handler.
    Logger();
    // Puts the default handler back first, closes the log file and writes the "Logger" group back.
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Formats the line once and passes it to every sink whose threshold it reaches. Failures of the view
    // and file sinks are dropped; the file is then tried again with the next line.
    void write(const Type& type, const char* place, const char* message);
    // Cuts the formatted line at every line break; each non-empty piece goes to the front of viewLines (so
    // the last piece is the newest entry); then the oldest entries beyond MaxViewLine go. Call under mutex.
    void pushViewLines(const Type& type, std::string_view line);
    // Deletes the files with the extension "log" in %Log% beyond the MaxFileNum last in name order (the
    // newest of the time-stamped names); any file there counts, not only the program's own. The running
    // file is never deleted; a negative MaxFileNum deletes nothing. Runs once, right after the run's file
    // was created.
    void removeOldFiles();

    // The running log file, expanded; empty while none was created.
    std::wstring filePath();

    System::Config::Group config{"Logger"};
    System::Config::Int maxViewLine{config, "MaxViewLine", 200};
    System::Config::Int maxFileNum{config, "MaxFileNum", 5};
    System::Config::Int viewLogLevel{config, "ViewLogLevel", 2};
    System::Config::Int fileLogLevel{config, "FileLogLevel", 4};
    System::Config::Int debuggerLogLevel{config, "DebuggerLogLevel", 0};
    System::Config::GroupBinding configBinding{config};

    File file;
    std::deque<LogLine> viewLines;  // entry 0 is the newest
    std::mutex mutex;               // guards file, viewLines and the file path
    std::atomic<std::uint32_t> lineCount{1};
    std::atomic<std::thread::id> writingThread{};

private:
    void writeFile(const std::string& line);

    std::wstring filePath_;
};

}  // namespace System::Log
