#pragma once
// Media::FrameReadBack: finished frames converted into an image format and read back on a thread of its
// own ("FrameReadBack"), which draws with a GL context of its own beside the drawing thread's.
//
// A software rasterizer makes a draw wait until the passes whose output it samples are done, so the
// conversion pass of RenderBuffer::copyToImageFormat holds the drawing thread until the frame's last pass
// has run, and the read-back then holds it for the copy. Here the drawing thread only records the frame
// and a fence and goes on with the next frame; this thread waits for the fence, draws the same conversion
// pass with the same shader, reads the result back and hands over the image. The bytes are those of
// copyToImageFormat. A half-float frame asked for in a blue-first format without the unpremultiplication
// (88, and 87 clamped) is not drawn at all: it is read as it is and converted on this thread's CPU through
// a table of what the pass gives each half (HalfToUnorm), which spares the rasterizer a full-frame pass.
// Asked for in kBGR24Dib, such a frame is converted straight into the DIB's rows, bottom row first, in the
// same one pass over the pixels (any other frame goes through 88 and is packed here).
// Frames the other thread cannot convert alone (the YUV formats 107 and 13, which
// go through compute passes of the drawing thread's service, and multisampled frames) are converted on
// the drawing thread as before and only handed over here; so is every frame while the pass profile is
// on (the blue-first ones through the table there too), whose sums then add up to the frame time.
//
// The images arrive in the order of the calls. At most a few frames wait (read waits for room), so the
// drawing thread runs at most that many frames ahead and each waiting frame holds its texture.
//
// Threads: read on the drawing thread, after the frame's last pass; done runs on the read-back thread;
// flush and the destructor from any thread but the read-back one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "media/HalfToUnorm.h"
#include "platform/gpu/Resources.h"
#include "system/WorkerThread.h"

namespace Platform::Gpu {
class DeviceContext;
}

namespace Media {

class ImageBuffer;
class RenderBuffer;

class FrameReadBack {
public:
    // The image, or null when the conversion or the read failed (the failure is logged).
    using Done = std::function<void(std::shared_ptr<ImageBuffer> image)>;

    FrameReadBack();
    // Waits for the frames still queued.
    ~FrameReadBack();
    FrameReadBack(const FrameReadBack&) = delete;
    FrameReadBack& operator=(const FrameReadBack&) = delete;

    // The frame in that image format (flag as for copyToImageFormat), delivered to done. The frame's
    // texture goes with the read (the frame keeps its size and gets a new texture when next made), so the
    // frame may be drawn into again or released once this returns.
    void read(RenderBuffer& frame, std::uint32_t format, bool flag, Done done);
    // Waits until every image asked for so far has been delivered.
    void flush();

    // How many frames were converted on the read-back thread, and how many through the table, on either
    // thread (tests).
    std::uint64_t convertedHere() const { return convertedHere_.load(std::memory_order_relaxed); }
    std::uint64_t convertedWithoutPass() const { return convertedWithoutPass_.load(std::memory_order_relaxed); }

private:
    struct Job;
    void convert(Job& job);
    // The table, its making tried, and the frame as read (reused): one for each thread that converts.
    struct CpuConversion {
        HalfToUnorm table;
        bool tableTried = false;
        std::vector<std::uint16_t> halves;
    };
    // The frame through the table, read and (the first time) drawn with that context; false when it has to
    // go through the pass.
    bool convertOnCpu(Platform::Gpu::DeviceContext& context, CpuConversion& cpu, Job& job);
    // Draws every half through the table pass, once; a table that cannot be made leaves the frames on the pass.
    void buildTable(Platform::Gpu::DeviceContext& context, CpuConversion& cpu, const Job& job);

    // Read-back thread only: its context and the conversion target, kept while frames keep their size.
    std::unique_ptr<Platform::Gpu::DeviceContext> context_;
    std::shared_ptr<Platform::Gpu::Texture2D> target_;
    std::shared_ptr<Platform::Gpu::RenderTargetView> targetView_;
    CpuConversion readBackCpu_;
    CpuConversion drawingThreadCpu_;  // with the pass profile on
    std::atomic<std::uint64_t> convertedHere_{0};
    std::atomic<std::uint64_t> convertedWithoutPass_{0};
    Worker::WorkerThread thread_{"FrameReadBack"};
};

}  // namespace Media
