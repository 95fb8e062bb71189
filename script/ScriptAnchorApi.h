#pragma once
// obj.setanchor: draggable handles in the preview for values of the script (a table, its track bars, a
// list of its number items or a value item), with their paths. Collected only while the frame is rendered
// for the editing preview and the object is the focused one. A Lua C body registered through
// LuaBoundary::entry<>; run on the video object thread under the script lock.

#include "script/LuaApi.h"

namespace Plugin::ScriptAnchorApi {

int setanchor(Lua::lua_State* L);

}  // namespace Plugin::ScriptAnchorApi
