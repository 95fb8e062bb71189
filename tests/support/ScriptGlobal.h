#pragma once
// Runs a chunk on a fresh effect state of the engine and gives the global r as text ("<nil>" when the chunk
// left it unset or not convertible), so that a test reads what a script computed without a render.

#include <memory>
#include <string>

#include "effects/ScriptPlugin.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"

namespace Test {

inline std::string runForGlobalR(Plugin::ScriptPlugin& engine, const Plugin::ScriptSourceRecord& source,
                                 const std::string& script) {
    std::unique_ptr<Plugin::ScriptPluginInstance> instance =
        engine.createEffectInstance(source, nullptr, nullptr, false);
    auto& lua = dynamic_cast<Plugin::LuaInstance&>(*instance);
    lua.executeEffect("r = nil " + script);
    const Plugin::LuaModule& m = lua.module();
    m.getglobal(lua.luaState(), "r");
    const char* text = m.lua_tolstring(lua.luaState(), -1, nullptr);
    std::string value = text ? text : "<nil>";
    m.pop(lua.luaState(), 1);
    return value;
}

}  // namespace Test
