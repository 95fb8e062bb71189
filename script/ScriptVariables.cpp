#include "script/ScriptVariables.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effects/ScriptEffect.h"
#include "effects/ScriptLock.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "script/LuaBase.h"
#include "script/LuaInstance.h"
#include "script/LuaLiteral.h"
#include "script/ScriptApi.h"
#include "script/ScriptLimits.h"
#include "system/Exception.h"
#include "system/Utf8.h"

namespace Plugin::ScriptVariables {

namespace {

constexpr const char* kPlace = "Plugin::LuaInstance::setScriptVariables";

std::string utf8(const std::wstring& text) { return System::wideToUtf8(text); }

struct Deferred {
    std::string name;  // the statement's left side
    std::string key;
    std::string chunk;  // "return ..." to evaluate
};

// The written form of an evaluated value is bounded as a run is: a table that holds one table or one long
// text many times over is written out once for every place that holds it, and would otherwise grow past any
// memory, with no instruction of the run's hook left to stop it.
struct LiteralBudget {
    std::size_t maxBytes = ScriptLimits::memoryBytes();
    unsigned entries = 0;
};

// Appends the value at the index as a literal; tables of numbers, strings, booleans and tables only.
void appendLiteral(const LuaModule& m, Lua::lua_State* L, int index, int depth, std::string& out,
                   LiteralBudget& budget) {
    switch (m.lua_type(L, index)) {
        case Lua::LUA_TNIL:
            out += "nil";
            break;
        case Lua::LUA_TBOOLEAN:
            out += m.lua_toboolean(L, index) ? "true" : "false";
            break;
        case Lua::LUA_TNUMBER:
            // Evaluated values keep every digit: "%f" would turn 1e-9 into 0 and 1/3 into 0.333333.
            out += LuaLiteral::exactNumber(m.lua_tonumber(L, index));
            break;
        case Lua::LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = m.lua_tolstring(L, index, &length);
            // A text longer than the room left is refused before it is copied (escaping only lengthens it).
            if (length > budget.maxBytes - std::min(out.size(), budget.maxBytes))
                throw std::runtime_error("value too large");
            out += LuaLiteral::quoted(std::string_view(text, length));
            break;
        }
        case Lua::LUA_TTABLE: {
            if (depth > 16) throw std::runtime_error("table nested too deeply");
            if (!m.lua_checkstack(L, 3)) throw std::runtime_error("stack overflow");
            const int table = index < 0 ? m.lua_gettop(L) + index + 1 : index;
            out += "{";
            m.lua_pushnil(L);
            while (m.lua_next(L, table) != 0) {
                if (++budget.entries % 1024 == 0) {
                    if (const char* limit = ScriptLimits::limitReached()) throw std::runtime_error(limit);
                }
                // key at -2, value at -1; the key stays for the next lua_next.
                out += "[";
                appendLiteral(m, L, -2, depth + 1, out, budget);
                out += "]=";
                appendLiteral(m, L, -1, depth + 1, out, budget);
                out += ",";
                m.pop(L, 1);
            }
            out += "}";
            break;
        }
        default:
            throw std::runtime_error("value cannot be passed to the script");
    }
    if (out.size() > budget.maxBytes) throw std::runtime_error("value too large");
}

std::string literalOf(const LuaModule& m, Lua::lua_State* L, int index) {
    std::string out;
    LiteralBudget budget;
    appendLiteral(m, L, index, 0, out, budget);
    return out;
}

// Pushes a copy of the table at the index (raw, one level): what an evaluation writes into it stays there.
void pushCopy(const LuaModule& m, Lua::lua_State* L, int table) {
    m.lua_createtable(L, 0, 32);
    const int copy = m.lua_gettop(L);
    m.lua_pushnil(L);
    while (m.lua_next(L, table) != 0) {
        // key at -2, value at -1: key and value again on top, stored (the fresh copy has no metatable);
        // the key stays for lua_next.
        m.lua_pushvalue(L, -2);
        m.lua_pushvalue(L, -2);
        m.lua_settable(L, copy);
        m.pop(L, 1);
    }
}

// The sandbox of an evaluation: safe base functions, math, string, table, the host globals and obj. The
// tables are copies: the pooled state's own ones serve the trusted scripts that run on it next.
void pushEnvironment(const LuaModule& m, Lua::lua_State* L) {
    m.lua_createtable(L, 0, 32);
    const int env = m.lua_gettop(L);
    static const char* const kNames[] = {"assert",   "error",    "ipairs",   "next",   "pairs",  "pcall",
                                         "select",   "tonumber", "tostring", "type",   "unpack", "xpcall",
                                         "rawequal", "rawget",   "math",     "string", "table",  "obj"};
    // Raw reads: a metatable the script gave the globals does not run here.
    auto copy = [&](const char* name) {
        m.lua_pushstring(L, name);
        m.lua_rawget(L, Lua::LUA_GLOBALSINDEX);
        if (m.lua_type(L, -1) == Lua::LUA_TTABLE) {
            pushCopy(m, L, m.lua_gettop(L));
            m.lua_setfield(L, env, name);
            m.pop(L, 1);
        } else {
            m.lua_setfield(L, env, name);
        }
    };
    for (const char* name : kNames) copy(name);
    for (const Lua::luaL_Reg* entry = ScriptApi::globalFunctions(); entry->name; ++entry) copy(entry->name);
}

std::string evaluate(LuaInstance& instance, const Deferred& item) {
    const LuaModule& m = instance.module();
    Lua::lua_State* L = instance.luaState();
    const int top = m.lua_gettop(L);
    auto fail = [&](const std::string& why) -> std::string {
        m.lua_settop(L, top);
        throw System::Exception::fromMessage(kPlace, ("script param evaluation failed [" + item.key + "]").c_str(),
                                             why);
    };
    if (!m.lua_checkstack(L, 8)) return fail("stack overflow");
    if (m.luaL_loadstring(L, item.chunk.c_str()) != 0) {
        const char* message = m.lua_tolstring(L, -1, nullptr);
        return fail(message ? message : "");
    }
    pushEnvironment(m, L);
    m.lua_setfenv(L, -2);
    int result = 0;
    auto body = [&] {
        ScriptLimits::ProtectedCall refusable(m, L);
        result = m.lua_pcall(L, 0, 1, 0);
    };
    System::Exception::FaultInfo fault;
    if (System::Exception::runGuarded(&System::Exception::Detail::callBody<decltype(body)>,
                                      System::Exception::Detail::bodyAddress(body), fault)) {
        instance.dropFaultedState();
        throw System::Exception::fromStructuredException("lua.pcall", kPlace, fault);
    }
    if (result != 0) {
        const char* message = m.lua_tolstring(L, -1, nullptr);
        return fail(message ? message : "");
    }
    std::string literal;
    try {
        literal = literalOf(m, L, -1);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    m.lua_settop(L, top);
    return literal;
}

// The path and name items are read through the item's own virtual functions; their class must still be
// the one their type code names.
void checkPathItemClass(const Effect::EffectItem& item) {
    switch (item.type) {
        case Effect::EffectItemFile::kType:
            item.to<Effect::EffectItemFile>();
            break;
        case Effect::EffectItemFolder::kType:
            item.to<Effect::EffectItemFolder>();
            break;
        case Effect::EffectItemFontSelect::kType:
            item.to<Effect::EffectItemFontSelect>();
            break;
        default:
            item.to<Effect::EffectItemFigureSelect>();
            break;
    }
}

// A font or figure index outside its list, with no name kept for it, names nothing the script could be
// handed: the run fails as a map look-up of that index would, instead of passing an empty name on.
void checkListedIndex(const Effect::EffectItem& item) {
    auto listed = [](const auto& select, bool fileWhenNegative) {
        if (fileWhenNegative && select.value < 0) return true;
        return select.list->containsValue(select.value) || !select.unlistedText.empty();
    };
    const bool ok = item.type == Effect::EffectItemFontSelect::kType
                        ? listed(item.to<Effect::EffectItemFontSelect>(), false)
                        : listed(item.to<Effect::EffectItemFigureSelect>(), true);
    if (!ok) throw std::out_of_range("invalid map<K, T> key");
}

void writeItems(LuaInstance& instance, Effect::ScriptEffect& effect, std::string& prefix,
                std::vector<Deferred>& deferred) {
    Render::RenderSection* section = instance.videoTarget ? instance.videoTarget : instance.section;
    LuaInstance::VariableAccessSection access(instance);
    for (const auto& [key, item] : effect.variables()) {
        const bool marked = !key.empty() && key.front() == '@';
        const std::string name = marked ? key.substr(1) : key;
        auto statement = [&](const std::string& value) { prefix += name + "=" + value + ";"; };
        switch (item->type) {
            case Effect::EffectItemNumber::kType: {
                const auto& number = item->to<Effect::EffectItemNumber>();
                const double value = section ? number.getValue(*section) : number.pointValue(0);
                if (marked)
                    statement(LuaLiteral::number(value));
                else
                    instance.setFieldNumber(key.c_str(), value);
                break;
            }
            case Effect::EffectItemCheck::kType:
            case Effect::EffectItemCheckInteger::kType: {
                const bool on =
                    (item->type == Effect::EffectItemCheckInteger::kType ? item->to<Effect::EffectItemCheckInteger>()
                                                                         : item->to<Effect::EffectItemCheck>())
                        .value != 0;
                if (!marked)
                    instance.setFieldBoolean(key.c_str(), on);
                else if (item->type == Effect::EffectItemCheck::kType)
                    statement(on ? "true" : "false");
                else
                    statement(LuaLiteral::number(on ? 1 : 0));
                break;
            }
            case Effect::EffectItemColor::kType:
            case Effect::EffectItemColor::kTypeOptional: {
                const auto& color = item->to<Effect::EffectItemColor>();
                if (!marked) break;
                if (item->type == Effect::EffectItemColor::kTypeOptional && color.noColor)
                    statement("nil");
                else
                    statement(LuaLiteral::number(color.rgb()));
                break;
            }
            case Effect::EffectItemSelect::kType:
                if (marked) statement(LuaLiteral::number(item->to<Effect::EffectItemSelect>().value));
                break;
            case Effect::EffectItemText::kType:
                statement(LuaLiteral::quotedLines(utf8(item->to<Effect::EffectItemText>().text)));
                break;
            case Effect::EffectItemString::kType:
                statement(LuaLiteral::quotedKeepingEscapes(utf8(item->to<Effect::EffectItemString>().text())));
                break;
            case 101:
                statement(LuaLiteral::quotedLines(utf8(item->to<Effect::EffectItemString>().text())));
                break;
            case 100: {
                const std::string text = utf8(item->to<Effect::EffectItemString>().text());
                if (text.empty())
                    statement("nil");
                else
                    deferred.push_back({name, key, "return " + text});
                break;
            }
            case 102:
                deferred.push_back({name, key, "return {" + utf8(item->to<Effect::EffectItemString>().text()) + "}"});
                break;
            case Effect::EffectItemFile::kType:
            case Effect::EffectItemFolder::kType:
            case Effect::EffectItemFontSelect::kType:
            case Effect::EffectItemFigureSelect::kTypeScript:
                checkPathItemClass(*item);
                if (marked && (item->type == Effect::EffectItemFontSelect::kType ||
                               item->type == Effect::EffectItemFigureSelect::kTypeScript))
                    checkListedIndex(*item);
                if (marked) {
                    const wchar_t* path = item->getFilePath();
                    const std::string value = item->type == Effect::EffectItemFolder::kType
                                                  ? utf8(item->to<Effect::EffectItemFolder>().path())
                                              : (item->type == Effect::EffectItemFile::kType && path)
                                                  ? utf8(path)
                                                  : item->toString();
                    statement(LuaLiteral::quoted(value));
                }
                break;
            case 24: {
                const auto& check = item->to<Effect::EffectItemCheckSection>();
                // A section the item holds no check for (the item not yet grown to the object's sections)
                // is off, not the check of the last section it holds.
                const std::int32_t index = section ? section->sectionTime.index : -1;
                const bool on =
                    index >= 0 && static_cast<std::size_t>(index) < check.values.size() && check.values[index];
                statement(on ? "true" : "false");
                break;
            }
            case 21:
            case 201:
            case 203:
                break;
            default:
                throw System::Exception::fromMessage(kPlace, "not implement.", nullptr);
        }
    }
}

float maxOf3(float a, float b, float c) { return std::max(a, std::max(b, c)); }

void writeObjectFields(LuaInstance& instance, const Effect::ScriptEffect* scriptEffect) {
    // A movement run has neither: the object's fields belong to effect runs only.
    Effect::EffectBase& effect = instance.getEffect();
    Render::RenderSection* section = &instance.getRenderVideoTarget();
    LuaInstance::VariableAccessSection access(instance);
    const Edit::Object* object = section->currentObject.get();
    const Edit::Scene* scene = section->scene;
    const double rate = scene ? scene->videoRate : 30;
    const double scale = scene ? scene->videoScale : 1;
    // A nested scene past the object's end holds the object at its last frame; the time beyond it still
    // counts, so a script's animation runs on.
    const double frame =
        (object ? section->frame - object->start - section->frameOffset : section->frame) + section->timeOverrun;
    const double total = object ? object->end - object->start - section->frameOffset + 1 : 1;
    instance.setFieldNumber("w", instance.objectImage ? instance.objectImage->width : 0);
    instance.setFieldNumber("h", instance.objectImage ? instance.objectImage->height : 0);
    instance.setFieldNumber("index", section->individualIndex);
    instance.setFieldNumber("num", section->count);
    // A section that draws through another object's output (a filter object over the objects below)
    // names the object drawn, so that each object it reaches gets its own id.
    const Edit::Object* drawn =
        section->filterObjects && !section->filterObjects->empty() && section->filterObjects->front()
            ? section->filterObjects->front().get()
            : object;
    instance.setFieldNumber("id", drawn ? static_cast<double>(drawn->id) : 0);
    instance.setFieldNumber("effect_id", static_cast<double>(effect.instanceNumber));
    instance.setFieldNumber("frame", frame);
    instance.setFieldNumber("time", frame * scale / rate);
    instance.setFieldNumber("totalframe", total);
    instance.setFieldNumber("totaltime", total * scale / rate);
    instance.setFieldNumber("framerate", rate / scale);
    instance.setFieldNumber("screen_w", scene ? scene->width : 0);
    instance.setFieldNumber("screen_h", scene ? scene->height : 0);
    instance.setFieldNumber("layer", section->layer() + 1);
    if (effect.media != Effect::EffectBase::kVideo) return;
    using V = Effect::OutputView;
    const auto& v = section->view.values;
    // The position the object's output places it at, without the offsets the filters added.
    Effect::OutputView output;
    try {
        section->getOutputView(output);
    } catch (const std::exception&) {
        output = section->view;
    }
    instance.setFieldNumber("x", output.values[V::kPositionX] - v[V::kPositionX]);
    instance.setFieldNumber("y", output.values[V::kPositionY] - v[V::kPositionY]);
    instance.setFieldNumber("z", output.values[V::kPositionZ] - v[V::kPositionZ]);
    const char* names[] = {"ox", "oy", "oz", "rx", "ry", "rz"};
    for (int i = 0; i < 6; ++i) instance.setFieldNumber(names[i], v[static_cast<std::size_t>(i)]);
    instance.setFieldNumber("cx", v[V::kCenterX]);
    instance.setFieldNumber("cy", v[V::kCenterY]);
    instance.setFieldNumber("cz", v[V::kCenterZ]);
    const float sx = v[V::kScaleX], sy = v[V::kScaleY], sz = v[V::kScaleZ];
    if (scriptEffect && scriptEffect->resource && scriptEffect->resource->oldFormat) {
        instance.setFieldNumber("zoom", maxOf3(sx, sy, sz));
        // Worked out in doubles, as the script's own arithmetic on obj.sx and obj.sy would be.
        const double wx = sx, wy = sy;
        double aspect = 0;
        if (wx > 0 || wy > 0) aspect = wy > wx ? 1 - wx / wy : wy / wx - 1;
        instance.setFieldNumber("aspect", aspect);
    } else {
        instance.setFieldNumber("zoom", 1);
        instance.setFieldNumber("aspect", 0);
        instance.setFieldNumber("sx", sx);
        instance.setFieldNumber("sy", sy);
        instance.setFieldNumber("sz", sz);
    }
    instance.setFieldNumber("alpha", v[V::kAlpha]);
}

}  // namespace

void writeObjectVariables(LuaInstance& instance) {
    writeObjectFields(instance, dynamic_cast<Effect::ScriptEffect*>(instance.effect));
}

void writeBeforeRun(LuaInstance& instance) {
    ScriptLock::globals().variablePrefix.clear();
    // Built apart and set once whole: an evaluated value may run other scripts (obj.effect applies the rest
    // of the chain), and each of those runs writes a prefix of its own.
    std::string prefix;
    auto* scriptEffect = dynamic_cast<Effect::ScriptEffect*>(&instance.getEffect());
    std::vector<Deferred> deferred;
    if (scriptEffect) writeItems(instance, *scriptEffect, prefix, deferred);
    writeObjectFields(instance, scriptEffect);
    for (const Deferred& item : deferred) prefix += item.name + "=" + evaluate(instance, item) + ";";
    ScriptLock::globals().variablePrefix = std::move(prefix);
}

void readAfterRun(LuaInstance& instance) {
    Effect::EffectBase& effect = instance.getEffect();
    Render::RenderSection* section = &instance.getRenderVideoTarget();
    if (effect.media != Effect::EffectBase::kVideo) return;
    auto* scriptEffect = dynamic_cast<Effect::ScriptEffect*>(instance.effect);
    LuaInstance::VariableAccessSection access(instance);
    using V = Effect::OutputView;
    auto& v = section->view.values;
    auto read = [&](const char* name) { return static_cast<float>(instance.getFieldNumber(name)); };
    // The scales are worked out in doubles from the script's numbers and narrowed once stored, so that a
    // product the script could write exactly is the nearest single-precision value, not the product of two
    // already rounded ones.
    auto field = [&](const char* name) { return instance.getFieldNumber(name); };
    auto narrow = [](double value) { return static_cast<float>(value); };
    const char* names[] = {"ox", "oy", "oz", "rx", "ry", "rz"};
    for (int i = 0; i < 6; ++i) v[static_cast<std::size_t>(i)] = read(names[i]);
    v[V::kCenterX] = read("cx");
    v[V::kCenterY] = read("cy");
    v[V::kCenterZ] = read("cz");
    float& sx = v[V::kScaleX];
    float& sy = v[V::kScaleY];
    float& sz = v[V::kScaleZ];
    if (scriptEffect && scriptEffect->resource && scriptEffect->resource->oldFormat) {
        const double z = field("zoom");
        const float m = maxOf3(sx, sy, sz);
        if (m <= 0) {
            sx = sy = sz = narrow(z);
        } else {
            const double factor = z / m;
            sx = narrow(sx * factor);
            sy = narrow(sy * factor);
            sz = narrow(sz * factor);
        }
        const double a = field("aspect");
        const float s = std::max(sx, sy);
        if (a < 0) {
            sx = s;
            sy = narrow(s * (1 + a));
        } else {
            sx = narrow(s * (1 - a));
            sy = s;
        }
    } else {
        const double z = field("zoom");
        const double a = field("aspect");
        sx = narrow(field("sx") * z);
        sy = narrow(field("sy") * z);
        sz = narrow(field("sz") * z);
        if (a > 0) sx = narrow(sx * (1 - a));
        if (a < 0) sy = narrow(sy * (1 + a));
    }
    v[V::kAlpha] = read("alpha");
}

}  // namespace Plugin::ScriptVariables
