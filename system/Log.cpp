#include "system/Log.h"

#include <condition_variable>
#include <ctime>
#include <memory>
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
struct Installed {
    Handler function;
    int calls = 0;  // under Registry::mutex
};

// Built on first use, so that a line logged from another static initialiser finds it.
struct Registry {
    std::mutex mutex;
    std::condition_variable idle;  // a call through a replaced handler ended
    std::shared_ptr<Installed> current = std::make_shared<Installed>(Installed{Handler(defaultHandler)});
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
    auto next = std::make_shared<Installed>(Installed{function ? std::move(function) : Handler(defaultHandler)});
    std::unique_lock lock(r.mutex);
    std::shared_ptr<Installed> previous = std::exchange(r.current, std::move(next));
    // From inside a handler on this thread the wait would never end; the old one stays alive until its
    // calls return all the same.
    if (handlingDepth == 0) r.idle.wait(lock, [&] { return previous->calls == 0; });
}

void emit(const Type& type, const char* place, const std::string& message) {
    Registry& r = registry();
    std::shared_ptr<Installed> installed;
    {
        std::lock_guard lock(r.mutex);
        installed = r.current;
        ++installed->calls;
    }
    struct Leave {
        Registry& r;
        Installed& installed;
        ~Leave() {
            --handlingDepth;
            std::lock_guard lock(r.mutex);
            if (--installed.calls == 0) r.idle.notify_all();
        }
    };
    ++handlingDepth;
    Leave leave{r, *installed};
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
