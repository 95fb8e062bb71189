#include "system/Process.h"

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/os/SystemInfo.h"
#include "platform/os/ThreadPriority.h"
#include "system/Exception.h"
#include "system/IniFile.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace System::Process {

namespace {

constexpr const char* kPlace = "System::Process::SetThreadPriority";
constexpr const char* kKnownKeys[] = {"MainThreadPriority", "WorkerThreadPriority"};

std::mutex mutex;
// The value of each key read so far; 0 for a missing, empty or invalid value.
std::unordered_map<std::string, int> values;

// Reads without adding the key: the document must not change under other threads' feet.
int readValue(const char* key) {
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return 0;
    try {
        return settings->system.system.getSection(settings->system.config.name).findValue(key).toInt(0);
    } catch (const std::exception&) {
        // Logged where it was thrown; the thread keeps its priority.
        return 0;
    }
}

int priorityOf(const char* key) {
    std::lock_guard lock(mutex);
    if (values.empty()) {
        for (const char* known : kKnownKeys) values.emplace(known, readValue(known));
    }
    auto found = values.find(key);
    if (found == values.end()) found = values.emplace(key, readValue(key)).first;
    return found->second;
}

}  // namespace

void SetThreadPriority(const char* key) {
    try {
        const int priority = priorityOf(key ? key : "");
        if (priority == 0) return;
        if (!Platform::Os::setCurrentThreadPriority(priority))
            throw Exception::fromLastError("::SetThreadPriority", kPlace);
    } catch (const std::exception&) {
        // Logged by the exception builder; the thread keeps its priority.
    }
}

void forgetThreadPriorities() {
    std::lock_guard lock(mutex);
    values.clear();
}

std::optional<std::uint64_t> workingSetBytes() { return Platform::Os::processResidentBytes(); }

std::optional<std::uint64_t> availablePhysicalBytes() { return Platform::Os::availableMemoryBytes(); }

}  // namespace System::Process
