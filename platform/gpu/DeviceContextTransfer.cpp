// Moving data between resources and the caller: copies, resolves, updates, read-back and maps.
#include <epoxy/gl.h>

#include <cstring>

#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/FormatTable.h"
#include "platform/gpu/GlContext.h"
#include "platform/gpu/PixelRows.h"

namespace Platform::Gpu {

namespace {

// The dimension is checked before the cast, since static_cast itself checks nothing. Null stands
// for both an empty pointer and the other kind of resource. The result is borrowed: the caller's
// shared_ptr must outlive its use.
Texture2D* textureOf(const std::shared_ptr<Resource>& r) {
    if (!r || r->dimension() != Resource::Dimension::Texture2D) return nullptr;
    return static_cast<Texture2D*>(r.get());
}

Buffer* bufferOf(const std::shared_ptr<Resource>& r) {
    if (!r || r->dimension() != Resource::Dimension::Buffer) return nullptr;
    return static_cast<Buffer*>(r.get());
}
}  // namespace

// Copies a whole resource onto another of the same kind and size. Any mismatch, and a copy onto
// itself, is silently ignored. Buffers are handled here, while textures go on to
// copySubresourceRegion, which also checks the formats.
void DeviceContext::copyResource(const std::shared_ptr<Resource>& target, const std::shared_ptr<Resource>& source) {
    if (!target || !source || target == source) return;
    if (Buffer* t = bufferOf(target)) {
        Buffer* s = bufferOf(source);
        if (!s || s->desc_.byteWidth != t->desc_.byteWidth || !begin()) return;
        // A buffer can live in a GL object, in the CPU-side shadow_, or in both, so each place is
        // copied separately.
        if (t->name_ && s->name_) glCopyNamedBufferSubData(s->name_, t->name_, 0, 0, t->desc_.byteWidth);
        if (!t->shadow_.empty() && !s->shadow_.empty()) {
            std::memcpy(t->shadow_.data(), s->shadow_.data(), t->shadow_.size());
            ++t->version_;
        }
        return;
    }
    Texture2D* t = textureOf(target);
    Texture2D* s = textureOf(source);
    if (!t || !s) return;
    const Box whole{0, 0, 0, s->desc_.width, s->desc_.height, 1};
    // copySubresourceRegion only asks that the box fits. Without this test a 64 × 64 source would
    // fill just the corner of a 128 × 128 target instead of being refused.
    if (t->desc_.width != s->desc_.width || t->desc_.height != s->desc_.height) return;
    copySubresourceRegion(target, 0, 0, 0, 0, source, 0, &whole);
}

// Copies one box between two textures, each of which is either a GL texture (name_ set) or staging
// memory (name_ zero). The four combinations are handled at the end, and every check comes before
// them, so a refused copy changes nothing. Only subresource 0 is accepted.
void DeviceContext::copySubresourceRegion(const std::shared_ptr<Resource>& target, std::uint32_t targetSubresource,
                                          std::uint32_t x, std::uint32_t y, std::uint32_t,
                                          const std::shared_ptr<Resource>& source, std::uint32_t sourceSubresource,
                                          const Box* box) {
    Texture2D* t = textureOf(target);
    Texture2D* s = textureOf(source);
    if (!t || !s || targetSubresource != 0 || sourceSubresource != 0) return;
    const Detail::FormatInfo* ti = Detail::findFormat(t->desc_.format);
    const Detail::FormatInfo* si = Detail::findFormat(s->desc_.format);
    // What is compared is how the formats are kept, not the formats themselves. A8_UNorm and
    // R8G8B8A8_UNorm share GL_RGBA8 but are refused, because their storage and their bytes per
    // pixel differ.
    if (!ti || !si || ti->internalFormat != si->internalFormat || ti->storage != si->storage ||
        ti->bytesPerPixel != si->bytesPerPixel) {
        return;
    }
    const Box b = box ? *box : Box{0, 0, 0, s->desc_.width, s->desc_.height, 1};
    // The box is half-open: left 0 and right 16 cover 16 columns. Empty and inverted boxes are
    // refused here, so the unsigned subtractions below cannot wrap.
    if (b.left >= b.right || b.top >= b.bottom || b.right > s->desc_.width || b.bottom > s->desc_.height) return;
    const std::uint32_t w = b.right - b.left, h = b.bottom - b.top;
    // The position is tested first, then the size against the room left, because x + w could wrap
    // around. With a target 100 wide, x = 90 and w = 20, the room is 10 and the copy is refused.
    if (x > t->desc_.width || y > t->desc_.height || w > t->desc_.width - x || h > t->desc_.height - y) return;
    if (!begin()) return;
    const std::uint32_t bpp = ti->bytesPerPixel;
    // Both on the GPU: the driver copies and no pixel passes through the CPU.
    if (t->name_ && s->name_) {
        glCopyImageSubData(s->name_, GL_TEXTURE_2D, 0, static_cast<GLint>(b.left), static_cast<GLint>(b.top), 0,
                           t->name_, GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), 0,
                           static_cast<GLsizei>(w), static_cast<GLsizei>(h), 1);
    } else if (!t->name_ && s->name_) {
        // From GPU to staging, the way to read a texture through map. The target address is y rows
        // of stagingPitch_ bytes plus x pixels: with y = 2, a pitch of 256, x = 3 and 4 bytes per
        // pixel that is 512 + 12 = 524.
        Detail::readRows(*si, s->name_, b.left, b.top, w, h,
                         t->staging_.get() + static_cast<std::size_t>(y) * t->stagingPitch_ + x * bpp,
                         t->stagingPitch_);
    } else if (t->name_ && !s->name_) {
        // From staging to GPU. Here the offset is on the source side, at the corner of the box.
        Detail::uploadRows(*ti, t->name_, x, y, w, h,
                           s->staging_.get() + static_cast<std::size_t>(b.top) * s->stagingPitch_ + b.left * bpp,
                           s->stagingPitch_);
    } else {
        // Both in staging memory: a plain row copy, each side with its own pitch, moving w * bpp
        // bytes per row.
        Detail::copyRows(t->staging_.get() + static_cast<std::size_t>(y) * t->stagingPitch_ + x * bpp, t->stagingPitch_,
                         s->staging_.get() + static_cast<std::size_t>(b.top) * s->stagingPitch_ + b.left * bpp,
                         s->stagingPitch_, w * bpp, h);
    }
}

void DeviceContext::resolveSubresource(const std::shared_ptr<Resource>& target, std::uint32_t targetSubresource,
                                       const std::shared_ptr<Resource>& source, std::uint32_t sourceSubresource,
                                       Format format) {
    // Without multisampled textures a resolve is a copy.
    Texture2D* t = textureOf(target);
    Texture2D* s = textureOf(source);
    // Both textures must have exactly the format passed in, which is stricter than the copy's own
    // test. The whole source then lands at the target's top left corner.
    if (!t || !s || t->desc_.format != format || s->desc_.format != format) return;
    copySubresourceRegion(target, targetSubresource, 0, 0, 0, source, sourceSubresource, nullptr);
}

// Writes caller data into a buffer or a texture. The data starts with the first byte of the box,
// not of the resource, so it is never offset by the box. For buffers left and right count bytes,
// for textures pixels, and a null box means everything.
void DeviceContext::updateSubresource(const std::shared_ptr<Resource>& resource, std::uint32_t subresource,
                                      const Box* box, const void* data, std::uint32_t rowPitch, std::uint32_t) {
    if (!resource || !data || subresource != 0) return;
    if (Buffer* b = bufferOf(resource)) {
        const std::uint32_t left = box ? box->left : 0;
        const std::uint32_t right = box ? box->right : b->desc_.byteWidth;
        if (left >= right || right > b->desc_.byteWidth) return;
        // The shadow has to follow the update, since unmap uploads the whole of it and would
        // otherwise bring old bytes back.
        if (!b->shadow_.empty()) std::memcpy(b->shadow_.data() + left, data, right - left);
        ++b->version_;
        // The name is tested first, so a buffer without a GL object needs no context.
        if (b->name_ && begin()) glNamedBufferSubData(b->name_, left, right - left, data);
        return;
    }
    Texture2D* t = textureOf(resource);
    if (!t) return;
    const Detail::FormatInfo* info = Detail::findFormat(t->desc_.format);
    const Box whole{0, 0, 0, t->desc_.width, t->desc_.height, 1};
    const Box b = box ? *box : whole;
    if (!info || b.left >= b.right || b.top >= b.bottom || b.right > t->desc_.width || b.bottom > t->desc_.height)
        return;
    // Staging textures are plain memory, so this path writes them without calling begin().
    if (!t->name_) {
        Detail::copyRows(
            t->staging_.get() + static_cast<std::size_t>(b.top) * t->stagingPitch_ + b.left * info->bytesPerPixel,
            t->stagingPitch_, static_cast<const std::uint8_t*>(data), rowPitch,
            (b.right - b.left) * info->bytesPerPixel, b.bottom - b.top);
        return;
    }
    if (!begin()) return;
    Detail::uploadRows(*info, t->name_, b.left, b.top, b.right - b.left, b.bottom - b.top, data, rowPitch);
}

HResult DeviceContext::readTexture(const std::shared_ptr<Texture2D>& texture, void* data, std::uint32_t rowPitch) {
    // Checked here because the height is read from the texture before readTextureRows can test it.
    if (!texture) return E_INVALIDARG;
    return readTextureRows(texture, 0, texture->desc_.height, data, rowPitch);
}

// Reads full-width rows of a GL texture straight into the caller's memory. Staging textures have
// no GL name and are refused; map gives access to those.
HResult DeviceContext::readTextureRows(const std::shared_ptr<Texture2D>& texture, std::uint32_t firstRow,
                                       std::uint32_t rowCount, void* data, std::uint32_t rowPitch) {
    if (!texture || !data || !texture->name_ || texture->desc_.sampleDesc.count != 1) return E_INVALIDARG;
    // Written as a subtraction so that firstRow + rowCount cannot wrap. For a height of 1080,
    // firstRow 1000 allows at most 80 rows.
    if (firstRow > texture->desc_.height || rowCount > texture->desc_.height - firstRow) return E_INVALIDARG;
    const Detail::FormatInfo* info = Detail::findFormat(texture->desc_.format);
    // Each row must hold a full line of pixels: a width of 1920 needs at least 7680 bytes for
    // R8G8B8A8_UNorm, but 3840 for G8R8_G8B8_UNorm at 2 bytes per pixel. A larger pitch is
    // accepted.
    if (!info || rowPitch < texture->desc_.width * info->bytesPerPixel) return E_INVALIDARG;
    if (!begin()) return E_FAIL;
    Detail::readRows(*info, texture->name_, 0, firstRow, texture->desc_.width, rowCount, data, rowPitch);
    return S_OK;
}

// Hands out a pointer to CPU memory: the staging memory of a texture or the shadow of a buffer.
// The pointer belongs to the resource, and the caller must not free it.
HResult DeviceContext::map(const std::shared_ptr<Resource>& resource, std::uint32_t subresource, MapType type,
                           std::uint32_t, MappedSubresource* mapped) {
    if (!resource || !mapped || subresource != 0) return E_INVALIDARG;
    *mapped = MappedSubresource{};
    if (Texture2D* t = textureOf(resource)) {
        if (t->name_ || t->mapped_) return E_INVALID_CALL;  // only staging textures, once at a time
        const bool wantsRead = type == MapType::Read || type == MapType::ReadWrite;
        // ReadWrite counts as reading too. Write-only map types need no read flag.
        if (wantsRead && !(t->desc_.cpuAccessFlags & CpuAccess::Read)) return E_INVALIDARG;
        // Reading what the GPU wrote: the copy into the staging texture has already waited for it.
        t->mapped_ = true;
        mapped->data = t->staging_.get();
        mapped->rowPitch = t->stagingPitch_;
        mapped->depthPitch = static_cast<std::uint32_t>(t->stagingSize_);
        return S_OK;
    }
    Buffer* b = bufferOf(resource);
    if (!b) return E_INVALIDARG;
    // Only Dynamic and Staging buffers can be mapped. The map type is not looked at for buffers.
    if (b->desc_.usage != Usage::Dynamic && b->desc_.usage != Usage::Staging) return E_INVALIDARG;
    // The shadow is created at the first map, filled with zeros, and kept, so later maps see the
    // bytes written before.
    if (b->shadow_.empty()) b->shadow_.assign(b->desc_.byteWidth, 0);
    mapped->data = b->shadow_.data();
    mapped->rowPitch = b->desc_.byteWidth;
    mapped->depthPitch = b->desc_.byteWidth;
    return S_OK;
}

// For a texture this only allows the next map, since the caller wrote straight into the staging
// memory. For a buffer it is the step that sends the mapped bytes to GL.
void DeviceContext::unmap(const std::shared_ptr<Resource>& resource, std::uint32_t) {
    if (Texture2D* t = textureOf(resource)) {
        t->mapped_ = false;
        return;
    }
    Buffer* b = bufferOf(resource);
    if (!b) return;
    ++b->version_;
    // The whole buffer is uploaded, however little was written, because map does not record which
    // bytes the caller touches.
    if (b->name_ && begin()) glNamedBufferSubData(b->name_, 0, b->desc_.byteWidth, b->shadow_.data());
}

}  // namespace Platform::Gpu
