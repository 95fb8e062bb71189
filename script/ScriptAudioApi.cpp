#include "script/ScriptAudioApi.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "edit/Scene.h"
#include "effects/ScriptLock.h"
#include "effects/ScriptPlugin.h"
#include "media/AudioBuffer.h"
#include "render/AudioCache.h"
#include "render/CacheService.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderSection.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "system/Utf8.h"

namespace Plugin::ScriptAudioApi {

namespace {

using Lua::lua_State;

constexpr std::uint32_t kMaxBands = 1024;

bool endsWith(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// The scene's mix of the frame. The audio walk that fills it may run a movement script, which needs the
// script lock: the wait gives it up and takes it back (the edit lock it keeps, as the fill never needs it).
std::unique_ptr<Media::AudioBuffer> sceneMix(Render::RenderSection& section) {
    if (!section.audioWorker || !section.scene) return nullptr;
    std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer> mix =
        section.audioWorker->requestPreInputBuffer(*section.scene, section.frame);
    if (!mix) return nullptr;
    {
        ScriptLockRelease release;
        mix->wait();
    }
    if (mix->samples == 0) return nullptr;
    return mix->clone();
}

std::unique_ptr<Media::AudioBuffer> fileSound(const ScriptPluginInstance& instance, Render::RenderSection& section,
                                              const std::string& source) {
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (!caches) return nullptr;
    const std::wstring path = ScriptApiSupport::resolveScriptPath(instance, System::utf8ToWide(source));
    const Render::AudioSampleRange range = Render::RenderSection::getAudioSampleRange(section);
    if (range.sampleRate == 0 || range.sampleCount == 0 || range.objectOffset < 0) return nullptr;
    const Cache::AudioCache::Range where{static_cast<std::uint64_t>(range.objectOffset), range.sampleRate};
    // The cache reads the file from the object's start, at its own speed.
    return caches->audio.readAudio(path, 0, where, range.sampleCount, 0.0, 1.0);
}

}  // namespace

int getaudio(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = ScriptApiSupport::currentInstance();
    // Values go into a given table, or into a new one for nil; anything else cannot hold them.
    const bool intoTable = m.lua_type(L, 1) > Lua::LUA_TNIL;
    if (intoTable) LuaBoundary::checkType(L, 1, Lua::LUA_TTABLE);
    const std::string source = LuaBoundary::checkString(L, 2);
    std::string type = LuaBoundary::checkString(L, 3);
    // An integer, so that a NaN (read as 0) asks for nothing as a size below 1 does.
    std::int64_t size = 65536;
    if (m.lua_gettop(L) >= 4 && m.lua_type(L, 4) != Lua::LUA_TNIL) size = LuaBoundary::checkInteger(L, 4);
    if (size < 1) return 0;
    Render::RenderSection* section = instance.section ? instance.section : instance.videoTarget;
    if (!section) return 0;
    std::unique_ptr<Media::AudioBuffer> sound =
        source == "audiobuffer" ? sceneMix(*section) : fileSound(instance, *section, source);
    if (!sound) return 0;
    if (sound->channels != 2) {
        // A mono source counts as both channels.
        auto stereo = std::make_unique<Media::AudioBuffer>();
        stereo->allocate(sound->samples, 2);
        stereo->clear();
        stereo->copyFrom(0, *sound, 0, sound->samples);
        sound = std::move(stereo);
    }
    if (endsWith(type, ".l") || endsWith(type, ".r")) {
        const bool left = endsWith(type, ".l");
        float* cleared = sound->getChannel(left ? 1 : 0);
        std::fill(cleared, cleared + sound->samples, 0.0f);
        type.resize(type.size() - 2);
    }
    std::vector<float> values;
    if (type == "spectrum") {
        values = Media::AudioBuffer::analyzeSpectrum(
            *sound, static_cast<std::uint32_t>(std::min<std::int64_t>(size, kMaxBands)));
    } else if (type == "fourier") {
        values = Media::AudioBuffer::analyzeFourier(*sound);
    } else {
        const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(size, sound->samples));
        const float* l = sound->getChannel(0);
        const float* r = sound->getChannel(1);
        values.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) values[i] = (l[i] + r[i]) * 32768.0f;
    }
    const auto n = static_cast<int>(values.size());
    const double rate = section->scene ? section->scene->audioRate : 0;
    if (!intoTable) m.lua_createtable(L, n, 0);
    const int table = intoTable ? 1 : m.lua_gettop(L);
    for (int i = 0; i < n; ++i) {
        m.lua_pushnumber(L, values[static_cast<std::size_t>(i)]);
        m.lua_rawseti(L, table, i + 1);
    }
    m.lua_pushnumber(L, n);
    m.lua_pushnumber(L, rate);
    if (intoTable) return 2;
    m.lua_pushvalue(L, table);
    return 3;
}

}  // namespace Plugin::ScriptAudioApi
