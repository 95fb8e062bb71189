#pragma once
// The obj functions that move whole images between the named buffers and run the script's own shaders on
// them: obj.copybuffer, obj.clearbuffer, obj.pixelshader and obj.computeshader. Buffer names: "object",
// "framebuffer", "tempbuffer" (obj.copybuffer also takes "obj", "frm" and "tmp"), "cache:" + name, and for
// reading "image:" + path (copybuffer) and "random" (shader inputs). Lua C bodies registered through
// LuaBoundary::entry<>; run on the video object thread under the script lock.

#include "script/LuaApi.h"

namespace Plugin::ScriptShaderApi {

int copybuffer(Lua::lua_State* L);
int clearbuffer(Lua::lua_State* L);
int pixelshader(Lua::lua_State* L);
int computeshader(Lua::lua_State* L);

}  // namespace Plugin::ScriptShaderApi
