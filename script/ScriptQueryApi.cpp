/*
 * Answers a running script's questions about its surroundings: data blocks, run and scene
 * information, drawing and track values, and the points of a moved item. Each entry point reads
 * its arguments from the Lua stack, takes the current script instance, pushes its results and
 * returns how many it pushed; a refused name or argument leaves as a ScriptError. Questions about
 * another time or layer are answered on a local copy of the render section, which is first pointed
 * at an object and then moved in time, so the run's own section stays where it was. Point queries
 * by name gather item, object and frame rate once and hand them to a reader picked from a table.
 */
#include "script/ScriptQueryApi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "effect/Movements.h"
#include "effect/OutputView.h"
#include "effects/ScriptEffect.h"
#include "effects/ScriptPlugin.h"
#include "plugin/OutputService.h"
#include "render/RenderSection.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "system/Math.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Plugin::ScriptQueryApi {

namespace {

using Lua::lua_State;
using LuaBoundary::ScriptError;
using ScriptApiSupport::currentInstance;
using ScriptApiSupport::findTrackItem;
using ScriptApiSupport::trackKey;

// Fixed when the library's statics are initialised and read by the clock query as its fallback
// origin. The steady clock does not jump when the system time is changed.
const std::chrono::steady_clock::time_point gLibraryStart = std::chrono::steady_clock::now();

// Pushes count results after making room for them: a C function may push only a few values unchecked.
void reserve(const LuaModule& m, lua_State* L, int count) {
    // lua_checkstack reports failure by returning 0. Checking before the first push means a
    // request that is too large ends as a script error instead of writing past the stack.
    if (count > 0 && !m.lua_checkstack(L, count)) throw ScriptError("stack overflow");
}

// The decimal integer of a layer number or a colon suffix, with the standard conversion's two errors.
int toInteger(const std::string& text) {
    // The text of these exceptions differs between standard libraries, so both are thrown again
    // with fixed wording. std::stoi skips leading blanks and stops at the first character that is
    // no digit: "12ab" gives 12, while an empty text is an invalid argument.
    try {
        return std::stoi(text);
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoi argument");
    }
}

// Searching backwards from position 0 can match at the very start alone, so the rest of the text
// is not scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The key of a script item name: names beginning with a digit are track numbers.
// A track of the run's effect: a run without an effect (a movement) is refused here, before anything else.
Effect::EffectItemNumber* findNumberItem(const ScriptPluginInstance& instance, lua_State* L,
                                         const std::string& target) {
    // A numeric first argument, given as a number or as a numeric text, names a numbered track: 0
    // becomes "track0". For "track.name" the part after the six characters of the prefix goes
    // through trackKey. The null return for other names tells getvalue to go on with its layer and
    // view names.
    std::string key;
    if (LuaBoundary::module().lua_type(L, 1) == Lua::LUA_TNUMBER || LuaBoundary::module().lua_isnumber(L, 1))
        key = "track" + target;
    else if (startsWith(target, "track."))
        key = trackKey(target.substr(6));
    else
        return nullptr;
    return findTrackItem(instance, key);
}

// The first effect alone decides. It must be an enabled input whose media includes video, so an
// object without effects, with a disabled input or with an audio input gives false.
bool beginsWithVideoInput(const Edit::Object& object) {
    if (object.effects.empty()) return false;
    const Effect::EffectBase& first = *object.effects.front();
    return first.kind == Effect::EffectBase::kInput && !first.disable &&
           (first.media == Effect::EffectBase::kVideo || first.media == Effect::EffectBase::kVideoAudio);
}

// Moves the section to a frame time and recomputes the current object's section time there. A time far
// beyond the frames a scene can hold saturates there, so the frame and the time still agree.
void moveTo(Render::RenderSection& section, double frameTime) {
    // The frame is a whole number while the time keeps its fraction; both are set from the same
    // value.
    section.frame = LuaBoundary::saturatingInt32(frameTime);
    section.time = std::clamp(frameTime, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                              static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    // This comes last because the object's section time has to be worked out from the frame and
    // time just stored.
    section.setCurrentObject(section.currentObject);
}

// Time (seconds from the object's start) and section (the point it counts from) arguments.
void applyTimeArguments(const LuaModule& m, lua_State* L, int timeIndex, Render::RenderSection& section) {
    // With no time given, or no object to count from, the section stays at its present time, and a
    // section argument that follows a nil time is ignored.
    if (m.lua_gettop(L) < timeIndex || m.lua_type(L, timeIndex) == Lua::LUA_TNIL || !section.currentObject) return;
    const Edit::Object& object = *section.currentObject;
    // Rate divided by scale is the number of frames per second, 30 when there is no scene. Two
    // seconds at 30/1 in an object starting at frame 100 give frame time 160.
    const double rate = section.scene ? section.scene->videoRate : 30;
    const double scale = section.scene ? section.scene->videoScale : 1;
    double frameTime = rate * LuaBoundary::checkNumber(L, timeIndex) / scale + object.start;
    if (m.lua_gettop(L) > timeIndex && m.lua_type(L, timeIndex + 1) != Lua::LUA_TNIL) {
        // The second argument moves the origin: a negative value counts from the object's end, 0
        // up to below 1 from its start, and 1 or more from a section boundary. A NaN fails both
        // comparisons and so counts from the start.
        const double s = LuaBoundary::checkNumber(L, timeIndex + 1);
        const double length = static_cast<double>(object.end) - object.start;
        if (s < 0)
            frameTime += length;
        else if (s >= 1) {
            // Section 1 adds sections[0], section 2 adds sections[1], and so on, each an offset
            // from the object's start. A number past the list adds the whole length, so it counts
            // from the end.
            const auto k = static_cast<std::uint64_t>(LuaBoundary::saturatingInteger(s)) - 1;
            frameTime += k < object.sections.size() ? object.sections[static_cast<std::size_t>(k)] : length;
        }
    }
    // A time that is no number (0/0 in a script) reads as no time given: the value stays at the section's.
    if (std::isnan(frameTime)) return;
    moveTo(section, frameTime);
}

// The inverse of the conversion in applyTimeArguments: frame time 160 with start 100 at 30/1 gives
// 2 seconds. Without an object the seconds count from frame 0.
double objectSeconds(const Render::RenderSection& section, double frameTime) {
    const double rate = section.scene ? section.scene->videoRate : 30;
    const double scale = section.scene ? section.scene->videoScale : 1;
    const double start = section.currentObject ? section.currentObject->start : 0;
    return (frameTime - start) * scale / rate;
}

// The layer form of getvalue: whether "layerN" names a drawn layer, and the object it shows. Returns false
// when the layer does not count.
bool findLayerObject(const Render::RenderSection& section, const std::string& target, std::string& rest,
                     std::shared_ptr<Edit::Object>& found) {
    // Five is the length of "layer", which the caller has already matched. Blanks around the
    // number are dropped, so "layer 3 .x" gives the number "3" and the rest "x".
    std::size_t at = 5;
    while (at < target.size() && target[at] == ' ') ++at;
    // The number runs up to a dot or a control character. After a control character the rest stays
    // empty, as if nothing had followed the number.
    std::size_t end = at;
    while (end < target.size() && target[end] != '.' && static_cast<unsigned char>(target[end]) >= 0x20) ++end;
    std::string number = target.substr(at, end - at);
    while (!number.empty() && number.back() == ' ') number.pop_back();
    // Set before any check can fail, because the caller answers a bare "layer3" and a "layer3.x"
    // differently when the layer does not count.
    rest = end < target.size() && target[end] == '.' ? target.substr(end + 1) : std::string();
    // The index below the lowest layer number lies outside int: counted wider, it is simply no layer.
    const std::int64_t layer = static_cast<std::int64_t>(toInteger(number)) - 1;
    // Scripts count layers from 1 and lanes count from 0, so "layer1" reads lane 0 and "layer0"
    // becomes -1 and is refused here.
    if (!section.scene || layer < 0 || layer > section.scene->lastUsedLayer) return false;
    const Edit::LayerLane& lane = section.scene->getLayerLane(static_cast<std::int32_t>(layer));
    if (lane.layer && lane.layer->hide) return false;
    // The object is looked up at the section's present frame. The caller applies its time
    // arguments afterwards, so they do not change which object is found.
    found = lane.findObject(section.frame);
    return found && beginsWithVideoInput(*found);
}

// Reads one drawing value by name. An unknown name is reported through known rather than by the
// returned 0, which is also a valid value.
double viewValue(const std::string& target, Render::RenderSection& section, bool& known) {
    Effect::OutputView view;
    const Edit::Object* object = section.currentObject.get();
    // The effect right after the video input supplies the view, hence the need for at least two
    // effects. In other cases a neutral view stands in: zero position, rotation and centre, scale
    // 1 and alpha 1.
    if (object && beginsWithVideoInput(*object) && object->effects.size() >= 2) {
        object->effects[1]->getOutputView(view, section);
    } else {
        view.values.fill(0);
        view.values[Effect::OutputView::kScaleX] = view.values[Effect::OutputView::kScaleY] =
            view.values[Effect::OutputView::kScaleZ] = 1;
        view.values[Effect::OutputView::kAlpha] = 1;
    }
    const auto& v = view.values;
    using V = Effect::OutputView;
    known = true;
    static const std::pair<const char*, int> kFields[] = {
        {"x", V::kPositionX},  {"y", V::kPositionY}, {"z", V::kPositionZ}, {"rx", V::kRotationX}, {"ry", V::kRotationY},
        {"rz", V::kRotationZ}, {"sx", V::kScaleX},   {"sy", V::kScaleY},   {"sz", V::kScaleZ},    {"cx", V::kCenterX},
        {"cy", V::kCenterY},   {"cz", V::kCenterZ},  {"alpha", V::kAlpha},
    };
    for (const auto& [name, index] : kFields)
        if (target == name) return v[static_cast<std::size_t>(index)];
    const float sx = v[V::kScaleX], sy = v[V::kScaleY], sz = v[V::kScaleZ];
    // Zoom is the largest of the three scales in percent: 1.5, 1 and 1 give 150.
    if (target == "zoom") return static_cast<double>(std::max({sx, sy, sz})) * 100.0;
    if (target == "aspect") {
        // With both scales at or below zero there is no ratio to form. Past this test the larger
        // scale is positive and is the divisor, so it cannot be zero.
        if (sx <= 0 && sy <= 0) return 0;
        // The sign tells which side is longer: scales 1 and 2 (x, y) give 0.5, scales 2 and 1 give
        // -0.5, and equal scales give 0.
        return sy > sx ? 1.0 - static_cast<double>(sx) / sy : static_cast<double>(sy) / sx - 1.0;
    }
    known = false;
    return 0;
}

// getvalue(effect, item [, time [, section]]).
int getEffectItemValue(const LuaModule& m, lua_State* L, ScriptPluginInstance& instance) {
    std::string effectName = LuaBoundary::checkString(L, 1);
    const std::wstring itemName = System::utf8ToWide(LuaBoundary::checkString(L, 2));
    int skip = 0;
    // The last colon splits off how many matches to skip, so earlier colons stay part of the name:
    // "a:b:1" looks for "a:b" with a skip of 1. A suffix that does not start with a number raises
    // the conversion error.
    if (const std::size_t colon = effectName.rfind(':'); colon != std::string::npos) {
        skip = toInteger(effectName.substr(colon + 1));
        effectName.resize(colon);
    }
    // A run without a section or object, like an item that is not found, returns no values instead
    // of an error.
    const Render::RenderSection* section = instance.section;
    if (!section || !section->currentObject) return 0;
    Effect::EffectItem* found = section->currentObject->findEffectItem(itemName, System::utf8ToWide(effectName), skip);
    if (!found) return 0;
    // Types 1 to 4 are read as number items and evaluated at the requested time. Other types are
    // returned as text, and their time arguments are not looked at.
    if (found->type >= 1 && found->type <= 4) {
        // A copy, so that moving it to the requested time leaves the run's own section untouched.
        Render::RenderSection copy = instance.getRenderVideoTarget();
        applyTimeArguments(m, L, 3, copy);
        const auto& number = found->to<Effect::EffectItemNumber>();
        m.lua_pushnumber(L, number.getValue(copy));
        return 1;
    }
    m.lua_pushstring(L, found->toString().c_str());
    return 1;
}

// A run may have no render section, as for a movement; it then gets a default context.
Effect::FrameContext contextOf(const ScriptPluginInstance& instance) {
    if (instance.section) return *instance.section;
    return Effect::FrameContext{};
}

// The "index" of getpoint at a frame time: section index plus the elapsed part of the section.
double sectionPositionAt(const Effect::EffectItemNumber& item, const Effect::FrameContext& context, double frameTime) {
    return item.getSectionPosition(context, frameTime);
}

}  // namespace

int data(lua_State* L) {
    const std::string name = LuaBoundary::checkString(L, 1);
    ScriptPluginInstance& instance = currentInstance();
    // The data items belong to the running effect: a movement run has none and is refused as such.
    const auto* script = dynamic_cast<const Effect::ScriptEffect*>(&instance.getEffect());
    Effect::EffectItem* item = script ? script->findVariable("data." + name) : nullptr;
    if (!item || item->type != Effect::EffectItemData::kType) throw ScriptError("invalid data name");
    auto& block = static_cast<Effect::EffectItemData&>(*item);
    // An empty block has no bytes to point at and gets the same error as an unknown name.
    if (block.bytes().empty()) throw ScriptError("invalid data name");
    // The script receives the address of the item's own storage, not a copy. A light userdata
    // carries neither size nor ownership, so the address is good only as long as the item keeps
    // that block.
    LuaBoundary::module().lua_pushlightuserdata(L, block.data());
    return 1;
}

int getinfo(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    // The number of results depends on the name: "bpm" gives three, "image_max" two and the others
    // one.
    const std::string name = LuaBoundary::checkString(L, 1);
    ScriptPluginInstance& instance = currentInstance();
    if (name == "filter") {
        m.lua_pushboolean(L, instance.section && instance.section->filterObjectMode != 0);
        return 1;
    }
    if (name == "clock") {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // Without the settings service (tools, tests) the clock counts from this library's start.
        double seconds = static_cast<double>(now - gLibraryStart.time_since_epoch().count()) *
                         std::chrono::steady_clock::period::num / std::chrono::steady_clock::period::den;
        // The start counter is subtracted from raw steady clock ticks, so it has to come from that
        // same clock. The frequency test keeps a zero from becoming the divisor.
        if (auto* settings = System::Singleton<Setting::SettingService>::instance();
            settings && settings->system.counterFrequency > 0)
            seconds = static_cast<double>(now - settings->system.startCounter) /
                      static_cast<double>(settings->system.counterFrequency);
        m.lua_pushnumber(L, seconds);
        return 1;
    }
    if (name == "script_time") {
        // runStartCounter holds raw steady clock ticks, so the difference is wrapped in the
        // clock's own duration before it is converted to milliseconds, with the fraction kept.
        const std::chrono::steady_clock::duration elapsed(std::chrono::steady_clock::now().time_since_epoch().count() -
                                                          instance.runStartCounter);
        m.lua_pushnumber(L, std::chrono::duration<double, std::milli>(elapsed).count());
        return 1;
    }
    if (name == "script_path") {
        // The path is returned with forward slashes and one guaranteed at its end, so a script can
        // append a file name directly. A run without a script source gets "/".
        std::wstring folder = instance.scriptSource ? instance.scriptSource->folder : std::wstring();
        std::replace(folder.begin(), folder.end(), L'\\', L'/');
        if (folder.empty() || folder.back() != L'/') folder += L'/';
        m.lua_pushstring(L, System::wideToUtf8(folder).c_str());
        return 1;
    }
    if (name == "saving") {
        const Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        m.lua_pushboolean(L, output && output->isOutputting());
        return 1;
    }
    if (name == "bpm") {
        // Without a scene the answer is a tempo of 120, 4 beats and offset 0, so a script still
        // receives three numbers.
        const Edit::Scene* scene = instance.section ? instance.section->scene : nullptr;
        m.lua_pushnumber(L, scene ? scene->tempoBpm : 120.0f);
        m.lua_pushnumber(L, scene ? scene->tempoBeat : 4);
        m.lua_pushnumber(L, scene ? scene->tempoOffset : 0.0f);
        return 3;
    }
    if (name == "image_max") {
        m.lua_pushnumber(L, 16384);
        m.lua_pushnumber(L, 16384);
        return 2;
    }
    if (name == "version") {
        m.lua_pushnumber(L, 2003800);
        return 1;
    }
    throw ScriptError("invalid get info name");
}

int getvalue(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const std::string target = LuaBoundary::checkString(L, 1);
    ScriptPluginInstance& instance = currentInstance();
    // Answered before the track lookup, since that lookup refuses a run that has no effect.
    if (target == "scenechange") {
        m.lua_pushnumber(L, instance.sceneChangeRatio);
        return 1;
    }
    // A second argument that is no number selects the effect and item form. A numeric text such as
    // "2" counts as a number and stays a time.
    if (m.lua_gettop(L) >= 2 && !m.lua_isnumber(L, 2)) return getEffectItemValue(m, L, instance);
    Effect::EffectItemNumber* item = findNumberItem(instance, L, target);
    // The object and time changes below are made on this copy, not on the section the run draws
    // with.
    Render::RenderSection copy = instance.getRenderVideoTarget();
    std::string rest = target;
    if (!item && startsWith(target, "layer")) {
        std::shared_ptr<Edit::Object> object;
        const bool counts = findLayerObject(copy, target, rest, object);
        if (!counts) {
            // A bare "layerN" is a yes or no question and gets false. A value of a layer that does
            // not count, such as "layerN.x", returns nothing.
            if (!rest.empty()) return 0;
            m.lua_pushboolean(L, 0);
            return 1;
        }
        if (rest.empty()) {
            m.lua_pushboolean(L, 1);
            return 1;
        }
        // From here the copy stands on the layer's object, so time arguments and values refer to
        // that object instead of the script's own.
        copy.setCurrentObject(object);
    }
    // An object that does not begin with a video input is replaced by the first of the filtered
    // objects, if there are some. This must precede the time arguments, which count from the
    // current object's start. An object found through "layerN" has passed the same test and is
    // kept.
    if (copy.currentObject && !beginsWithVideoInput(*copy.currentObject) && copy.filterObjects &&
        !copy.filterObjects->empty())
        copy.setCurrentObject(copy.filterObjects->front());
    applyTimeArguments(m, L, 2, copy);
    if (item) {
        // The value is rounded to single precision before it is handed to Lua.
        m.lua_pushnumber(L, static_cast<float>(item->getValue(copy)));
        return 1;
    }
    if (rest == "time") {
        m.lua_pushnumber(L, objectSeconds(copy, copy.time));
        return 1;
    }
    // These are the object's own frame bounds, not offsets, and a time argument does not alter
    // them. Without an object both are 0.
    if (rest == "frame_s" || rest == "frame_e") {
        const Edit::Object* object = copy.currentObject.get();
        m.lua_pushnumber(L, object ? (rest == "frame_s" ? object->start : object->end) : 0);
        return 1;
    }
    bool known = false;
    const double value = viewValue(rest, copy, known);
    // The view names are the last ones tried, so a name that got past the earlier forms unmatched
    // is refused here.
    if (!known) throw ScriptError("invalid get value target");
    m.lua_pushnumber(L, value);
    return 1;
}

namespace {

// What a getpoint key reads: the moved item and the object and frame around it.
struct PointQuery {
    // Lives on the stack of one getpoint call. Instance and item are references and section and
    // object are borrowed pointers, so a reader must not keep them past its return.
    ScriptPluginInstance& instance;
    Effect::EffectItemNumber& item;
    const Render::RenderSection* section;
    Effect::FrameContext context;
    const Edit::Object* object;
    // Start, end and frame time are in frames; multiplying a difference of them by scale and
    // dividing by rate gives seconds.
    double rate, scale, start, end, frameTime;
    int top;
};

// getpoint(i [, offset [, count]]): point i of the item, or of count group members from offset.
int pointsByIndex(const LuaModule& m, lua_State* L, Effect::EffectItemNumber& item, int top) {
    const std::int64_t index = LuaBoundary::checkInteger(L, 1);
    if (top < 2) {
        m.lua_pushnumber(L, item.pointValue(index));
        return 1;
    }
    // Offsets beyond a billion are held there, so that the offset of each member read stays within 32 bits.
    const auto offset =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(LuaBoundary::checkInteger(L, 2), -1000000000, 1000000000));
    // A missing count reads one member, and a count below 1 returns no values.
    const std::int64_t count = top >= 3 ? LuaBoundary::checkInteger(L, 3) : 1;
    if (count < 1) return 0;
    // The ceiling is tested before the count is narrowed to int, so the casts below cannot
    // overflow.
    if (count > 1000000) throw ScriptError("stack overflow");
    reserve(m, L, static_cast<int>(count));
    // The same point is read from neighbouring members in order: getpoint(2, -1, 3) pushes point 2
    // of the members at offsets -1, 0 and 1 from this item.
    for (std::int64_t k = 0; k < count; ++k)
        m.lua_pushnumber(L, item.getGroupSibling(offset + static_cast<std::int32_t>(k)).pointValue(index));
    return static_cast<int>(count);
}

int pointIndex(const LuaModule& m, lua_State* L, const PointQuery& q) {
    if (!q.section && q.instance.sectionTime) {
        // A run without a render section knows only the target time of the moved item.
        const Render::SectionTime& time = *q.instance.sectionTime;
        // The whole part is the section index and the remainder the elapsed share of that section.
        // A length of zero is treated as 1 to avoid dividing by it.
        m.lua_pushnumber(L, time.index + time.time / std::max(1, time.length));
        return 1;
    }
    m.lua_pushnumber(L, sectionPositionAt(q.item, q.context, q.frameTime));
    return 1;
}

int pointNum(const LuaModule& m, lua_State* L, const PointQuery& q) {
    m.lua_pushnumber(L, static_cast<double>(q.item.values().size()));
    return 1;
}

int pointParam(const LuaModule& m, lua_State* L, const PointQuery& q) {
    const std::vector<double>& params = q.item.effectiveParams();
    // An item without parameters is an error here, so a script cannot mistake it for an empty
    // result.
    if (params.empty()) throw ScriptError("no set param");
    if (params.size() > 1000000) throw ScriptError("stack overflow");
    reserve(m, L, static_cast<int>(params.size()));
    for (double p : params) m.lua_pushnumber(L, p);
    return static_cast<int>(params.size());
}

int pointAccelerate(const LuaModule& m, lua_State* L, const PointQuery& q) {
    // Bit 0 of the flags is acceleration and bit 1, read by the next function, deceleration.
    m.lua_pushboolean(L, (q.item.flags & 1u) != 0);
    return 1;
}

int pointDecelerate(const LuaModule& m, lua_State* L, const PointQuery& q) {
    m.lua_pushboolean(L, (q.item.flags & 2u) != 0);
    return 1;
}

int pointTime(const LuaModule& m, lua_State* L, const PointQuery& q) {
    // Without a point number the answer is the time elapsed since the object's start, in seconds.
    if (q.top < 2) {
        m.lua_pushnumber(L, (q.frameTime - q.start) * q.scale / q.rate);
        return 1;
    }
    const std::int64_t k = LuaBoundary::checkInteger(L, 2);
    const auto count = static_cast<std::int64_t>(q.item.values().size());
    double frame = q.start;
    // The last point and anything beyond it give the object's end. With at least two values, point
    // 0 and negative numbers keep the start set above.
    if (k >= count - 1)
        frame = q.end;
    else if (k >= 1) {
        // Inner points lie at the section offsets: with start 100, sections {30, 60} and four
        // values, point 2 is at frame 160, which is 2 seconds at 30/1. A point without a matching
        // section takes the frame after the end.
        const auto at = static_cast<std::size_t>(k - 1);
        frame = q.object && at < q.object->sections.size() ? q.start + q.object->sections[at] : q.end + 1;
    }
    m.lua_pushnumber(L, (frame - q.start) * q.scale / q.rate);
    return 1;
}

int pointTimeControl(const LuaModule& m, lua_State* L, const PointQuery& q) {
    // Without a text option there is nothing to return; a text that is not one of the three
    // options is an error.
    if (q.top < 2 || m.lua_type(L, 2) != Lua::LUA_TSTRING) return 0;
    const std::string option = LuaBoundary::checkString(L, 2);
    if (option != "value" && option != "time" && option != "index")
        throw ScriptError("invalid get point timecontrol option");
    const double lengthSeconds = (q.end - q.start) * q.scale / q.rate;
    // The position of the time the item is evaluated for, which is not always the section's (a value read
    // at another time, as a particle's at its emission).
    double ratio = q.instance.getTargetSection().position;
    if (q.top >= 3) {
        // A time that is no number reads as none given, as in getvalue.
        const double seconds = LuaBoundary::checkNumber(L, 3);
        // Seconds become a share of the object's length, held within 0 to 1: in a 4 second object
        // 1 gives 0.25 and 5 gives 1. An object of no length uses 0 instead of dividing by it.
        if (!std::isnan(seconds)) ratio = lengthSeconds > 0 ? std::clamp(seconds / lengthSeconds, 0.0, 1.0) : 0;
    }
    // One curve result serves all three options: "value" returns it as it is, "time" scales it to
    // seconds, and "index" converts the moment it stands for into a section position.
    const double mapped = q.item.mapTimeCurve(ratio);
    if (option == "value")
        m.lua_pushnumber(L, mapped);
    else if (option == "time")
        m.lua_pushnumber(L, mapped * lengthSeconds);
    else
        m.lua_pushnumber(L, sectionPositionAt(q.item, q.context, q.start + mapped * (q.end - q.start)));
    return 1;
}

int pointFramerate(const LuaModule& m, lua_State* L, const PointQuery& q) {
    m.lua_pushnumber(L, q.rate / q.scale);
    return 1;
}

int pointLink(const LuaModule& m, lua_State* L, const PointQuery& q) {
    // An item that is not in a linked group reports itself as member 0 of a group of one, so a
    // script can loop over the result without a special case.
    const Effect::EffectItemNumberGroup* group = q.item.group;
    if (!group || !group->linked) {
        m.lua_pushnumber(L, 0);
        m.lua_pushnumber(L, 1);
    } else {
        m.lua_pushnumber(L, group->indexOf(&q.item));
        m.lua_pushnumber(L, static_cast<double>(group->members.size()));
    }
    return 2;
}

int pointDefault(const LuaModule& m, lua_State* L, const PointQuery& q) {
    const Render::SectionTime time = q.item.sectionTimeAt(q.context, q.context.frame, q.context.time);
    if (q.top >= 2 && m.lua_type(L, 2) == Lua::LUA_TSTRING) {
        // The optional name asks for another movement's result on this same item. It must exist,
        // use fewer than two points, need no more default parameters than the item's own movement
        // and need time control only if that one has it. If a condition fails, the linear value
        // below is returned without an error.
        const Effect::MovementBase* named =
            Effect::Movements::tryFind(System::utf8ToWide(LuaBoundary::checkString(L, 2)));
        const Effect::MovementBase* own = q.item.movement();
        if (named && named->pointCount < 2 && own && named->defaultParams.size() <= own->defaultParams.size() &&
            (!named->timeControl || own->timeControl)) {
            m.lua_pushnumber(L, named->getValue(q.item, time, q.context));
            return 1;
        }
    }
    // Straight interpolation between the current point and the next: values 10 and 20 at time 15
    // of a section of 60 give 12.5. The index is widened before 1 is added, so the sum cannot
    // overflow.
    const double p0 = q.item.pointValue(time.index);
    const double p1 = q.item.pointValue(static_cast<std::int64_t>(time.index) + 1);
    m.lua_pushnumber(L, p0 + (p1 - p0) * time.time / std::max(1, time.length));
    return 1;
}

struct PointKey {
    const char* key;
    int (*read)(const LuaModule&, lua_State*, const PointQuery&);
};
// A new key needs a reader with this signature and a row here. The reader's return value goes back
// to Lua as the result count, so it must equal the number of values pushed.
constexpr PointKey kPointKeys[] = {
    {"index", &pointIndex},
    {"num", &pointNum},
    {"param", &pointParam},
    {"accelerate", &pointAccelerate},
    {"decelerate", &pointDecelerate},
    {"time", &pointTime},
    {"timecontrol", &pointTimeControl},
    {"framerate", &pointFramerate},
    {"link", &pointLink},
    {"default", &pointDefault},
};

}  // namespace

int getpoint(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    Effect::EffectItemNumber& item = instance.getEffectItem();
    const int top = m.lua_gettop(L);
    // A number, also one given as a text ("1"), is a point index: no key is numeric.
    if (m.lua_isnumber(L, 1)) return pointsByIndex(m, L, item, top);
    const std::string key = LuaBoundary::checkString(L, 1);
    // The section may be null, and so may its object and scene. The query then holds 30 frames per
    // second and zero for the times, so readers can compute without testing for it.
    const Render::RenderSection* section = instance.section;
    const Edit::Object* object = section ? section->currentObject.get() : nullptr;
    const Edit::Scene* scene = section ? section->scene : nullptr;
    // The values are matched to the fields by position. Several neighbouring fields are doubles,
    // so a changed order would still compile and silently swap them.
    const PointQuery query{instance,
                           item,
                           section,
                           contextOf(instance),
                           object,
                           scene ? scene->videoRate : 30.0,
                           scene ? scene->videoScale : 1.0,
                           object ? static_cast<double>(object->start) : 0.0,
                           object ? static_cast<double>(object->end) : 0.0,
                           section ? section->time : 0.0,
                           top};
    for (const PointKey& entry : kPointKeys)
        if (key == entry.key) return entry.read(m, L, query);
    throw ScriptError("invalid get point target");
}

int interpolation(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const int top = m.lua_gettop(L);
    // The argument count decides the dimensions: the ratio plus four points makes 5, 9 or 13
    // arguments. A count in between takes the lower form, so 10 is read as two dimensions.
    const int dimensions = top < 9 ? 1 : top < 13 ? 2 : 3;
    const double t = LuaBoundary::checkNumber(L, 1);
    System::Math::Point3 p[4];
    for (int i = 0; i < 4; ++i) {
        double* c[3] = {&p[i].x, &p[i].y, &p[i].z};
        // Coordinates come point by point, not axis by axis: in two dimensions the second point
        // reads arguments 4 and 5.
        for (int d = 0; d < dimensions; ++d) *c[d] = LuaBoundary::checkNumber(L, 2 + i * dimensions + d);
    }
    const System::Math::Point3 r = System::Math::interpolatePoints(t, p[0], p[1], p[2], p[3]);
    const double out[3] = {r.x, r.y, r.z};
    for (int d = 0; d < dimensions; ++d) m.lua_pushnumber(L, out[d]);
    return dimensions;
}

// Each call is refused with a script error, whatever its arguments.
int filter([[maybe_unused]] lua_State* L) { throw ScriptError("unsupported"); }

}  // namespace Plugin::ScriptQueryApi
