/*
 * Carries out the by-name option calls of scripts, one function to set and one to read. Each takes
 * the option name as its first Lua argument, fetches the current script instance and walks a chain
 * of name comparisons to the branch that does the work. What is set lands in the instance itself
 * (draw target, draw state), in its render video target and that target's view, or in the frame
 * parameters of the camera control. Camera options in both directions go through one field table,
 * so that reading gives back what writing took.
 */
#include "script/ScriptOptionApi.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "effect/OutputView.h"
#include "effects/BlendModes.h"
#include "effects/CameraControl.h"
#include "effects/ControlMath.h"
#include "effects/ScriptEffect.h"
#include "effects/ScriptPlugin.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin::ScriptOptionApi {

namespace {

using Lua::lua_State;
using LuaBoundary::ScriptError;
using ScriptApiSupport::currentInstance;
using ScriptApiSupport::findTrackItem;
using ScriptApiSupport::samplerByName;
using ScriptApiSupport::scriptName;
using ScriptApiSupport::trackKey;

// The camera control whose range the video target is drawn in, or null.
Effect::CameraControl* cameraInForce(ScriptPluginInstance& instance) {
    const std::shared_ptr<Edit::Object> camera = instance.getRenderVideoTarget().view.cameraObject();
    // Only the first effect of the camera object counts; a camera control further down the list is
    // not found. The pointer returned does not keep the object alive, so use it at once and do not
    // store it.
    if (!camera || camera->effects.empty()) return nullptr;
    return dynamic_cast<Effect::CameraControl*>(camera->effects.front().get());
}

// The camera block's fields in the order scripts name them; the up vector is given negated.
struct CameraField {
    const char* key;
    // Either scalar is set, or vector and component together; cameraField tests scalar to tell
    // which.
    float Effect::CameraParameters::*scalar;
    Media::Float4 Effect::CameraParameters::*vector;
    float Media::Float4::*component;
    // Applied on writing and again on reading, so the two cancel: a script's uy of 1 is stored as
    // -1 and read back as 1.
    float sign;
};
// Both directions of "camera_param" loop over this table, so a new row is at once readable and
// writable. It is then also set to 0 by scripts whose table lacks the key.
constexpr CameraField kCameraFields[] = {
    {"x", nullptr, &Effect::CameraParameters::eye, &Media::Float4::x, 1},
    {"y", nullptr, &Effect::CameraParameters::eye, &Media::Float4::y, 1},
    {"z", nullptr, &Effect::CameraParameters::eye, &Media::Float4::z, 1},
    {"d", &Effect::CameraParameters::focalDistance, nullptr, nullptr, 1},
    {"tx", nullptr, &Effect::CameraParameters::target, &Media::Float4::x, 1},
    {"ty", nullptr, &Effect::CameraParameters::target, &Media::Float4::y, 1},
    {"tz", nullptr, &Effect::CameraParameters::target, &Media::Float4::z, 1},
    {"rz", &Effect::CameraParameters::tilt, nullptr, nullptr, 1},
    {"ux", nullptr, &Effect::CameraParameters::up, &Media::Float4::x, -1},
    {"uy", nullptr, &Effect::CameraParameters::up, &Media::Float4::y, -1},
    {"uz", nullptr, &Effect::CameraParameters::up, &Media::Float4::z, -1},
};

// Gives the stored value without the sign; callers multiply by field.sign themselves.
float& cameraField(Effect::CameraParameters& camera, const CameraField& field) {
    return field.scalar ? camera.*field.scalar : camera.*field.vector.*field.component;
}

// For options that make no sense without a camera: throws before the caller has read or changed
// anything.
Effect::CameraControl& requireCamera(ScriptPluginInstance& instance) {
    Effect::CameraControl* camera = cameraInForce(instance);
    if (!camera) throw ScriptError("no camera control");
    return *camera;
}

std::string optionalText(const LuaModule& m, lua_State* L, int index) {
    // The count is tested first because Lua reports an index past the top as "none", not nil. A
    // missing argument and an explicit nil both become the empty text.
    return m.lua_gettop(L) >= index && m.lua_type(L, index) != Lua::LUA_TNIL ? LuaBoundary::checkString(L, index)
                                                                             : std::string();
}

Effect::EffectItemNumber* findTrack(ScriptPluginInstance& instance, const std::string& name) {
    return findTrackItem(instance, trackKey(name));
}

// The script filter at offset steps from the run's effect in its object's list, or "".
std::string scriptNameAt(ScriptPluginInstance& instance, std::int64_t offset, bool skipDisabled) {
    Effect::EffectBase& effect = instance.getEffect();
    const Edit::Object* object = instance.section ? instance.section->currentObject.get() : nullptr;
    if (!object) return {};
    const auto& list = object->effects;
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.get() == &effect; });
    if (found == list.end()) return {};
    auto p = static_cast<std::int64_t>(found - list.begin());
    const std::int64_t step = offset < 0 ? -1 : 1;
    // With offset 0 the loop is not entered, so the run's own effect is the one looked at, even
    // when it is disabled.
    std::int64_t remaining = offset < 0 ? -offset : offset;
    while (remaining > 0) {
        p += step;
        if (p < 0 || p >= static_cast<std::int64_t>(list.size())) return {};
        // A disabled effect is passed without being counted. From A in the list A, B (disabled),
        // C, offset 1 reaches C when skipping and B when not.
        if (skipDisabled && list[static_cast<std::size_t>(p)]->disable) continue;
        --remaining;
    }
    const Effect::EffectBase& reached = *list[static_cast<std::size_t>(p)];
    // Effects of other kinds do count as steps; landing on one gives "" and does not move on to
    // the next script filter.
    if (!dynamic_cast<const Effect::ScriptEffect*>(&reached) || reached.kind != Effect::EffectBase::kFilter) return {};
    return System::wideToUtf8(reached.name);
}

}  // namespace

// Leaves no results on the Lua stack, whichever option is named.
int setoption(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const std::string name = LuaBoundary::checkString(L, 1);
    ScriptPluginInstance& instance = currentInstance();
    if (name == "focus_mode") {
        const std::string mode = LuaBoundary::checkString(L, 2);
        // Each mode only raises its own flag; nothing here lowers either again, and any other text
        // changes nothing.
        if (mode == "fixed_size") instance.getRenderVideoTarget().fixedSize = 1;
        if (mode == "no_resize") instance.getRenderVideoTarget().noResize = 1;
        return 0;
    }
    if (name == "drawtarget" || name == "dst") {
        const std::string target = LuaBoundary::checkString(L, 2);
        if (target == "framebuffer" || target == "frm") {
            // A null drawTarget stands for the frame buffer.
            instance.drawTarget.reset();
            return 0;
        }
        if (target != "tempbuffer" && target != "tmp") throw ScriptError("invalid drawtarget type");
        Render::RenderSection& section = instance.getRenderVideoTarget();
        if (!section.resourceCache) throw std::runtime_error("no resource cache.");
        // A third argument asks for a buffer of a given size, and then width (3) and height (4)
        // are both read.
        if (m.lua_gettop(L) >= 3) {
            const double height = LuaBoundary::checkNumber(L, 4);
            const double width = LuaBoundary::checkNumber(L, 3);
            const double limit = Media::ResourceBuffer::kMaxSize;
            const auto side = [limit](double value) {
                // NaN is caught first because clamp lets it through, and converting NaN or an
                // out-of-range double to an integer is undefined. Fractions are cut: 640.7 gives
                // 640, and 0.5 gives 0, which empties the whole buffer below.
                return std::isnan(value) ? 0u : static_cast<std::uint32_t>(std::clamp(value, 0.0, limit));
            };
            // A size with a zero side (also one from a negative or NaN number) makes an empty buffer that
            // draws leave alone, as they leave an empty object image: no texture can have such a size.
            std::uint32_t w = side(width), h = side(height);
            if (w == 0 || h == 0) w = h = 0;
            instance.drawTarget = section.resourceCache->getBuffer("tempbuffer", w, h);
            const float clear[4] = {0, 0, 0, 0};
            // An empty buffer has no texture to clear. Otherwise the sized form starts fully
            // transparent, while the form without a size below clears nothing.
            if (instance.drawTarget && instance.drawTarget->texture) instance.drawTarget->clear(clear);
        } else {
            // Must use the same key as the getBuffer call above to reach the buffer made there.
            instance.drawTarget = section.resourceCache->find("tempbuffer");
        }
        return 0;
    }
    if (name == "sampler") {
        const std::string sampler = optionalText(m, L, 2);
        Render::RenderSection& section = instance.getRenderVideoTarget();
        // An empty, nil or missing name takes the override off again.
        section.samplerOverride = sampler.empty() ? nullptr : samplerByName(sampler);
        return 0;
    }
    if (name == "blend") {
        Render::RenderSection& section = instance.getRenderVideoTarget();
        std::int32_t mode = 0;
        // A number, also one given as a text ("1"), is the mode itself; any other text names one.
        if (m.lua_isnumber(L, 2)) {
            const double value = LuaBoundary::checkNumber(L, 2);
            // Numbers are cut and held between 0 and kRgbaAdd, so 2.9 gives 2 and -3 gives 0; the
            // invalid-type error below can only come from a text.
            mode = std::isnan(value) ? 0
                                     : static_cast<std::int32_t>(
                                           std::clamp(value, 0.0, static_cast<double>(Effect::BlendModes::kRgbaAdd)));
        } else {
            const std::string text = LuaBoundary::checkString(L, 2);
            // A name with a zero byte in it names no mode (the table compares whole texts).
            mode = text.find('\0') == std::string::npos ? Effect::BlendModes::fromScriptName(text.c_str()) : -1;
            if (mode < 0) throw ScriptError("invalid blend type");
        }
        section.view.setBlendMode(static_cast<std::uint32_t>(mode));
        return 0;
    }
    if (name == "culling" || name == "billboard") {
        // Both reach the drawing under a camera through the object's view.
        const double value = LuaBoundary::checkNumber(L, 2);
        Render::SectionView& view = instance.getRenderVideoTarget().view;
        if (name == "culling") {
            // The switch is an integer: a fraction such as 0.5 is cut to 0 and leaves culling off.
            view.setCullBackFaces(LuaBoundary::saturatingInteger(value) != 0);
        } else {
            // The limit of 1e9 fits a 32-bit integer, which keeps the cast defined; infinities and
            // NaN become 0.
            view.setOrientation(std::isfinite(value) ? static_cast<std::int32_t>(std::clamp(value, -1e9, 1e9)) : 0);
        }
        return 0;
    }
    if (name == "draw_state") {
        // Follows Lua truth: the number 0 counts as true, and only false, nil or a missing
        // argument turn it off.
        instance.drawState = m.lua_toboolean(L, 2) != 0;
        return 0;
    }
    if (name == "camera_param") {
        Effect::CameraParameters& camera = requireCamera(instance).frameParameters();
        // Every key is written: one left out of the table sets its field to 0. A field that is no number is
        // taken as 0 as well and one past any scene is held far out (an infinite roll is none, one past any
        // float whole turns nearer 0), so that the camera every later draw of the frame is seen through
        // stays a number.
        for (const CameraField& field : kCameraFields) {
            LuaBoundary::getField(L, 2, field.key);
            // lua_tonumber answers 0 for a value that is no number, without raising an error, but
            // does convert a numeric text such as "10".
            const double value = m.lua_tonumber(L, -1);
            // Only the roll is held as an angle; the focal distance goes through the position
            // limit like the coordinates.
            const float held = field.scalar == &Effect::CameraParameters::tilt
                                   ? Effect::ControlMath::heldAngle(value)
                                   : Effect::ControlMath::heldPosition(value);
            cameraField(camera, field) = held * field.sign;
            // Keeps the stack level, so that it does not grow by one value per field.
            m.pop(L, 1);
        }
        return 0;
    }
    // Accepted so that scripts naming them run without a log entry; they change nothing.
    if (name == "antialias" || name == "shadow") return 0;
    // An unknown name is only logged and the script runs on, whereas getoption throws.
    System::Log::script(scriptName(instance), "invalid set option name=%s", name);
    return 0;
}

// Each known option pushes exactly one value; an unknown name throws, as there is no value to
// give.
int getoption(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const std::string name = LuaBoundary::checkString(L, 1);
    ScriptPluginInstance& instance = currentInstance();
    if (name == "track_mode") {
        const Effect::EffectItemNumber* item = findTrack(instance, LuaBoundary::checkString(L, 2));
        if (!item) throw ScriptError("invalid track name");
        const Effect::MovementBase* movement = item->movement();
        // The result changes type: the number 0 when the track has no movement or the one with
        // this name, otherwise the movement's name as text. The comparison is by that exact text.
        if (!movement || std::wstring(movement->name) == L"移動無し")
            m.lua_pushnumber(L, 0);
        else
            m.lua_pushstring(L, System::wideToUtf8(movement->name).c_str());
        return 1;
    }
    if (name == "section_num") {
        const Edit::Object* object = instance.section ? instance.section->currentObject.get() : nullptr;
        // One more than the entries held, so an object with 2 entries gives 3; without an object
        // the answer is 1.
        m.lua_pushnumber(L, object ? static_cast<double>(object->sections.size()) + 1 : 1);
        return 1;
    }
    if (name == "multi_object") {
        // A count of 0 answers true as well, not only counts above 1.
        m.lua_pushboolean(L, instance.getRenderVideoTarget().count != 1);
        return 1;
    }
    if (name == "camera_mode") {
        // The same test requireCamera makes, so a script can ask this before "camera_param" and
        // avoid its error.
        m.lua_pushboolean(L, cameraInForce(instance) != nullptr);
        return 1;
    }
    if (name == "camera_param") {
        Effect::CameraParameters& camera = requireCamera(instance).frameParameters();
        m.lua_createtable(L, 0, static_cast<int>(std::size(kCameraFields)));
        for (const CameraField& field : kCameraFields) {
            m.lua_pushnumber(L, static_cast<double>(cameraField(camera, field) * field.sign));
            // Pops the number and stores it in the table just beneath, which leaves the table on
            // top for the return.
            m.lua_setfield(L, -2, field.key);
        }
        return 1;
    }
    if (name == "gui") {
        Render::RenderSection& target = instance.getRenderVideoTarget();
        bool shown = target.anchorList != nullptr;
        const Edit::Object* object = instance.section ? instance.section->currentObject.get() : nullptr;
        const Edit::Scene* scene = instance.section ? instance.section->scene : nullptr;
        // The order matters: the null tests on object and scene must come before the scene is
        // asked for its focus object.
        shown = shown && object && scene && scene->getFocusObject().get() == object;
        shown = shown && !instance.getEffect().displayLock;
        m.lua_pushboolean(L, shown);
        return 1;
    }
    if (name == "script_name") {
        const double given = m.lua_gettop(L) >= 2 ? LuaBoundary::checkNumber(L, 2) : 0;
        // An offset beyond any effect list only walks off it.
        const std::int64_t offset = std::isnan(given) ? 0 : static_cast<std::int64_t>(std::clamp(given, -1e9, 1e9));
        const bool skip = m.lua_gettop(L) >= 3 && m.lua_toboolean(L, 3);
        m.lua_pushstring(L, scriptNameAt(instance, offset, skip).c_str());
        return 1;
    }
    throw ScriptError("invalid get option name");
}

}  // namespace Plugin::ScriptOptionApi
