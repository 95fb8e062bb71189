#include "system/Log.h"

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <utility>

#include "system/Utf8.h"

namespace System::Log {

Type VERBOSE{"VERBOSE", 1, 0xCCCCCC};
Type INFO{"INFO", 2, 0xFFFFFF};
Type PLUGIN{"PLUGIN", 2, 0x7FFF7F};
Type SCRIPT{"SCRIPT", 2, 0x7FFF7F};
Type WARN{"WARN", 3, 0xFFFF7F};
Type ERROR{"ERROR", 4, 0xFF7F7F};

const char* const levelNames[5] = {"NONE", "VERBOSE", "INFO", "WARN", "ERROR"};

namespace {

// The handler with the number of lines going through it now. A line takes the current one and calls it
// outside the lock, so that handlers on several threads run side by side and a handler may log itself.
// Plain records, not shared pointers: a line may be logged while the process has no file descriptor left
// (a failed open reports itself), and nothing on this path may need more than the lock.
struct Installed {
    Handler function;
    int calls = 0;         // under Registry::mutex
    bool retired = false;  // replaced from inside a line on the replacing thread: its last line frees it
};

// Built on first use, so that a line logged from another static initialiser finds it. The current record is
// never freed, so that a line logged while statics are destroyed still finds one.
struct Registry {
    std::mutex mutex;
    std::condition_variable idle;  // a call through a replaced handler ended
    Installed* current = new Installed{Handler(defaultHandler)};
};

Registry& registry() {
    static Registry stored;
    return stored;
}

// Lines being handled on this thread (a handler that logs or replaces the handler itself).
thread_local int handlingDepth = 0;

}  // namespace

void defaultHandler(const Type&, const char*, const char*) {}

// Worker threads log while the handler is replaced (a capture of the lines made and dropped while the render
// workers draw): a handler is often a lambda over an object that goes away once it is replaced, so the
// replacement waits for the lines already inside the old one. Without that, a worker could still be
// running the old handler, or find it half overwritten, after its owner was gone.
void setHandler(Handler function) {
    Registry& r = registry();
    auto* next = new Installed{function ? std::move(function) : Handler(defaultHandler)};
    std::unique_lock lock(r.mutex);
    Installed* previous = std::exchange(r.current, next);
    if (handlingDepth > 0 && previous->calls > 0) {
        // From inside a handler on this thread the wait would never end: the last line through the old one
        // frees it.
        previous->retired = true;
        return;
    }
    r.idle.wait(lock, [&] { return previous->calls == 0; });
    lock.unlock();
    delete previous;
}

void emit(const Type& type, const char* place, const std::string& message) {
    Registry& r = registry();
    Installed* installed = nullptr;
    {
        std::lock_guard lock(r.mutex);
        installed = r.current;
        ++installed->calls;
    }
    struct Leave {
        Registry& r;
        Installed* installed;
        ~Leave() {
            --handlingDepth;
            bool last = false;
            {
                std::lock_guard lock(r.mutex);
                last = --installed->calls == 0 && installed->retired;
                r.idle.notify_all();
            }
            if (last) delete installed;
        }
    };
    ++handlingDepth;
    const Leave leave{r, installed};
    if (installed->function) installed->function(type, place ? place : "", message.c_str());
}

std::string formatLine(const char* typeName, const char* place, const char* message) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return formatLimited(1023, "[%02d/%02d %02d:%02d:%02d] [%s] [%s] %s\n", local.tm_mon + 1, local.tm_mday,
                         local.tm_hour, local.tm_min, local.tm_sec, typeName, place, message);
}

void write(const Type& type, const std::wstring& place, const std::wstring& text) {
    emit(type, toAnsiString(place).c_str(), toAnsiString(text));
}

std::string wideMessage(const std::wstring& message) { return toAnsiString(message); }

std::string placeText(const std::wstring& place) { return toAnsiString(place); }

}  // namespace System::Log
