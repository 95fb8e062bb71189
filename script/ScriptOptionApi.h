#pragma once
// obj.setoption and obj.getoption: how the script's object is drawn (blend mode, sampler, where draws go,
// whether it counts as drawn, its preview handles) and what the run may ask about itself (a track's
// movement, the sections, multiple objects, the camera, preview handles, its neighbours in the effect
// list). Lua C bodies registered through LuaBoundary::entry<>; only under the script lock.

#include "script/LuaApi.h"

namespace Plugin::ScriptOptionApi {

int setoption(Lua::lua_State* L);
int getoption(Lua::lua_State* L);

}  // namespace Plugin::ScriptOptionApi
