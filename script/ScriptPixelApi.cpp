#include "script/ScriptPixelApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "effect/EffectBase.h"
#include "effect/EffectItemData.h"
#include "effects/ControlMath.h"
#include "effects/ScriptEffect.h"
#include "effects/ScriptLock.h"
#include "effects/ScriptPlugin.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/PixelShader.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"
#include "script/LuaBoundary.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "system/Log.h"

namespace Plugin::ScriptPixelApi {

namespace {

using Lua::lua_State;
using LuaBoundary::ScriptError;

constexpr std::uint32_t kFormatRGBA = 28;  // R8G8B8A8_UNORM
constexpr std::uint32_t kFormatBGRA = 87;  // B8G8R8A8_UNORM
constexpr std::uint32_t kUnpremultiplyShader = 13;
constexpr std::uint32_t kPremultiplyShader = 12;
constexpr std::uint32_t kPutPixel = 0, kCopyPixel = 1, kCopyPixelFrom = 2;
constexpr double kLargestValue = 65504;  // the largest value of the working pixel format (half float)

using ScriptApiSupport::currentInstance;
using ScriptApiSupport::scriptName;

// What a pixel function reads or writes: the object image or the frame of the render target.
struct PixelTarget {
    Media::ResourceBuffer* image = nullptr;
    Media::RenderBuffer* frame = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const void* identity() const { return image ? static_cast<const void*>(image) : frame; }
    explicit operator bool() const { return (image || frame) && width > 0 && height > 0; }
};

PixelTarget targetOf(ScriptPluginInstance& instance, std::uint32_t which) {
    PixelTarget target;
    if (which == 1) {
        Media::RenderBuffer* frame = instance.getRenderVideoTarget().view.target;
        if (frame && frame->texture) {
            target.frame = frame;
            target.width = frame->width;
            target.height = frame->height;
        }
    } else if (instance.objectImage && instance.objectImage->texture) {
        target.image = instance.objectImage.get();
        target.width = target.image->width;
        target.height = target.image->height;
    }
    return target;
}

// The straight B8G8R8A8 copy of the target, rebuilt only when the cache was made from another buffer or
// at another size.
const Media::ImageBuffer& pixelCache(ScriptPluginInstance& instance, const PixelTarget& target) {
    const auto& cache = instance.pixelCache;
    if (cache && instance.pixelData == target.identity() && cache->width == target.width &&
        cache->height == target.height)
        return *cache;
    instance.clearPixelCache();
    if (target.frame) {
        instance.pixelCache = target.frame->copyToImageFormat(kFormatBGRA, true);
    } else {
        Media::Direct3DService& d3d = Media::Direct3DService::Get();
        Media::RenderBuffer readBack(kFormatBGRA);
        readBack.createTexture2D(target.width, target.height);
        d3d.builtinPixelShader(kUnpremultiplyShader)
            .drawViewToRender(readBack, target.image->createShaderResourceView(), nullptr);
        instance.pixelCache = readBack.copyToImage();
    }
    if (!instance.pixelCache) throw std::runtime_error("pixel read back failed.");
    instance.pixelData = target.identity();
    return *instance.pixelCache;
}

// Halves away from zero; saturating, NaN as 0, since the colour values of a write are the script's own.
std::int64_t nearest(double value) { return LuaBoundary::saturatingInteger(std::round(value)); }

// A position a script passed, limited to lo … hi before it becomes an integer; a NaN (0/0 in a script)
// takes lo, since a NaN converted to an integer is undefined.
double limited(double value, double lo, double hi) { return std::isnan(value) ? lo : std::clamp(value, lo, hi); }

int pushSize(const LuaModule& m, lua_State* L, const PixelTarget& target) {
    if (!target) return 0;
    m.lua_pushnumber(L, target.width);
    m.lua_pushnumber(L, target.height);
    return 2;
}

// The text at index, or an empty text when the argument is missing or no string: an option or buffer name
// that is absent selects nothing rather than failing the run.
std::string textAt(const LuaModule& m, lua_State* L, int index) {
    return m.lua_gettop(L) >= index && m.lua_isstring(L, index) ? LuaBoundary::checkString(L, index) : std::string();
}

std::uint32_t typeOf(const std::string& name) {
    if (name == "rgb") return 1;
    if (name == "yc") return 2;
    return 0;
}

// The four constants of a single-pixel dispatch, laid out as the shaders' constant0.
struct PutConstants {
    float color[4];
    std::int32_t pos[2];
    std::int32_t blend;
    std::int32_t pad;
};
static_assert(sizeof(PutConstants) == 32);
struct CopyConstants {
    std::int32_t dstPos[2];
    std::int32_t srcPos[2];
    std::int32_t blend;
    std::int32_t pad[3];
};
static_assert(sizeof(CopyConstants) == 32);

const std::shared_ptr<Platform::Gpu::UnorderedAccessView>& accessView(const PixelTarget& target) {
    return target.frame ? target.frame->createUnorderedAccessView() : target.image->createUnorderedAccessView();
}

// One thread of a built-in compute shader over view 0 (and view 1 when given), with fresh constants.
void dispatchPixel(std::uint32_t shader, const void* constants, const PixelTarget& target, const PixelTarget* source) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Shader::BuiltinShaderList* builtins = Shader::BuiltinShaderList::current();
    if (!builtins) throw std::runtime_error("no built-in shaders.");
    Media::ConstantBufferCommon buffer;
    Media::ConstantBufferCommon::create(buffer, constants, 32);
    Platform::Gpu::DeviceContext& context = *d3d.context;
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Compute, 0, 1, &buffer.buffer);
    std::shared_ptr<Platform::Gpu::UnorderedAccessView> views[2] = {accessView(target), nullptr};
    if (source) views[1] = accessView(*source);
    context.setComputeUnorderedAccessViews(0, source ? 2 : 1, views);
    builtins->computeShader(shader).dispatch(1, 1, 1);
    static const std::shared_ptr<Platform::Gpu::UnorderedAccessView> kNone[2];
    context.setComputeUnorderedAccessViews(0, source ? 2 : 1, kNone);
}

std::uint32_t formatOf(const LuaModule& m, lua_State* L, int index, const ScriptPluginInstance& instance, bool& valid) {
    valid = true;
    if (m.lua_gettop(L) < index || m.lua_type(L, index) == Lua::LUA_TNIL) return kFormatRGBA;
    const std::string name = LuaBoundary::checkString(L, index);
    if (name == "rgba") return kFormatRGBA;
    if (name == "bgra") return kFormatBGRA;
    System::Log::script(scriptName(instance), "invalid format type. name=%s", name);
    valid = false;
    return 0;
}

Render::ResourceCache& resourceCacheOf(ScriptPluginInstance& instance) {
    Render::RenderSection& section = instance.getRenderVideoTarget();
    if (!section.resourceCache) throw std::runtime_error("no resource cache.");
    return *section.resourceCache;
}

// The buffer a block function names: the object image, the frame, or a temporary buffer (empty while
// the buffer does not exist). Names are taken exactly: the short forms are obj.copybuffer's alone.
PixelTarget namedTarget(ScriptPluginInstance& instance, const std::string& name) {
    if (name == "object") return targetOf(instance, 0);
    if (name == "framebuffer") return targetOf(instance, 1);
    if (ScriptApiSupport::isTemporaryBuffer(name)) {
        PixelTarget target;
        std::shared_ptr<Media::ResourceBuffer> buffer = resourceCacheOf(instance).find(name);
        if (buffer && buffer->texture) {
            target.image = buffer.get();  // the cache keeps it for the call
            target.width = buffer->width;
            target.height = buffer->height;
        }
        return target;
    }
    System::Log::script(scriptName(instance), "invalid buffer type. name=%s", name.empty() ? "unknown" : name);
    return {};
}

// The bytes a light userdata may hold: a data item's block when it is one, otherwise unknown (a module's
// memory is taken as given).
std::size_t lightUserdataSize(const ScriptPluginInstance& instance, const void* pointer, bool& known) {
    known = false;
    const auto* script = dynamic_cast<const Effect::ScriptEffect*>(instance.effect);
    if (!script) return 0;
    for (const auto& [key, item] : script->variables()) {
        if (item->type != Effect::EffectItemData::kType) continue;
        auto& data = static_cast<Effect::EffectItemData&>(*item);
        if (data.data() == pointer) {
            known = true;
            return data.bytes().size();
        }
    }
    return 0;
}

}  // namespace

int pixeloption(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    // A name that is missing or no text is one more name the function does not know.
    const std::string name = textAt(m, L, 1);
    ScriptPluginInstance& instance = currentInstance();
    auto text = [&] { return textAt(m, L, 2); };
    if (name == "type") {
        instance.pixelType = typeOf(text());
    } else if (name == "get") {
        const std::string value = text();
        instance.pixelGetSource = value == "framebuffer" || value == "frm" ? 1 : 0;
        instance.clearPixelCache();
    } else if (name == "put") {
        const std::string value = text();
        instance.pixelPutTarget = value == "framebuffer" || value == "frm" ? 1 : 0;
    } else if (name == "blend") {
        // A NaN is no blend at all, as no value is: replace.
        const double value =
            m.lua_gettop(L) >= 2 && m.lua_type(L, 2) != Lua::LUA_TNIL ? LuaBoundary::checkNumber(L, 2) : -1.0;
        instance.pixelBlend = std::isnan(value) ? -1 : LuaBoundary::saturatingInt32(value);
    } else {
        throw ScriptError("unsupported");
    }
    return 0;
}

int getpixel(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    const PixelTarget target = targetOf(instance, instance.pixelGetSource);
    const int top = m.lua_gettop(L);
    if (top == 0) return pushSize(m, L, target);
    // y and the type are optional: nil stands for an argument left out, as in the engine's own functions.
    auto given = [&](int index) { return top >= index && m.lua_type(L, index) != Lua::LUA_TNIL; };
    const double x = LuaBoundary::checkNumber(L, 1);
    const double y = given(2) ? LuaBoundary::checkNumber(L, 2) : 0;
    // A type given here is for this read only; without one the run's pixel type applies.
    const std::uint32_t type = given(3) ? typeOf(LuaBoundary::checkString(L, 3)) : instance.pixelType;
    if (!target) return 0;
    const Media::ImageBuffer& cache = pixelCache(instance, target);
    const auto px = static_cast<std::uint32_t>(limited(x, 0.0, static_cast<double>(cache.width - 1)));
    const auto py = static_cast<std::uint32_t>(limited(y, 0.0, static_cast<double>(cache.height - 1)));
    const std::uint8_t* p = cache.row(py) + static_cast<std::size_t>(px) * 4;
    const std::uint8_t b = p[0], g = p[1], r = p[2], a = p[3];
    if (type == 1) {
        m.lua_pushnumber(L, r);
        m.lua_pushnumber(L, g);
        m.lua_pushnumber(L, b);
        m.lua_pushnumber(L, a);
        return 4;
    }
    if (type == 2) {
        const float k = 16.062746f;
        const float R = r * k, G = g * k, B = b * k;
        m.lua_pushnumber(L, static_cast<double>(nearest(0.299f * R + 0.587f * G + 0.114f * B)));
        m.lua_pushnumber(L, static_cast<double>(nearest(-0.169f * R - 0.331f * G + 0.5f * B)));
        m.lua_pushnumber(L, static_cast<double>(nearest(0.5f * R - 0.419f * G - 0.081f * B)));
        m.lua_pushnumber(L, static_cast<double>(nearest(a * k)));
        return 4;
    }
    m.lua_pushnumber(L, static_cast<double>((r << 16) | (g << 8) | b));
    m.lua_pushnumber(L, a / 255.0);
    return 2;
}

int putpixel(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    const PixelTarget target = targetOf(instance, instance.pixelPutTarget);
    const int top = m.lua_gettop(L);
    if (top == 0) return pushSize(m, L, target);
    const double x = LuaBoundary::checkNumber(L, 1);
    const double y = LuaBoundary::checkNumber(L, 2);
    double rgba[4] = {0, 0, 0, 1};
    // The rgb and yc values are whole numbers: a fraction is dropped as the engine drops it from any
    // integer argument.
    auto whole = [L](int index) { return static_cast<double>(LuaBoundary::checkInteger(L, index)); };
    if (instance.pixelType == 1) {
        for (int i = 0; i < 4; ++i) rgba[i] = whole(3 + i) / 255.0;
    } else if (instance.pixelType == 2) {
        const double yy = whole(3), cb = whole(4), cr = whole(5);
        const float alpha = static_cast<float>(whole(6));
        const double k = 0.062255859375;
        rgba[0] = static_cast<double>(nearest((yy + 1.402 * cr) * k)) / 255.0;
        rgba[1] = static_cast<double>(nearest((yy - 0.344 * cb - 0.714 * cr) * k)) / 255.0;
        rgba[2] = static_cast<double>(nearest((yy + 1.772 * cb) * k)) / 255.0;
        rgba[3] = static_cast<double>(nearest(alpha * 0.062255859375f)) / 255.0;
    } else {
        const std::int64_t colour = LuaBoundary::checkInteger(L, 3);
        rgba[0] = static_cast<double>((colour >> 16) & 255) / 255.0;
        rgba[1] = static_cast<double>((colour >> 8) & 255) / 255.0;
        rgba[2] = static_cast<double>(colour & 255) / 255.0;
        rgba[3] = LuaBoundary::checkNumber(L, 4);
    }
    if (!target) return 0;
    // The values are the script's own and are not clamped to 0 … 1, but a NaN or one past what the image
    // holds would store a NaN or an infinity that every later pass (and the frame it is drawn into) spreads:
    // a NaN counts 0 and the rest are held within the working format's range, premultiplied as well.
    for (double& value : rgba) value = Effect::ControlMath::heldWithin(value, kLargestValue);
    PutConstants constants{};
    for (int i = 0; i < 3; ++i) constants.color[i] = Effect::ControlMath::heldWithin(rgba[i] * rgba[3], kLargestValue);
    constants.color[3] = static_cast<float>(rgba[3]);
    constants.pos[0] = static_cast<std::int32_t>(limited(x, -1.0, 32768.0));
    constants.pos[1] = static_cast<std::int32_t>(limited(y, -1.0, 32768.0));
    constants.blend = instance.pixelBlend;
    dispatchPixel(kPutPixel, &constants, target, nullptr);
    return 0;
}

int copypixel(lua_State* L) {
    ScriptPluginInstance& instance = currentInstance();
    CopyConstants constants{};
    for (int i = 0; i < 4; ++i) {
        const double v = limited(LuaBoundary::checkNumber(L, i + 1), -1.0, 32768.0);
        (i < 2 ? constants.dstPos[i] : constants.srcPos[i - 2]) = static_cast<std::int32_t>(v);
    }
    constants.blend = instance.pixelBlend;
    const PixelTarget target = targetOf(instance, instance.pixelPutTarget);
    const PixelTarget source = targetOf(instance, instance.pixelGetSource);
    if (!target || !source) return 0;
    if (target.identity() == source.identity())
        dispatchPixel(kCopyPixel, &constants, target, nullptr);
    else
        dispatchPixel(kCopyPixelFrom, &constants, target, &source);
    return 0;
}

int getpixeldata(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    const std::string name = textAt(m, L, 1);
    bool valid = true;
    const std::uint32_t format = formatOf(m, L, 2, instance, valid);
    if (!valid) return 0;
    const PixelTarget target = namedTarget(instance, name);
    if (!target) return 0;
    Media::RenderBuffer readBack(format);
    readBack.createTexture2D(target.width, target.height);
    const auto& view =
        target.frame ? target.frame->createShaderResourceView() : target.image->createShaderResourceView();
    Media::Direct3DService::Get().builtinPixelShader(kUnpremultiplyShader).drawViewToRender(readBack, view, nullptr);
    void* block = m.lua_newuserdata(L, static_cast<std::size_t>(target.width) * target.height * 4);
    readBack.copyToRGBA(block);
    m.lua_pushnumber(L, target.width);
    m.lua_pushnumber(L, target.height);
    return 3;
}

int putpixeldata(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    const std::string name = textAt(m, L, 1);
    if (!m.lua_isuserdata(L, 2)) throw ScriptError("invalid userdata");
    const double w = LuaBoundary::checkNumber(L, 3);
    const double h = LuaBoundary::checkNumber(L, 4);
    bool valid = true;
    const std::uint32_t format = formatOf(m, L, 5, instance, valid);
    if (!valid) return 0;
    void* pixels = m.lua_touserdata(L, 2);
    if (!pixels) return 0;
    // The block must hold width × height × 4 bytes; only memory whose size is known can be checked.
    if (!(w >= 1 && h >= 1 && w <= Media::ResourceBuffer::kMaxSize && h <= Media::ResourceBuffer::kMaxSize))
        throw ScriptError("invalid size");
    const auto width = static_cast<std::uint32_t>(w);
    const auto height = static_cast<std::uint32_t>(h);
    const std::size_t needed = static_cast<std::size_t>(width) * height * 4;
    if (m.lua_type(L, 2) == Lua::LUA_TUSERDATA) {
        if (m.lua_objlen(L, 2) < needed) throw ScriptError("invalid userdata");
    } else {
        bool known = false;
        const std::size_t size = lightUserdataSize(instance, pixels, known);
        if (known && size < needed) throw ScriptError("invalid userdata");
    }
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    auto upload = [&](Media::ResourceBuffer& into) {
        Media::ResourceBuffer block(0, 0, format);
        block.copyFromRGBA(format, pixels, width, height);
        d3d.builtinPixelShader(kPremultiplyShader).drawNoConstant(into, block, nullptr);
    };
    if (name == "object") {
        if (!instance.objectImage || instance.objectImage->width != width || instance.objectImage->height != height)
            instance.objectImage = std::make_unique<Media::ResourceBuffer>(width, height);
        upload(*instance.objectImage);
        ScriptApiSupport::objectReplaced(instance);
        return 0;
    }
    if (ScriptApiSupport::isTemporaryBuffer(name)) {
        // Made, or made anew, at the block's size.
        std::shared_ptr<Media::ResourceBuffer> buffer =
            ScriptApiSupport::temporaryBuffer(instance, resourceCacheOf(instance), name, width, height);
        upload(*buffer);
        if (instance.pixelData == buffer.get()) instance.clearPixelCache();
        return 0;
    }
    if (name == "framebuffer") {
        Media::RenderBuffer* frame = instance.getRenderVideoTarget().view.target;
        if (!frame || frame->width != width || frame->height != height) {
            System::Log::script(scriptName(instance), "different buffer size");
            return 0;
        }
        Media::ResourceBuffer upload(0, 0, format);
        upload.copyFromRGBA(format, pixels, width, height);
        d3d.builtinPixelShader(kPremultiplyShader).drawToRenderNoConstant(*frame, upload);
        if (instance.pixelData == frame) instance.clearPixelCache();
        return 0;
    }
    System::Log::script(scriptName(instance), "invalid buffer type. name=%s", name.empty() ? "unknown" : name);
    return 0;
}

}  // namespace Plugin::ScriptPixelApi
