#pragma once
// The obj functions through which a running script reads its object, its effect's items, its moved item
// and the scene: obj.data, obj.getinfo, obj.getvalue, obj.getpoint, obj.interpolation and obj.filter.
// Lua C bodies, registered through LuaBoundary::entry<>; only under the script lock, on the run's thread.

#include "script/LuaApi.h"

namespace Plugin::ScriptQueryApi {

int data(Lua::lua_State* L);
int getinfo(Lua::lua_State* L);
int getvalue(Lua::lua_State* L);
int getpoint(Lua::lua_State* L);
int interpolation(Lua::lua_State* L);
int filter(Lua::lua_State* L);

}  // namespace Plugin::ScriptQueryApi
