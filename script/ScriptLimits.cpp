#include "script/ScriptLimits.h"

#include <atomic>
#include <chrono>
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
thread_local Clock::time_point tDeadline;

// What a state's allocator counts, kept as the allocator's own data.
struct Budget {
    Lua::lua_Alloc original;
    void* originalData;
    std::size_t used = 0;
    bool refusable = false;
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

const char* trippedBy() {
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
    const char* limit = trippedBy();
    if (!limit) return;
    const LuaModule* m = gEngines[Slot].load(std::memory_order_acquire);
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

void throwIfYieldRequested() {
    if (!Edit::ReaderYield::requested()) return;
    Edit::ReaderYield::noteYielded();
    throw std::runtime_error(kYieldMessage);
}

bool isYield(const std::string& message) { return message.find(kYieldMessage) != std::string::npos; }

RunClock::RunClock() {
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
    }
}

AllocationScope::~AllocationScope() {
    if (budget_) static_cast<Budget*>(budget_)->refusable = previous_;
}

HostBody::HostBody(Lua::lua_State* L) : AllocationScope(ScriptLock::globals().currentModule, L, false) {}

void attach(const LuaModule& m, Lua::lua_State* L) {
    void* data = nullptr;
    const Lua::lua_Alloc original = m.lua_getallocf(L, &data);
    auto* budget = new Budget{original, data};
    m.lua_setallocf(L, &countingAlloc, budget);
    rearm(m, L);
}

void rearm(const LuaModule& m, Lua::lua_State* L) {
    if (const Lua::lua_Hook h = hookOf(m)) m.lua_sethook(L, h, Lua::LUA_MASKCOUNT, kHookPeriod);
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
