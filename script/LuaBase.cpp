#include "script/LuaBase.h"

#include <stdexcept>

#include "effects/ScriptLock.h"
#include "script/LuaInstance.h"
#include "script/ScriptApi.h"
#include "system/Exception.h"

namespace Plugin {

namespace {

constexpr const char* kCreatePlace = "Plugin::LuaBase::createLuaState";
constexpr const char* kRestrictedPlace = "Plugin::LuaBase::createLuaStateRestricted";
constexpr const char* kImmediatePlace = "Plugin::LuaBase::getImmediateLuaState";
constexpr const char* kExecutePlace = "Plugin::LuaBase::executeScript";

}  // namespace

LuaBase::LuaBase(std::wstring versionText, std::string name, std::wstring libraryFile)
    : ScriptPlugin(std::move(versionText), std::move(name), std::move(libraryFile)) {}

LuaBase::~LuaBase() {
    if (isLoaded()) {
        for (Lua::lua_State* L : pool_)
            if (L) lua_close(L);
        if (immediate_) lua_close(immediate_);
        freeModule();
    }
    pool_.clear();
    immediate_ = nullptr;
    depth_ = 0;
}

void LuaBase::registerApi(Lua::lua_State* L) {
    luaL_register(L, "_G", ScriptApi::globalFunctions());
    pop(L, 1);
    luaL_register(L, "obj", ScriptApi::objFunctions());
    pop(L, 1);
}

Lua::lua_State* LuaBase::createLuaState() {
    if (depth_ < static_cast<int>(pool_.size()) && pool_[static_cast<std::size_t>(depth_)])
        return pool_[static_cast<std::size_t>(depth_++)];
    if (depth_ >= kPoolSize)
        throw System::Exception::fromMessage(kCreatePlace, "lua recursive call limit exceeded.", nullptr);
    loadModule(libraryFile);
    Lua::lua_State* L = luaL_newstate();
    if (!L) throw System::Exception::fromMessage(kCreatePlace, "luaL_newstate() failed.", nullptr);
    luaL_openlibs(L);
    registerApi(L);
    ++statesMade_;
    // A slot emptied by a faulted run is filled again in place.
    if (depth_ < static_cast<int>(pool_.size()))
        pool_[static_cast<std::size_t>(depth_)] = L;
    else
        pool_.push_back(L);
    ++depth_;
    return L;
}

Lua::lua_State* LuaBase::createLuaStateRestricted() {
    loadModule(libraryFile);
    Lua::lua_State* L = luaL_newstate();
    if (!L) throw System::Exception::fromMessage(kRestrictedPlace, "luaL_newstate() failed.", nullptr);
    const struct {
        Lua::lua_CFunction open;
        const char* name;
    } libraries[] = {{luaopen_base, ""}, {luaopen_table, "table"}, {luaopen_string, "string"}, {luaopen_math, "math"}};
    for (const auto& library : libraries) {
        pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    ScriptApi::restrictBaseLibrary(*this, L);
    registerApi(L);
    lua_settop(L, 0);
    return L;
}

Lua::lua_State* LuaBase::getImmediateLuaState() {
    if (!immediate_) {
        loadModule(libraryFile);
        immediate_ = luaL_newstate();
        if (!immediate_) throw System::Exception::fromMessage(kImmediatePlace, "luaL_newstate() failed.", nullptr);
    }
    return immediate_;
}

void LuaBase::closeFaulted(Lua::lua_State* L) {
    if (!L) return;
    auto body = [this, L] { lua_close(L); };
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
    ScriptLockHold hold;
    Lua::lua_State* L = getImmediateLuaState();
    lua_settop(L, 0);
    if ((!chunk.empty() && chunk.front() == Lua::kBytecodeSignature) || luaL_loadstring(L, chunk.c_str()) != 0) {
        lua_settop(L, 0);
        throw std::runtime_error("loadstring failed");
    }
    int result = 0;
    auto body = [&] { result = lua_pcall(L, 0, 1, 0); };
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
