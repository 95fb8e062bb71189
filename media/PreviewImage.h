#pragma once
// Media::PreviewImage: the CPU copy of the last rendered preview frame, in R8G8B8A8 (premultiplied, as the
// frame is). The render side hands each finished frame to it on the video render thread; the preview window
// reads the copy on the main thread. The image is guarded by the object's mutex; its pitch is the row pitch
// of the read-back, and its memory is reused from frame to frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "media/ImageBuffer.h"
#include "platform/gpu/Resources.h"

namespace Media {

class RenderBuffer;

class PreviewImage {
public:
    PreviewImage();

    // Copies a finished frame (resolving a multisampled one first). Drawing thread only.
    void copyFromRenderBuffer(RenderBuffer& frame);
    // The same from the shader-resource view of a single-sampled frame of that size.
    void copyFromView(const std::shared_ptr<Platform::Gpu::ShaderResourceView>& view, std::uint32_t width,
                      std::uint32_t height);

    // Runs writer with the image under the mutex (any thread): a frame made on the CPU (the player's queue
    // and tests hand frames in this way).
    void write(const std::function<void(ImageBuffer& image)>& writer);
    // Runs reader with the image under the mutex (any thread). The image is empty (0 × 0) until the first
    // frame arrives.
    void read(const std::function<void(const ImageBuffer& image)>& reader) const;

private:
    mutable std::mutex mutex_;
    ImageBuffer image_{ImageFormat::kRGBA};
};

}  // namespace Media
