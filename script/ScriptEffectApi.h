#pragma once
// obj.effect, which filters the script's object image at once with a named filter effect or with the
// rest of its filter chain, and obj.multiobject, which draws the object several times with placements a
// script function sets for each copy. Lua C bodies registered through LuaBoundary::entry<>; run on the
// video object thread under the script lock.

#include "script/LuaApi.h"

namespace Plugin::ScriptEffectApi {

int effect(Lua::lua_State* L);
int multiobject(Lua::lua_State* L);

}  // namespace Plugin::ScriptEffectApi
