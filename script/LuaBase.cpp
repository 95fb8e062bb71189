#include "script/LuaBase.h"

#include <chrono>
#include <stdexcept>

#include "edit/ReaderYield.h"
#include "effects/ScriptLock.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "script/ScriptLimits.h"
#include "script/ScriptStringApi.h"
#include "system/Exception.h"

namespace Plugin {

namespace {

constexpr const char* kCreatePlace = "Plugin::LuaBase::createLuaState";
constexpr const char* kRestrictedPlace = "Plugin::LuaBase::createLuaStateRestricted";
constexpr const char* kImmediatePlace = "Plugin::LuaBase::getImmediateLuaState";
constexpr const char* kExecutePlace = "Plugin::LuaBase::executeScript";

// How long an expression waits for the engine. A running script ends for it at its next check; one inside
// a long host call keeps the engine, and the field then says that the value could not be computed.
constexpr std::chrono::milliseconds kExpressionLockWait{250};

}  // namespace

LuaBase::LuaBase(std::wstring versionText, std::string name, std::wstring libraryFile)
    : ScriptPlugin(std::move(versionText), std::move(name), std::move(libraryFile)) {}

LuaBase::~LuaBase() {
    if (isLoaded()) {
        for (const PooledState& pooled : pool_)
            if (pooled.state) ScriptLimits::close(*this, pooled.state);
        if (immediate_) ScriptLimits::close(*this, immediate_);
        freeModule();
    }
    ScriptLimits::forgetEngine(*this);
    pool_.clear();
    immediate_ = nullptr;
    depths_.clear();
}

Lua::lua_State* LuaBase::newState(const char* place) {
    loadModule(libraryFile);
    Lua::lua_State* L = luaL_newstate();
    if (!L) throw System::Exception::fromMessage(place, "luaL_newstate() failed.", nullptr);
    ScriptLimits::attach(*this, L);
    return L;
}

void LuaBase::compilerOff(Lua::lua_State* L) {
    // Compiled code calls no hook: a hot loop would escape the time limit, on pooled states as well.
    // Opening the libraries turns the compiler on, so this comes after them.
    if (luaJIT_setmode) luaJIT_setmode(L, 0, Lua::LUAJIT_MODE_ENGINE | Lua::LUAJIT_MODE_OFF);
}

void LuaBase::registerApi(Lua::lua_State* L) {
    luaL_register(L, "_G", ScriptApi::globalFunctions());
    pop(L, 1);
    luaL_register(L, "obj", ScriptApi::objFunctions());
    pop(L, 1);
}

int LuaBase::depth() const {
    const auto found = depths_.find(std::this_thread::get_id());
    return found == depths_.end() ? 0 : found->second;
}

int LuaBase::statesInUse() const {
    int count = 0;
    for (const PooledState& pooled : pool_) count += pooled.inUse ? 1 : 0;
    return count;
}

Lua::lua_State* LuaBase::createLuaState(int& slot) {
    int& depth = depths_[std::this_thread::get_id()];
    if (depth >= kPoolSize)
        throw System::Exception::fromMessage(kCreatePlace, "lua recursive call limit exceeded.", nullptr);
    const auto free = [](const PooledState& pooled) { return pooled.state && !pooled.inUse; };
    std::size_t index = static_cast<std::size_t>(depth);
    // The depth's own slot, emptied by a dropped state, gets a new state of its own: taking another
    // depth's state instead would swap the two depths' globals on every later run.
    const bool ownSlotEmpty = index < pool_.size() && !pool_[index].state && !pool_[index].inUse;
    if (!ownSlotEmpty && (index >= pool_.size() || !free(pool_[index]))) {
        index = 0;
        while (index < pool_.size() && !free(pool_[index])) ++index;
    }
    if (ownSlotEmpty || index == pool_.size()) {
        // A slot emptied by a dropped state is filled again in place.
        if (!ownSlotEmpty) index = 0;
        while (index < pool_.size() && (pool_[index].state || pool_[index].inUse)) ++index;
        Lua::lua_State* L = newState(kCreatePlace);
        luaL_openlibs(L);
        compilerOff(L);
        ScriptStringApi::install(*this, L);
        ScriptLimits::guardLibraries(*this, L);
        registerApi(L);
        ++statesMade_;
        if (index == pool_.size()) pool_.emplace_back();
        pool_[index].state = L;
    }
    pool_[index].inUse = true;
    ++depth;
    slot = static_cast<int>(index);
    return pool_[index].state;
}

void LuaBase::releaseLuaState(int slot) {
    if (slot >= 0 && static_cast<std::size_t>(slot) < pool_.size()) pool_[static_cast<std::size_t>(slot)].inUse = false;
    const auto found = depths_.find(std::this_thread::get_id());
    if (found != depths_.end() && --found->second <= 0) depths_.erase(found);
}

Lua::lua_State* LuaBase::createLuaStateRestricted() {
    Lua::lua_State* L = newState(kRestrictedPlace);
    const struct {
        Lua::lua_CFunction open;
        const char* name;
    } libraries[] = {{luaopen_base, ""}, {luaopen_table, "table"}, {luaopen_string, "string"}, {luaopen_math, "math"}};
    for (const auto& library : libraries) {
        pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    compilerOff(L);
    ScriptStringApi::install(*this, L);
    ScriptLimits::guardLibraries(*this, L);
    ScriptApi::restrictBaseLibrary(*this, L);
    registerApi(L);
    lua_settop(L, 0);
    return L;
}

Lua::lua_State* LuaBase::getImmediateLuaState() {
    if (!immediate_) {
        immediate_ = newState(kImmediatePlace);
        compilerOff(immediate_);
    }
    return immediate_;
}

void LuaBase::closeFaulted(Lua::lua_State* L) {
    if (!L) return;
    auto body = [this, L] { ScriptLimits::close(*this, L); };
    System::Exception::FaultInfo fault;
    // A state that faults again while closing is left as it is.
    System::Exception::runGuarded(&System::Exception::Detail::callBody<decltype(body)>,
                                  System::Exception::Detail::bodyAddress(body), fault);
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createMovementInstance(const ScriptSourceRecord& source,
                                                                      Effect::ScriptMovement* movement,
                                                                      Effect::EffectItemNumber* item,
                                                                      Render::SectionTime* time,
                                                                      Render::RenderSection* section) {
    auto instance = std::make_unique<LuaInstance>(*this, source, false);
    instance->section = section;
    instance->movement = movement;
    instance->movementItem = item;
    instance->sectionTime = time;
    return instance;
}

std::unique_ptr<ScriptPluginInstance> LuaBase::createEffectInstance(const ScriptSourceRecord& source,
                                                                    Effect::EffectBase* effect,
                                                                    Render::RenderSection* section, bool restricted) {
    auto instance = std::make_unique<LuaInstance>(*this, source, restricted);
    instance->section = section;
    instance->videoTarget = section;
    instance->effect = effect;
    return instance;
}

double LuaBase::executeScript(const std::string& chunk) {
    // The main thread's expression: a run of a frame's walk that holds the engine ends for it. A free
    // engine is taken at once, ending nobody's run.
    if (!ScriptLock::tryLockFor(std::chrono::milliseconds(0))) {
        const Edit::ReaderYield yield;
        if (!ScriptLock::tryLockFor(kExpressionLockWait)) throw ScriptLimits::EngineBusy();
    }
    struct Release {
        ~Release() { ScriptLock::unlock(); }
    } release;
    ScriptLimits::throwIfAborted();
    ScriptLimits::RunClock clock;
    Lua::lua_State* L = getImmediateLuaState();
    lua_settop(L, 0);
    ScriptLimits::rearm(*this, L);
    if ((!chunk.empty() && chunk.front() == Lua::kBytecodeSignature) || luaL_loadstring(L, chunk.c_str()) != 0) {
        lua_settop(L, 0);
        throw std::runtime_error("loadstring failed");
    }
    int result = 0;
    auto body = [&] {
        ScriptLimits::ProtectedCall refusable(*this, L);
        result = lua_pcall(L, 0, 1, 0);
    };
    System::Exception::FaultInfo fault;
    if (System::Exception::runGuarded(&System::Exception::Detail::callBody<decltype(body)>,
                                      System::Exception::Detail::bodyAddress(body), fault)) {
        closeFaulted(immediate_);
        immediate_ = nullptr;
        throw System::Exception::fromStructuredException("pcall", kExecutePlace, fault);
    }
    if (result != 0) {
        lua_settop(L, 0);
        throw std::runtime_error("pcall failed");
    }
    const double value = lua_tonumber(L, 1);
    lua_settop(L, 0);
    return value;
}

}  // namespace Plugin
