#include "platform/gpu/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/gpu/Messages.h"

namespace Platform::Gpu::Detail {

namespace {

struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfaceless = false;
    bool noConfig = false;
    bool robustness = false;
    std::string failure;
};

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    }
    return false;
}

// One EGL display for the process: opened on first use and never closed. Closing it would destroy the
// contexts of every device at once, and at exit it would unload the driver while the process's last
// checks (the leak checker of the sanitizer build) still walk the driver's thread-local storage.
Display& display() {
    static Display& d = *[] {
        auto* made = new Display();
        Display& result = *made;
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            result.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        if (result.display == EGL_NO_DISPLAY) result.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (result.display == EGL_NO_DISPLAY) {
            result.failure = "no EGL display";
            return made;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(result.display, &major, &minor)) {
            result.failure = "eglInitialize failed";
            result.display = EGL_NO_DISPLAY;
            return made;
        }
        const char* extensions = eglQueryString(result.display, EGL_EXTENSIONS);
        result.surfaceless = hasExtension(extensions, "EGL_KHR_surfaceless_context");
        result.noConfig = hasExtension(extensions, "EGL_KHR_no_config_context");
        result.robustness = hasExtension(extensions, "EGL_EXT_create_context_robustness");
        return made;
    }();
    return d;
}

// The contexts the calling thread holds, one per device it touched.
struct ThreadBinding {
    std::weak_ptr<ContextManager> manager;
    ThreadState* state = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

// False once the thread's bindings are gone (at thread exit, before the statics of the main thread):
// a trivially destructible flag that stays readable while objects released late still call in.
thread_local bool tlsAlive = false;
thread_local bool tlsDestroyed = false;

struct ThreadBindings {
    std::vector<ThreadBinding> list;
    std::uint64_t current = 0;  // id of the manager whose context is current, 0 for none
    ThreadState* currentState = nullptr;

    ThreadBindings() { tlsAlive = true; }
    ~ThreadBindings() {
        tlsAlive = false;
        tlsDestroyed = true;
        Display& d = display();
        for (ThreadBinding& binding : list) {
            if (std::shared_ptr<ContextManager> manager = binding.manager.lock()) {
                manager->releaseThread(binding.state);
            }
        }
        if (d.display != EGL_NO_DISPLAY) {
            eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            for (ThreadBinding& binding : list) {
                if (binding.surface != EGL_NO_SURFACE) eglDestroySurface(d.display, binding.surface);
            }
            eglReleaseThread();
        }
        list.clear();
        current = 0;
        currentState = nullptr;
    }
};

thread_local ThreadBindings tls;

// Makes the thread's bindings exist; false when they have been destroyed already (thread exit).
bool touchBindings() {
    if (tlsDestroyed) return false;
    (void)tls.list.size();  // first use constructs the bindings
    return tlsAlive;
}

std::uint64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

// An OpenGL 4.5 core context sharing objects with `share` (none for the root context).
EGLContext createContext(const Display& d, EGLConfig config, EGLContext share) {
    EGLint attributes[16];
    int n = 0;
    attributes[n++] = EGL_CONTEXT_MAJOR_VERSION;
    attributes[n++] = 4;
    attributes[n++] = EGL_CONTEXT_MINOR_VERSION;
    attributes[n++] = 5;
    attributes[n++] = EGL_CONTEXT_OPENGL_PROFILE_MASK;
    attributes[n++] = EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT;
    if (d.robustness) {
        // Out-of-range loads then read zero, as Direct3D promises.
        attributes[n++] = EGL_CONTEXT_OPENGL_ROBUST_ACCESS_EXT;
        attributes[n++] = EGL_TRUE;
    }
    attributes[n++] = EGL_NONE;
    return eglCreateContext(d.display, config, share, attributes);
}

}  // namespace

ContextManager::ContextManager() : id_(nextSerial()) {}

ContextManager::~ContextManager() {
    Display& d = display();
    if (d.display == EGL_NO_DISPLAY) return;
    // Our own thread first: its context must stop being current before it goes.
    if (tlsAlive) {
        for (auto it = tls.list.begin(); it != tls.list.end(); ++it) {
            const bool ours = std::find_if(threads_.begin(), threads_.end(),
                                           [&](const auto& s) { return s.get() == it->state; }) != threads_.end();
            if (!ours) continue;
            if (tls.current == id_) {
                eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                tls.current = 0;
                tls.currentState = nullptr;
            }
            if (it->surface != EGL_NO_SURFACE) eglDestroySurface(d.display, it->surface);
            tls.list.erase(it);
            break;
        }
    }
    // Contexts still current on other threads are destroyed by EGL once those threads let go of them.
    for (auto& state : threads_) eglDestroyContext(d.display, static_cast<EGLContext>(state->eglContext));
    if (root_) eglDestroyContext(d.display, static_cast<EGLContext>(root_));
}

HResult ContextManager::initialize(std::string* reason) {
    Display& d = display();
    if (d.display == EGL_NO_DISPLAY) {
        *reason = d.failure;
        return E_UNSUPPORTED;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *reason = "the EGL display offers no desktop OpenGL";
        return E_UNSUPPORTED;
    }
    if (!d.noConfig || !d.surfaceless) {
        const EGLint attributes[] = {
            EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(d.display, attributes, &config, 1, &count) || count < 1) {
            *reason = "no EGL configuration for desktop OpenGL";
            return E_UNSUPPORTED;
        }
        config_ = config;
    }
    root_ = createContext(d, config_ ? static_cast<EGLConfig>(config_) : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT);
    if (!root_) {
        *reason = "OpenGL 4.5 core profile is not available";
        return E_UNSUPPORTED;
    }
    display_ = d.display;
    ThreadState* state = makeCurrent();
    if (!state) {
        *reason = "the OpenGL context cannot be made current";
        return E_UNSUPPORTED;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 4 || (major == 4 && minor < 5)) {
        *reason = "OpenGL 4.5 is required";
        return E_UNSUPPORTED;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    renderer_ = renderer ? renderer : "";
    version_ = version ? version : "";
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kib = 0;
        glGetIntegerv(0x9047 /* GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX */, &kib);
        videoMemory_ = static_cast<std::uint64_t>(kib) * 1024;
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint info[4] = {};
        glGetIntegerv(0x87FC /* TEXTURE_FREE_MEMORY_ATI */, info);
        videoMemory_ = static_cast<std::uint64_t>(info[0]) * 1024;
    } else if (renderer_.find("llvmpipe") != std::string::npos || renderer_.find("softpipe") != std::string::npos) {
        // A software renderer draws in system memory.
        videoMemory_ = physicalMemory();
    }
    return S_OK;
}

ThreadState* ContextManager::makeCurrent() {
    if (!tlsAlive && !touchBindings()) return nullptr;
    // Someone else (a toolkit) may have made another context current on this thread meanwhile.
    if (tls.current == id_ && tls.currentState && eglGetCurrentContext() == tls.currentState->eglContext) {
        if (hasPending_.load(std::memory_order_relaxed)) deletePending();
        return tls.currentState;
    }
    Display& d = display();
    if (!display_) return nullptr;
    std::shared_ptr<ContextManager> self = shared_from_this();
    // Bindings of devices that are gone hold nothing any more.
    tls.list.erase(
        std::remove_if(tls.list.begin(), tls.list.end(), [](const ThreadBinding& b) { return b.manager.expired(); }),
        tls.list.end());
    for (ThreadBinding& binding : tls.list) {
        if (!binding.manager.owner_before(self) && !self.owner_before(binding.manager)) {
            eglBindAPI(EGL_OPENGL_API);
            if (!eglMakeCurrent(d.display, binding.surface, binding.surface, binding.context)) return nullptr;
            tls.current = id_;
            tls.currentState = binding.state;
            if (hasPending_.load(std::memory_order_relaxed)) deletePending();
            return binding.state;
        }
    }
    ThreadState* state = createThreadState();
    if (state && hasPending_.load(std::memory_order_relaxed)) deletePending();
    return state;
}

ThreadState* ContextManager::createThreadState() {
    Display& d = display();
    eglBindAPI(EGL_OPENGL_API);
    const EGLConfig config = config_ ? static_cast<EGLConfig>(config_) : EGL_NO_CONFIG_KHR;
    EGLContext context = createContext(d, config, static_cast<EGLContext>(root_));
    if (context == EGL_NO_CONTEXT) {
        reportMessage("eglCreateContext failed for a new thread");
        return nullptr;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!d.surfaceless) {
        const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(d.display, config, pbuffer);
    }
    if (!eglMakeCurrent(d.display, surface, surface, context)) {
        reportMessage("eglMakeCurrent failed for a new thread");
        if (surface != EGL_NO_SURFACE) eglDestroySurface(d.display, surface);
        eglDestroyContext(d.display, context);
        return nullptr;
    }
    auto state = std::make_unique<ThreadState>();
    state->eglContext = context;
    state->thread = std::this_thread::get_id();
    // Direct3D's conventions: row 0 at the top, clip-space depth from 0 to 1.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glCreateFramebuffers(1, &state->framebuffer);
    glCreateFramebuffers(1, &state->emptyFramebuffer);
    glCreateVertexArrays(1, &state->vertexArray);
    glCreateProgramPipelines(1, &state->pipeline);
    glBindVertexArray(state->vertexArray);
    glBindProgramPipeline(state->pipeline);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ThreadState* raw = state.get();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.push_back(std::move(state));
    }
    ThreadBinding binding;
    binding.manager = weak_from_this();
    binding.state = raw;
    binding.context = context;
    binding.surface = surface;
    tls.list.push_back(binding);
    tls.current = id_;
    tls.currentState = raw;
    return raw;
}

void ContextManager::releaseThread(ThreadState* state) {
    Display& d = display();
    if (tlsAlive && tls.current == id_) {
        eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        tls.current = 0;
        tls.currentState = nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = threads_.begin(); it != threads_.end(); ++it) {
        if (it->get() == state) {
            eglDestroyContext(d.display, static_cast<EGLContext>(state->eglContext));
            threads_.erase(it);
            break;
        }
    }
}

void ContextManager::publish() {
    if (isDrawingThread()) return;
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) {
        glFinish();
        return;
    }
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
}

namespace {
std::uint64_t allocationKey(GlObject kind, std::uint32_t name) {
    return (static_cast<std::uint64_t>(kind) << 32) | name;
}
}  // namespace

void ContextManager::countAllocation(GlObject kind, std::uint32_t name, std::uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    allocations_[allocationKey(kind, name)] = bytes;
    allocatedBytes_.fetch_add(bytes, std::memory_order_relaxed);
}

void ContextManager::deleteNow(GlObject kind, std::uint32_t name) {
    if (kind == GlObject::Texture || kind == GlObject::Buffer) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto found = allocations_.find(allocationKey(kind, name)); found != allocations_.end()) {
            allocatedBytes_.fetch_sub(found->second, std::memory_order_relaxed);
            allocations_.erase(found);
        }
    }
    switch (kind) {
        case GlObject::Texture:
            glDeleteTextures(1, &name);
            break;
        case GlObject::Buffer:
            glDeleteBuffers(1, &name);
            break;
        case GlObject::Sampler:
            glDeleteSamplers(1, &name);
            break;
        case GlObject::Program:
            glDeleteProgram(name);
            break;
    }
}

void ContextManager::release(GlObject kind, std::uint32_t name) {
    if (name == 0) return;
    if (tlsAlive && tls.current == id_ && tls.currentState && eglGetCurrentContext() == tls.currentState->eglContext) {
        deleteNow(kind, name);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.emplace_back(kind, name);
    hasPending_.store(true, std::memory_order_relaxed);
}

void ContextManager::releaseSync(void* sync) {
    if (!sync) return;
    if (tlsAlive && tls.current == id_ && tls.currentState && eglGetCurrentContext() == tls.currentState->eglContext) {
        glDeleteSync(static_cast<GLsync>(sync));
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    pendingSyncs_.push_back(sync);
    hasPending_.store(true, std::memory_order_relaxed);
}

namespace {
// Enough for the textures of a few frames' passes at any size; a 1920 × 1080 half-float texture is 16 MiB.
constexpr std::size_t kKeptTextures = 12;
// Kept storage is bounded in bytes as well: a picture of many megapixels passes through once, and its
// storage must go back when it is released rather than wait, unused, for a texture of its size. One
// texture is kept up to the size of a 4K half-float frame, all of them up to 512 MiB.
constexpr std::uint64_t kKeptTextureBytes = std::uint64_t(64) << 20;
constexpr std::uint64_t kKeptTotalBytes = std::uint64_t(512) << 20;
}  // namespace

bool ContextManager::keepTexture(const TextureKey& key, std::uint32_t name) {
    if (name == 0) return false;
    const bool contextCurrent =
        tlsAlive && tls.current == id_ && tls.currentState && eglGetCurrentContext() == tls.currentState->eglContext;
    std::thread::id keeper = std::this_thread::get_id();
    if (!isDrawingThread()) {
        // Storage let go elsewhere (a frame that lived on the walk thread's stack) is kept for the drawing
        // thread, which makes such frames again and again. Other threads only create textures (fenced by
        // publish) and read them back (which waits), so once this thread's own commands are done nothing
        // but the drawing thread's, in its own order, touches the storage.
        keeper = drawingThread_.load(std::memory_order_relaxed);
        if (keeper == std::thread::id()) return false;
        if (contextCurrent) publish();
    } else if (!contextCurrent) {
        return false;
    }
    std::vector<std::uint32_t> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto bytesOf = [this](std::uint32_t texture) {
            const auto found = allocations_.find(allocationKey(GlObject::Texture, texture));
            return found == allocations_.end() ? std::uint64_t{0} : found->second;
        };
        const std::uint64_t bytes = bytesOf(name);
        if (bytes > kKeptTextureBytes) return false;
        std::uint64_t keptBytes = bytes;
        for (const KeptTexture& kept : keptTextures_) keptBytes += bytesOf(kept.name);
        while (!keptTextures_.empty() && (keptTextures_.size() >= kKeptTextures || keptBytes > kKeptTotalBytes)) {
            keptBytes -= bytesOf(keptTextures_.front().name);
            dropped.push_back(keptTextures_.front().name);
            keptTextures_.erase(keptTextures_.begin());
        }
        keptTextures_.push_back({key, name, keeper});
    }
    for (const std::uint32_t texture : dropped) {
        // Deleted at once by a thread with a current context of this device, else by the next one to have it.
        if (contextCurrent) {
            deleteNow(GlObject::Texture, texture);
        } else {
            release(GlObject::Texture, texture);
        }
    }
    return true;
}

std::uint32_t ContextManager::takeTexture(const TextureKey& key) {
    if (!isDrawingThread()) return 0;
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = keptTextures_.rbegin(); it != keptTextures_.rend(); ++it) {
        if (!(it->key == key) || it->thread != self) continue;
        const std::uint32_t name = it->name;
        keptTextures_.erase(std::next(it).base());
        return name;
    }
    return 0;
}

void ContextManager::deletePending() {
    std::vector<std::pair<GlObject, std::uint32_t>> pending;
    std::vector<void*> syncs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending.swap(pending_);
        syncs.swap(pendingSyncs_);
        hasPending_.store(false, std::memory_order_relaxed);
    }
    for (const auto& [kind, name] : pending) deleteNow(kind, name);
    for (void* sync : syncs) glDeleteSync(static_cast<GLsync>(sync));
}

}  // namespace Platform::Gpu::Detail
