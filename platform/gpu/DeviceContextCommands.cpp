// The commands that draw with the recorded state: draw, dispatch and the clears.
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/FormatTable.h"
#include "platform/gpu/GlContext.h"
#include "platform/gpu/ShaderProgram.h"

namespace Platform::Gpu {

namespace {

GLenum glTopology(PrimitiveTopology t) {
    switch (t) {
        case PrimitiveTopology::PointList:
            return GL_POINTS;
        case PrimitiveTopology::LineList:
            return GL_LINES;
        case PrimitiveTopology::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveTopology::TriangleList:
            return GL_TRIANGLES;
        case PrimitiveTopology::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveTopology::Undefined:
            break;
    }
    return 0;
}
}  // namespace

void DeviceContext::draw(std::uint32_t vertexCount, std::uint32_t startVertex) {
    // The counter goes up before the checks, so it counts calls to draw, including those that
    // return without drawing.
    ++counts_.draw;
    if (!vertexShader_ || !pixelShader_ || vertexCount == 0 || glTopology(topology_) == 0) return;
    // begin() gives the calling thread's state, or null on failure. The framebuffer comes next,
    // before any shader work, because without one the draw is dropped.
    Detail::ThreadState* s = begin();
    if (!s || !applyFramebuffer(s)) return;
    // The vertex key keeps its defaults: blend state, bound views and ordering choose variants of
    // the pixel shader alone.
    Detail::VariantKey vertexKey;
    const Detail::ShaderProgram::Made vertexProgram = vertexShader_->program_->program(vertexKey);
    Detail::VariantKey pixelKey;
    const Detail::ShaderInterface& pixel = pixelShader_->program_->iface;
    // The dual-source variant needs both sides to agree: a blend state that reads a second source
    // and a shader able to supply it. If either is missing, the ordinary variant is used.
    pixelKey.dualSource = blend_ && blend_->dualSource() && pixel.dualSourceCapable;
    for (const Detail::ImageBinding& image : pixel.images) {
        // The image format comes from the view bound now, so one shader used first with an
        // R32_Float view and then with an R8G8B8A8_UNorm view asks for two variants, r32f and
        // rgba8. An empty slot or an unknown format leaves the key's default for that slot.
        const std::shared_ptr<UnorderedAccessView>& view = pixelUavs_[image.slot];
        const Detail::FormatInfo* info = view ? Detail::findFormat(view->texture_->desc().format) : nullptr;
        if (info) pixelKey.imageFormats[image.slot] = info->imageInternalFormat;
    }
    pixelKey.ordered = orderedViews_ && pixel.orderedImages;
    Detail::ShaderProgram::Made pixelProgram = pixelShader_->program_->program(pixelKey);
    if (!pixelProgram.program && pixelKey.ordered) {
        // A driver that refuses the ordered form (reported once) still draws, unordered.
        pixelKey.ordered = false;
        pixelProgram = pixelShader_->program_->program(pixelKey);
    }
    // The check waits until here because the ordered attempt may have failed and been replaced by
    // the unordered one above.
    if (!vertexProgram.program || !pixelProgram.program) return;
    // The serial is compared, not the GL name: GL may hand out the name of a deleted program
    // again, and an equal name would then hide a changed program. Slot 0 of applied.program is the
    // vertex stage, 1 the pixel stage and 2 the compute stage.
    if (s->applied.program[0] != vertexProgram.serial) {
        glUseProgramStages(s->pipeline, GL_VERTEX_SHADER_BIT, vertexProgram.program);
        s->applied.program[0] = vertexProgram.serial;
    }
    if (s->applied.program[1] != pixelProgram.serial) {
        glUseProgramStages(s->pipeline, GL_FRAGMENT_SHADER_BIT, pixelProgram.program);
        s->applied.program[1] = pixelProgram.serial;
    }
    applyResources(s, ShaderStage::Vertex, *vertexShader_);
    applyResources(s, ShaderStage::Pixel, *pixelShader_);
    applyImages(s, *pixelShader_, pixelUavs_);
    applyBlend(s, pixel.targetMask);
    applyRasterizer(s);
    applyViewport(s);
    applyVertexInput(s);
    glDrawArrays(glTopology(topology_), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
    // Image writes from shaders are not ordered against later commands by GL itself, so a barrier
    // must follow. The test looks at the images the shader declares, not at the views bound, and
    // draws without images are spared the cost.
    if (!pixel.images.empty()) glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

// Takes the same path as draw, without a framebuffer or fixed-function state. The arguments count
// work groups, not pixels: 4, 4, 1 runs 16 groups, and a zero in any of them runs nothing.
void DeviceContext::dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    ++counts_.dispatch;
    if (!computeShader_ || x == 0 || y == 0 || z == 0) return;
    Detail::ThreadState* s = begin();
    if (!s) return;
    Detail::VariantKey key;
    const Detail::ShaderInterface& compute = computeShader_->program_->iface;
    for (const Detail::ImageBinding& image : compute.images) {
        const std::shared_ptr<UnorderedAccessView>& view = computeUavs_[image.slot];
        const Detail::FormatInfo* info = view ? Detail::findFormat(view->texture_->desc().format) : nullptr;
        if (info) key.imageFormats[image.slot] = info->imageInternalFormat;
    }
    const Detail::ShaderProgram::Made program = computeShader_->program_->program(key);
    if (!program.program) return;
    if (s->applied.program[2] != program.serial) {
        glUseProgramStages(s->pipeline, GL_COMPUTE_SHADER_BIT, program.program);
        s->applied.program[2] = program.serial;
    }
    applyResources(s, ShaderStage::Compute, *computeShader_);
    applyImages(s, *computeShader_, computeUavs_);
    glDispatchCompute(x, y, z);
    // Unlike in draw, the barrier is unconditional: a compute shader has no framebuffer output, so
    // its results leave through writes that need one.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void DeviceContext::clearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4]) {
    if (!view) return;
    Detail::ThreadState* s = begin();
    if (!s) return;
    // A framebuffer clear is queued with the draws: a software rasterizer fills the pixels on its own
    // threads, after the passes queued before it, where a texture clear waits for those passes and fills
    // the texture on this thread. Both store the same values; formats without float clear values
    // (integer ones) keep the texture clear.
    const Detail::FormatInfo* info = Detail::findFormat(view->texture_->desc().format);
    // R8G8B8A8_UNorm passes, and so does A8_UNorm, which is stored as RGBA8. G8R8_G8B8_UNorm has a
    // listed client format but is not renderable, so it takes the texture clear.
    const bool floatClear =
        info && info->renderable &&
        (info->clientFormat == GL_RED || info->clientFormat == GL_RG || info->clientFormat == GL_RGB ||
         info->clientFormat == GL_RGBA || info->clientFormat == GL_BGRA);
    if (!floatClear) {
        glClearTexImage(view->texture_->name_, 0, GL_RGBA, GL_FLOAT, color);
        return;
    }
    // applyFramebuffer works from targets_, so the view is lent to slot 0 for one call while the
    // caller's targets wait in this copy. The copy also holds references, which keeps those views
    // alive meanwhile.
    const std::array<std::shared_ptr<RenderTargetView>, kRenderTargetSlots> bound = targets_;
    targets_ = {};
    targets_[0] = view;
    const bool attached = applyFramebuffer(s);
    // Put back before the result is checked, so that both ways out leave the caller's targets
    // recorded. The next draw calls applyFramebuffer again and gets them back.
    targets_ = bound;
    if (!attached) {
        glClearTexImage(view->texture_->name_, 0, GL_RGBA, GL_FLOAT, color);
        return;
    }
    // The clear writes through the colour mask and the scissor: all channels, no scissor (the rasterizer
    // state turns it off for every draw). The next draw sets its own mask again.
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A key no longer matching the real state makes the next applyBlend set everything anew. With
    // the old key left in place, an unchanged blend state could be taken as already applied, and
    // the mask opened above would stay.
    s->applied.blendKey = ~0ull;
    glDisable(GL_SCISSOR_TEST);
    // Draw buffer 0 matches the slot the view was lent to.
    glClearNamedFramebufferfv(s->framebuffer, GL_COLOR, 0, color);
}

namespace {

// Clears the texture directly, without framebuffer, colour mask or scissor. No rectangles, by null
// pointer or zero count, means the whole texture.
void clearRects(const Texture2D& texture, std::uint32_t name, const float color[4], const Rect* rects,
                std::uint32_t count) {
    // Signed, because rectangles may start at negative coordinates and are compared with these
    // sizes.
    const auto width = static_cast<std::int32_t>(texture.desc().width);
    const auto height = static_cast<std::int32_t>(texture.desc().height);
    if (!rects || count == 0) {
        glClearTexImage(name, 0, GL_RGBA, GL_FLOAT, color);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each rectangle is clipped to the texture. On a 100 × 50 texture, left -10, top 5, right
        // 120, bottom 60 becomes 0, 5, 100, 50: an area of 100 × 45.
        const std::int32_t left = std::max(rects[i].left, 0), top = std::max(rects[i].top, 0);
        const std::int32_t right = std::min(rects[i].right, width), bottom = std::min(rects[i].bottom, height);
        // A rectangle that is empty, inverted or wholly outside ends up here with no area. Passing
        // it on would give GL a zero or negative size.
        if (left >= right || top >= bottom) continue;
        glClearTexSubImage(name, 0, left, top, 0, right - left, bottom - top, 1, GL_RGBA, GL_FLOAT, color);
    }
}

}  // namespace

// Leaves the thread's framebuffer, mask and scissor alone, so no cached state needs to be
// invalidated, unlike in clearRenderTargetView.
void DeviceContext::clearView(const std::shared_ptr<RenderTargetView>& view, const float color[4], const Rect* rects,
                              std::uint32_t count) {
    if (!view || !begin()) return;
    clearRects(*view->texture_, view->texture_->name_, color, rects, count);
}

void DeviceContext::clearView(const std::shared_ptr<UnorderedAccessView>& view, const float color[4], const Rect* rects,
                              std::uint32_t count) {
    if (!view || !begin()) return;
    clearRects(*view->texture_, view->texture_->name_, color, rects, count);
    // Shaders may access this texture as an image, so the clear ends with the same full barrier as
    // draw and dispatch use for image writes.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

// Has the effect of clearView on the same view without rectangles: the whole texture, then the
// barrier.
void DeviceContext::clearUnorderedAccessViewFloat(const std::shared_ptr<UnorderedAccessView>& view,
                                                  const float values[4]) {
    if (!view || !begin()) return;
    glClearTexImage(view->texture_->name_, 0, GL_RGBA, GL_FLOAT, values);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}
}  // namespace Platform::Gpu
