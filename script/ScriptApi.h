#pragma once
// The names a script state offers besides the engine's libraries: the global functions (registered into
// _G) and the functions of the obj table, in registration order. Names whose functions are not built yet
// are left out of the registration.

#include "script/LuaApi.h"

namespace Plugin {
class LuaModule;
}

namespace Plugin::ScriptApi {

// Null-terminated lists for luaL_register.
const Lua::luaL_Reg* globalFunctions();
const Lua::luaL_Reg* objFunctions();

// The base library of a restricted state: dofile, loadfile and newproxy removed, load and loadstring taking text
// only (never a precompiled chunk). Expects the base library opened; leaves the stack as it was.
void restrictBaseLibrary(const LuaModule& module, Lua::lua_State* L);

// obj.module: installed by the script module service.
using ModuleFunction = int (*)(Lua::lua_State* L);
void setModuleFunction(ModuleFunction function);

}  // namespace Plugin::ScriptApi
