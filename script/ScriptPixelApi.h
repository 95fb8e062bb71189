#pragma once
// The obj functions that read and write single pixels and pixel blocks of the object image and of the
// frame: obj.pixeloption, obj.getpixel, obj.putpixel, obj.copypixel, obj.getpixeldata, obj.putpixeldata.
// Reads come from a straight 8-bit CPU copy that is made once and kept until the buffer it was made from
// changes; writes are single-thread compute dispatches of the built-in pixel shaders. Lua C bodies
// registered through LuaBoundary::entry<>; run on the video object thread under the script lock.

#include "script/LuaApi.h"

namespace Plugin::ScriptPixelApi {

int pixeloption(Lua::lua_State* L);
int getpixel(Lua::lua_State* L);
int putpixel(Lua::lua_State* L);
int copypixel(Lua::lua_State* L);
int getpixeldata(Lua::lua_State* L);
int putpixeldata(Lua::lua_State* L);

}  // namespace Plugin::ScriptPixelApi
