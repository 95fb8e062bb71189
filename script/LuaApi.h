#pragma once
// The part of the Lua 5.1 C API the program uses, declared here because neither engine is linked: both
// runtimes (Lua 5.1 and LuaJIT 2.1) export the same names with the same types, and each plug-in resolves
// them from its own library.

#include <cstddef>

namespace Lua {

struct lua_State;
struct lua_Debug;

using lua_Number = double;
using lua_Integer = std::ptrdiff_t;
using lua_CFunction = int (*)(lua_State* L);
using lua_Hook = void (*)(lua_State* L, lua_Debug* ar);
using lua_Alloc = void* (*)(void* ud, void* ptr, std::size_t osize, std::size_t nsize);

struct luaL_Reg {
    const char* name;
    lua_CFunction func;
};

inline constexpr int LUA_REGISTRYINDEX = -10000;
inline constexpr int LUA_ENVIRONINDEX = -10001;
inline constexpr int LUA_GLOBALSINDEX = -10002;
constexpr int lua_upvalueindex(int i) { return LUA_GLOBALSINDEX - i; }

inline constexpr int LUA_MULTRET = -1;

inline constexpr int LUA_TNONE = -1;
inline constexpr int LUA_TNIL = 0;
inline constexpr int LUA_TBOOLEAN = 1;
inline constexpr int LUA_TLIGHTUSERDATA = 2;
inline constexpr int LUA_TNUMBER = 3;
inline constexpr int LUA_TSTRING = 4;
inline constexpr int LUA_TTABLE = 5;
inline constexpr int LUA_TFUNCTION = 6;
inline constexpr int LUA_TUSERDATA = 7;
inline constexpr int LUA_TTHREAD = 8;

// Results of lua_pcall and the loaders.
inline constexpr int LUA_OK = 0;
inline constexpr int LUA_ERRRUN = 2;
inline constexpr int LUA_ERRSYNTAX = 3;
inline constexpr int LUA_ERRMEM = 4;
inline constexpr int LUA_ERRERR = 5;

inline constexpr int LUA_MASKCOUNT = 1 << 3;

inline constexpr int LUA_GCSTOP = 0;
inline constexpr int LUA_GCRESTART = 1;
inline constexpr int LUA_GCCOLLECT = 2;

// luaJIT_setmode (LuaJIT only): the whole compiler off.
inline constexpr int LUAJIT_MODE_ENGINE = 0;
inline constexpr int LUAJIT_MODE_OFF = 0x0000;

// The first byte of a precompiled chunk; neither engine verifies such chunks, so the host never loads one.
inline constexpr char kBytecodeSignature = '\x1b';

}  // namespace Lua
