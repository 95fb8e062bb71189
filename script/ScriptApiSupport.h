#pragma once
// What the API functions share about the run that called them: the run context, the name its log lines
// carry, and how a replaced object image shows in obj.w and obj.h at once. Only under the script lock.

#include <cstdint>
#include <memory>
#include <string>

namespace Effect {
class EffectItemNumber;
}
namespace Media {
class ResourceBuffer;
}
namespace Platform::Gpu {
class SamplerState;
}
namespace Render {
class ResourceCache;
}
namespace Plugin {
class ScriptPluginInstance;
}

namespace Plugin::ScriptApiSupport {

// The current run context; throws "no script run." outside a run.
ScriptPluginInstance& currentInstance();
// The script's name (the place of its log lines); empty when the run has no source.
const std::wstring& scriptName(const ScriptPluginInstance& instance);
// Whether the image can be drawn or read: there, with a texture and a size of at least one pixel.
bool usable(const Media::ResourceBuffer* image);
// The placement the script has set in obj (ox ... alpha) written into the run's section.
void readPlacement(ScriptPluginInstance& instance);
// After the object image was replaced: obj.w and obj.h written again from it.
void refreshObjectSize(ScriptPluginInstance& instance);
// After the object image was replaced: the placement the script has set so far goes into the section and
// every object field is written again from it, so obj shows the new size at once (and zoom and aspect
// folded into the scales, as after any other call that changes the object); the pixel cache is emptied.
void objectReplaced(ScriptPluginInstance& instance);

// The key of a track in the script's variable table: "track" and the name for a name that begins with a
// digit ("0" is "track0"), "@local " and the name for any other.
std::string trackKey(const std::string& name);
// The number item under the key in the variable table of the run's script effect; null when the run has no
// script effect (a movement) or the key names no number item.
Effect::EffectItemNumber* findTrackItem(const ScriptPluginInstance& instance, const std::string& key);

// The shared sampler state that scripts name "clip", "clamp", "loop", "mirror" or "dot"; any other name
// raises "invalid shader sampler type".
std::shared_ptr<Platform::Gpu::SamplerState> samplerByName(const std::string& name);

// A buffer name with its short forms spelt out ("obj", "frm", "tmp").
std::string bufferName(const std::string& name);
// "tempbuffer" or a named cache buffer ("cache:...").
bool isTemporaryBuffer(const std::string& name);

// The temporary buffer of the name ("tempbuffer", "cache:...") at width × height, kept or made anew; a
// draw target on the temporary buffer follows it when it is made anew, so later draws reach it.
std::shared_ptr<Media::ResourceBuffer> temporaryBuffer(ScriptPluginInstance& instance, Render::ResourceCache& cache,
                                                       const std::string& name, std::uint32_t width,
                                                       std::uint32_t height);
// The buffer put into the cache under the name (the same following of the draw target).
void putTemporaryBuffer(ScriptPluginInstance& instance, Render::ResourceCache& cache, const std::string& name,
                        std::shared_ptr<Media::ResourceBuffer> buffer);

}  // namespace Plugin::ScriptApiSupport

namespace Plugin::ScriptApiSupport {

// A script path with "\" read as "/", put behind the script's folder and a "/" (the script_path of
// obj.getinfo) unless it is absolute (begins with "/" or "\", or has a drive form such as "C:\").
std::wstring resolveScriptPath(const ScriptPluginInstance& instance, const std::wstring& path);

}  // namespace Plugin::ScriptApiSupport
