#pragma once
// The OpenGL contexts behind one device. Direct3D lets any thread create resources while one thread draws;
// OpenGL binds a context to a thread. So every thread that touches a device gets its own EGL context, all
// in one share group (textures, buffers, samplers and programs are shared; framebuffers, vertex arrays and
// program pipelines are not, so each context keeps its own in its ThreadState). A resource created on a
// thread other than the drawing one is fenced before the call returns, so the drawing context sees it.
// Objects released on a thread without a context of the device are deleted later by the next thread that
// makes one current.
// Internal to platform/gpu. Thread-safe as described per function.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace Platform::Gpu::Detail {

// What the immediate context last handed to OpenGL in one GL context, so that unchanged state is not set
// again. Objects are known by their serial numbers, never by GL names: GL gives a deleted object's name to
// the next object at once (and unbinds it in the deleting context), so a name says nothing about what is
// bound. Zero means "nothing"; ~0 "unknown".
struct AppliedState {
    std::uint64_t targets[8] = {~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull};
    std::uint64_t program[3] = {~0ull, ~0ull, ~0ull};  // vertex, fragment, compute stage program variants
    std::uint64_t blendKey = ~0ull;
    std::uint64_t rasterizerKey = ~0ull;
    float blendColor[4] = {-1, -1, -1, -1};
    float viewport[6] = {-1, -1, -1, -1, -1, -1};
    std::uint64_t textures[64] = {};
    std::uint64_t samplers[64] = {};
    std::uint64_t uniformBuffers[48] = {};
    std::uint64_t images[16] = {};
    std::uint32_t imageFormats[16] = {};
    std::uint64_t vertexLayoutKey = ~0ull;
    std::uint64_t vertexBuffer = ~0ull;
    std::uint32_t vertexStride = 0;
    std::uint32_t vertexOffset = 0;
    std::uint32_t defaultFramebufferSize[2] = {0, 0};
};

// Serial numbers of every object of the layer (DeviceChild and the context's own GL objects).
std::uint64_t nextSerial();

struct ThreadState {
    void* eglContext = nullptr;
    std::thread::id thread;
    std::uint32_t framebuffer = 0;       // the one framebuffer of this context, re-attached when targets change
    std::uint32_t emptyFramebuffer = 0;  // a framebuffer without attachments, for passes with only UAVs
    std::uint32_t vertexArray = 0;
    std::uint32_t pipeline = 0;
    AppliedState applied;
};

// Fences are released through releaseSync: a GLsync is a pointer, not a name.
enum class GlObject : std::uint8_t { Texture, Buffer, Sampler, Program };

class ContextManager : public std::enable_shared_from_this<ContextManager> {
public:
    ContextManager();
    ~ContextManager();
    ContextManager(const ContextManager&) = delete;
    ContextManager& operator=(const ContextManager&) = delete;

    // Opens the display and creates the share root; checks that OpenGL 4.5 core is there.
    // On failure returns the code and leaves a reason in *reason.
    HResult initialize(std::string* reason);

    // Makes the calling thread's context of this device current, creating it on first use. Null when no
    // context can be made (the reason is logged once).
    ThreadState* makeCurrent();

    // After creating objects: fences when the calling thread is not the drawing thread.
    void publish();

    // Marks the calling thread as the one that draws.
    void setDrawingThread() { drawingThread_.store(std::this_thread::get_id(), std::memory_order_relaxed); }
    bool isDrawingThread() const {
        return drawingThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    // Deletes the object now when the calling thread has a current context of this device, else later.
    void release(GlObject kind, std::uint32_t name);
    // The same for a fence (GLsync).
    void releaseSync(void* sync);

    // The storage of released textures, kept for textures of the same description whose contents do not
    // matter (Misc::ContentsUndefined). Storage is kept for the drawing thread only (released there, or
    // elsewhere once the releasing thread's own commands are done), and only that thread takes it, so the
    // order of one context guarantees that earlier commands on the storage come first; a bounded number is
    // kept, the oldest deleted first.
    struct TextureKey {
        std::uint32_t format = 0, width = 0, height = 0, bindFlags = 0;
        bool operator==(const TextureKey&) const = default;
    };
    // True when the storage was kept (the caller must not delete it).
    bool keepTexture(const TextureKey& key, std::uint32_t name);
    // Storage of that description, or 0.
    std::uint32_t takeTexture(const TextureKey& key);

    // The bytes of the textures and buffers the device holds (kept storage included), counted when their
    // storage is made and when it is deleted: what a driver without a memory query reports as in use.
    void countAllocation(GlObject kind, std::uint32_t name, std::uint64_t bytes);
    std::uint64_t allocatedBytes() const { return allocatedBytes_.load(std::memory_order_relaxed); }

    // Drops the calling thread's context (at thread exit).
    void releaseThread(ThreadState* state);

    const std::string& renderer() const { return renderer_; }
    const std::string& version() const { return version_; }
    std::uint64_t videoMemory() const { return videoMemory_; }
    std::int32_t maxTextureSize() const { return maxTextureSize_; }

private:
    void deletePending();
    void deleteNow(GlObject kind, std::uint32_t name);
    ThreadState* createThreadState();

    const std::uint64_t id_;  // unique in the process, unlike the address
    void* display_ = nullptr;
    void* config_ = nullptr;
    void* root_ = nullptr;
    std::mutex mutex_;
    std::vector<std::unique_ptr<ThreadState>> threads_;
    std::vector<std::pair<GlObject, std::uint32_t>> pending_;
    std::vector<void*> pendingSyncs_;
    struct KeptTexture {
        TextureKey key;
        std::uint32_t name = 0;
        std::thread::id thread;
    };
    std::vector<KeptTexture> keptTextures_;                         // under mutex_, oldest first
    std::unordered_map<std::uint64_t, std::uint64_t> allocations_;  // under mutex_: kind and name, bytes
    std::atomic<std::uint64_t> allocatedBytes_{0};
    std::atomic<bool> hasPending_{false};
    std::atomic<std::thread::id> drawingThread_{};
    std::string renderer_;
    std::string version_;
    std::uint64_t videoMemory_ = 0;
    std::int32_t maxTextureSize_ = 0;
};

}  // namespace Platform::Gpu::Detail
