#include "script/ScriptLimits.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "edit/ReaderYield.h"
#include "effects/ScriptLock.h"
#include "script/LuaModule.h"
#include "system/Config.h"

namespace Plugin::ScriptLimits {

namespace {

using Clock = std::chrono::steady_clock;

// Instructions between two checks of the clock.
constexpr int kHookPeriod = 4096;

std::atomic<const System::Config::Int*> gRunSeconds{nullptr};
std::atomic<const System::Config::Int*> gMemoryMegabytes{nullptr};
std::atomic<bool> gAborted{false};

thread_local int tRuns = 0;
thread_local bool tFaulted = false;
thread_local Clock::time_point tDeadline;

// What a state's allocator counts, kept as the allocator's own data.
struct Budget {
    Lua::lua_Alloc original;
    void* originalData;
    std::size_t used = 0;
    bool refusable = false;
    // Scopes open on the state; the host stopped the collector and it has not been let go since; the
    // script stopped it itself (collectgarbage "stop").
    int scopes = 0;
    bool collectorHeld = false;
    bool scriptStopped = false;
};

void* countingAlloc(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    Budget& budget = *static_cast<Budget*>(data);
    // A fresh block has no old size to give back (the engines pass 0 or a type code then).
    const std::size_t held = block ? oldSize : 0;
    if (newSize > held && budget.refusable && budget.used - held + newSize > memoryBytes()) return nullptr;
    void* result = budget.original(budget.originalData, block, oldSize, newSize);
    if (result || newSize == 0) budget.used = budget.used - held + newSize;
    return result;
}

Budget* budgetOf(const LuaModule& m, Lua::lua_State* L) {
    void* data = nullptr;
    if (!m.lua_getallocf || m.lua_getallocf(L, &data) != &countingAlloc) return nullptr;
    return static_cast<Budget*>(data);
}

void holdCollector(const LuaModule& m, Lua::lua_State* L, Budget& budget) {
    m.lua_gc(L, Lua::LUA_GCSTOP, 0);
    budget.collectorHeld = true;
}

void releaseCollector(const LuaModule& m, Lua::lua_State* L, Budget& budget) {
    if (budget.collectorHeld && !budget.scriptStopped) m.lua_gc(L, Lua::LUA_GCRESTART, 0);
    budget.collectorHeld = false;
}

const char* trippedBy() {
    if (tFaulted) return kFaultMessage;
    if (gAborted.load(std::memory_order_relaxed)) return kAbortMessage;
    if (Edit::ReaderYield::requested()) {
        Edit::ReaderYield::noteYielded();
        return kYieldMessage;
    }
    if (tRuns > 0 && Clock::now() > tDeadline) return kTimeMessage;
    return nullptr;
}

// The hook cannot ask a state for its engine (that takes the engine's own table), so each engine gets
// a hook of its own, bound to its table through a slot.
constexpr int kEngineSlots = 8;
std::atomic<const LuaModule*> gEngines[kEngineSlots] = {};

template <int Slot>
void hook(Lua::lua_State* L, Lua::lua_Debug*) {
    const LuaModule* m = gEngines[Slot].load(std::memory_order_acquire);
    if (!m) return;
    // Script code of a run: the collector a host body stopped may go again.
    if (Budget* budget = budgetOf(*m, L); budget && budget->collectorHeld && budget->refusable)
        releaseCollector(*m, L, *budget);
    const char* limit = trippedBy();
    if (!limit) return;
    // From now on every instruction fails, also inside the script's own pcall.
    m->lua_sethook(L, &hook<Slot>, Lua::LUA_MASKCOUNT, 1);
    m->luaL_error(L, "%s", limit);
}

template <int... Slots>
constexpr Lua::lua_Hook hookFor(int slot, std::integer_sequence<int, Slots...>) {
    constexpr Lua::lua_Hook hooks[] = {&hook<Slots>...};
    return hooks[slot];
}

Lua::lua_Hook hookOf(const LuaModule& m) {
    for (int slot = 0; slot < kEngineSlots; ++slot) {
        const LuaModule* expected = nullptr;
        if (gEngines[slot].compare_exchange_strong(expected, &m) || expected == &m)
            return hookFor(slot, std::make_integer_sequence<int, kEngineSlots>());
    }
    return nullptr;  // more engines than slots: their states run without a time bound
}

}  // namespace

void follow(const System::Config::Int* runSecondsSetting, const System::Config::Int* memoryMegabytesSetting) {
    gRunSeconds.store(runSecondsSetting, std::memory_order_release);
    gMemoryMegabytes.store(memoryMegabytesSetting, std::memory_order_release);
}

double runSeconds() {
    const System::Config::Int* setting = gRunSeconds.load(std::memory_order_acquire);
    const int value = setting ? setting->value() : kDefaultRunSeconds;
    return value > 0 ? value : kDefaultRunSeconds;
}

std::size_t memoryBytes() {
    const System::Config::Int* setting = gMemoryMegabytes.load(std::memory_order_acquire);
    const int value = setting ? setting->value() : kDefaultMemoryMegabytes;
    return static_cast<std::size_t>(value > 0 ? value : kDefaultMemoryMegabytes) << 20;
}

static_assert(std::atomic<bool>::is_always_lock_free, "the abort is set from a signal handler");

std::atomic<bool>& abortFlag() { return gAborted; }

void abortAll() { gAborted.store(true, std::memory_order_release); }

bool aborted() { return gAborted.load(std::memory_order_acquire); }

void clearAbort() { gAborted.store(false, std::memory_order_release); }

void throwIfAborted() {
    if (aborted()) throw std::runtime_error(kAbortMessage);
}

const char* limitReached() { return trippedBy(); }

void faultRun(const LuaModule& m, Lua::lua_State* L) {
    tFaulted = true;
    if (const Lua::lua_Hook h = hookOf(m)) m.lua_sethook(L, h, Lua::LUA_MASKCOUNT, 1);
}

void endFaultedRun() { tFaulted = false; }

void throwIfYieldRequested() {
    if (!Edit::ReaderYield::requested()) return;
    Edit::ReaderYield::noteYielded();
    throw std::runtime_error(kYieldMessage);
}

bool isYield(const std::string& message) { return message.find(kYieldMessage) != std::string::npos; }

RunClock::RunClock() {
    if (tRuns >= kMaxNestedRuns) throw std::runtime_error(kNestingMessage);
    if (tRuns++ == 0)
        tDeadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(runSeconds()));
}

RunClock::~RunClock() { --tRuns; }

AllocationScope::AllocationScope(const LuaModule* m, Lua::lua_State* L, bool refusable) {
    if (!m) return;
    if (Budget* budget = budgetOf(*m, L)) {
        previous_ = budget->refusable;
        budget->refusable = refusable;
        budget_ = budget;
        module_ = m;
        state_ = L;
        const bool outermost = budget->scopes++ == 0;
        if (!refusable)
            holdCollector(*m, L, *budget);
        else if (outermost)
            releaseCollector(*m, L, *budget);  // a run starts
    }
}

AllocationScope::~AllocationScope() {
    if (!budget_) return;
    auto* budget = static_cast<Budget*>(budget_);
    budget->refusable = previous_;
    --budget->scopes;
    // Back in a host body or in the host's own work.
    if (!previous_) holdCollector(*module_, state_, *budget);
}

HostBody::HostBody(Lua::lua_State* L) : AllocationScope(ScriptLock::globals().currentModule, L, false) {}

void attach(const LuaModule& m, Lua::lua_State* L) {
    void* data = nullptr;
    const Lua::lua_Alloc original = m.lua_getallocf(L, &data);
    auto* budget = new Budget{original, data};
    m.lua_setallocf(L, &countingAlloc, budget);
    holdCollector(m, L, *budget);
    rearm(m, L);
}

void rearm(const LuaModule& m, Lua::lua_State* L) {
    if (const Lua::lua_Hook h = hookOf(m)) m.lua_sethook(L, h, Lua::LUA_MASKCOUNT, kHookPeriod);
    if (m.luaJIT_setmode) m.luaJIT_setmode(L, 0, Lua::LUAJIT_MODE_ENGINE | Lua::LUAJIT_MODE_OFF);
}

namespace {

// The guards below call the library's own function (upvalue 1) and arm the bound again. They hold no C++
// object while the engine runs, since its errors may jump over them. Only scripts call them, in a run of
// their engine (the current module).

// Calls upvalue 1 with every argument; the number of its results.
int callOriginal(const LuaModule& m, Lua::lua_State* L) {
    const int arguments = m.lua_gettop(L);
    if (!m.lua_checkstack(L, arguments + 1)) return m.luaL_error(L, "stack overflow");
    m.lua_pushvalue(L, Lua::lua_upvalueindex(1));
    for (int i = 1; i <= arguments; ++i) m.lua_pushvalue(L, i);
    m.lua_call(L, arguments, Lua::LUA_MULTRET);
    return m.lua_gettop(L) - arguments;
}

// debug.sethook([thread,] ...): the script's hook replaces the count hook; the count hook comes back.
int sethookGuard(Lua::lua_State* L) {
    const LuaModule* engine = ScriptLock::globals().currentModule;
    if (!engine) return 0;
    const LuaModule& m = *engine;
    Lua::lua_State* target = m.lua_type(L, 1) == Lua::LUA_TTHREAD ? m.lua_tothread(L, 1) : L;
    const int results = callOriginal(m, L);
    rearm(m, target ? target : L);
    return results;
}

// jit.on(...): the compiler stays off.
int jitOnGuard(Lua::lua_State* L) {
    const LuaModule* engine = ScriptLock::globals().currentModule;
    if (!engine) return 0;
    const LuaModule& m = *engine;
    const int results = callOriginal(m, L);
    rearm(m, L);
    return results;
}

int collectGuard(Lua::lua_State* L) {
    const LuaModule* engine = ScriptLock::globals().currentModule;
    if (!engine) return 0;
    const LuaModule& m = *engine;
    if (Budget* budget = budgetOf(m, L)) {
        const char* option = m.lua_type(L, 1) == Lua::LUA_TSTRING ? m.lua_tolstring(L, 1, nullptr) : "collect";
        if (m.lua_type(L, 1) <= Lua::LUA_TNIL) option = "collect";
        // A collection or a step starts the collector again in both engines.
        if (std::strcmp(option, "stop") == 0)
            budget->scriptStopped = true;
        else if (std::strcmp(option, "restart") == 0 || std::strcmp(option, "collect") == 0 ||
                 std::strcmp(option, "step") == 0)
            budget->scriptStopped = false;
    }
    return callOriginal(m, L);
}

// The message handler of a script's xpcall (upvalue 1). An error the hook raises reaches the handler while
// the engine still runs the hook, with every hook off: a handler that loops would then never be stopped.
// So once a limit is reached no handler runs; the message passes through as it is.
int handlerGuard(Lua::lua_State* L) {
    const LuaModule* engine = ScriptLock::globals().currentModule;
    if (!engine) return 0;
    const LuaModule& m = *engine;
    if (limitReached()) {
        if (m.lua_gettop(L) == 0) m.lua_pushnil(L);
        m.lua_settop(L, 1);
        return 1;
    }
    return callOriginal(m, L);
}

// The script's handler inside handlerGuard (a value that is no function is left as it is).
int wrapHandler(Lua::lua_State* L) {
    const LuaModule* engine = ScriptLock::globals().currentModule;
    if (!engine) return 1;
    const LuaModule& m = *engine;
    m.lua_settop(L, 1);
    m.lua_pushcclosure(L, &handlerGuard, 1);
    return 1;
}

// xpcall becomes a Lua function that hands the library's xpcall the handler inside handlerGuard. It is
// written in Lua, so that a coroutine may still yield inside it where the engine allows that.
void guardXpcall(const LuaModule& m, Lua::lua_State* L) {
    static constexpr const char* kWrapper =
        "local xpcall, wrap, type = ...\n"
        "return function(f, handler, ...)\n"
        "  if type(handler) == 'function' then handler = wrap(handler) end\n"
        "  return xpcall(f, handler, ...)\n"
        "end\n";
    m.lua_pushstring(L, "xpcall");
    m.lua_rawget(L, Lua::LUA_GLOBALSINDEX);
    m.lua_pushstring(L, "type");
    m.lua_rawget(L, Lua::LUA_GLOBALSINDEX);
    if (m.lua_type(L, -2) != Lua::LUA_TFUNCTION || m.lua_type(L, -1) != Lua::LUA_TFUNCTION) {
        m.pop(L, 2);
        return;
    }
    if (m.luaL_loadstring(L, kWrapper) != 0) {
        m.pop(L, 3);
        return;
    }
    // The chunk gets the library's xpcall, wrapHandler and type.
    m.lua_pushvalue(L, -3);
    m.pushcfunction(L, &wrapHandler);
    m.lua_pushvalue(L, -4);
    if (m.lua_pcall(L, 3, 1, 0) == 0)
        m.setglobal(L, "xpcall");
    else
        m.pop(L, 1);
    m.pop(L, 2);
}

// Replaces table[name] (table: a global, or the globals when null) with the guard around it.
void guard(const LuaModule& m, Lua::lua_State* L, const char* table, const char* name, Lua::lua_CFunction with) {
    if (table) {
        m.lua_pushstring(L, table);
        m.lua_rawget(L, Lua::LUA_GLOBALSINDEX);
    } else {
        m.lua_pushvalue(L, Lua::LUA_GLOBALSINDEX);
    }
    if (m.lua_type(L, -1) == Lua::LUA_TTABLE) {
        m.lua_pushstring(L, name);
        m.lua_rawget(L, -2);
        if (m.lua_type(L, -1) == Lua::LUA_TFUNCTION) {
            m.lua_pushcclosure(L, with, 1);
            m.lua_setfield(L, -2, name);
        } else {
            m.pop(L, 1);
        }
    }
    m.pop(L, 1);
}

}  // namespace

void guardLibraries(const LuaModule& m, Lua::lua_State* L) {
    guard(m, L, "debug", "sethook", &sethookGuard);
    guard(m, L, "jit", "on", &jitOnGuard);
    guard(m, L, nullptr, "collectgarbage", &collectGuard);
    guardXpcall(m, L);
}

namespace {

int collectBody(Lua::lua_State* L) {
    const LuaModule* m = ScriptLock::globals().currentModule;
    if (m) m->lua_gc(L, Lua::LUA_GCCOLLECT, 0);
    return 0;
}

}  // namespace

void forgetEngine(const LuaModule& m) {
    for (auto& slot : gEngines) {
        const LuaModule* expected = &m;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

void collectGarbage(const LuaModule& m, Lua::lua_State* L) {
    if (!m.lua_checkstack(L, 2)) return;
    m.pushcfunction(L, &collectBody);
    if (m.lua_pcall(L, 0, 0, 0) != 0) m.pop(L, 1);
    // The collection set the collector going again; the host's own work goes on without it.
    if (Budget* budget = budgetOf(m, L)) {
        budget->scriptStopped = false;
        if (budget->scopes == 0 || !budget->refusable) holdCollector(m, L, *budget);
    }
}

void close(const LuaModule& m, Lua::lua_State* L) {
    Budget* budget = budgetOf(m, L);
    // The engine's own allocator closes the state: one engine frees its whole arena only when it sees its
    // own allocator there.
    if (budget) m.lua_setallocf(L, budget->original, budget->originalData);
    m.lua_close(L);
    delete budget;
}

std::size_t usedBytes(const LuaModule& m, Lua::lua_State* L) {
    const Budget* budget = budgetOf(m, L);
    return budget ? budget->used : 0;
}

}  // namespace Plugin::ScriptLimits
