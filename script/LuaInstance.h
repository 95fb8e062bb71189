#pragma once
// One run on a Lua engine. Construction takes the script lock and a state (the pooled one of the next
// depth, or a fresh restricted one) and makes this run current; destruction gives both back and restores
// the run that was current before, also when the run threw.

#include <cstdint>
#include <optional>
#include <string>

#include "effects/ScriptPlugin.h"
#include "script/LuaApi.h"
#include "script/ScriptLimits.h"
#include "system/Exception.h"

namespace Plugin {

class LuaBase;
class LuaModule;

class LuaInstance : public ScriptPluginInstance {
public:
    LuaInstance(LuaBase& plugin, const ScriptSourceRecord& source, bool restricted);
    ~LuaInstance() override;
    LuaInstance(const LuaInstance&) = delete;
    LuaInstance& operator=(const LuaInstance&) = delete;

    void executeEffect(const std::string& text) override;
    double executeMovement(const std::string& text) override;

    // Fields of obj, on the table the access section pushed.
    double getFieldNumber(const char* name);
    void setFieldNumber(const char* name, double value);
    void setFieldBoolean(const char* name, bool value);
    // A text field of the table at the top (protected like the others).
    void setText(const char* name, const std::string& text);

    // Pushes the global obj for the field operations and pops it again; "obj table not defined" when the
    // script replaced it with something else.
    class VariableAccessSection {
    public:
        explicit VariableAccessSection(LuaInstance& instance);
        ~VariableAccessSection();
        VariableAccessSection(const VariableAccessSection&) = delete;
        VariableAccessSection& operator=(const VariableAccessSection&) = delete;

    private:
        LuaInstance& instance_;
    };

    Lua::lua_State* luaState() const { return state_; }
    const LuaModule& module() const;
    LuaBase& plugin() const { return plugin_; }
    bool restricted() const { return ownsState_; }
    // After a fault caught in the engine: the state is closed and never run again (nor pooled).
    void dropFaultedState();
    // After a fault caught inside a call the engine made (a script module): the run fails with the fault
    // however the script goes on (its own pcall included), then the state goes as above.
    // L: the state (or thread of it) the call came from.
    void failAfterFault(Lua::lua_State* L, const System::Exception::FaultInfo& fault);

private:
    void setPackagePath();
    // The global obj is still a table (raw: no metamethod runs).
    bool objIsTable() const;
    void setField(const char* name, void (*push)(const LuaModule&, Lua::lua_State*, double), double value);
    // Loads a chunk the host made (refusing precompiled chunks); a failure is reported as a script error.
    void load(const std::string& chunk);
    // lua_pcall inside the crash guard; a faulted state is dropped.
    int protectedCall(int results, const char* place);
    [[noreturn]] void reportScriptError(const std::string& chunk);

    LuaBase& plugin_;
    // The outermost run on the thread starts the clock of the time limit, once it holds the lock.
    std::optional<ScriptLimits::RunClock> clock_;
    Lua::lua_State* state_ = nullptr;
    int poolIndex_ = -1;
    bool ownsState_ = false;
    bool locked_ = false;
    bool dropAfterRun_ = false;
    // The first fault caught inside a call of this run.
    std::optional<System::Exception::FaultInfo> fault_;
    ScriptPluginInstance* previousInstance_ = nullptr;
    const LuaModule* previousModule_ = nullptr;
};

}  // namespace Plugin
