#include "system/Logger.h"

#include <exception>
#include <vector>

#include "platform/os/DebugOutput.h"
#include "system/Color.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace System::Log {

namespace {

// True when a line of the type reaches a sink with this threshold (0 turns the sink off).
bool reaches(const Type& type, std::int32_t threshold) { return threshold >= 1 && type.level >= threshold; }

std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace

Logger::Logger() {
    // The colours of the log window's lines: a key missing from style.conf gives white.
    struct ColorKey {
        Type* type;
        const char* key;
    };
    const ColorKey keys[] = {{&VERBOSE, "LogVerbose"}, {&INFO, "LogInfo"}, {&SCRIPT, "LogScript"},
                             {&PLUGIN, "LogPlugin"},   {&WARN, "LogWarn"}, {&ERROR, "LogError"}};
    const Color::RGBA white{1, 1, 1, 1};
    Setting::SettingService* settings = Singleton<Setting::SettingService>::instance();
    for (const ColorKey& key : keys) {
        const Color::RGBA rgba = settings ? settings->color.findOrAddValue(key.key).toRGBA(white) : white;
        key.type->color = Color::toColorCode(rgba);
    }

    setHandler([this](const Type& type, const char* place, const char* message) { write(type, place, message); });
}

Logger::~Logger() { setHandler(defaultHandler); }

std::wstring Logger::filePath() {
    std::lock_guard lock(mutex);
    return filePath_;
}

void Logger::write(const Type& type, const char* place, const char* message) {
    const std::thread::id self = std::this_thread::get_id();
    if (writingThread.load(std::memory_order_acquire) == self) return;

    std::lock_guard lock(mutex);
    writingThread.store(self, std::memory_order_release);
    struct Leave {
        std::atomic<std::thread::id>& writing;
        ~Leave() { writing.store(std::thread::id(), std::memory_order_release); }
    } leave{writingThread};

    const std::string line = formatLine(type.name, place ? place : "", message ? message : "");

    if (reaches(type, debuggerLogLevel.value())) Platform::Os::debugOutput(line);
    try {
        if (reaches(type, viewLogLevel.value())) pushViewLines(type, line);
        if (reaches(type, fileLogLevel.value())) writeFile(line);
    } catch (const std::exception&) {
        // Nothing is reported from here: the rest of this line's sinks are skipped.
    }
}

void Logger::writeFile(const std::string& line) {
    if (!file.isOpen()) {
        const std::wstring path = FileName::makeTimeStampName(L"%Log%/", L"mobrix2", L"log");
        file.open(path, File::kWriteShared);
        filePath_ = path;
        removeOldFiles();
    }
    file.write(line);
}

void Logger::pushViewLines(const Type& type, std::string_view line) {
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = line.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > start) {
            viewLines.push_front(LogLine{&type, std::string(line.substr(start, stop - start))});
            lineCount.fetch_add(1, std::memory_order_release);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const std::int32_t limit = maxViewLine.value();
    if (limit < 0) return;
    while (viewLines.size() > static_cast<std::size_t>(limit)) viewLines.pop_back();
}

void Logger::removeOldFiles() {
    const std::int32_t keep = maxFileNum.value();
    if (keep < 0) return;
    const std::wstring folder = FileName::expanded(L"%Log%");
    const std::wstring running = fileNameOf(filePath_);
    // Every file with the extension "log" in the folder counts, not only the program's own. The listing is
    // in name order, which is time order for the time-stamped names, so the reversed list starts with the
    // newest of them; the files from position MaxFileNum on go.
    const std::vector<File::FileInfo> listed = File::findFiles(folder + L"/*.log", folder.c_str());
    std::size_t position = 0;
    for (auto it = listed.rbegin(); it != listed.rend(); ++it, ++position) {
        if (position < static_cast<std::size_t>(keep)) continue;
        // The running file is open without delete sharing, so its deletion would fail anyway.
        if (fileNameOf(it->path) == running) continue;
        (void)File::deleteFile(it->path);  // a file that cannot be deleted stays
    }
}

}  // namespace System::Log
