#include "script/LuaBoundary.h"

#include <cstring>

#include "effects/ScriptLock.h"
#include "script/LuaModule.h"

namespace Plugin::LuaBoundary {

namespace {

struct KeptError {
    std::exception_ptr error;
    std::string text;
};

KeptError& kept() {
    static KeptError value;
    return value;
}

void copyText(char (&buffer)[1024], const char* text) {
    std::strncpy(buffer, text ? text : "", sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';
}

}  // namespace

const LuaModule& module() {
    const LuaModule* current = ScriptLock::globals().currentModule;
    if (!current) throw std::runtime_error("no script module.");
    return *current;
}

double checkNumber(Lua::lua_State* L, int index) {
    const LuaModule& m = module();
    if (!m.lua_isnumber(L, index)) throw ArgumentError{index, Lua::LUA_TNUMBER};
    return m.lua_tonumber(L, index);
}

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

void keepHostError(std::exception_ptr error, const char* text) {
    kept().error = std::move(error);
    kept().text = text ? text : "";
}

void clearHostError() {
    kept().error = nullptr;
    kept().text.clear();
}

std::exception_ptr hostErrorFor(const std::string& message) {
    const KeptError& k = kept();
    if (!k.error || k.text.empty()) return nullptr;
    if (message.size() < k.text.size() || message.compare(message.size() - k.text.size(), k.text.size(), k.text) != 0)
        return nullptr;
    return k.error;
}

void capture(Failure& failure) {
    try {
        throw;
    } catch (const ArgumentError& e) {
        failure.kind = Failure::argument;
        failure.index = e.index;
        failure.expectedType = e.expectedType;
    } catch (const ScriptError& e) {
        failure.kind = Failure::script;
        copyText(failure.text, e.what());
    } catch (const std::exception& e) {
        failure.kind = Failure::script;
        copyText(failure.text, e.what());
        keepHostError(std::current_exception(), failure.text);
    } catch (...) {
        failure.kind = Failure::script;
        copyText(failure.text, "unknown exception.");
    }
}

int raise(Lua::lua_State* L, const Failure& failure) {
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
    return m->luaL_error(L, "%s", failure.text);
}

}  // namespace Plugin::LuaBoundary
