#pragma once
// Bounds on a script run: its time (counted from the outermost run on its thread) and the memory of each
// Lua state, plus a process-wide abort that ends every run at the next check and refuses new ones (the
// program is ending). While the main thread waits for what a frame's walk holds (Edit::ReaderYield), every
// run ends at its next check as well and none starts, so that an edit never waits for a script; the
// walk then draws its frame again. Every state the engines make gets a count hook and a counting allocator here.
//
// The hook checks every few thousand instructions; once tripped it fires on every instruction, so a
// script's own pcall cannot swallow the error: the run fails as a script error does. Memory over the cap
// is refused only inside a protected call the host makes for a run (ProtectedCall); the host's own work
// on a state, and a host function body called from a script (HostBody), are counted but never refused,
// since a refusal there would jump over C++ objects or out of every protected call.

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "script/LuaApi.h"

namespace System::Config {
class Int;
}

namespace Plugin {

class LuaModule;

namespace ScriptLimits {

inline constexpr int kDefaultRunSeconds = 3;
inline constexpr int kDefaultMemoryMegabytes = 1024;
inline constexpr const char* kTimeMessage = "script run time limit exceeded.";
inline constexpr const char* kAbortMessage = "script run aborted.";
inline constexpr const char* kYieldMessage = "script run ended for an edit.";
inline constexpr const char* kFaultMessage = "script run ended by a fault.";
inline constexpr const char* kNestingMessage = "script runs nested too deeply.";
// Runs inside runs on one thread (a script that runs a script filter through obj.effect, which runs
// another ...): a script that runs itself would otherwise nest until the thread's stack overflows.
inline constexpr int kMaxNestedRuns = 64;

// An expression that could not have the engine within its wait (a run holds it in a long host call).
class EngineBusy : public std::runtime_error {
public:
    EngineBusy() : std::runtime_error("script engine busy") {}
};

// The settings the limits follow (null: the defaults); the script service installs its own.
void follow(const System::Config::Int* runSeconds, const System::Config::Int* memoryMegabytes);
double runSeconds();
std::size_t memoryBytes();

// Ends every run at its next check and refuses new runs, for the rest of the process.
void abortAll();
// The flag abortAll sets: a lock-free atomic, so that a signal handler may set it.
std::atomic<bool>& abortFlag();
bool aborted();
// Lets runs start again (tests that end a program and start the next one in one process).
void clearAbort();

// Throws kAbortMessage after abortAll.
void throwIfAborted();
// The message of the limit a run on this thread has reached (the abort or the time), else null: for
// host work that a script starts and that the hook cannot reach (the pattern matcher).
const char* limitReached();
// A fault inside native code the script called (a script module) ends the calling thread's run: from the
// next instruction of L on, every instruction of the thread's runs fails with kFaultMessage, so that no
// more of the script runs on a state the fault may have left half-changed. endFaultedRun when the run
// that faulted is over.
void faultRun(const LuaModule& m, Lua::lua_State* L);
void endFaultedRun();
// Throws kYieldMessage (and counts the yield) while the main thread waits for a walk.
void throwIfYieldRequested();
// The message of a run that ended for an edit.
bool isYield(const std::string& message);

// Held over each run: the outermost one on a thread sets the thread's deadline. A run nested
// kMaxNestedRuns deep throws kNestingMessage instead of starting.
class RunClock {
public:
    RunClock();
    ~RunClock();
    RunClock(const RunClock&) = delete;
    RunClock& operator=(const RunClock&) = delete;
};

// Scopes that decide, innermost first, whether the state's allocations may be refused, and whether its
// collector may run. A collection runs finalizers, and a finalizer's error is raised wherever the
// collection happened: in a host function body (or in the host's own work on the state) that would jump
// over C++ objects (on Lua 5.1) or out of every protected call. So the collector is stopped outside the
// host's protected calls and in host bodies; a run's call lets it go at once, and within a run the hook
// lets it go again soon after a host body returned (never in the body itself).
class AllocationScope {
public:
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

protected:
    AllocationScope(const LuaModule* m, Lua::lua_State* L, bool refusable);
    ~AllocationScope();

private:
    void* budget_ = nullptr;
    const LuaModule* module_ = nullptr;
    Lua::lua_State* state_ = nullptr;
    bool previous_ = false;
};
// Held over the host's lua_pcall of a run, an evaluation or an expression: over the cap is refused.
class ProtectedCall : public AllocationScope {
public:
    ProtectedCall(const LuaModule& m, Lua::lua_State* L) : AllocationScope(&m, L, true) {}
};
// Held over a host function body called from a script (the engine of the current run): never refused.
class HostBody : public AllocationScope {
public:
    explicit HostBody(Lua::lua_State* L);
};

// Gives a new state its allocator and hook (before anything else is made in it).
void attach(const LuaModule& m, Lua::lua_State* L);
// Before each run on the state: the hook back to its normal period and, on LuaJIT, the compiler off
// (compiled code calls no hook).
void rearm(const LuaModule& m, Lua::lua_State* L);
// Wraps the library functions that could switch the bound off, so that it is armed again right after
// them: debug.sethook (the hook), jit.on (the compiler); collectgarbage, so that a script's own "stop" is
// kept while the host stops and lets go the collector; and xpcall, whose message handler no longer runs
// once a limit is reached (it would run with the hook off). Expects the libraries opened.
void guardLibraries(const LuaModule& m, Lua::lua_State* L);
// After a failed run: a full collection, protected, so that what a run that hit the cap left unreachable
// does not fail the next run on the state.
void collectGarbage(const LuaModule& m, Lua::lua_State* L);
// When an engine goes (its states closed): its hook's slot is free for another engine.
void forgetEngine(const LuaModule& m);
// Closes a state made with attach.
void close(const LuaModule& m, Lua::lua_State* L);
// The bytes the state holds now.
std::size_t usedBytes(const LuaModule& m, Lua::lua_State* L);

}  // namespace ScriptLimits
}  // namespace Plugin
