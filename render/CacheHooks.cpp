/*
 * Holds one replaceable callback per service and forwards the caches' calls to it. Setters swap a
 * callback in under the mutex; calls copy it out under the mutex and run it after the lock is
 * released. A slow hook therefore blocks nobody, and a hook may itself use CacheHooks without
 * deadlock. A call that took its copy before a replacement still runs the old hook, so what a hook
 * captures must outlast such calls.
 */
#include "render/CacheHooks.h"

namespace Cache {

namespace {

// The slot comes by reference so that it is read under the lock; the returned copy is complete
// before the lock is released.
template <typename T>
T copyOf(std::mutex& mutex, const T& hook) {
    std::lock_guard lock(mutex);
    return hook;
}

// The old hook's captures are destroyed under the lock, so their destructors must not call back
// into CacheHooks.
template <typename T>
void replace(std::mutex& mutex, T& slot, T hook) {
    std::lock_guard lock(mutex);
    slot = std::move(hook);
}

}  // namespace

CacheHooks& CacheHooks::instance() {
    static CacheHooks hooks;
    return hooks;
}

void CacheHooks::setOpenFile(OpenFile hook) { replace(mutex_, openFile_, std::move(hook)); }
void CacheHooks::setRenderSceneImage(RenderSceneImage hook) { replace(mutex_, renderSceneImage_, std::move(hook)); }
void CacheHooks::setCreateSceneAudioBlock(CreateSceneAudioBlock hook) {
    replace(mutex_, createSceneAudioBlock_, std::move(hook));
}
void CacheHooks::setLoadModel(LoadModel hook) { replace(mutex_, loadModel_, std::move(hook)); }
void CacheHooks::setIsPlaying(Flag hook) { replace(mutex_, isPlaying_, std::move(hook)); }
void CacheHooks::setIsExporting(Flag hook) { replace(mutex_, isExporting_, std::move(hook)); }

std::shared_ptr<MediaFile> CacheHooks::openFile(const std::wstring& name, std::uint32_t kind) const {
    const OpenFile hook = copyOf(mutex_, openFile_);
    return hook ? hook(name, kind) : nullptr;
}

// True means only that the hook was called, not that it made an image.
bool CacheHooks::renderSceneImage(const std::shared_ptr<Edit::Scene>& scene, std::int32_t frame, ImageDone done) const {
    const RenderSceneImage hook = copyOf(mutex_, renderSceneImage_);
    if (!hook) return false;
    hook(scene, frame, std::move(done));
    return true;
}

bool CacheHooks::createSceneAudioBlock(const std::shared_ptr<Edit::Scene>& scene, std::int32_t block,
                                       AudioDone done) const {
    const CreateSceneAudioBlock hook = copyOf(mutex_, createSceneAudioBlock_);
    if (!hook) return false;
    hook(scene, block, std::move(done));
    return true;
}

std::shared_ptr<Media::ModelBuffer> CacheHooks::loadModel(const std::wstring& path, bool adjust,
                                                          std::uint64_t& bytes) const {
    const LoadModel hook = copyOf(mutex_, loadModel_);
    // Set first, so the caller reads 0 when no hook is installed or the hook leaves it alone.
    bytes = 0;
    return hook ? hook(path, adjust, bytes) : nullptr;
}

bool CacheHooks::hasModelLoader() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(loadModel_);
}

bool CacheHooks::isPlaying() const {
    const Flag hook = copyOf(mutex_, isPlaying_);
    return hook && hook();
}

bool CacheHooks::isExporting() const {
    const Flag hook = copyOf(mutex_, isExporting_);
    return hook && hook();
}

// Clears the slots directly under one lock; calling the setters here would lock the same mutex
// twice.
void CacheHooks::reset() {
    std::lock_guard lock(mutex_);
    openFile_ = {};
    renderSceneImage_ = {};
    createSceneAudioBlock_ = {};
    loadModel_ = {};
    isPlaying_ = {};
    isExporting_ = {};
}

}  // namespace Cache
