/*
 * Turns requests for pictures into keys of a name and a frame number, and lets the store find,
 * load or wait for the image. For a file, the asking thread opens it to turn the time into a
 * frame, and loadFrame opens it again to read the pixels and complete the key. A scene takes
 * another path: requestMovieFrame reserves the key and hands a completion to the render, and the
 * getters find what that left. Request and lookup meet because both build their keys through the
 * same helpers.
 */
#include "render/ImageCache.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "edit/Scene.h"
#include "media/ImageBuffer.h"
#include "render/CacheHooks.h"
#include "render/Reservation.h"
#include "system/Log.h"
#include "system/MediaRefusal.h"
#include "system/MessageBox.h"

namespace Cache {

// The set is shared by the callers on all threads and is never emptied, so clearing the caches
// does not bring a message back. The origin is part of the entry, so another cache that refuses
// the same file still says so.
void warnRefusedOnce(const char* origin, const std::wstring& name, std::wstring text) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::wstring>> warned;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!warned.emplace(origin, name).second) return;
    }
    // The log must read the text before the box takes it by move.
    System::Log::warn(origin, L"%s", text);
    Dialog::postErrorText(std::move(text));
}

// A negative setting counts as 0 instead of wrapping to a huge unsigned size.
ImageCache::ImageCache() : store(static_cast<std::uint64_t>(std::max(0, cacheSize.value()))) {}

// Loaders hold this, so the store stops before any member is destroyed.
ImageCache::~ImageCache() { store.stop(); }

std::uint64_t ImageCache::chargedBytes(const Media::ImageBuffer& image) {
    return std::uint64_t(image.pitch) * image.height;
}

std::uint64_t ImageCache::decodedBytes(std::uint32_t width, std::uint32_t height) {
    // Widened before multiplying, so large sizes do not wrap at 32 bits. A width of 10 gives 40
    // bytes, rounded up to 64 a row; 3 rows make 192.
    return ((std::uint64_t(width) * 4 + 31) / 32 * 32) * height;
}

bool ImageCache::refusesImage(std::uint32_t width, std::uint32_t height) const {
    const std::uint64_t limit = store.limitBytes();
    // A picture of exactly the limit is still accepted.
    return limit != 0 && decodedBytes(width, height) > limit;
}

std::wstring ImageCache::refusalText(const std::wstring& path, std::uint32_t width, std::uint32_t height) const {
    if (!refusesImage(width, height)) return {};
    return System::tooLargeImageText(path, width, height, decodedBytes(width, height), store.limitBytes());
}

std::int32_t ImageCache::sceneFrame(std::int32_t rate, std::int32_t scale, std::int32_t length, double seconds) {
    if (scale == 0) return 0;
    // At 30000/1001, frame 30 begins at 1.001 s; should the division land a hair under 30, the
    // small addend still makes floor give 30.
    const double frame = std::floor(double(rate) * seconds / double(scale) + 0.000000001);
    // Written as a negation so that NaN gives 0 too. Both bounds are tested before the cast, which
    // is undefined for a double outside the integer's range.
    if (!(frame > 0.0)) return 0;
    if (frame > double(length)) return std::max(0, length);
    return static_cast<std::int32_t>(frame);
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getImageFile(const std::wstring& path) {
    // A still image is loaded as frame 0 through the same loadFrame as video.
    const ImageCacheKey key{path, 0};
    return store.get(key, loaderFor(key));
}

void ImageCache::requestImageFile(const std::wstring& path) {
    const ImageCacheKey key{path, 0};
    store.request(key, loaderFor(key));
}

bool ImageCache::fileKey(const std::wstring& name, double seconds, ImageCacheKey& key) const {
    const std::shared_ptr<MediaFile> file = CacheHooks::instance().openFile(name, CacheHooks::kVideo);
    if (!file) return false;
    key = {name, file->timeToFrame(seconds)};
    return true;
}

bool ImageCache::sceneKey(const std::wstring& name, double seconds, ImageCacheKey& key,
                          std::shared_ptr<Edit::Scene>& scene) const {
    scene = getSceneFromName(name);
    if (!scene) return false;
    key = {name, sceneFrame(scene->videoRate, scene->videoScale, scene->length, seconds)};
    return true;
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getMovieFrame(const std::wstring& file, std::uint32_t track,
                                                              double seconds) {
    const std::wstring name = makeTrackName(file, track);
    ImageCacheKey key;
    if (isSceneName(name)) {
        std::shared_ptr<Edit::Scene> scene;
        if (!sceneKey(name, seconds, key, scene)) return nullptr;
        // No loader is passed: a scene's key is filled by the render that requestMovieFrame
        // starts.
        return store.get(key, {}, false);
    }
    if (!fileKey(name, seconds, key)) return nullptr;
    return store.get(key, loaderFor(key));
}

std::shared_ptr<Media::ImageBuffer> ImageCache::findSceneFrame(std::uint32_t sceneId, double seconds) {
    ImageCacheKey key;
    std::shared_ptr<Edit::Scene> scene;
    if (!sceneKey(getSceneCacheName(sceneId), seconds, key, scene)) return nullptr;
    return store.find(key);
}

void ImageCache::requestMovieFrame(const std::wstring& file, std::uint32_t track, double seconds) {
    const std::wstring name = makeTrackName(file, track);
    ImageCacheKey key;
    if (!isSceneName(name)) {
        if (fileKey(name, seconds, key)) store.request(key, loaderFor(key));
        return;
    }
    std::shared_ptr<Edit::Scene> scene;
    if (!sceneKey(name, seconds, key, scene)) return;
    // Never waits: a frame already reserved is being rendered by this very walk or one enclosing it, and
    // would only complete after the wait.
    if (!store.reserve(key)) return;
    using ImageReservation = Reservation<Store, ImageCacheKey, Media::ImageBuffer>;
    auto reservation = std::make_shared<ImageReservation>(store, key, &ImageCache::chargedBytes);
    // Without a video worker, or when the render throws or drops the completion, the reservation ends
    // the key empty once its last copy goes.
    CacheHooks::instance().renderSceneImage(scene, key.number, ImageReservation::completion(reservation));
}

void ImageCache::loadFrame(const ImageCacheKey& key) {
    const std::shared_ptr<MediaFile> file = CacheHooks::instance().openFile(key.name, CacheHooks::kVideo);
    if (!file) return;
    // The size is known once the file is open, so the refusal comes before readVideo spends the
    // memory.
    if (std::wstring text = refusalText(key.name, file->width, file->height); !text.empty()) {
        warnRefusedOnce("Cache::ImageCache::loadFrame", key.name, std::move(text));
        return;
    }
    std::shared_ptr<Media::ImageBuffer> image = file->readVideo(key.number);
    if (image) store.complete(key, image, chargedBytes(*image));
}

}  // namespace Cache
