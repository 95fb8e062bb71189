#pragma once
// obj.load, which replaces the running script's object image with a movie frame, an image file, a text, a
// figure, a plain rectangle or a part of the frame or the temporary buffer, and obj.setfont (also the
// global setfont), which sets the text state that texts are drawn and measured with. Lua C bodies
// registered through LuaBoundary::entry<>; run on the video object thread under the script lock.

#include "script/LuaApi.h"

namespace Plugin::ScriptLoadApi {

int load(Lua::lua_State* L);
int setfont(Lua::lua_State* L);

}  // namespace Plugin::ScriptLoadApi
