#pragma once
// The per-pass profile of the drawing thread: a PassScope around each pass of a frame (a clear, an upload,
// an effect's pass, an object's draw, a copy, the read-back) adds that pass's GPU time (a GL_TIME_ELAPSED
// query) and its wall time on the drawing thread to the sums of its kind. Scopes nest; a pass's time is
// its own, without the time of the scopes inside it, and its kind is the path of the kinds it is nested
// in ("filter object / ぼかし / pixel pass").
//
// Off by default, and then a scope costs one relaxed atomic load. While on, every scope boundary waits
// for the GPU (glFinish), so that each pass's wall time is its own work and not the queue of earlier
// ones: frames render slower, but the sums add up to the frame time. Uploads and read-backs on a software
// rasterizer run on the calling thread, so they show wall time and almost no GPU time.
//
// Scopes run on the thread that owns the device context (the drawing thread); enable, reset and sums
// from any thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Gpu {

class DeviceContext;

class PassProfile {
public:
    struct Sum {
        std::string kind;
        std::uint64_t count = 0;   // scopes closed
        std::uint64_t gpuNs = 0;   // GL_TIME_ELAPSED, own time
        std::uint64_t wallNs = 0;  // drawing thread, own time
    };

    static void setEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
    static bool enabled() { return enabled_.load(std::memory_order_relaxed); }
    // The sums so far, largest wall time first.
    static std::vector<Sum> sums();
    static void reset();

private:
    friend class PassScope;
    static std::atomic<bool> enabled_;
};

class PassScope {
public:
    // kind must outlive the scope (a literal or a registry name).
    PassScope(DeviceContext& context, const char* kind) {
        if (PassProfile::enabled()) open(context, kind);
    }
    ~PassScope() {
        if (active_) close();
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    void open(DeviceContext& context, const char* kind);
    void close();

    bool active_ = false;
};

}  // namespace Platform::Gpu
