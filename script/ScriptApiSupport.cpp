/*
 * Gives the script API functions their shared view of the running script: its context, track
 * items, object image, named buffers and file paths. The calls start from currentInstance(), which
 * reads the run from the script lock's globals, and pass that instance to the other helpers.
 * Buffer names are first spelt out by bufferName(), then tested by isTemporaryBuffer() and fetched
 * or stored in the cache, with the instance's draw target kept in step. After an image is
 * replaced, objectReplaced() brings the obj table, the section and the pixel cache back into
 * agreement.
 */
#include "script/ScriptApiSupport.h"

#include <stdexcept>
#include <utility>

#include "effect/EffectItemNumber.h"
#include "effects/ScriptEffect.h"
#include "effects/ScriptLock.h"
#include "effects/ScriptPlugin.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/SamplerStateList.h"
#include "render/ResourceCache.h"
#include "script/LuaBoundary.h"
#include "script/LuaInstance.h"
#include "script/ScriptVariables.h"

namespace Plugin::ScriptApiSupport {

ScriptPluginInstance& currentInstance() {
    ScriptPluginInstance* instance = ScriptLock::globals().currentInstance;
    if (!instance) throw std::runtime_error("no script run.");
    return *instance;
}

const std::wstring& scriptName(const ScriptPluginInstance& instance) {
    // Static, so the returned reference stays valid when there is no source to refer to.
    static const std::wstring none;
    return instance.scriptSource ? instance.scriptSource->name : none;
}

std::string trackKey(const std::string& name) {
    // Only the first character decides: "2nd" gives "track2nd", while an empty name gives "@local
    // " with nothing behind it.
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') return "track" + name;
    return "@local " + name;
}

Effect::EffectItemNumber* findTrackItem(const ScriptPluginInstance& instance, const std::string& key) {
    const auto* script = dynamic_cast<const Effect::ScriptEffect*>(&instance.getEffect());
    if (!script) return nullptr;
    Effect::EffectItem* item = script->findVariable(key);
    // The type is compared before to<>, so a variable of another kind gives null instead of a
    // wrong cast.
    if (!item || item->type != Effect::EffectItemNumber::kType) return nullptr;
    return &item->to<Effect::EffectItemNumber>();
}

bool usable(const Media::ResourceBuffer* image) {
    return image && image->texture && image->width > 0 && image->height > 0;
}

void readPlacement(ScriptPluginInstance& instance) {
    // An instance that is not a LuaInstance is left as it is, without an error.
    if (auto* lua = dynamic_cast<LuaInstance*>(&instance)) ScriptVariables::readAfterRun(*lua);
}

void refreshObjectSize(ScriptPluginInstance& instance) {
    auto* lua = dynamic_cast<LuaInstance*>(&instance);
    if (!lua) return;
    LuaInstance::VariableAccessSection access(*lua);
    // Without an object image both sizes become 0.
    lua->setFieldNumber("w", instance.objectImage ? instance.objectImage->width : 0);
    lua->setFieldNumber("h", instance.objectImage ? instance.objectImage->height : 0);
}

// The placement has to be read before the object variables are written, or the write would replace
// what the script has set in obj with the section's older values.
void objectReplaced(ScriptPluginInstance& instance) {
    refreshObjectSize(instance);
    readPlacement(instance);
    if (auto* lua = dynamic_cast<LuaInstance*>(&instance)) ScriptVariables::writeObjectVariables(*lua);
    instance.clearPixelCache();
}

std::shared_ptr<Platform::Gpu::SamplerState> samplerByName(const std::string& name) {
    const int index = Shader::SamplerStateList::findScriptName(name);
    // Tested before the cast below, which would turn a negative index into a huge one.
    if (index < 0) throw LuaBoundary::ScriptError("invalid shader sampler type");
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (!d3d.samplerStates) throw std::runtime_error("no sampler states.");
    return d3d.samplerStates->get(static_cast<std::size_t>(index));
}

std::string bufferName(const std::string& name) {
    if (name == "obj") return "object";
    if (name == "frm") return "framebuffer";
    if (name == "tmp") return "tempbuffer";
    return name;
}

// Expects the long form: "tmp" is false until bufferName() has spelt it out. rfind at position 0
// matches a prefix only, so "cache:a" passes and "mycache:a" does not.
bool isTemporaryBuffer(const std::string& name) { return name == "tempbuffer" || name.rfind("cache:", 0) == 0; }

namespace {

// The draw target is the temporary buffer as it was when the script chose it: a buffer made anew under
// that name takes its place.
void followDrawTarget(ScriptPluginInstance& instance, const std::string& name,
                      const std::shared_ptr<Media::ResourceBuffer>& buffer) {
    // A null draw target stays null, as obj.draw and obj.drawpoly take that to mean drawing
    // through the object's output.
    if (name == "tempbuffer" && instance.drawTarget && instance.drawTarget != buffer) instance.drawTarget = buffer;
}

}  // namespace

std::shared_ptr<Media::ResourceBuffer> temporaryBuffer(ScriptPluginInstance& instance, Render::ResourceCache& cache,
                                                       const std::string& name, std::uint32_t width,
                                                       std::uint32_t height) {
    std::shared_ptr<Media::ResourceBuffer> buffer = cache.getBuffer(name, width, height);
    followDrawTarget(instance, name, buffer);
    return buffer;
}

void putTemporaryBuffer(ScriptPluginInstance& instance, Render::ResourceCache& cache, const std::string& name,
                        std::shared_ptr<Media::ResourceBuffer> buffer) {
    // This and the pixel count come before the insert, which moves the buffer away. The buffer
    // must not be null.
    followDrawTarget(instance, name, buffer);
    // Widened before multiplying: 65536 × 65536 would wrap to 0 in 32 bits.
    const std::int64_t pixels = static_cast<std::int64_t>(buffer->width) * static_cast<std::int64_t>(buffer->height);
    cache.insert(name, std::move(buffer), pixels);
}

}  // namespace Plugin::ScriptApiSupport

namespace Plugin::ScriptApiSupport {

std::wstring resolveScriptPath(const ScriptPluginInstance& instance, const std::wstring& path) {
    std::wstring result = path;
    // Judged on the path as given, so both kinds of slash are tested. "C:a.png" has no slash after
    // the colon and counts as relative.
    const bool absolute = (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) ||
                          path.find(L":\\") != std::wstring::npos || path.find(L":/") != std::wstring::npos;
    for (wchar_t& c : result)
        if (c == L'\\') c = L'/';
    if (absolute) return result;
    // Behind the folder and a separator, as script_path gives them: a script without a folder of its own
    // (project text) looks under "/", never wherever the program happened to be started.
    std::wstring folder = instance.scriptSource ? instance.scriptSource->folder : std::wstring();
    for (wchar_t& c : folder)
        if (c == L'\\') c = L'/';
    // Folder "C:\fx" with "img\a.png" gives "C:/fx/img/a.png"; a folder that already ends in a
    // slash gets no second one.
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    return folder + result;
}

}  // namespace Plugin::ScriptApiSupport
