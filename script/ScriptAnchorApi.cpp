#include "script/ScriptAnchorApi.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectItemNumber.h"
#include "effects/AnchorEffects.h"
#include "effects/ScriptEffect.h"
#include "effects/ScriptPlugin.h"
#include "media/VectorMath.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Plugin::ScriptAnchorApi {

namespace {

using Lua::lua_State;

enum class Shape { none, line, loop, star, arm, mesh };

// The most records that the anchors of scripts bring a frame's list to. More than a preview can show, and
// their values alone could exhaust memory; a script that calls setanchor in a loop meets the same bound as
// one that asks for all its anchors at once.
constexpr std::int64_t kMaxAnchors = 1 << 20;

struct Options {
    int tableIndex = 0;
    int dims = 2;
    bool small = false;
    bool inout = false;
    float colour[4] = {1, 1, 1, 1};
    Shape shape = Shape::none;
    int columns = 0, rows = 0;
};

Options readOptions(const LuaModule& m, lua_State* L, std::int64_t count) {
    Options o;
    const int top = m.lua_gettop(L);
    for (int i = 3; i <= top; ++i) {
        const int type = m.lua_type(L, i);
        if (type == Lua::LUA_TTABLE) {
            o.tableIndex = i;
            continue;
        }
        if (type != Lua::LUA_TSTRING) continue;
        const std::string name = LuaBoundary::checkString(L, i);
        if (name == "xyz") {
            o.dims = 3;
        } else if (name == "small") {
            o.small = true;
        } else if (name == "inout") {
            o.inout = true;
        } else if ((name == "color" || name == "rgba") && i + 1 <= top) {
            const std::int64_t code = LuaBoundary::checkInteger(L, ++i);
            if (name == "color") {
                o.colour[0] = static_cast<float>((code >> 16) & 255) / 255.0f;
                o.colour[1] = static_cast<float>((code >> 8) & 255) / 255.0f;
                o.colour[2] = static_cast<float>(code & 255) / 255.0f;
                o.colour[3] = 1;
            } else {
                for (int k = 0; k < 4; ++k) o.colour[k] = static_cast<float>((code >> (24 - 8 * k)) & 255) / 255.0f;
            }
        } else if (name == "line") {
            o.shape = Shape::line;
        } else if (name == "loop") {
            o.shape = Shape::loop;
        } else if (name == "star") {
            o.shape = Shape::star;
        } else if (name == "arm") {
            o.shape = Shape::arm;
        } else if (name == "mesh" && i + 2 <= top) {
            const std::int32_t columns = LuaBoundary::saturatingInt32(LuaBoundary::checkNumber(L, i + 1));
            const std::int32_t rows = LuaBoundary::saturatingInt32(LuaBoundary::checkNumber(L, i + 2));
            i += 2;
            // Taken only when the grid (twice over with "inout" given before it) covers the count exactly.
            if (columns >= 2 && rows >= 2 && static_cast<std::int64_t>(columns) * rows * (o.inout ? 2 : 1) == count) {
                o.shape = Shape::mesh;
                o.columns = columns;
                o.rows = rows;
            }
        }
    }
    return o;
}

std::vector<float> tableValues(const LuaModule& m, lua_State* L, int index) {
    std::vector<float> values;
    m.lua_pushnil(L);
    while (m.lua_next(L, index) != 0) {
        values.push_back(static_cast<float>(LuaBoundary::checkNumber(L, m.lua_gettop(L))));
        m.pop(L, 1);
    }
    return values;
}

std::int64_t largestPointCount(const std::vector<Effect::EffectItemNumber*>& items) {
    std::int64_t largest = 0;
    for (const Effect::EffectItemNumber* item : items)
        if (item) largest = std::max<std::int64_t>(largest, static_cast<std::int64_t>(item->values().size()));
    return largest;
}

void styleColour(const char* key, float (&out)[4]) {
    const float fallback[4] = {out[0], out[1], out[2], out[3]};
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance())
        settings->color.findOrAddValue(key).toRGBA(out, fallback);
}

// The records a call adds at most: one for each anchor (none for a table) and its share of the lines, two
// for a mesh (to the left and upper neighbour), one for the other shapes.
std::int64_t recordsAdded(bool tableSource, std::int64_t count, Shape shape) {
    const std::int64_t lines = shape == Shape::none ? 0 : shape == Shape::mesh ? 2 : 1;
    return (tableSource ? 0 : count) + lines * count;
}

}  // namespace

namespace {

// Where setanchor's values come from: a table argument, the track bars, a list of items, or a value item
// (with the global of its name as the table the values are written back to).
enum class AnchorSource { table, track, list, value };

// The dims × count values of the anchors, read as the script effect reads its points and value lists (the
// drag writes them back the same way); missing ones are 0 (and, for a value item, written back into the
// global table of its name).
std::vector<float> anchorValues(const LuaModule& m, lua_State* L, const Effect::ScriptEffect& script,
                                const Render::RenderSection& section, AnchorSource source, const std::string& name,
                                int dims, std::int64_t count, const Options& options) {
    const auto needed = static_cast<std::size_t>(dims * count);
    const auto points = static_cast<int>(count);
    std::vector<float> values;
    switch (source) {
        case AnchorSource::table:
            values = tableValues(m, L, 1);
            break;
        case AnchorSource::track:
            values = script.getTrackPointValues(section, dims, points);
            break;
        case AnchorSource::list:
            values = script.getNamedPointValues(section, name, dims, points);
            break;
        case AnchorSource::value:
            values = script.getValueList(name);
            break;
    }
    if (values.size() != needed && options.tableIndex) values = tableValues(m, L, options.tableIndex);
    if (values.size() < needed) {
        values.resize(needed, 0.0f);
        if (source == AnchorSource::value) {
            LuaBoundary::getField(L, Lua::LUA_GLOBALSINDEX, name.c_str());
            if (m.lua_type(L, -1) == Lua::LUA_TTABLE) {
                const int table = m.lua_gettop(L);
                for (std::size_t i = 0; i < values.size(); ++i) {
                    m.lua_pushnumber(L, values[i]);
                    m.lua_rawseti(L, table, static_cast<int>(i + 1));
                }
            }
            m.pop(L, 1);
        }
    }
    return values;
}

// One draggable point per anchor (markers when small), sharing the values the drag writes back.
void addAnchorPoints(Render::RenderSection& section, const std::shared_ptr<Effect::EffectBase>& entry,
                     const std::vector<Media::Float4>& local, const Media::Matrix4& matrix, int dims,
                     const Options& options, const std::shared_ptr<Anchor::AnchorItem::Param::SharedAnchor>& shared) {
    const auto count = static_cast<std::int64_t>(local.size());
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint32_t flags = dims == 3 ? Anchor::AnchorFlag::kScriptModeB : Anchor::AnchorFlag::kScriptModeA;
        if (options.inout) flags += 2 * i < count ? 1u : 2u;
        const Media::Float4& point = local[static_cast<std::size_t>(i)];
        Anchor::AnchorItem& item =
            options.small ? section.anchorList->addMarkerPoint(section.currentObject, entry,
                                                               static_cast<std::uint32_t>(i), point, matrix, flags)
                          : section.anchorList->addEffectPoint(section.currentObject, entry,
                                                               static_cast<std::uint32_t>(i), point, matrix, flags);
        item.matrix = matrix;
        item.origin = point;
        item.current = point;
        item.shared = shared;
    }
}

// The lines between the anchors the shape option asks for (per half with inout).
void addAnchorShape(Render::RenderSection& section, const Effect::EffectBase& self,
                    const std::vector<Media::Float4>& local, const Media::Matrix4& matrix, const Options& options) {
    const auto count = static_cast<std::int64_t>(local.size());
    const std::int64_t halves = options.inout ? 2 : 1;
    const std::int64_t perHalf = count / halves;
    const Media::Float4 origin = Media::transformVector4({0, 0, 0, 1}, matrix);
    for (std::int64_t h = 0; h < halves; ++h) {
        float colour[4] = {options.colour[0], options.colour[1], options.colour[2], options.colour[3]};
        if (options.inout) styleColour(h == 0 ? "AnchorIn" : "AnchorOut", colour);
        std::vector<Media::Float4> clip(static_cast<std::size_t>(perHalf));
        for (std::int64_t j = 0; j < perHalf; ++j)
            clip[static_cast<std::size_t>(j)] =
                Media::transformVector4(local[static_cast<std::size_t>(h * perHalf + j)], matrix);
        auto segment = [&](const Media::Float4& a, const Media::Float4& b) {
            const Media::Float4 pair[2] = {a, b};
            section.anchorList->addPath(&self, pair, colour);
        };
        for (std::int64_t j = 0; j < perHalf; ++j) {
            const Media::Float4& p = clip[static_cast<std::size_t>(j)];
            const bool last = j + 1 == perHalf;
            switch (options.shape) {
                case Shape::line:
                case Shape::loop:
                case Shape::arm:
                    if (!last) segment(p, clip[static_cast<std::size_t>(j + 1)]);
                    if (last && options.shape == Shape::loop) segment(p, clip.front());
                    if (last && options.shape == Shape::arm) segment(p, origin);
                    break;
                case Shape::star:
                    segment(p, origin);
                    break;
                case Shape::mesh: {
                    const std::int64_t column = j % options.columns, row = j / options.columns;
                    if (column > 0) segment(p, clip[static_cast<std::size_t>(j - 1)]);
                    if (row > 0) segment(p, clip[static_cast<std::size_t>(j - options.columns)]);
                    break;
                }
                case Shape::none:
                    break;
            }
        }
    }
}

}  // namespace

int setanchor(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = ScriptApiSupport::currentInstance();
    Render::RenderSection& section = instance.getRenderVideoTarget();
    Effect::EffectBase& self = instance.getEffect();
    auto* script = dynamic_cast<Effect::ScriptEffect*>(&self);
    const Edit::Object* object = section.currentObject.get();
    if (!script || !object) return 0;
    const auto entry =
        std::find_if(object->effects.begin(), object->effects.end(), [&](const auto& e) { return e.get() == &self; });
    if (entry == object->effects.end()) return 0;

    const bool tableSource = m.lua_type(L, 1) == Lua::LUA_TTABLE;
    const std::string name = tableSource ? std::string() : LuaBoundary::checkString(L, 1);
    // Saturated to 32 bits, so that dims × count and the value indexes stay in range however large the
    // script's number.
    std::int64_t count = LuaBoundary::saturatingInt32(LuaBoundary::checkNumber(L, 2));
    // A mesh is checked against the count the script asked for, before the track bars or items may set
    // another one; its segments stay inside whatever count the anchors then have.
    const Options options = readOptions(m, L, count);
    const int dims = options.dims;

    std::vector<Effect::EffectItemNumber*> items;
    AnchorSource source = AnchorSource::value;
    if (tableSource) {
        source = AnchorSource::table;
    } else if (name == "track") {
        source = AnchorSource::track;
        for (int d = 0; d < dims; ++d) items.push_back(script->getTrackItem(d));
        count = largestPointCount(items);
    } else if (name.find(',') != std::string::npos) {
        source = AnchorSource::list;
        items = script->findNumberItems(name);
        count = static_cast<int>(items.size()) < dims ? 0 : largestPointCount({items.begin(), items.begin() + dims});
    }
    if (!tableSource && count == 0) {
        m.lua_pushnumber(L, 0);
        return 1;
    }

    const bool collecting = section.anchorList && !self.displayLock && Effect::AnchorEffects::isFocusObject(section) &&
                            !(section.scene && section.scene->getLayerLane(object->layer).layer &&
                              section.scene->getLayerLane(object->layer).layer->lock);
    // Anchors that would take the frame's list past what a preview can show are not collected at all.
    const auto listed = collecting ? static_cast<std::int64_t>(section.anchorList->size()) : 0;
    if (!collecting || count < 0 || count > kMaxAnchors ||
        recordsAdded(tableSource, count, options.shape) > kMaxAnchors - listed) {
        m.lua_pushnumber(L, static_cast<double>(count));
        return 1;
    }

    const Render::RenderSection& points = instance.section ? *instance.section : section;
    const std::vector<float> values = anchorValues(m, L, *script, points, source, name, dims, count, options);
    Render::RenderSection& placed = section.parent ? *section.parent : section;
    const Media::Matrix4 matrix = Effect::AnchorEffects::placementMatrix(placed);
    std::vector<Media::Float4> local(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(dims * i);
        local[static_cast<std::size_t>(i)] = {values[at], values[at + 1], dims == 3 ? values[at + 2] : 0.0f, 1.0f};
    }
    if (!tableSource) {
        auto shared = std::make_shared<Anchor::AnchorItem::Param::SharedAnchor>();
        shared->name = System::utf8ToWide(name);
        shared->values = values;
        addAnchorPoints(section, *entry, local, matrix, dims, options, shared);
    }
    if (options.shape != Shape::none) addAnchorShape(section, self, local, matrix, options);
    m.lua_pushnumber(L, static_cast<double>(count));
    return 1;
}

}  // namespace Plugin::ScriptAnchorApi
