#pragma once
// A Lua engine as a script plug-in: its library (loaded on first use), a pool of states per nesting depth
// (at most four; globals a script sets stay for later runs at that depth), fresh restricted states for
// project text, and one bare state for expressions. Runs hold the script lock (LuaInstance).

#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "effects/ScriptPlugin.h"
#include "script/LuaModule.h"

namespace Plugin {

class LuaInstance;

class LuaBase : public ScriptPlugin, protected LuaModule {
public:
    static constexpr int kPoolSize = 4;

    LuaBase(std::wstring versionText, std::string name, std::wstring libraryFile);
    ~LuaBase() override;

    std::unique_ptr<ScriptPluginInstance> createMovementInstance(const ScriptSourceRecord& source,
                                                                 Effect::ScriptMovement* movement,
                                                                 Effect::EffectItemNumber* item,
                                                                 Render::SectionTime* time,
                                                                 Render::RenderSection* section) override;
    std::unique_ptr<ScriptPluginInstance> createEffectInstance(const ScriptSourceRecord& source,
                                                               Effect::EffectBase* effect,
                                                               Render::RenderSection* section,
                                                               bool restricted) override;
    double executeScript(const std::string& chunk) override;

    // Pooled states the calling thread's runs hold (the nesting depth of its runs on this engine).
    int depth() const;
    // Pooled states that some run holds, on any thread.
    int statesInUse() const;
    // States made for the pool so far (a pooled run after the first makes none).
    int pooledStatesMade() const { return statesMade_; }
    const LuaModule& module() const { return *this; }

private:
    friend class LuaInstance;

    // A free pooled state for the calling thread's next depth (its own slot when free, a new state there
    // when that slot's state was dropped, else another free one, else a new one) and the slot it took;
    // releaseLuaState gives it back.
    Lua::lua_State* createLuaState(int& slot);
    void releaseLuaState(int slot);
    Lua::lua_State* createLuaStateRestricted();
    // A new state under the limits; compilerOff once its libraries are open.
    Lua::lua_State* newState(const char* place);
    void compilerOff(Lua::lua_State* L);
    Lua::lua_State* getImmediateLuaState();
    void registerApi(Lua::lua_State* L);
    // Closes a state in which the guard caught a fault (inside the guard: it may fault again).
    void closeFaulted(Lua::lua_State* L);

    struct PooledState {
        Lua::lua_State* state = nullptr;
        bool inUse = false;
    };
    // A run waiting with the lock given up (obj.getaudio) keeps its state: another thread's run never
    // takes a state that is in use, so the pool may hold more than four states.
    std::vector<PooledState> pool_;
    Lua::lua_State* immediate_ = nullptr;
    std::unordered_map<std::thread::id, int> depths_;
    int statesMade_ = 0;
};

class LuaScript : public LuaBase {
public:
    LuaScript() : LuaBase(L"Lua5.1.4", "lua", L"liblua5.1.so.0") {}
};

class LuaJitScript : public LuaBase {
public:
    LuaJitScript() : LuaBase(L"LuaJIT2.1", "luaJIT", L"libluajit-5.1.so.2") {}
};

}  // namespace Plugin
