#include "system/Process.h"

#include <mutex>
#include <optional>
#include <string_view>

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

constexpr std::string_view kSection = "Config";

std::mutex mutex;
// Copies of the keys' texts, taken from the settings document on the first call (the main thread's, before
// any worker runs): workers never read the document while the main thread changes it. The copies are
// converted on every call, so that a text that is no number is logged by each thread it concerns.
System::IniFile& snapshot() {
    static System::IniFile copies;
    return copies;
}
bool taken = false;

void takeValue(const char* key) {
    System::IniFile::VALUE& copy = snapshot().findOrAddValue(kSection, key);
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return;
    copy.text = settings->system.system.getSection(settings->system.config.name).findValue(key).text;
}

// The value of the key; throws for a text that is no number. Under the lock: a key not seen before is
// added to the copies.
int priorityOf(const char* key) {
    std::lock_guard lock(mutex);
    if (!taken) {
        for (const char* known : kKnownKeys) takeValue(known);
        taken = true;
    }
    if (!snapshot().getSection(kSection).contains(key)) takeValue(key);
    return snapshot().getSection(kSection).findValue(key).toInt(0);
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
    snapshot().clear();
    taken = false;
}

std::optional<std::uint64_t> workingSetBytes() { return Platform::Os::processResidentBytes(); }

std::optional<std::uint64_t> availablePhysicalBytes() { return Platform::Os::availableMemoryBytes(); }

}  // namespace System::Process
