/*
 * Gives Lua scripts GPU work on named buffers: copying, clearing, and running pixel or compute
 * shaders on the object image, temporary buffers and the frame. Names are resolved first, to
 * buffers owned by the script instance, the section's resource cache or its view target, and
 * script mistakes end in ScriptError. The shader calls gather outputs, inputs and constants, bind
 * them to the device context, draw or dispatch, then unbind them so that a later run may use the
 * same buffers the other way round. The instance's cached pixels are shared state: code that
 * overwrites the buffer they came from must drop them.
 */
#include "script/ScriptShaderApi.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "effect/EffectService.h"
#include "effects/ScriptEffect.h"
#include "effects/ScriptPlugin.h"
#include "media/ComputeShader.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/ShaderBufferInstance.h"
#include "media/pipeline/BlendStateList.h"
#include "media/resource/ResourceService.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"
#include "render/VramCache.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin::ScriptShaderApi {

namespace {

using Lua::lua_State;
using LuaBoundary::ScriptError;
using ScriptApiSupport::currentInstance;
using ScriptApiSupport::samplerByName;
using ScriptApiSupport::scriptName;

// Index handed to builtinPixelShader for the shader copybuffer draws its copies with.
constexpr std::uint32_t kCopyShader = 2;
// Thread groups along one axis of a compute dispatch.
constexpr std::uint32_t kMaxThreadGroups = 65535;

using ScriptApiSupport::bufferName;
using ScriptApiSupport::isTemporaryBuffer;

// For callers that cannot go on without a cache. BufferList tests section.resourceCache itself
// instead, so there a missing cache only makes the name unknown.
Render::ResourceCache& resourceCache(Render::RenderSection& section) {
    if (!section.resourceCache) throw std::runtime_error("no resource cache.");
    return *section.resourceCache;
}

// Null unless the target has a texture and a non-zero size. Callers treat null as "no frame":
// copybuffer returns false, clearbuffer does nothing, and a BufferList logs the name as invalid.
Media::RenderBuffer* frameOf(Render::RenderSection& section) {
    Media::RenderBuffer* frame = section.view.target;
    return frame && frame->texture && frame->width > 0 && frame->height > 0 ? frame : nullptr;
}

using ScriptApiSupport::usable;

// The name must start with "image:", which substr(6) cuts off: "image:a.png" resolves the path
// "a.png". The caller checks the prefix. Null covers a missing cache service, an image that was
// not found and an image with no pixels.
std::shared_ptr<Media::ResourceBuffer> loadImage(ScriptPluginInstance& instance, const std::string& name) {
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (!caches) return nullptr;
    const std::wstring path = ScriptApiSupport::resolveScriptPath(instance, System::utf8ToWide(name.substr(6)));
    const std::shared_ptr<Media::ImageBuffer> image = caches->image.getImageFile(path);
    if (!image || image->width == 0 || image->height == 0) return nullptr;
    return Cache::VramCache::makeResourceBuffer(*image, Media::ConvertOptions{});
}

// The frame keeps its own size, whereas the object and temporary buffers take the size of what is
// copied into them. A 1280x720 source for a 1920x1080 frame is therefore an error, not a stretch.
void checkSameSize(const Media::RenderBuffer& frame, const Media::ResourceBuffer& source) {
    if (frame.width != source.width || frame.height != source.height) throw ScriptError("different buffer size");
}

// One shader run's buffers, by the names of a Lua argument (nil, a name or a table of names). The random
// texture is shared by every effect: it is read, never written, so as an output it names no buffer.
class BufferList {
public:
    // The role only decides whether "random" is accepted.
    enum class Role { inputs, outputs };
    // The index must be absolute: lua_next keeps a key and a value on the stack, so a negative
    // index would point elsewhere during the loop. Nil or a missing argument leaves the list
    // empty, and the caller decides whether that is allowed.
    BufferList(const LuaModule& m, lua_State* L, int index, ScriptPluginInstance& instance, Role role) : role_(role) {
        const int type = m.lua_type(L, index);
        if (type == Lua::LUA_TNONE || type == Lua::LUA_TNIL) return;
        if (type == Lua::LUA_TTABLE) {
            m.lua_pushnil(L);
            while (m.lua_next(L, index) != 0) {
                // A number names a buffer by its text, as it does outside a table; converting the value (not
                // the key) keeps the traversal intact.
                std::size_t length = 0;
                const char* text = m.lua_isstring(L, -1) ? m.lua_tolstring(L, -1, &length) : nullptr;
                // The text belongs to the Lua value, so it is copied into a string before the pop
                // releases that value. The explicit length keeps embedded zero bytes.
                add(instance, text ? std::optional<std::string>(std::in_place, text, length) : std::nullopt);
                // Removes the value only; lua_next needs the key left on top to find the next
                // entry.
                m.pop(L, 1);
            }
            return;
        }
        add(instance, LuaBoundary::checkString(L, index));
    }
    // The position here becomes the shader slot. Names that fail are skipped without leaving a
    // gap: if the second of three visited entries is invalid, the third gets slot 1.
    std::vector<std::unique_ptr<Media::ShaderBufferInstance>> buffers;

private:
    // A value that is no name at all (a boolean, a table) is logged as "unknown"; an empty text is a name
    // like any other and is logged as it stands.
    void add(ScriptPluginInstance& instance, const std::optional<std::string>& name) {
        // A bad name is logged and does not throw by itself; the run fails only if the shader call
        // then finds too few outputs.
        if (name && addKnown(instance, *name)) return;
        System::Log::script(scriptName(instance), "invalid buffer type. name=%s",
                            name ? *name : std::string("unknown"));
    }
    // False means either an unknown name or a known one whose buffer is not usable now, such as
    // "object" before there is an image. Both are logged alike by add.
    bool addKnown(ScriptPluginInstance& instance, const std::string& name) {
        if (name == "object") {
            if (usable(instance.objectImage.get())) {
                buffers.push_back(std::make_unique<Media::ShaderResourceBuffer>(*instance.objectImage));
                return true;
            }
        } else if (isTemporaryBuffer(name)) {
            Render::RenderSection& section = instance.getRenderVideoTarget();
            if (section.resourceCache) {
                if (std::shared_ptr<Media::ResourceBuffer> found = section.resourceCache->find(name);
                    usable(found.get())) {
                    // The wrapper is built from a plain reference, so the shared pointer is kept
                    // here to hold the buffer even if the cache replaces its entry meanwhile.
                    held_.push_back(found);
                    buffers.push_back(std::make_unique<Media::ShaderResourceBuffer>(*found));
                    return true;
                }
            }
        } else if (name == "framebuffer") {
            if (Media::RenderBuffer* frame = frameOf(instance.getRenderVideoTarget())) {
                buffers.push_back(std::make_unique<Media::ShaderRenderBuffer>(*frame));
                return true;
            }
        } else if (name == "random" && role_ == Role::inputs) {
            if (Resource::ResourceService* resources = Resource::ResourceService::instance()) {
                if (std::shared_ptr<Media::ResourceBuffer> random = resources->randomTexture.get();
                    usable(random.get())) {
                    held_.push_back(random);
                    buffers.push_back(std::make_unique<Media::ShaderResourceBuffer>(*random));
                    return true;
                }
            }
        }
        return false;
    }
    Role role_;
    // Owners of the temporary and random buffers in the list. The object image and the frame are
    // not held, as the instance and the section own them.
    std::vector<std::shared_ptr<Media::ResourceBuffer>> held_;
};

// The constants of a shader run: every value of the table as a float, padded to whole registers.
bool makeConstants(const LuaModule& m, lua_State* L, int index, Media::ConstantBufferCommon& out) {
    // Anything but a table means a run without constants. As in BufferList, the index must be
    // absolute because the loop below pushes onto the stack.
    if (m.lua_type(L, index) != Lua::LUA_TTABLE) return false;
    std::vector<float> values;
    m.lua_pushnil(L);
    while (m.lua_next(L, index) != 0) {
        values.push_back(static_cast<float>(LuaBoundary::checkNumber(L, m.lua_gettop(L))));
        m.pop(L, 1);
    }
    // An empty table counts as no constants, which avoids creating a buffer of zero bytes.
    if (values.empty()) return false;
    // Direct3D constant buffers are sized in registers of four floats (16 bytes). Five values give
    // (5 + 3) / 4 * 4 = 8, so three zeros are appended; four values stay four.
    values.resize((values.size() + 3) / 4 * 4, 0.0f);
    Media::ConstantBufferCommon::create(out, values.data(), static_cast<std::uint32_t>(values.size() * sizeof(float)));
    return true;
}

std::shared_ptr<Platform::Gpu::BlendState> blendByName(const std::string& name) {
    // A negative index means the name is unknown and is the script's error; a missing state list
    // is the host's, hence the different exception type.
    const int index = Shader::BlendStateList::findScriptName(name);
    if (index < 0) throw ScriptError("invalid shader blend mode");
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    if (!d3d.blendStates) throw std::runtime_error("no blend states.");
    return d3d.blendStates->get(static_cast<std::size_t>(index));
}

// A shader of the running script, or of another registered script effect for "name@effect". The effect
// made for the look-up is kept while its shader is used.
template <typename Shader>
Shader* findShader(ScriptPluginInstance& instance, const std::string& text,
                   Shader* (Effect::ScriptEffect::CommonResource::*get)(const char*),
                   std::shared_ptr<Effect::EffectBase>& keep) {
    // Splits at the first '@': "blur@Glow" looks for "blur" in the effect "Glow". With "blur@" the
    // name is still qualified but the effect is empty, so it fails instead of falling back to the
    // running script.
    std::string name = text;
    std::string effectName;
    bool qualified = false;
    if (const std::size_t at = text.find('@'); at != std::string::npos) {
        name = text.substr(0, at);
        effectName = text.substr(at + 1);
        qualified = true;
    }
    // The shader name ends at its first control character, so "blur" followed by a line break
    // still finds "blur". The effect name is not cut.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) < 0x20) {
            name.resize(i);
            break;
        }
    Shader* found = nullptr;
    if (!name.empty()) {
        Effect::ScriptEffect* script = nullptr;
        if (!qualified) {
            script = dynamic_cast<Effect::ScriptEffect*>(&instance.getEffect());
        } else if (!effectName.empty()) {
            if (Effect::EffectService* registry = Effect::EffectService::instance()) {
                // The shader found below belongs to this effect's resource, so the caller must let
                // keep live as long as it uses the returned pointer.
                keep = registry->createEffect(System::utf8ToWide(effectName));
                script = dynamic_cast<Effect::ScriptEffect*>(keep.get());
            }
        }
        // The member pointer selects the pixel or the compute look-up. An effect that is no
        // ScriptEffect leaves script null and ends in the same error as an unknown shader.
        if (script && script->resource) found = (script->resource.get()->*get)(name.c_str());
    }
    if (!found) throw ScriptError("invalid shader name");
    return found;
}

// pixelData identifies the buffer the cached pixels were read from. Once a shader writes to that
// buffer the cached copy would be stale, so it is dropped before the run.
void clearIfWritten(ScriptPluginInstance& instance, const Media::ShaderBufferInstance& output) {
    if (instance.pixelData && instance.pixelData == output.buffer()) instance.clearPixelCache();
}

// The frame's pixel cache is keyed by the RenderBuffer, an object image's by its ResourceBuffer: the
// identities the shader buffers report.
bool aliases(const Media::ShaderBufferInstance& input,
             const std::vector<std::unique_ptr<Media::ShaderBufferInstance>>& outputs) {
    // Compares buffer identities, not names. computeshader uses the answer to read from a copy,
    // since Direct3D does not let one resource be bound for reading and for unordered access at
    // once.
    for (const auto& output : outputs)
        if (output->buffer() == input.buffer()) return true;
    return false;
}

}  // namespace

// Lua arguments are the destination, then the source. Returns true when copied and false when the
// source or the frame is not available; unsupported names or pairs raise an error. Frame and image
// sources finish in their own branches, while the object and temporary buffers share the code at
// the end through from.
int copybuffer(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    const std::string destination = bufferName(LuaBoundary::checkString(L, 1));
    const std::string source = bufferName(LuaBoundary::checkString(L, 2));
    ScriptPluginInstance& instance = currentInstance();
    Render::RenderSection& section = instance.getRenderVideoTarget();
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Media::PixelShader& copy = d3d.builtinPixelShader(kCopyShader);
    const bool toObject = destination == "object";
    const bool toTemporary = isTemporaryBuffer(destination);
    const bool toFrame = destination == "framebuffer";
    // The destination is checked before any buffer changes. An "image:" name is valid only as a
    // source.
    if (!toObject && !toTemporary && !toFrame) throw ScriptError("invalid buffer type");
    auto result = [&](bool copied) {
        m.lua_pushboolean(L, copied);
        return 1;
    };
    if (source == "framebuffer") {
        Media::RenderBuffer* frame = frameOf(section);
        if (toFrame) throw ScriptError("invalid buffer type");
        if (!frame) return result(false);
        if (toObject) {
            instance.objectImage = frame->copyToResource(true);
            // Assigning objectImage is followed by objectReplaced throughout these functions; keep
            // the pair together when adding another path.
            ScriptApiSupport::objectReplaced(instance);
        } else {
            auto buffer = ScriptApiSupport::temporaryBuffer(instance, resourceCache(section), destination, frame->width,
                                                            frame->height);
            copy.drawRenderToResource(*buffer, *frame);
        }
        return result(true);
    }
    // held owns a temporary or image source for the length of the copy. For "object" it stays
    // empty, because the instance owns that buffer and from merely points to it.
    std::shared_ptr<Media::ResourceBuffer> held;
    Media::ResourceBuffer* from = nullptr;
    if (source == "object") {
        if (toObject) throw ScriptError("invalid buffer type");
        if (!usable(instance.objectImage.get())) return result(false);
        from = instance.objectImage.get();
    } else if (isTemporaryBuffer(source)) {
        held = resourceCache(section).find(source);
        if (!usable(held.get())) return result(false);
        from = held.get();
    } else if (source.rfind("image:", 0) == 0) {
        if (toFrame) throw ScriptError("invalid buffer type");
        held = loadImage(instance, source);
        if (!held) return result(false);
        if (toTemporary) {
            // The loaded buffer itself becomes the temporary one, without a draw; the object
            // branch below takes a clone.
            ScriptApiSupport::putTemporaryBuffer(instance, resourceCache(section), destination, held);
        } else {
            instance.objectImage = held->clone();
            ScriptApiSupport::objectReplaced(instance);
        }
        return result(true);
    } else {
        throw ScriptError("invalid buffer type");
    }
    if (toObject) {
        // from cannot be the object image here, since object to object was refused above, so the
        // assignment does not destroy its own source.
        instance.objectImage = from->clone();
        ScriptApiSupport::objectReplaced(instance);
    } else if (toTemporary) {
        // Copying a temporary buffer onto itself needs no draw and still returns true, provided
        // the buffer was found above.
        if (source != destination) {
            auto buffer = ScriptApiSupport::temporaryBuffer(instance, resourceCache(section), destination, from->width,
                                                            from->height);
            copy.drawNoConstant(*buffer, *from, nullptr);
        }
    } else {
        Media::RenderBuffer* frame = frameOf(section);
        if (!frame) return result(false);
        checkSameSize(*frame, *from);
        copy.drawToRenderNoConstant(*frame, *from);
        if (instance.pixelData == frame) instance.clearPixelCache();
    }
    return result(true);
}

// Arguments are the name, an optional width and height, and an optional colour. Three or more
// arguments mean a size is given, which moves the colour from position 2 to 4: ("object",
// 0xff0000) clears the image in place, ("object", 100, 50, 0xff0000) makes a new 100x50 one.
int clearbuffer(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    // Only obj.copybuffer takes the short names: here "obj", "tmp" and "frm" are names of no buffer.
    const std::string name = LuaBoundary::checkString(L, 1);
    ScriptPluginInstance& instance = currentInstance();
    const int top = m.lua_gettop(L);
    bool sized = false;
    std::uint32_t width = 0, height = 0;
    int colourIndex = 2;
    if (top >= 3) {
        const double w = LuaBoundary::checkNumber(L, 2);
        const double h = LuaBoundary::checkNumber(L, 3);
        // Written as a negated test so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(w >= 1 && h >= 1)) throw ScriptError("invalid buffer size");
        // The limit is applied while the value is still a double, because converting one too large
        // for 32 bits is undefined. Larger sizes are clamped, and fractions are cut: 100.9 becomes
        // 100.
        width = static_cast<std::uint32_t>(std::min<double>(w, Media::ResourceBuffer::kMaxSize));
        height = static_cast<std::uint32_t>(std::min<double>(h, Media::ResourceBuffer::kMaxSize));
        sized = true;
        colourIndex = 4;
    }
    float colour[4] = {0, 0, 0, 0};
    if (top >= colourIndex && m.lua_type(L, colourIndex) != Lua::LUA_TNIL) {
        const std::int64_t code = LuaBoundary::checkInteger(L, colourIndex);
        // The code is read as 0xRRGGBB and higher bits are ignored: 0xff8000 gives 1.0, 128 / 255
        // (about 0.5) and 0. A given colour is opaque; without one the buffer is cleared to
        // transparent black.
        colour[0] = static_cast<float>((code >> 16) & 255) / 255.0f;
        colour[1] = static_cast<float>((code >> 8) & 255) / 255.0f;
        colour[2] = static_cast<float>(code & 255) / 255.0f;
        colour[3] = 1.0f;
    }
    if (name == "object") {
        if (sized) {
            instance.objectImage = std::make_unique<Media::ResourceBuffer>(width, height);
            ScriptApiSupport::objectReplaced(instance);
        }
        if (usable(instance.objectImage.get())) instance.objectImage->clear(colour);
        if (instance.pixelData == instance.objectImage.get()) instance.clearPixelCache();
        return 0;
    }
    if (isTemporaryBuffer(name)) {
        Render::ResourceCache& cache = resourceCache(instance.getRenderVideoTarget());
        // Without a size the buffer is only looked up, so clearing a temporary buffer that does
        // not exist does nothing and raises no error.
        std::shared_ptr<Media::ResourceBuffer> buffer =
            sized ? ScriptApiSupport::temporaryBuffer(instance, cache, name, width, height) : cache.find(name);
        if (usable(buffer.get())) buffer->clear(colour);
        if (buffer && instance.pixelData == buffer.get()) instance.clearPixelCache();
        return 0;
    }
    // The frame cannot be resized from here: a width and height are checked above but otherwise
    // ignored.
    if (name == "framebuffer") {
        if (Media::RenderBuffer* frame = frameOf(instance.getRenderVideoTarget())) {
            Media::Direct3DService::Get().context->clearRenderTargetView(frame->createRenderTargetView(), colour);
            if (instance.pixelData == frame) instance.clearPixelCache();
        }
        return 0;
    }
    throw ScriptError("invalid buffer type");
}

// Arguments are the shader name, one output, the inputs, the constants, the blend mode and the
// sampler. Names are resolved before the constants, target and views are bound, so a wrong
// argument does not leave those half set on the context.
int pixelshader(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    // Declared before the shader reference and alive until return, because a "name@effect" shader
    // may depend on it.
    std::shared_ptr<Effect::EffectBase> keep;
    Media::PixelShader& shader = *findShader(instance, LuaBoundary::checkString(L, 1),
                                             &Effect::ScriptEffect::CommonResource::getPixelShader, keep);
    BufferList outputs(m, L, 2, instance, BufferList::Role::outputs);
    // Unknown names were only logged and left out, so a single misspelt output arrives here as an
    // empty list.
    if (outputs.buffers.size() != 1) throw ScriptError("invalid shader output parameter");
    Media::ShaderBufferInstance& output = *outputs.buffers.front();
    clearIfWritten(instance, output);
    BufferList inputs(m, L, 3, instance, BufferList::Role::inputs);
    Media::ConstantBufferCommon constants;
    const bool hasConstants = makeConstants(m, L, 4, constants);
    const int top = m.lua_gettop(L);
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    std::shared_ptr<Platform::Gpu::BlendState> blend = top >= 5 && m.lua_type(L, 5) != Lua::LUA_TNIL
                                                           ? blendByName(LuaBoundary::checkString(L, 5))
                                                           : d3d.defaultBlendState();
    if (top >= 6 && m.lua_type(L, 6) != Lua::LUA_TNIL)
        d3d.bindPixelSampler0(samplerByName(LuaBoundary::checkString(L, 6)));
    Platform::Gpu::DeviceContext& context = *d3d.context;
    if (hasConstants) context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &constants.buffer);
    output.setRenderTarget();
    std::vector<std::shared_ptr<Platform::Gpu::ShaderResourceView>> views;
    // A texture cannot be render target and shader input in one draw, so an input that is also the
    // output is read through a copy of its contents.
    for (auto& input : inputs.buffers)
        views.push_back(input->buffer() == output.buffer() ? input->copyShaderResourceView()
                                                           : input->shaderResourceView());
    if (!views.empty())
        context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, static_cast<std::uint32_t>(views.size()),
                                   views.data());
    if (shader.drawCallback) shader.drawCallback(shader, blend, nullptr);
    // As many null views as were bound, to empty exactly those slots. A texture left bound as
    // input could not serve as the output of a following run.
    const std::vector<std::shared_ptr<Platform::Gpu::ShaderResourceView>> none(views.size());
    if (!none.empty())
        context.setShaderResources(Platform::Gpu::ShaderStage::Pixel, 0, static_cast<std::uint32_t>(none.size()),
                                   none.data());
    // Releases the output so that the next run can read it as an input.
    context.setRenderTargets(0, nullptr);
    if (hasConstants) {
        // The call takes the address of an array of pointers, so unbinding needs a real empty
        // pointer to refer to.
        static const std::shared_ptr<Platform::Gpu::Buffer> kNoBuffer;
        context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &kNoBuffer);
    }
    return 0;
}

// Arguments are the shader name, the outputs, the inputs, the constants, three group counts and
// the sampler. It follows the order of pixelshader, but takes several outputs and writes them
// through unordered access views.
int computeshader(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    std::shared_ptr<Effect::EffectBase> keep;
    Media::ComputeShader& shader = *findShader(instance, LuaBoundary::checkString(L, 1),
                                               &Effect::ScriptEffect::CommonResource::getComputeShader, keep);
    BufferList outputs(m, L, 2, instance, BufferList::Role::outputs);
    if (outputs.buffers.empty()) throw ScriptError("invalid shader output parameter");
    for (const auto& output : outputs.buffers) clearIfWritten(instance, *output);
    BufferList inputs(m, L, 3, instance, BufferList::Role::inputs);
    Media::ConstantBufferCommon constants;
    const bool hasConstants = makeConstants(m, L, 4, constants);
    const int top = m.lua_gettop(L);
    // A count that is missing or nil stays 1, so a call without counts dispatches a single group.
    std::uint32_t counts[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i)
        if (top >= 5 + i && m.lua_type(L, 5 + i) != Lua::LUA_TNIL) {
            // The device takes at most kMaxThreadGroups groups along each axis and drops a dispatch past
            // that, as it does one of no groups: a script's count beyond it runs nothing rather than the
            // largest dispatch there is.
            const double n = LuaBoundary::checkNumber(L, 5 + i);
            // Adding 1.0 lets fractions above the limit through to be cut: 65535.5 gives 65535,
            // while 65536 gives 0. Values below 1 and NaN fail the test and give 0 as well.
            counts[i] = n >= 1 && n < kMaxThreadGroups + 1.0 ? static_cast<std::uint32_t>(n) : 0;
        }
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Platform::Gpu::DeviceContext& context = *d3d.context;
    if (top >= 8 && m.lua_type(L, 8) != Lua::LUA_TNIL) {
        const std::shared_ptr<Platform::Gpu::SamplerState> sampler = samplerByName(LuaBoundary::checkString(L, 8));
        context.setSamplers(Platform::Gpu::ShaderStage::Compute, 0, 1, &sampler);
    }
    if (hasConstants) context.setConstantBuffers(Platform::Gpu::ShaderStage::Compute, 0, 1, &constants.buffer);
    std::vector<std::shared_ptr<Platform::Gpu::UnorderedAccessView>> access;
    // Slots follow the order of the outputs list; the vector also keeps the views alive until they
    // are unbound.
    for (auto& output : outputs.buffers) access.push_back(output->unorderedAccessView());
    context.setComputeUnorderedAccessViews(0, static_cast<std::uint32_t>(access.size()), access.data());
    std::vector<std::shared_ptr<Platform::Gpu::ShaderResourceView>> views;
    for (auto& input : inputs.buffers)
        views.push_back(aliases(*input, outputs.buffers) ? input->copyShaderResourceView()
                                                         : input->shaderResourceView());
    if (!views.empty())
        context.setShaderResources(Platform::Gpu::ShaderStage::Compute, 0, static_cast<std::uint32_t>(views.size()),
                                   views.data());
    // One zero count skips the dispatch, but the unbinding below still runs.
    if (counts[0] && counts[1] && counts[2]) shader.dispatch(counts[0], counts[1], counts[2]);
    const std::vector<std::shared_ptr<Platform::Gpu::ShaderResourceView>> noViews(views.size());
    if (!noViews.empty())
        context.setShaderResources(Platform::Gpu::ShaderStage::Compute, 0, static_cast<std::uint32_t>(noViews.size()),
                                   noViews.data());
    // No test for emptiness is needed here, unlike for the inputs, because a run without outputs
    // was refused at the start.
    const std::vector<std::shared_ptr<Platform::Gpu::UnorderedAccessView>> noAccess(access.size());
    context.setComputeUnorderedAccessViews(0, static_cast<std::uint32_t>(noAccess.size()), noAccess.data());
    if (hasConstants) {
        static const std::shared_ptr<Platform::Gpu::Buffer> kNoBuffer;
        context.setConstantBuffers(Platform::Gpu::ShaderStage::Compute, 0, 1, &kNoBuffer);
    }
    return 0;
}

}  // namespace Plugin::ScriptShaderApi
