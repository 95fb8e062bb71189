#pragma once
// obj.draw and obj.drawpoly: the object's image drawn during the run through the object's own output
// (placement, camera and blending as the output applies them), as itself or through vertex lists of
// textured or coloured triangles and quads. Lua C bodies registered through LuaBoundary::entry<>; run on
// the video object thread under the script lock.

#include "script/LuaApi.h"

namespace Plugin::ScriptDrawApi {

int draw(Lua::lua_State* L);
int drawpoly(Lua::lua_State* L);

}  // namespace Plugin::ScriptDrawApi
