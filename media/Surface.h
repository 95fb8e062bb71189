#pragma once
// Drawing into GPU textures. Text, SVG documents, figures and masks are drawn with the 2-D layer into a
// premultiplied CPU surface of the buffer's size on the shared drawing context of the Direct3D service;
// the end of the draw uploads the surface into the buffer's texture in the texture's own format (the
// half-float pixel format, the A8 mask format, the 8-bit RGBA and BGRA formats, 32-bit float RGBA).
//
//     buffer.clear(transparent);
//     Media::Surface surface = buffer.getSurface();
//     Media::SurfaceDrawScope scope(surface);
//     scope.context().fillRectangle(...);
//     scope.end();  // throws when the draw failed; the texture is then left as it was
//
// The surface starts transparent and its upload replaces the whole texture, so a draw paints onto a
// cleared buffer, as every user does.
// Threads: any thread that may drive the GPU context (the video render object worker thread); the scope
// holds the drawing lock from construction to its end.

#include <cstdint>
#include <memory>

#include "platform/draw2d/Bitmap.h"
#include "platform/draw2d/RenderTarget.h"

namespace Media {

class ResourceBuffer;

struct Surface {
    std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;   // the CPU pixels drawn into
    Platform::Draw2d::RenderTarget* context = nullptr;  // the shared d2dContext (not owned)
    ResourceBuffer* buffer = nullptr;                   // where the pixels go at the end (not owned)
};

class SurfaceDrawScope {
public:
    // Takes the drawing lock, makes the surface the context's target and begins the draw.
    explicit SurfaceDrawScope(Surface& surface);
    // Without end(): when an exception leaves the scope, the draw is dropped; otherwise it ends as end()
    // does and a failure is only logged.
    ~SurfaceDrawScope();
    SurfaceDrawScope(const SurfaceDrawScope&) = delete;
    SurfaceDrawScope& operator=(const SurfaceDrawScope&) = delete;

    Platform::Draw2d::RenderTarget& context() { return *surface_.context; }

    // Ends the draw, detaches the target, leaves the lock and uploads the pixels. A failed draw throws
    // the platform-call exception with call "d2dContext->EndDraw" (the texture keeps its content).
    void end();

    // Ends the draw without uploading anything: the texture keeps its content.
    void cancel() {
        if (open_) close();
    }

private:
    Platform::Draw2d::HResult close();

    Surface& surface_;
    int exceptions_ = 0;
    bool open_ = true;
};

// Writes premultiplied 2-D pixels into the buffer's texture in its format; throws for a format that can
// not take them, or a size that differs from the buffer's.
void uploadSurface(const Platform::Draw2d::Bitmap& bitmap, ResourceBuffer& buffer);
// True for the texture formats a surface can be uploaded into.
bool isSurfaceFormat(std::uint32_t format);

}  // namespace Media
