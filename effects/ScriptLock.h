#pragma once
// The script lock: one recursive mutex serialises all Lua work (state creation, runs, expressions,
// refreshing a script's text or shaders). It is recursive because a script may start another script on the
// same thread. The run globals (current instance and module, the variable prefix, the text state) are
// valid only under it.

#include <array>
#include <chrono>
#include <exception>
#include <mutex>
#include <string>

namespace Plugin {

class LuaModule;
class ScriptPluginInstance;

// What obj.setfont sets; reset before every effect run.
struct ScriptTextState {
    std::wstring font;
    double size = 40;
    double type = 0;
    std::array<double, 4> color{1, 1, 1, 1};
    std::array<double, 4> color2{0, 0, 0, 1};
    bool bold = false;
    bool italic = false;
    double vertical = 0;
    double spacing = 0;
    double lineSpacing = 0;
};

struct ScriptRunGlobals {
    ScriptPluginInstance* currentInstance = nullptr;
    const LuaModule* currentModule = nullptr;
    std::string variablePrefix;
    ScriptTextState textState;
    // The host error that became the last Lua error of the run, and its text.
    std::exception_ptr hostError;
    std::string hostErrorText;
};

class ScriptLock {
public:
    static void lock();
    // False when another thread holds it for longer than the wait (the lock is then not taken).
    static bool tryLockFor(std::chrono::milliseconds wait);
    static void unlock();
    // True when the calling thread holds it.
    static bool heldByThisThread();
    // Valid only while held.
    static ScriptRunGlobals& globals();
};

// RAII holder of the script lock.
class ScriptLockHold {
public:
    ScriptLockHold() { ScriptLock::lock(); }
    ~ScriptLockHold() { ScriptLock::unlock(); }
    ScriptLockHold(const ScriptLockHold&) = delete;
    ScriptLockHold& operator=(const ScriptLockHold&) = delete;
};

// Gives the script lock up entirely while a run waits on another worker (which may itself run scripts),
// and takes it back with the run globals of this run restored.
class ScriptLockRelease {
public:
    ScriptLockRelease();
    ~ScriptLockRelease();
    ScriptLockRelease(const ScriptLockRelease&) = delete;
    ScriptLockRelease& operator=(const ScriptLockRelease&) = delete;

private:
    int count_ = 0;
    ScriptRunGlobals saved_;
};

}  // namespace Plugin
