#pragma once
// string.find, string.match, string.gmatch and string.gsub with the host's pattern matcher, whose work
// counts against the run's time limit and whose results count against the state's memory cap: the
// engines' own ones loop in C, out of reach of the hook. Same results as the engine's for every pattern
// that ends. Every state gets them (on pooled states, expression items of the project use them too).

#include "script/LuaApi.h"

namespace Plugin {
class LuaModule;
}

namespace Plugin::ScriptStringApi {

// Replaces the four functions in the state's string table (which strings' methods index too). Expects
// the string library opened; leaves the stack as it was.
void install(const LuaModule& module, Lua::lua_State* L);

}  // namespace Plugin::ScriptStringApi
