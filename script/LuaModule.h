#pragma once
// A loaded Lua engine library and the table of the C API functions the program calls, resolved by name.
// Each plug-in has its own, so every script reaches its engine only through the table of the plug-in that
// runs it. Reached only under the script lock (or while the plug-in is destroyed).

#include <string>

#include "platform/os/SharedLibrary.h"
#include "script/LuaApi.h"

namespace Plugin {

class LuaModule {
public:
    LuaModule() = default;
    LuaModule(const LuaModule&) = delete;
    LuaModule& operator=(const LuaModule&) = delete;
    ~LuaModule() = default;

    // Loads the library (a library name or a path) and fills the table; nothing when already loaded.
    // Throws the "LoadLibrary" error, or the "GetProcAddress" error for the first missing export (the
    // library is then unloaded again).
    void loadModule(const std::wstring& fileName);
    // Unloads the library; nothing when it is not loaded.
    void freeModule();
    bool isLoaded() const { return library_.isOpen(); }

    using lua_State = Lua::lua_State;
    using lua_Number = Lua::lua_Number;
    using lua_Integer = Lua::lua_Integer;
    using lua_CFunction = Lua::lua_CFunction;

    // The table, in the order the exports are resolved.
    lua_Number (*luaL_checknumber)(lua_State*, int) = nullptr;
    lua_Integer (*luaL_checkinteger)(lua_State*, int) = nullptr;
    const char* (*luaL_checklstring)(lua_State*, int, std::size_t*) = nullptr;
    int (*lua_pcall)(lua_State*, int, int, int) = nullptr;
    const char* (*lua_tolstring)(lua_State*, int, std::size_t*) = nullptr;
    int (*luaL_loadstring)(lua_State*, const char*) = nullptr;
    void (*lua_settop)(lua_State*, int) = nullptr;
    void (*luaL_register)(lua_State*, const char*, const Lua::luaL_Reg*) = nullptr;
    void (*luaL_openlibs)(lua_State*) = nullptr;
    lua_State* (*luaL_newstate)() = nullptr;
    void (*lua_close)(lua_State*) = nullptr;
    void (*lua_pushnumber)(lua_State*, lua_Number) = nullptr;
    void (*lua_setfield)(lua_State*, int, const char*) = nullptr;
    void (*lua_pushnil)(lua_State*) = nullptr;
    void (*lua_getfield)(lua_State*, int, const char*) = nullptr;
    lua_Number (*lua_tonumber)(lua_State*, int) = nullptr;
    lua_Integer (*lua_tointeger)(lua_State*, int) = nullptr;
    void (*lua_pushinteger)(lua_State*, lua_Integer) = nullptr;
    int (*lua_gettop)(lua_State*) = nullptr;
    void (*lua_createtable)(lua_State*, int, int) = nullptr;
    void (*lua_pushboolean)(lua_State*, int) = nullptr;
    int (*lua_isnumber)(lua_State*, int) = nullptr;
    int (*lua_isstring)(lua_State*, int) = nullptr;
    int (*lua_sethook)(lua_State*, Lua::lua_Hook, int, int) = nullptr;
    int (*luaL_error)(lua_State*, const char*, ...) = nullptr;
    void (*lua_settable)(lua_State*, int) = nullptr;
    int (*lua_type)(lua_State*, int) = nullptr;
    void (*lua_gettable)(lua_State*, int) = nullptr;
    void (*lua_pushstring)(lua_State*, const char*) = nullptr;
    void (*lua_pushlightuserdata)(lua_State*, void*) = nullptr;
    void* (*lua_touserdata)(lua_State*, int) = nullptr;
    int (*lua_toboolean)(lua_State*, int) = nullptr;
    int (*lua_isuserdata)(lua_State*, int) = nullptr;
    void* (*lua_newuserdata)(lua_State*, std::size_t) = nullptr;
    int (*lua_next)(lua_State*, int) = nullptr;
    std::size_t (*lua_objlen)(lua_State*, int) = nullptr;
    void (*lua_rawget)(lua_State*, int) = nullptr;
    void (*lua_rawgeti)(lua_State*, int, int) = nullptr;
    void (*lua_rawseti)(lua_State*, int, int) = nullptr;
    void (*lua_pushvalue)(lua_State*, int) = nullptr;
    void (*luaL_checktype)(lua_State*, int, int) = nullptr;
    int (*luaopen_base)(lua_State*) = nullptr;
    int (*luaopen_math)(lua_State*) = nullptr;
    int (*luaopen_string)(lua_State*) = nullptr;
    int (*luaopen_table)(lua_State*) = nullptr;
    void (*lua_pushcclosure)(lua_State*, lua_CFunction, int) = nullptr;
    void (*lua_call)(lua_State*, int, int) = nullptr;
    // Beyond the table of the predecessor: stack growth before pushes, environments, identity.
    int (*lua_checkstack)(lua_State*, int) = nullptr;
    int (*lua_setfenv)(lua_State*, int) = nullptr;
    const void* (*lua_topointer)(lua_State*, int) = nullptr;
    // The allocator of a state, wrapped to count and cap its memory.
    Lua::lua_Alloc (*lua_getallocf)(lua_State*, void**) = nullptr;
    void (*lua_setallocf)(lua_State*, Lua::lua_Alloc, void*) = nullptr;
    int (*lua_gc)(lua_State*, int, int) = nullptr;
    // Texts with NULs, raising a value as an error, argument errors in the engine's words, coroutines.
    void (*lua_pushlstring)(lua_State*, const char*, std::size_t) = nullptr;
    int (*lua_error)(lua_State*) = nullptr;
    int (*luaL_argerror)(lua_State*, int, const char*) = nullptr;
    lua_State* (*lua_tothread)(lua_State*, int) = nullptr;
    // LuaJIT only (null on Lua 5.1): compiled code calls no hook, so the compiler is turned off where a
    // run must stay bounded.
    int (*luaJIT_setmode)(lua_State*, int, int) = nullptr;

    // Helpers over the table (the macros of the C API).
    void pop(lua_State* L, int n) const { lua_settop(L, -n - 1); }
    void pushcfunction(lua_State* L, lua_CFunction f) const { lua_pushcclosure(L, f, 0); }
    void getglobal(lua_State* L, const char* name) const { lua_getfield(L, Lua::LUA_GLOBALSINDEX, name); }
    void setglobal(lua_State* L, const char* name) const { lua_setfield(L, Lua::LUA_GLOBALSINDEX, name); }

private:
    Platform::Os::SharedLibrary library_;
};

}  // namespace Plugin
