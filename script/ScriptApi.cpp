#include "script/ScriptApi.h"

#include <atomic>
#include <vector>

#include "effects/ScriptPlugin.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "script/ScriptAnchorApi.h"
#include "script/ScriptApiSupport.h"
#include "script/ScriptAudioApi.h"
#include "script/ScriptDrawApi.h"
#include "script/ScriptEffectApi.h"
#include "script/ScriptLoadApi.h"
#include "script/ScriptOptionApi.h"
#include "script/ScriptPixelApi.h"
#include "script/ScriptQueryApi.h"
#include "script/ScriptShaderApi.h"
#include "script/ScriptUtilityApi.h"
#include "system/Utf8.h"

namespace Plugin::ScriptApi {

namespace {

using Lua::lua_State;
using ScriptApiSupport::currentInstance;

// mes(text): appends the text to the run's message (what a text object shows).
int mes(lua_State* L) {
    const std::string text = LuaBoundary::checkString(L, 1);
    currentInstance().message += System::utf8ToWide(text);
    return 0;
}

std::atomic<ModuleFunction> gModuleFunction{nullptr};

int module(lua_State* L) {
    const ModuleFunction function = gModuleFunction.load();
    if (!function) throw LuaBoundary::ScriptError("module not found");
    return function(L);
}

// loadstring(text [, name]) and load(text [, name]) of a restricted state; upvalue 1 is the engine's own
// loadstring, which does the loading once the text is known to be source text.
int loadText(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    LuaBoundary::checkType(L, 1, Lua::LUA_TSTRING);
    const int count = m.lua_gettop(L) >= 2 ? 2 : 1;
    if (count == 2 && m.lua_type(L, 2) != Lua::LUA_TNIL) LuaBoundary::checkType(L, 2, Lua::LUA_TSTRING);
    std::size_t length = 0;
    const char* text = m.lua_tolstring(L, 1, &length);
    if (length > 0 && text[0] == Lua::kBytecodeSignature) {
        m.lua_pushnil(L);
        m.lua_pushstring(L, "precompiled chunks are not loaded");
        return 2;
    }
    const int top = m.lua_gettop(L);
    m.lua_pushvalue(L, Lua::lua_upvalueindex(1));
    for (int i = 1; i <= count; ++i) m.lua_pushvalue(L, i);
    // The arguments are checked: the engine's loadstring returns its errors, it does not raise them.
    m.lua_call(L, count, Lua::LUA_MULTRET);
    return m.lua_gettop(L) - top;
}

struct Entry {
    const char* name;
    Lua::lua_CFunction function;  // null: not built yet
};

constexpr Entry kGlobals[] = {
    {"OR", &LuaBoundary::entry<&ScriptUtilityApi::bitOr>},
    {"AND", &LuaBoundary::entry<&ScriptUtilityApi::bitAnd>},
    {"XOR", &LuaBoundary::entry<&ScriptUtilityApi::bitXor>},
    {"SHIFT", &LuaBoundary::entry<&ScriptUtilityApi::shift>},
    {"RGB", &LuaBoundary::entry<&ScriptUtilityApi::rgb>},
    {"HSV", &LuaBoundary::entry<&ScriptUtilityApi::hsv>},
    {"mes", &LuaBoundary::entry<&mes>},
    {"rand", &LuaBoundary::entry<&ScriptUtilityApi::rand>},
    {"rand1", &LuaBoundary::entry<&ScriptUtilityApi::rand1>},
    {"rotation", &LuaBoundary::entry<&ScriptUtilityApi::rotation>},
    {"setfont", &LuaBoundary::entry<&ScriptLoadApi::setfont>},
    {"print", &LuaBoundary::entry<&ScriptUtilityApi::print>},
    {"debug_print", &LuaBoundary::entry<&ScriptUtilityApi::print>},
};

constexpr Entry kObj[] = {
    {"getpoint", &LuaBoundary::entry<&ScriptQueryApi::getpoint>},
    {"mes", &LuaBoundary::entry<&mes>},
    {"rand", &LuaBoundary::entry<&ScriptUtilityApi::rand>},
    {"rand1", &LuaBoundary::entry<&ScriptUtilityApi::rand1>},
    {"interpolation", &LuaBoundary::entry<&ScriptQueryApi::interpolation>},
    {"effect", &LuaBoundary::entry<&ScriptEffectApi::effect>},
    {"draw", &LuaBoundary::entry<&ScriptDrawApi::draw>},
    {"load", &LuaBoundary::entry<&ScriptLoadApi::load>},
    {"setfont", &LuaBoundary::entry<&ScriptLoadApi::setfont>},
    {"drawpoly", &LuaBoundary::entry<&ScriptDrawApi::drawpoly>},
    {"pixelshader", &LuaBoundary::entry<&ScriptShaderApi::pixelshader>},
    {"computeshader", &LuaBoundary::entry<&ScriptShaderApi::computeshader>},
    {"setoption", &LuaBoundary::entry<&ScriptOptionApi::setoption>},
    {"getoption", &LuaBoundary::entry<&ScriptOptionApi::getoption>},
    {"getvalue", &LuaBoundary::entry<&ScriptQueryApi::getvalue>},
    {"setanchor", &LuaBoundary::entry<&ScriptAnchorApi::setanchor>},
    {"getaudio", &LuaBoundary::entry<&ScriptAudioApi::getaudio>},
    {"copybuffer", &LuaBoundary::entry<&ScriptShaderApi::copybuffer>},
    {"clearbuffer", &LuaBoundary::entry<&ScriptShaderApi::clearbuffer>},
    {"getpixel", &LuaBoundary::entry<&ScriptPixelApi::getpixel>},
    {"putpixel", &LuaBoundary::entry<&ScriptPixelApi::putpixel>},
    {"copypixel", &LuaBoundary::entry<&ScriptPixelApi::copypixel>},
    {"pixeloption", &LuaBoundary::entry<&ScriptPixelApi::pixeloption>},
    {"getpixeldata", &LuaBoundary::entry<&ScriptPixelApi::getpixeldata>},
    {"putpixeldata", &LuaBoundary::entry<&ScriptPixelApi::putpixeldata>},
    {"getinfo", &LuaBoundary::entry<&ScriptQueryApi::getinfo>},
    {"data", &LuaBoundary::entry<&ScriptQueryApi::data>},
    {"multiobject", &LuaBoundary::entry<&ScriptEffectApi::multiobject>},
    {"module", &LuaBoundary::entry<&module>},
    {"filter", &LuaBoundary::entry<&ScriptQueryApi::filter>},
};

template <std::size_t N>
std::vector<Lua::luaL_Reg> registration(const Entry (&entries)[N]) {
    std::vector<Lua::luaL_Reg> list;
    for (const Entry& entry : entries)
        if (entry.function) list.push_back({entry.name, entry.function});
    list.push_back({nullptr, nullptr});
    return list;
}

}  // namespace

const Lua::luaL_Reg* globalFunctions() {
    static const std::vector<Lua::luaL_Reg> list = registration(kGlobals);
    return list.data();
}

const Lua::luaL_Reg* objFunctions() {
    static const std::vector<Lua::luaL_Reg> list = registration(kObj);
    return list.data();
}

void restrictBaseLibrary(const LuaModule& m, lua_State* L) {
    m.lua_pushnil(L);
    m.setglobal(L, "dofile");
    m.lua_pushnil(L);
    m.setglobal(L, "loadfile");
    // Project text gets no finalizers: the engines run them with every hook off (in a collection, and at
    // the close of the state), so a looping one would escape the time limit. newproxy is the only way
    // to make a value with one here (tables get none in these engines, the host's values no metatable).
    m.lua_pushnil(L);
    m.setglobal(L, "newproxy");
    m.getglobal(L, "loadstring");
    m.lua_pushvalue(L, -1);
    m.lua_pushcclosure(L, &LuaBoundary::entry<&loadText>, 1);
    m.setglobal(L, "load");
    m.lua_pushcclosure(L, &LuaBoundary::entry<&loadText>, 1);
    m.setglobal(L, "loadstring");
}

void setModuleFunction(ModuleFunction function) { gModuleFunction.store(function); }

}  // namespace Plugin::ScriptApi
