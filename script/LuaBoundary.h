#pragma once
// The edge between the engines and the host. No C++ exception and no Lua error jump may cross a frame of
// the other side: every C function an engine calls is wrapped in entry<>, which runs the body, catches
// what it throws, lets every C++ object of the body go, and only then raises the Lua error (a longjmp in
// Lua 5.1). A host error becomes a Lua error with its text and is kept, so that a run failing with it
// throws it again as itself; an argument that fails a check is raised by the engine's own check, called
// again once the body is gone, so the script sees the engine's usual message.
//
//     int mes(Lua::lua_State* L) { ... LuaBoundary::checkString(L, 1) ... }
//     const Lua::luaL_Reg list[] = {{"mes", &LuaBoundary::entry<&mes>}, ...};
//
// Only under the script lock.

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "script/LuaApi.h"
#include "script/ScriptLimits.h"

namespace Plugin {
class LuaModule;
}

namespace Plugin::LuaBoundary {

// An argument of the wrong type: raised by the engine's check for that type.
struct ArgumentError {
    int index;
    int expectedType;  // LUA_TNUMBER, LUA_TSTRING, LUA_TTABLE, ...
};
// An argument refused with the engine's own wording: "bad argument #index to 'name' (message)".
struct ArgumentMessage {
    int index;
    const char* message;  // a literal
};
// The body left an error value of the engine at the top of the stack (a callback it called protected
// failed): raised as it is, so a table or a limit's error reaches the script unchanged.
struct PendingError {};
// The body left a text at the top of the stack: raised as the script's error with the engine's position
// prefix, as a ScriptError is, but whatever its length.
struct PendingMessage {};
// A Lua-side error of the body (its text is raised as the script's error, not kept as a host error).
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The engine table of the running script (the current module); throws when there is none.
const LuaModule& module();

double checkNumber(Lua::lua_State* L, int index);
// An integer argument. Both engines hold numbers as doubles; values beyond the 64-bit range saturate and
// NaN gives 0 instead of taking the engine's undefined conversion, so the results agree on both.
std::int64_t checkInteger(Lua::lua_State* L, int index);
// A number made integer as checkInteger makes its argument: cut toward zero, saturating, NaN as 0; the
// second form saturates at the 32-bit range, for frames, sizes and counts held in 32 bits.
std::int64_t saturatingInteger(double value);
std::int32_t saturatingInt32(double value);
std::string checkString(Lua::lua_State* L, int index);
void checkType(Lua::lua_State* L, int index, int type);

// Push t[name] or t[i] of the table at the index with the engine's own indexing (a metamethod the script
// set runs), inside a protected call: an error there (the metamethod's own, a limit) is thrown as a
// ScriptError, so that it leaves the body like any other and is raised once the body's objects are gone.
void getField(Lua::lua_State* L, int table, const char* name);
void getIndex(Lua::lua_State* L, int table, Lua::lua_Integer i);

// The host error that became the last Lua error, and its text; cleared by clearHostError.
void keepHostError(std::exception_ptr error, const char* text);
void clearHostError();
// The kept error when the engine's message ends with its text (the run failed with it), else null.
std::exception_ptr hostErrorFor(const std::string& message);

struct Failure {
    enum Kind { none, argument, argumentMessage, pending, pendingMessage, script } kind = none;
    int index = 0;
    int expectedType = 0;
    const char* message = nullptr;
    char text[1024] = {};
};
// Raises the failure in the engine (does not return).
int raise(Lua::lua_State* L, const Failure& failure);
void capture(Failure& failure);

template <int (*Body)(Lua::lua_State*)>
int entry(Lua::lua_State* L) {
    Failure failure;
    try {
        // The body's allocations in the engine are never refused: a refusal would jump over its objects.
        ScriptLimits::HostBody host(L);
        return Body(L);
    } catch (...) {
        capture(failure);
    }
    // Nothing of the body lives here any more: raise is safe to jump out of.
    return raise(L, failure);
}

}  // namespace Plugin::LuaBoundary
