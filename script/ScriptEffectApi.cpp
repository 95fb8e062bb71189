#include "script/ScriptEffectApi.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectService.h"
#include "effects/ScriptPlugin.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "script/LuaBoundary.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "script/ScriptLimits.h"
#include "script/ScriptVariables.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin::ScriptEffectApi {

namespace {

using Lua::lua_State;
using ScriptApiSupport::currentInstance;
using ScriptApiSupport::scriptName;

using ScriptApiSupport::readPlacement;
using ScriptApiSupport::usable;

// The section's values (size, index, placement) written into obj again.
void setObjectVariables(ScriptPluginInstance& instance) {
    if (auto* lua = dynamic_cast<LuaInstance*>(&instance)) ScriptVariables::writeObjectVariables(*lua);
    instance.clearPixelCache();
}

void setParameter(const LuaModule& m, lua_State* L, int keyIndex, Effect::EffectBase& filter,
                  const ScriptPluginInstance& instance, const std::string& effectName) {
    const std::string key = LuaBoundary::checkString(L, keyIndex);
    const bool number = m.lua_type(L, keyIndex + 1) == Lua::LUA_TNUMBER;
    const bool numeric = m.lua_isnumber(L, keyIndex + 1) != 0;
    const std::string value = LuaBoundary::checkString(L, keyIndex + 1);
    const auto refuse = [&] {
        System::Log::script(scriptName(instance), "invalid filter effect param. effect=%s param=%s", effectName, key);
    };
    Effect::EffectItem* item = filter.findItem(System::utf8ToWide(key));
    Effect::EffectItem* old = item ? nullptr : Effect::findOldItem(filter, key);
    if (!item && !old) {
        refuse();
        return;
    }
    // A value the item cannot read (text where it wants a number) is refused as an unknown key is: the
    // item keeps what it held and the call goes on, rather than the run ending on the parser's message.
    try {
        if (old)
            old->fromTxoString(value, key, filter.name, numeric);
        else if (number)
            item->fromNumber(value);
        else
            item->fromString(value);
    } catch (const std::exception&) {
        refuse();
    }
}

}  // namespace

int effect(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    Render::RenderSection& section = instance.getRenderVideoTarget();
    if (!usable(instance.objectImage.get())) return 0;
    const int top = m.lua_gettop(L);
    if (top == 0) {
        if (section.filterObjectMode) return 0;
        readPlacement(instance);
        Effect::EffectBase& self = instance.getEffect();
        instance.objectImage = section.filterBuffer(std::move(instance.objectImage), &self, nullptr);
        setObjectVariables(instance);
        return 0;
    }
    const std::string name = LuaBoundary::checkString(L, 1);
    Effect::EffectService* registry = Effect::EffectService::instance();
    std::shared_ptr<Effect::EffectBase> filter = registry ? registry->createEffect(System::utf8ToWide(name)) : nullptr;
    if (!filter || filter->kind != Effect::EffectBase::kFilter ||
        (filter->media != Effect::EffectBase::kVideo && filter->media != Effect::EffectBase::kVideoAudio)) {
        System::Log::script(scriptName(instance), "invalid filter effect. effect=%s", name);
        return 0;
    }
    for (int key = 2; key + 1 <= top; key += 2) setParameter(m, L, key, *filter, instance, name);
    readPlacement(instance);
    const std::uint8_t savedMode = section.filterObjectMode;
    section.filterObjectMode = 0;
    std::unique_ptr<Media::ResourceBuffer> out;
    try {
        filter->filterVideo(out, section, std::move(instance.objectImage));
    } catch (...) {
        section.filterObjectMode = savedMode;
        throw;
    }
    section.filterObjectMode = savedMode;
    instance.objectImage = std::move(out);
    setObjectVariables(instance);
    return 0;
}

int multiobject(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    const double requested = LuaBoundary::checkNumber(L, 1);
    LuaBoundary::checkType(L, 2, Lua::LUA_TFUNCTION);
    // A NaN count (0/0 in a script) draws no copy rather than converting undefined.
    const std::int32_t count = LuaBoundary::saturatingInt32(requested);
    // A run without a render section (a movement run) is refused by the target lookup, before the
    // placement is read back into the section it does not have.
    Render::RenderSection& section = instance.getRenderVideoTarget();
    readPlacement(instance);
    const std::int32_t index0 = section.individualIndex;
    const std::int32_t count0 = section.count;
    struct Restore {
        Render::RenderSection& section;
        std::int32_t index, count;
        ~Restore() {
            section.individualIndex = index;
            section.count = count;
        }
    } restore{section, index0, count0};
    if (count >= 1) {
        // Index and count are 32-bit numbers that wrap: copies of copies may go past their range.
        const auto wrapped = [](std::uint32_t value) { return static_cast<std::int32_t>(value); };
        section.count = wrapped(static_cast<std::uint32_t>(count0) * static_cast<std::uint32_t>(count));
        section.individualIndex = wrapped(static_cast<std::uint32_t>(index0) * static_cast<std::uint32_t>(count));
        Effect::EffectBase& self = instance.getEffect();
        for (std::int32_t k = 0; k < count; ++k) {
            // The function may be one of the engine's own, which runs no instruction the run's hook counts:
            // the copies themselves must meet the run's bounds.
            if (const char* limit = ScriptLimits::limitReached()) throw LuaBoundary::ScriptError(limit);
            setObjectVariables(instance);
            // A protected call, as a run calls its script (the memory bound holds inside): an error of the
            // function must not jump over this frame's objects. Its value stays on the stack and is raised
            // as it is once they are gone, so the script sees the function's own error.
            m.lua_pushvalue(L, 2);
            int result = 0;
            {
                ScriptLimits::ProtectedCall refusable(m, L);
                result = m.lua_pcall(L, 0, 0, 0);
            }
            if (result != Lua::LUA_OK) throw LuaBoundary::PendingError{};
            readPlacement(instance);
            Render::RenderSection copy = section;
            instance.objectImage = copy.filterBuffer(std::move(instance.objectImage), &self, &section);
            if (usable(instance.objectImage.get())) instance.outputToFrame(copy, instance.objectImage->clone());
            section.individualIndex = wrapped(static_cast<std::uint32_t>(section.individualIndex) + 1u);
        }
    }
    section.individualIndex = index0;
    section.count = count0;
    instance.drawState = true;
    setObjectVariables(instance);
    return 0;
}

}  // namespace Plugin::ScriptEffectApi
