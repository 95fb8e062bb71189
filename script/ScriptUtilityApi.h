#pragma once
// The global helpers every script state gets besides the engine's base library: logging (print and
// debug_print), reproducible random numbers, corner rotation, 32-bit bit operations and colour packing.
// Lua C bodies, registered through LuaBoundary::entry<> by the API lists; only under the script lock.

#include <cstdint>
#include <string>

#include "script/LuaApi.h"

namespace Plugin::ScriptUtilityApi {

int print(Lua::lua_State* L);
int rand(Lua::lua_State* L);
int rand1(Lua::lua_State* L);
int rotation(Lua::lua_State* L);
int bitOr(Lua::lua_State* L);
int bitAnd(Lua::lua_State* L);
int bitXor(Lua::lua_State* L);
int shift(Lua::lua_State* L);
int rgb(Lua::lua_State* L);
int hsv(Lua::lua_State* L);

// The 64-bit hash both random functions draw from (seed and frame as 32-bit values).
std::uint64_t randomHash(std::int32_t seed, std::int32_t frame);

// The text print writes for the value at index: tables serialised, cycles written "{...}", nesting and
// length limited. Functions, userdata and threads give an empty text.
std::string valueText(Lua::lua_State* L, int index);

}  // namespace Plugin::ScriptUtilityApi
