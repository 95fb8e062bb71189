/*
 * Carries failures and values between host function bodies and the Lua engine. A body reads its
 * arguments through the check and index helpers, which throw C++ exceptions; capture flattens
 * whatever was thrown into a plain Failure, and raise turns that into the engine's error after the
 * body has unwound. A host exception is also kept in the run globals, so hostErrorFor can later
 * match it to the engine's message. The engine calls go through the current module in those same
 * globals, which must be set first.
 */
#include "script/LuaBoundary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "effects/ScriptLock.h"
#include "script/LuaModule.h"

namespace Plugin::LuaBoundary {

namespace {

// Cuts the text at 1023 bytes and takes null as empty. strncpy writes no terminator when the text
// fills its limit, hence the explicit last byte.
void copyText(char (&buffer)[1024], const char* text) {
    std::strncpy(buffer, text ? text : "", sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';
}

// Stack: table, key; leaves table[key].
int indexBody(Lua::lua_State* L) {
    LuaBoundary::module().lua_gettable(L, 1);
    return 1;
}

// Calls indexBody with the table and the key as its two arguments. Success leaves one value more
// on the stack; a failed call leaves the stack at its former height.
template <typename PushKey>
void protectedIndex(Lua::lua_State* L, int table, PushKey pushKey) {
    const LuaModule& m = module();
    // A relative index would shift with the pushes below, so it is made absolute: with 5 values on
    // the stack, -1 becomes 5 + -1 + 1 = 5. Pseudo-indices such as the registry stay as they are.
    if (table < 0 && table > Lua::LUA_REGISTRYINDEX) table = m.lua_gettop(L) + table + 1;
    // An argument the caller did not give is nil, as it is to the script: read past the top after the
    // function is pushed, the index would name that function instead.
    const bool given = table <= 0 || table <= m.lua_gettop(L);
    if (!m.lua_checkstack(L, 3)) throw ScriptError("stack overflow");
    m.pushcfunction(L, &indexBody);
    if (given)
        m.lua_pushvalue(L, table);
    else
        m.lua_pushnil(L);
    pushKey(m);
    int result = 0;
    {
        // Protected: the script's metamethod may be refused memory like the script itself.
        ScriptLimits::ProtectedCall refusable(m, L);
        result = m.lua_pcall(L, 2, 1, 0);
    }
    if (result != 0) {
        // The text is copied before the pop, since the engine may collect it once it is off the
        // stack. An error value that is neither string nor number, such as a table, gives the
        // fixed text.
        std::size_t length = 0;
        const char* text = m.lua_tolstring(L, -1, &length);
        std::string message = text ? std::string(text, length) : std::string("error in index");
        m.pop(L, 1);
        throw ScriptError(message);
    }
}

}  // namespace

void getField(Lua::lua_State* L, int table, const char* name) {
    protectedIndex(L, table, [&](const LuaModule& m) { m.lua_pushstring(L, name); });
}

void getIndex(Lua::lua_State* L, int table, Lua::lua_Integer i) {
    protectedIndex(L, table, [&](const LuaModule& m) { m.lua_pushinteger(L, i); });
}

const LuaModule& module() {
    const LuaModule* current = ScriptLock::globals().currentModule;
    if (!current) throw std::runtime_error("no script module.");
    return *current;
}

// A string that reads as a number passes too, as in Lua itself: "10" gives 10.0.
double checkNumber(Lua::lua_State* L, int index) {
    const LuaModule& m = module();
    if (!m.lua_isnumber(L, index)) throw ArgumentError{index, Lua::LUA_TNUMBER};
    return m.lua_tonumber(L, index);
}

std::int64_t checkInteger(Lua::lua_State* L, int index) { return saturatingInteger(checkNumber(L, index)); }

std::int64_t saturatingInteger(double value) {
    if (std::isnan(value)) return 0;
    // As a double this literal rounds up to 2^63, the first value out of range, so >= is needed to
    // keep the cast below defined.
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Clamped as a 64-bit integer before narrowing: 3e9 becomes 3000000000, then 2147483647.
std::int32_t saturatingInt32(double value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        saturatingInteger(value), std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Numbers pass as well, and lua_tolstring then changes the stack value itself into a string.
// Copying by length keeps embedded zero bytes.
std::string checkString(Lua::lua_State* L, int index) {
    const LuaModule& m = module();
    if (!m.lua_isstring(L, index)) throw ArgumentError{index, Lua::LUA_TSTRING};
    std::size_t length = 0;
    const char* text = m.lua_tolstring(L, index, &length);
    return std::string(text, length);
}

void checkType(Lua::lua_State* L, int index, int type) {
    if (module().lua_type(L, index) != type) throw ArgumentError{index, type};
}

// Kept in the run globals: a run that gives the lock up while it waits gets its own back.
void keepHostError(std::exception_ptr error, const char* text) {
    ScriptRunGlobals& globals = ScriptLock::globals();
    globals.hostError = std::move(error);
    globals.hostErrorText = text ? text : "";
}

void clearHostError() {
    ScriptRunGlobals& globals = ScriptLock::globals();
    globals.hostError = nullptr;
    globals.hostErrorText.clear();
}

std::exception_ptr hostErrorFor(const std::string& message) {
    const ScriptRunGlobals& globals = ScriptLock::globals();
    const std::string& text = globals.hostErrorText;
    if (!globals.hostError || text.empty()) return nullptr;
    // The engine puts a position in front, so only the end is compared: "x:3: disk full" matches
    // "disk full". The size test comes first because the unsigned subtraction would wrap.
    if (message.size() < text.size() || message.compare(message.size() - text.size(), text.size(), text) != 0)
        return nullptr;
    return globals.hostError;
}

// Call only from inside a catch block, because the bare throw rethrows the exception being
// handled. ScriptError must be caught before std::exception, its base, or it would be kept as a
// host error.
void capture(Failure& failure) {
    try {
        throw;
    } catch (const ArgumentError& e) {
        failure.kind = Failure::argument;
        failure.index = e.index;
        failure.expectedType = e.expectedType;
    } catch (const ArgumentMessage& e) {
        failure.kind = Failure::argumentMessage;
        failure.index = e.index;
        failure.message = e.message;
    } catch (const PendingError&) {
        failure.kind = Failure::pending;
    } catch (const PendingMessage&) {
        failure.kind = Failure::pendingMessage;
    } catch (const ScriptError& e) {
        failure.kind = Failure::script;
        copyText(failure.text, e.what());
    } catch (const std::exception& e) {
        failure.kind = Failure::script;
        copyText(failure.text, e.what());
        // Keeps the shortened copy, not e.what(): raise sends that same copy, so the match in
        // hostErrorFor also holds for long texts.
        keepHostError(std::current_exception(), failure.text);
    } catch (...) {
        failure.kind = Failure::script;
        copyText(failure.text, "unknown exception.");
    }
}

int raise(Lua::lua_State* L, const Failure& failure) {
    // Read directly and not through module(), which throws when there is none; an exception here
    // would leave through the engine's frames.
    const LuaModule* m = ScriptLock::globals().currentModule;
    if (!m) return 0;  // no engine to raise in: cannot happen inside a run
    if (failure.kind == Failure::argument) {
        switch (failure.expectedType) {
            case Lua::LUA_TNUMBER:
                m->luaL_checknumber(L, failure.index);
                break;
            case Lua::LUA_TSTRING:
                m->luaL_checklstring(L, failure.index, nullptr);
                break;
            default:
                m->luaL_checktype(L, failure.index, failure.expectedType);
                break;
        }
        // The engine accepted what the body refused: still an argument error.
        return m->luaL_error(L, "bad argument #%d", failure.index);
    }
    if (failure.kind == Failure::argumentMessage) return m->luaL_argerror(L, failure.index, failure.message);
    if (failure.kind == Failure::pending) return m->lua_error(L);
    // The text stays on the stack, and so alive, while the engine formats the message from it.
    if (failure.kind == Failure::pendingMessage) return m->luaL_error(L, "%s", m->lua_tolstring(L, -1, nullptr));
    // Passed as an argument to "%s" so that a percent sign in the text is not read as a format.
    return m->luaL_error(L, "%s", failure.text);
}

}  // namespace Plugin::LuaBoundary
