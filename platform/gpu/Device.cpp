/*
 * Makes the objects of a graphics device (textures, buffers, views, states, shaders, input
 * layouts) on top of OpenGL and releases their GL names when they die. Device::create comes first:
 * it sets up the context manager that the device and its objects share and through which they
 * reach the GL context. A create method empties its out pointer, checks the description, makes the
 * GL object where one is needed and hands the result over only on success. Why a description was
 * refused is kept as a text for the calling thread, read through lastFailure. Released textures
 * may be kept by the manager and given out again by createTexture2D.
 */
#include "platform/gpu/Device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/FormatTable.h"
#include "platform/gpu/GlContext.h"
#include "platform/gpu/Messages.h"
#include "platform/gpu/OrderedAccess.h"
#include "platform/gpu/PixelRows.h"
#include "platform/gpu/ShaderProgram.h"

namespace Platform::Gpu {

namespace {

// One text per thread, so a failure on one thread does not overwrite the reason another is about
// to read. A success does not clear it, so it means something only right after a failed call.
thread_local std::string failureText;

// Stores the reason and passes the code through, so that a check can refuse in one return
// statement.
HResult fail(HResult code, const std::string& why) {
    failureText = why;
    return code;
}

// The largest width or height that createTexture2D accepts, fixed here and not asked of the
// driver.
constexpr std::uint32_t kMaxTextureDimension = 16384;
// Row pitch of staging textures is rounded up to a multiple of this many bytes, so readers must
// step by stagingPitch_ and not by the width in bytes.
constexpr std::uint32_t kStagingPitchAlignment = 256;

// Translates one axis of a sampler description. createSamplerState runs validAddress on the three
// modes before it gets here.
GLint glAddress(TextureAddressMode mode) {
    switch (mode) {
        case TextureAddressMode::Wrap:
            return GL_REPEAT;
        case TextureAddressMode::Mirror:
            return GL_MIRRORED_REPEAT;
        case TextureAddressMode::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureAddressMode::Border:
            return GL_CLAMP_TO_BORDER;
        case TextureAddressMode::MirrorOnce:
            return GL_MIRROR_CLAMP_TO_EDGE;
    }
    // Reached only by a number outside the enumerators, which an enum class variable can still
    // hold; the function must return something then.
    return GL_CLAMP_TO_EDGE;
}

// Compares the number and not the enumerators, since callers may hand over any value cast to the
// enum. 0, as left by a zero-filled description, is refused.
bool validAddress(TextureAddressMode mode) {
    const auto v = static_cast<std::uint32_t>(mode);
    return v >= 1 && v <= 5;
}

// True for the factors that read the pixel shader's second colour output. createBlendState gathers
// the answer for the whole state, because such blending needs GL's dual-source mode.
bool usesSecondSource(Blend b) {
    return b == Blend::Src1Color || b == Blend::InvSrc1Color || b == Blend::Src1Alpha || b == Blend::InvSrc1Alpha;
}

// Refuses numbers outside 1 to 19 and also 12 and 13, which lie inside the range but are no usable
// factors. With alpha set, the factors that read a colour are refused as well, since the alpha
// equation has a single channel: SrcColor passes as srcBlend but fails as srcBlendAlpha.
bool validBlend(Blend b, bool alpha) {
    const auto v = static_cast<std::uint32_t>(b);
    if (v < 1 || v > 19 || v == 12 || v == 13) return false;
    if (alpha && (b == Blend::SrcColor || b == Blend::InvSrcColor || b == Blend::DestColor ||
                  b == Blend::InvDestColor || b == Blend::Src1Color || b == Blend::InvSrc1Color)) {
        return false;
    }
    return true;
}

bool validBlendOp(BlendOp op) {
    const auto v = static_cast<std::uint32_t>(op);
    return v >= 1 && v <= 5;
}

// How one element format is described to GL as a vertex attribute. The size is in bytes for the
// whole element and is what createInputLayout adds to find where an appended element starts.
struct VertexFormat {
    Format format;
    std::uint32_t components;
    GLenum type;
    bool integer;
    bool normalized;
    std::uint32_t size;
};

// The formats a vertex element may have; createInputLayout refuses others. A new row must keep
// size equal to components times the bytes of one component, as in 4 half floats of 2 bytes giving
// 8, or the elements appended after it are read from the wrong offset.
constexpr VertexFormat kVertexFormats[] = {
    {Format::R32_Float, 1, GL_FLOAT, false, false, 4},
    {Format::R32G32_Float, 2, GL_FLOAT, false, false, 8},
    {Format::R32G32B32_Float, 3, GL_FLOAT, false, false, 12},
    {Format::R32G32B32A32_Float, 4, GL_FLOAT, false, false, 16},
    {Format::R32_UInt, 1, GL_UNSIGNED_INT, true, false, 4},
    {Format::R32G32_UInt, 2, GL_UNSIGNED_INT, true, false, 8},
    {Format::R32G32B32_UInt, 3, GL_UNSIGNED_INT, true, false, 12},
    {Format::R32G32B32A32_UInt, 4, GL_UNSIGNED_INT, true, false, 16},
    {Format::R32_SInt, 1, GL_INT, true, false, 4},
    {Format::R32G32_SInt, 2, GL_INT, true, false, 8},
    {Format::R32G32B32_SInt, 3, GL_INT, true, false, 12},
    {Format::R32G32B32A32_SInt, 4, GL_INT, true, false, 16},
    {Format::R8G8B8A8_UNorm, 4, GL_UNSIGNED_BYTE, false, true, 4},
    {Format::R16G16B16A16_Float, 4, GL_HALF_FLOAT, false, false, 8},
};

// Gives null for a format that is not in the table. The pointer goes into the static table and
// stays valid.
const VertexFormat* findVertexFormat(Format f) {
    for (const VertexFormat& v : kVertexFormats) {
        if (v.format == f) return &v;
    }
    return nullptr;
}

// Lets semantic names be compared without regard to case, so "TexCoord" meets "TEXCOORD". The cast
// to unsigned char is needed because toupper is undefined for the negative values a plain char may
// have.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Numbers start at 1, which leaves 0 free. Callers on several threads get different numbers;
// relaxed order is enough because the number orders no other memory.
std::uint64_t Detail::nextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// DeviceChild and the resources' destructors live here beside their creation.
DeviceChild::DeviceChild(std::shared_ptr<Detail::ContextManager> manager)
    : manager_(std::move(manager)), serial_(Detail::nextSerial()) {}

// A child holds a share of the context manager, so the manager outlives the Device for as long as
// a child is left, and the destructors below can still give their GL names back.
DeviceChild::~DeviceChild() = default;

// The sync object goes back through the manager and is not deleted here, since the last owner may
// let go on a thread that has no GL context current.
Fence::~Fence() {
    if (manager_) manager_->releaseSync(sync_);
}

// The new context shares this device's manager and its ordered-view setting; the false is what
// tells it from the device's own context, which create makes with true.
std::unique_ptr<DeviceContext> Device::createSideContext() {
    return std::unique_ptr<DeviceContext>(new DeviceContext(manager_, orderedViews_, false));
}

// Offers the GL texture to the manager for reuse before releasing it. The key must be built from
// the same four fields as in createTexture2D, or a kept texture would never be found, or be found
// for a description it does not fit.
Texture2D::~Texture2D() {
    if (!manager_) return;
    const Detail::ContextManager::TextureKey key{static_cast<std::uint32_t>(desc_.format), desc_.width, desc_.height,
                                                 desc_.bindFlags};
    // A staging texture, or one whose creation failed, has the name 0 and is not offered. When the
    // manager keeps the texture, the name belongs to it and must not be released as well.
    if (name_ && manager_->keepTexture(key, name_)) return;
    manager_->release(Detail::GlObject::Texture, name_);
}

Buffer::~Buffer() {
    if (manager_) manager_->release(Detail::GlObject::Buffer, name_);
}

SamplerState::~SamplerState() {
    if (manager_) manager_->release(Detail::GlObject::Sampler, name_);
}

Shader::Shader(std::shared_ptr<Detail::ContextManager> manager, std::shared_ptr<Detail::ShaderProgram> program)
    : DeviceChild(std::move(manager)), program_(std::move(program)) {}

Shader::~Shader() = default;

// Reads through program_ without a check, so a Shader must be built with a program. The create
// methods ensure this by building one only after createShader has succeeded.
ShaderStage Shader::stage() const { return program_->code.stage; }

const ShaderReflection& Shader::reflection() const { return program_->iface.reflection; }

// The reference is to the calling thread's own text, which the next failure on that thread
// replaces; copy it to keep it. A null out pointer returns E_INVALIDARG without setting a text,
// and a failed Device::create reports through its reason argument instead.
const std::string& Device::lastFailure() { return failureText; }

// Both pointers must be valid. On failure the device pointer is left as it was, and the half-made
// manager goes with its local shared pointer.
HResult Device::create(std::shared_ptr<Device>* device, std::string* reason) {
    auto manager = std::make_shared<Detail::ContextManager>();
    const HResult hr = manager->initialize(reason);
    if (failed(hr)) return hr;
    // These queries need a current GL context, so they can only follow a successful initialize.
    GLint dualSource = 0;
    glGetIntegerv(GL_MAX_DUAL_SOURCE_DRAW_BUFFERS, &dualSource);
    GLint imageUnits = 0;
    glGetIntegerv(GL_MAX_IMAGE_UNITS, &imageUnits);
    // Checked once here so that later calls may rely on it: createBlendState accepts second-source
    // factors without asking the driver again.
    if (dualSource < 1 || imageUnits < 8) {
        *reason = "the driver lacks dual-source blending or image units";
        return E_UNSUPPORTED;
    }
    // A core GL context gives the extension names only one at a time by index, so they are
    // gathered into a list for the ordered-view test.
    std::vector<std::string> extensions;
    GLint extensionCount = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensionCount);
    for (GLint i = 0; i < extensionCount; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name) extensions.emplace_back(name);
    }
    std::shared_ptr<Device> made(new Device());
    made->manager_ = std::move(manager);
    made->orderedViews_ = Detail::orderedViewsAvailable(extensions);
    // The manager and the ordered-view setting must be in place before this line, since the
    // context is built from both.
    made->context_.reset(new DeviceContext(made->manager_, made->orderedViews_, true));
    made->adapter_.description.assign(made->manager_->renderer().begin(), made->manager_->renderer().end());
    made->adapter_.dedicatedVideoMemory = made->manager_->videoMemory();
    made->adapter_.featureLevel = kFeatureLevel11_1;
    // Mesa names its software rasterizers in the renderer string, as in "llvmpipe (LLVM ...)", so
    // a search for the name anywhere in the string is enough.
    const std::string& renderer = made->manager_->renderer();
    made->adapter_.softwareRasterizer =
        renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
    *device = std::move(made);
    return S_OK;
}

Device::~Device() {
    // The context's bindings hold resources; they go before the contexts.
    context_.reset();
}

const std::string& Device::driverVersion() const { return manager_->version(); }

// Takes one of three ways after the common checks: a staging texture is plain CPU memory with no
// GL object, a texture whose contents may be undefined can be one the manager kept, and the rest
// get new GL storage. The checks come first so that a refused description never touches the GL
// context.
HResult Device::createTexture2D(const Texture2DDesc& desc, const SubresourceData* initialData,
                                std::shared_ptr<Texture2D>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    const Detail::FormatInfo* info = Detail::findFormat(desc.format);
    if (!info || !info->textureFormat) return fail(E_INVALIDARG, "the texture format is not supported");
    if (desc.width < 1 || desc.height < 1 || desc.width > kMaxTextureDimension || desc.height > kMaxTextureDimension) {
        return fail(E_INVALIDARG, "the texture size is out of range");
    }
    if (desc.mipLevels != 1 || desc.arraySize != 1) return fail(E_INVALIDARG, "only single-level 2-D textures");
    if (desc.sampleDesc.count != 1 || desc.sampleDesc.quality != 0) {
        return fail(E_INVALIDARG, "multisampled textures are not supported");
    }
    // In this format two neighbouring pixels share one packed element, so a width of 101 would
    // leave half an element at the end of each row.
    if (desc.format == Format::G8R8_G8B8_UNorm && desc.width % 2 != 0) {
        return fail(E_INVALIDARG, "a packed-pair texture needs an even width");
    }
    if ((desc.bindFlags & Bind::RenderTarget) && !info->renderable) {
        return fail(E_INVALIDARG, "the format cannot be a render target");
    }
    if ((desc.bindFlags & Bind::UnorderedAccess) && !info->imageFormat) {
        return fail(E_INVALIDARG, "the format cannot have unordered access");
    }
    // Any bit beyond these three is refused; a texture asked for with ConstantBuffer ends here.
    if (desc.bindFlags & ~(Bind::ShaderResource | Bind::RenderTarget | Bind::UnorderedAccess)) {
        return fail(E_INVALIDARG, "bind flags that a texture cannot have");
    }
    // Made before the storage exists. On an early return below it is destroyed with the name 0, so
    // its destructor offers nothing for reuse.
    auto texture = std::shared_ptr<Texture2D>(new Texture2D(manager_, desc));
    // Staging textures return from inside this block and so need no current context.
    if (desc.usage == Usage::Staging) {
        if (desc.bindFlags != 0 || desc.cpuAccessFlags == 0) {
            return fail(E_INVALIDARG, "a staging texture has no bind flags and some CPU access");
        }
        // Rounds the row up to the next multiple of 256. With 100 pixels of 4 bytes the row is
        // 400, and (400 + 255) / 256 * 256 gives 512; a row of exactly 512 stays 512.
        texture->stagingPitch_ = (desc.width * info->bytesPerPixel + kStagingPitchAlignment - 1) /
                                 kStagingPitchAlignment * kStagingPitchAlignment;
        try {
            // The cast comes before the multiplication so that it is done in std::size_t: 16384
            // rows of 262144 bytes are 2^32, which 32 bits cannot hold.
            texture->stagingSize_ = static_cast<std::size_t>(texture->stagingPitch_) * desc.height;
            // The bytes are not cleared, so without initial data the contents are undefined until
            // something is written.
            texture->staging_.reset(new std::uint8_t[texture->stagingSize_]);
        } catch (const std::bad_alloc&) {
            return fail(E_OUTOFMEMORY, "no memory for a staging texture");
        }
        if (initialData && initialData->data) {
            // The source and the staging memory have pitches of their own, so the rows are copied
            // one by one and only the bytes that hold pixels.
            Detail::copyRows(texture->staging_.get(), texture->stagingPitch_,
                             static_cast<const std::uint8_t*>(initialData->data), initialData->rowPitch,
                             desc.width * info->bytesPerPixel, desc.height);
        }
        *out = std::move(texture);
        return S_OK;
    }
    // Also keeps immutable textures off the reuse path below, which is taken only without initial
    // data.
    if (desc.usage == Usage::Immutable && !(initialData && initialData->data)) {
        return fail(E_INVALIDARG, "an immutable texture needs its contents");
    }
    if (desc.bindFlags == 0) return fail(E_INVALIDARG, "a texture needs a bind flag");
    if (!manager_->makeCurrent()) return fail(E_FAIL, "no OpenGL context");
    // Only a caller that accepts undefined contents may get a kept texture, since it still holds
    // the pixels of its last user.
    if ((desc.miscFlags & Misc::ContentsUndefined) && !(initialData && initialData->data)) {
        const Detail::ContextManager::TextureKey key{static_cast<std::uint32_t>(desc.format), desc.width, desc.height,
                                                     desc.bindFlags};
        if (const std::uint32_t kept = manager_->takeTexture(key)) {
            // The swizzle and filters need no setting again: they were set when the texture was
            // made, and the swizzle depends only on the format, which is part of the key.
            texture->name_ = kept;
            *out = std::move(texture);
            return S_OK;
        }
    }
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    // Clears errors left by earlier GL calls, so that the check after the allocation sees only
    // what the allocation caused.
    while (glGetError() != GL_NO_ERROR) {
    }
    glTextureStorage2D(name, 1, info->internalFormat, static_cast<GLsizei>(desc.width),
                       static_cast<GLsizei>(desc.height));
    if (glGetError() != GL_NO_ERROR) {
        // The name is not yet in the Texture2D, so its destructor would not free it; it must be
        // deleted here.
        glDeleteTextures(1, &name);
        return fail(E_OUTOFMEMORY, "the driver could not allocate the texture");
    }
    // The braces make the product 64 bits wide from the first factor. 16384 by 16384 at 16 bytes
    // is 2^32, which would wrap to 0 in 32 bits.
    manager_->countAllocation(Detail::GlObject::Texture, name,
                              std::uint64_t{desc.width} * desc.height * info->storedBytesPerPixel);
    // No swizzle is all zeros (GL_ZERO itself is 0, so the alpha-only swizzle starts with zeros).
    if (std::any_of(std::begin(info->swizzle), std::end(info->swizzle), [](std::int32_t v) { return v != 0; })) {
        const GLint swizzle[4] = {info->swizzle[0], info->swizzle[1], info->swizzle[2], info->swizzle[3]};
        glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // GL's default shrinking filter reads mipmaps, which this single-level texture does not have.
    // These settings count when the texture is read with no sampler object bound; a bound sampler
    // replaces them.
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texture->name_ = name;
    if (initialData && initialData->data) {
        Detail::uploadRows(*info, name, 0, 0, desc.width, desc.height, initialData->data, initialData->rowPitch);
    }
    // Comes after the storage, the parameters and the upload, so what is published is the finished
    // texture.
    manager_->publish();
    *out = std::move(texture);
    return S_OK;
}

// A staging buffer lives only in its shadow and has no GL name, a constant buffer has both a
// shadow and GL storage, and other buffers have GL storage alone. Initial data, when given, must
// hold byteWidth bytes, as no size comes with it.
HResult Device::createBuffer(const BufferDesc& desc, const SubresourceData* initialData, std::shared_ptr<Buffer>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    if (desc.byteWidth == 0) return fail(E_INVALIDARG, "a buffer of zero bytes");
    // So 32 bytes pass while 20 are refused, and 65536 is the largest size accepted.
    if ((desc.bindFlags & Bind::ConstantBuffer) && (desc.byteWidth % 16 != 0 || desc.byteWidth > 65536)) {
        return fail(E_INVALIDARG, "a constant buffer is a multiple of 16 bytes, at most 64 KiB");
    }
    if (desc.usage == Usage::Immutable && !(initialData && initialData->data)) {
        return fail(E_INVALIDARG, "an immutable buffer needs its contents");
    }
    auto buffer = std::shared_ptr<Buffer>(new Buffer(manager_, desc));
    const bool keepShadow = (desc.bindFlags & Bind::ConstantBuffer) || desc.usage == Usage::Staging;
    if (keepShadow) {
        try {
            buffer->shadow_.assign(desc.byteWidth, 0);
        } catch (const std::bad_alloc&) {
            return fail(E_OUTOFMEMORY, "no memory for a buffer");
        }
        if (initialData && initialData->data) std::memcpy(buffer->shadow_.data(), initialData->data, desc.byteWidth);
    }
    if (desc.usage != Usage::Staging) {
        if (!manager_->makeCurrent()) return fail(E_FAIL, "no OpenGL context");
        GLuint name = 0;
        glCreateBuffers(1, &name);
        // Empties the error queue first, or an old error would be taken for a failed allocation
        // below.
        while (glGetError() != GL_NO_ERROR) {
        }
        // The size of this storage is fixed for good. The dynamic flag is what lets
        // glNamedBufferSubData change the contents later; without it GL refuses such writes.
        glNamedBufferStorage(name, desc.byteWidth, initialData ? initialData->data : nullptr, GL_DYNAMIC_STORAGE_BIT);
        if (glGetError() != GL_NO_ERROR) {
            glDeleteBuffers(1, &name);
            return fail(E_OUTOFMEMORY, "the driver could not allocate the buffer");
        }
        buffer->name_ = name;
        manager_->countAllocation(Detail::GlObject::Buffer, name, desc.byteWidth);
        manager_->publish();
    }
    *out = std::move(buffer);
    return S_OK;
}

namespace {

// Gives null for an empty pointer as well as for a buffer, so the view methods need a single
// check. The static cast is right only because the dimension has been tested before it.
std::shared_ptr<Texture2D> asTexture(const std::shared_ptr<Resource>& resource) {
    if (!resource || resource->dimension() != Resource::Dimension::Texture2D) return nullptr;
    return std::static_pointer_cast<Texture2D>(resource);
}

}  // namespace

// A null desc, or one whose format is Unknown, takes the texture's own format. Any other format
// must equal the texture's, as a view does not reinterpret the pixels here.
HResult Device::createShaderResourceView(const std::shared_ptr<Resource>& resource, const ShaderResourceViewDesc* desc,
                                         std::shared_ptr<ShaderResourceView>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    std::shared_ptr<Texture2D> texture = asTexture(resource);
    if (!texture) return fail(E_INVALIDARG, "only textures have shader-resource views");
    if (!(texture->desc().bindFlags & Bind::ShaderResource)) {
        return fail(E_INVALIDARG, "the texture was not made for shader-resource views");
    }
    ShaderResourceViewDesc d = desc ? *desc : ShaderResourceViewDesc{};
    if (d.format == Format::Unknown) d.format = texture->desc().format;
    // Textures have a single level, so level 0 is the only one to start from, and ~0u, the count
    // for all remaining levels, comes to the same as 1.
    if (d.format != texture->desc().format || d.dimension != ViewDimension::Texture2D || d.mostDetailedMip != 0 ||
        (d.mipLevels != 1 && d.mipLevels != ~0u)) {
        return fail(E_INVALIDARG, "a view that the texture cannot give");
    }
    *out = std::shared_ptr<ShaderResourceView>(new ShaderResourceView(manager_, std::move(texture), d));
    return S_OK;
}

// Follows the same rules as the shader-resource view, but asks for the RenderTarget flag. That
// flag was accepted at creation only for a renderable format, so the format needs no second test.
HResult Device::createRenderTargetView(const std::shared_ptr<Resource>& resource, const RenderTargetViewDesc* desc,
                                       std::shared_ptr<RenderTargetView>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    std::shared_ptr<Texture2D> texture = asTexture(resource);
    if (!texture) return fail(E_INVALIDARG, "only textures have render-target views");
    if (!(texture->desc().bindFlags & Bind::RenderTarget)) {
        return fail(E_INVALIDARG, "the texture was not made for render-target views");
    }
    RenderTargetViewDesc d = desc ? *desc : RenderTargetViewDesc{};
    if (d.format == Format::Unknown) d.format = texture->desc().format;
    if (d.format != texture->desc().format || d.dimension != ViewDimension::Texture2D || d.mipSlice != 0) {
        return fail(E_INVALIDARG, "a view that the texture cannot give");
    }
    *out = std::shared_ptr<RenderTargetView>(new RenderTargetView(manager_, std::move(texture), d));
    return S_OK;
}

// The UnorderedAccess flag is proof enough that the format can be an image, since createTexture2D
// refuses it for formats that cannot.
HResult Device::createUnorderedAccessView(const std::shared_ptr<Resource>& resource,
                                          const UnorderedAccessViewDesc* desc,
                                          std::shared_ptr<UnorderedAccessView>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    std::shared_ptr<Texture2D> texture = asTexture(resource);
    if (!texture) return fail(E_INVALIDARG, "only textures have unordered-access views");
    if (!(texture->desc().bindFlags & Bind::UnorderedAccess)) {
        return fail(E_INVALIDARG, "the texture was not made for unordered access");
    }
    UnorderedAccessViewDesc d = desc ? *desc : UnorderedAccessViewDesc{};
    if (d.format == Format::Unknown) d.format = texture->desc().format;
    if (d.format != texture->desc().format || d.dimension != ViewDimension::Texture2D || d.mipSlice != 0) {
        return fail(E_INVALIDARG, "a view that the texture cannot give");
    }
    *out = std::shared_ptr<UnorderedAccessView>(new UnorderedAccessView(manager_, std::move(texture), d));
    return S_OK;
}

// Makes no GL object: the description is checked and kept, together with whether a second source
// is read.
HResult Device::createBlendState(const BlendDesc& desc, std::shared_ptr<BlendState>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    bool dualSource = false;
    // Without independent blending the first entry stands for the whole state, so the others are
    // not even checked and may hold anything.
    const std::size_t targets = desc.independentBlendEnable ? desc.renderTarget.size() : 1;
    for (std::size_t i = 0; i < targets; ++i) {
        const RenderTargetBlendDesc& rt = desc.renderTarget[i];
        // A target that does not blend may have meaningless factors, and those it has must not
        // mark the state as dual-source.
        if (!rt.blendEnable) continue;
        if (!validBlend(rt.srcBlend, false) || !validBlend(rt.destBlend, false) ||
            !validBlend(rt.srcBlendAlpha, true) || !validBlend(rt.destBlendAlpha, true) || !validBlendOp(rt.blendOp) ||
            !validBlendOp(rt.blendOpAlpha)) {
            return fail(E_INVALIDARG, "an invalid blend description");
        }
        // One target with a second-source factor is enough to mark the whole state.
        dualSource = dualSource || usesSecondSource(rt.srcBlend) || usesSecondSource(rt.destBlend) ||
                     usesSecondSource(rt.srcBlendAlpha) || usesSecondSource(rt.destBlendAlpha);
    }
    *out = std::shared_ptr<BlendState>(new BlendState(manager_, desc, dualSource));
    return S_OK;
}

// The description is turned into a GL sampler object once, here.
HResult Device::createSamplerState(const SamplerDesc& desc, std::shared_ptr<SamplerState>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    if (!validAddress(desc.addressU) || !validAddress(desc.addressV) || !validAddress(desc.addressW) ||
        desc.maxAnisotropy > 16 || desc.minLOD > desc.maxLOD) {
        return fail(E_INVALIDARG, "an invalid sampler description");
    }
    if (!manager_->makeCurrent()) return fail(E_FAIL, "no OpenGL context");
    auto state = std::shared_ptr<SamplerState>(new SamplerState(manager_, desc));
    GLuint name = 0;
    glCreateSamplers(1, &name);
    // The filter's number carries one bit for each choice: 0x10 for linear shrinking, 0x4 for
    // linear enlarging and 0x1 for linear blending between mip levels. The value 0x14 is thus
    // linear for both with the nearest level, which gives GL_LINEAR_MIPMAP_NEAREST. Anisotropic
    // counts as linear in all three whatever its bits are.
    const auto filter = static_cast<std::uint32_t>(desc.filter);
    const bool anisotropic = desc.filter == Filter::Anisotropic;
    const bool minLinear = anisotropic || (filter & 0x10) != 0;
    const bool magLinear = anisotropic || (filter & 0x4) != 0;
    const bool mipLinear = anisotropic || (filter & 0x1) != 0;
    // A sampler that reads the top level only with one filter for shrinking and enlarging needs no mip
    // filter: the same texels either way, and the software rasterizer is spared its level selection on
    // every sample (a sixth of the object draw).
    const bool topLevelOnly = desc.maxLOD <= 0 && desc.minLOD <= 0 && minLinear == magLinear && !anisotropic;
    // With both LOD limits at 0, the filter 0x14 becomes plain GL_LINEAR. The filter 0x10 differs
    // between shrinking and enlarging, so it keeps its mip form, GL_LINEAR_MIPMAP_NEAREST.
    const GLint minFilter = topLevelOnly ? (minLinear ? GL_LINEAR : GL_NEAREST)
                            : minLinear  ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                         : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, glAddress(desc.addressU));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, glAddress(desc.addressV));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, glAddress(desc.addressW));
    glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, desc.mipLODBias);
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, desc.minLOD);
    glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, desc.maxLOD);
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, desc.borderColor.data());
    // GL takes no anisotropy below 1, and 1 is its default, so descriptions with 0 or 1 leave the
    // parameter alone.
    if (anisotropic && desc.maxAnisotropy > 1) {
        glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(desc.maxAnisotropy));
    }
    state->name_ = name;
    manager_->publish();
    *out = std::move(state);
    return S_OK;
}

// Needs no GL context, as the description is only checked and stored.
HResult Device::createRasterizerState(const RasterizerDesc& desc, std::shared_ptr<RasterizerState>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    if ((desc.fillMode != FillMode::Solid && desc.fillMode != FillMode::Wireframe) ||
        (desc.cullMode != CullMode::None && desc.cullMode != CullMode::Front && desc.cullMode != CullMode::Back)) {
        return fail(E_INVALIDARG, "an invalid rasterizer description");
    }
    *out = std::shared_ptr<RasterizerState>(new RasterizerState(manager_, desc));
    return S_OK;
}

// The common part of the three shader methods. The stage is handed on with the code, and on
// failure the error text goes both to lastFailure and to the message output.
HResult Device::createShader(ShaderStage stage, const void* code, std::size_t size,
                             std::shared_ptr<Detail::ShaderProgram>* program) {
    std::string error;
    const HResult hr = Detail::createShaderProgram(manager_, code, size, stage, program, &error);
    if (failed(hr)) {
        failureText = error;
        Detail::reportMessage(error);
    }
    return hr;
}

// The shader object is built only once its program exists; a failure returns the code from
// createShader and leaves the out pointer empty.
HResult Device::createVertexShader(const void* code, std::size_t size, std::shared_ptr<VertexShader>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    std::shared_ptr<Detail::ShaderProgram> program;
    const HResult hr = createShader(ShaderStage::Vertex, code, size, &program);
    if (failed(hr)) return hr;
    *out = std::shared_ptr<VertexShader>(new VertexShader(manager_, std::move(program)));
    return S_OK;
}

HResult Device::createPixelShader(const void* code, std::size_t size, std::shared_ptr<PixelShader>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    std::shared_ptr<Detail::ShaderProgram> program;
    const HResult hr = createShader(ShaderStage::Pixel, code, size, &program);
    if (failed(hr)) return hr;
    *out = std::shared_ptr<PixelShader>(new PixelShader(manager_, std::move(program)));
    return S_OK;
}

HResult Device::createComputeShader(const void* code, std::size_t size, std::shared_ptr<ComputeShader>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    std::shared_ptr<Detail::ShaderProgram> program;
    const HResult hr = createShader(ShaderStage::Compute, code, size, &program);
    if (failed(hr)) return hr;
    *out = std::shared_ptr<ComputeShader>(new ComputeShader(manager_, std::move(program)));
    return S_OK;
}

// Works in two passes: the first fixes the byte offset of each element, the second goes through
// the shader's inputs and finds the element that feeds each one. Elements that no input reads are
// accepted, but an input without an element makes the call fail.
HResult Device::createInputLayout(const InputElementDesc* elements, std::uint32_t count, const void* vertexShaderCode,
                                  std::size_t size, std::shared_ptr<InputLayout>* out) {
    if (!out) return E_INVALIDARG;
    out->reset();
    if ((count > 0 && !elements) || count > 32) return fail(E_INVALIDARG, "an invalid element list");
    Detail::ShaderCode code;
    std::string error;
    // The code is copied into 32-bit words because the caller's bytes may not be aligned for them.
    // The word count is rounded up, so 10 bytes take 3 words, while the decoder still gets the
    // true size.
    std::vector<std::uint32_t> copy((size + 3) / 4);
    if (size > 0 && vertexShaderCode) std::memcpy(copy.data(), vertexShaderCode, size);
    if (failed(Detail::decodeShaderCode(copy.data(), size, &code, &error)) || code.stage != ShaderStage::Vertex) {
        return fail(E_INVALIDARG, "the code is not vertex shader code");
    }
    std::vector<InputElementDesc> list(elements, elements + count);
    std::vector<std::uint32_t> offsets(count, 0);
    // Where the next appended element of each slot starts. The slot number is checked against 16
    // before it is used as an index here.
    std::uint32_t slotEnd[16] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        const VertexFormat* format = findVertexFormat(list[i].format);
        if (!format || list[i].inputSlot >= 16) return fail(E_INVALIDARG, "an element of an unknown format or slot");
        const std::uint32_t slot = list[i].inputSlot;
        // Three floats followed by two floats, both appended in slot 0, get the offsets 0 and 12
        // and leave the end at 20. An explicit offset moves the end too, so an element appended
        // after it follows directly behind it. Slots count separately.
        offsets[i] = list[i].alignedByteOffset == kAppendAlignedElement ? slotEnd[slot] : list[i].alignedByteOffset;
        slotEnd[slot] = offsets[i] + format->size;
    }
    std::vector<InputLayout::Attribute> attributes;
    std::uint32_t location = 0;
    for (const SignatureParameter& input : code.inputs) {
        // Counted before the system values are skipped, so they use up a location as well: for a
        // system value followed by two ordinary inputs, the two get locations 1 and 2.
        const std::uint32_t at = location++;
        if (input.systemValue) continue;
        const std::string name = upper(input.semanticName);
        bool found = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Name and index must both agree. The search stops at the first match, so of two
            // elements with the same semantic the earlier one is used.
            if (upper(list[i].semanticName) != name || list[i].semanticIndex != input.semanticIndex) continue;
            // Cannot be null here, as the first pass has refused unknown formats.
            const VertexFormat* format = findVertexFormat(list[i].format);
            InputLayout::Attribute a;
            a.location = at;
            a.slot = list[i].inputSlot;
            a.offset = offsets[i];
            a.components = format->components;
            a.glType = format->type;
            a.integer = format->integer;
            a.perInstance = list[i].inputSlotClass == InputClassification::PerInstanceData;
            a.stepRate = list[i].instanceDataStepRate;
            attributes.push_back(a);
            found = true;
            break;
        }
        if (!found) return fail(E_INVALIDARG, "the layout has no element for the input " + input.semanticName);
    }
    *out = std::shared_ptr<InputLayout>(new InputLayout(manager_, std::move(list), std::move(attributes)));
    return S_OK;
}

// An unsupported format gives E_FAIL with the bits at 0. The tests read the same table fields as
// createTexture2D, so the render-target and unordered-access bits agree with the bind flags it
// accepts.
HResult Device::checkFormatSupport(Format format, std::uint32_t* support) const {
    if (!support) return E_INVALIDARG;
    *support = 0;
    const Detail::FormatInfo* info = Detail::findFormat(format);
    if (!info || !info->textureFormat) return E_FAIL;
    std::uint32_t bits = FormatSupport::Texture2D | FormatSupport::ShaderLoad | FormatSupport::CpuLockable;
    // Packed pairs can be loaded but not sampled, so they are reported without the sample bit.
    if (info->storage != Detail::Storage::PackedPairs) bits |= FormatSupport::ShaderSample;
    if (info->renderable) bits |= FormatSupport::RenderTarget | FormatSupport::Blendable;
    if (info->imageFormat) bits |= FormatSupport::TypedUnorderedAccessView;
    *support = bits;
    return S_OK;
}

// Starts from the bytes the manager has counted itself and replaces them with the driver's figure
// when an extension offers one. Having no context or no such extension is no failure; the own
// count then stands.
HResult Device::queryVideoMemoryInfo(VideoMemoryInfo* info) const {
    if (!info) return E_INVALIDARG;
    *info = {};
    info->budget = adapter_.dedicatedVideoMemory;
    info->currentUsage = manager_->allocatedBytes();
    if (!manager_->makeCurrent()) return S_OK;
    // Both answers are in KiB of what is still free.
    GLint freeKib[4] = {};
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
        glGetIntegerv(0x9049 /* GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX */, freeKib);
    else if (epoxy_has_gl_extension("GL_ATI_meminfo"))
        glGetIntegerv(0x87FC /* TEXTURE_FREE_MEMORY_ATI */, freeKib);
    else
        return S_OK;
    // Only the first number is used. A negative answer is raised to 0 before the cast, since it
    // would otherwise turn into a huge unsigned amount.
    const std::uint64_t freeBytes = static_cast<std::uint64_t>(std::max(freeKib[0], 0)) * 1024;
    // With a budget of 4 GiB and 1048576 KiB free, 3 GiB are in use. When the driver reports more
    // free than the budget, the result is 0, as the unsigned subtraction would wrap.
    info->currentUsage = info->budget > freeBytes ? info->budget - freeBytes : 0;
    return S_OK;
}

// Ordered views are reported as create found them from the driver's extensions; the answer does
// not change during the device's life.
FeatureDataOptions2 Device::featureOptions2() const {
    FeatureDataOptions2 options;
    options.rovsSupported = orderedViews_;
    options.typedUAVLoadAdditionalFormats = true;
    return options;
}

}  // namespace Platform::Gpu
