/*
 * Opens a Lua engine library and fills the table of function pointers through which the engine is
 * called. Loading is all or nothing for the required exports: one missing name closes the library
 * and throws, while a single optional export may stay null. The open library handle is the only
 * record of being loaded, so the table may be used only between a successful load and the matching
 * free.
 */
#include "script/LuaModule.h"

#include "platform/os/HResult.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const char* kLoadPlace = "Plugin::LuaModule::loadModule";
constexpr const char* kFreePlace = "Plugin::LuaModule::freeModule";

// T comes from the slot's declaration, so the symbol is taken to have exactly that signature.
// Nothing checks it against the library: a wrong declaration in the header compiles and fails only
// when called.
template <typename T>
bool resolve(Platform::Os::SharedLibrary& library, T& slot, const char* name) {
    slot = library.function<T>(name);
    return slot != nullptr;
}

}  // namespace

void LuaModule::loadModule(const std::wstring& fileName) {
    // The name is not compared: a call with another file keeps the library already open. To switch
    // engines, free the module first.
    if (library_.isOpen()) return;
    System::Log::info(kLoadPlace, L"load script module [%s]", fileName);
    if (!library_.open(System::wideToUtf8(fileName))) {
        // The loader's own reason goes only to the log; the thrown error carries the same
        // module-not-found code whatever the cause was.
        System::Log::warn(kLoadPlace, "%s", library_.error());
        throw System::Exception::fromHResult("LoadLibrary", kLoadPlace,
                                             System::Exception::hresultFromError(Platform::Os::ERROR_MOD_NOT_FOUND));
    }
    // Resolved in table order; the first missing export unloads the library again.
#define MOBRIX_LUA_RESOLVE(name) resolve(library_, name, #name)
    // The macro uses one identifier as both slot and symbol name, so the two cannot drift apart.
    // The && chain stops at the first null, and later slots are not touched. A name added here
    // becomes a requirement for every engine; one that some engines lack belongs with the optional
    // lookup below.
    const bool complete =
        MOBRIX_LUA_RESOLVE(luaL_checknumber) && MOBRIX_LUA_RESOLVE(luaL_checkinteger) &&
        MOBRIX_LUA_RESOLVE(luaL_checklstring) && MOBRIX_LUA_RESOLVE(lua_pcall) && MOBRIX_LUA_RESOLVE(lua_tolstring) &&
        MOBRIX_LUA_RESOLVE(luaL_loadstring) && MOBRIX_LUA_RESOLVE(lua_settop) && MOBRIX_LUA_RESOLVE(luaL_register) &&
        MOBRIX_LUA_RESOLVE(luaL_openlibs) && MOBRIX_LUA_RESOLVE(luaL_newstate) && MOBRIX_LUA_RESOLVE(lua_close) &&
        MOBRIX_LUA_RESOLVE(lua_pushnumber) && MOBRIX_LUA_RESOLVE(lua_setfield) && MOBRIX_LUA_RESOLVE(lua_pushnil) &&
        MOBRIX_LUA_RESOLVE(lua_getfield) && MOBRIX_LUA_RESOLVE(lua_tonumber) && MOBRIX_LUA_RESOLVE(lua_tointeger) &&
        MOBRIX_LUA_RESOLVE(lua_pushinteger) && MOBRIX_LUA_RESOLVE(lua_gettop) && MOBRIX_LUA_RESOLVE(lua_createtable) &&
        MOBRIX_LUA_RESOLVE(lua_pushboolean) && MOBRIX_LUA_RESOLVE(lua_isnumber) && MOBRIX_LUA_RESOLVE(lua_isstring) &&
        MOBRIX_LUA_RESOLVE(lua_sethook) && MOBRIX_LUA_RESOLVE(luaL_error) && MOBRIX_LUA_RESOLVE(lua_settable) &&
        MOBRIX_LUA_RESOLVE(lua_type) && MOBRIX_LUA_RESOLVE(lua_gettable) && MOBRIX_LUA_RESOLVE(lua_pushstring) &&
        MOBRIX_LUA_RESOLVE(lua_pushlightuserdata) && MOBRIX_LUA_RESOLVE(lua_touserdata) &&
        MOBRIX_LUA_RESOLVE(lua_toboolean) && MOBRIX_LUA_RESOLVE(lua_isuserdata) &&
        MOBRIX_LUA_RESOLVE(lua_newuserdata) && MOBRIX_LUA_RESOLVE(lua_next) && MOBRIX_LUA_RESOLVE(lua_objlen) &&
        MOBRIX_LUA_RESOLVE(lua_rawget) && MOBRIX_LUA_RESOLVE(lua_rawgeti) && MOBRIX_LUA_RESOLVE(lua_rawseti) &&
        MOBRIX_LUA_RESOLVE(lua_pushvalue) && MOBRIX_LUA_RESOLVE(luaL_checktype) && MOBRIX_LUA_RESOLVE(luaopen_base) &&
        MOBRIX_LUA_RESOLVE(luaopen_math) && MOBRIX_LUA_RESOLVE(luaopen_string) && MOBRIX_LUA_RESOLVE(luaopen_table) &&
        MOBRIX_LUA_RESOLVE(lua_pushcclosure) && MOBRIX_LUA_RESOLVE(lua_call) && MOBRIX_LUA_RESOLVE(lua_checkstack) &&
        MOBRIX_LUA_RESOLVE(lua_setfenv) && MOBRIX_LUA_RESOLVE(lua_topointer) && MOBRIX_LUA_RESOLVE(lua_getallocf) &&
        MOBRIX_LUA_RESOLVE(lua_setallocf) && MOBRIX_LUA_RESOLVE(lua_gc) && MOBRIX_LUA_RESOLVE(lua_pushlstring) &&
        MOBRIX_LUA_RESOLVE(lua_error) && MOBRIX_LUA_RESOLVE(luaL_argerror) && MOBRIX_LUA_RESOLVE(lua_tothread);
    // The result is ignored, so callers must test this slot for null. The lookup also overwrites a
    // pointer left from an engine loaded earlier.
    if (complete) resolve(library_, luaJIT_setmode, "luaJIT_setmode");  // optional
#undef MOBRIX_LUA_RESOLVE
    if (!complete) {
        System::Log::warn(kLoadPlace, "%s", library_.error());
        System::Exception::Error error = System::Exception::fromHResult(
            "GetProcAddress", kLoadPlace, System::Exception::hresultFromError(Platform::Os::ERROR_PROC_NOT_FOUND));
        // Closing before the throw leaves the module unloaded, so a later loadModule starts afresh
        // instead of returning early with a partly filled table. The library's error text is
        // logged above, while it is still open.
        freeModule();
        throw error;
    }
}

// The slots keep their old addresses after the close, and these no longer point to loaded code.
// Lua states of this engine must be closed beforehand, since lua_close itself lives in the
// library.
void LuaModule::freeModule() {
    if (!library_.isOpen()) return;
    System::Log::info(kFreePlace, "free script module");
    library_.close();
}

}  // namespace Plugin
