#include "effects/MediaFileImage.h"

#include <cmath>
#include <string>

#include "edit/Scene.h"
#include "effect/EffectItemMediaFile.h"
#include "effects/InputMovieEffect.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "render/CacheKey.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"
#include "render/SceneNesting.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

std::shared_ptr<Edit::Scene> chosenScene(const EffectItemMediaFile& item) {
    if (!item.path().empty() || item.scene <= 0) return nullptr;
    return Cache::getSceneFromName(Cache::getSceneCacheName(static_cast<std::uint32_t>(item.scene)));
}

double secondsPerFrame(const Edit::Scene& scene) {
    return scene.videoRate > 0 ? static_cast<double>(scene.videoScale) / scene.videoRate : 0.0;
}

bool findFacts(const std::wstring& path, InputFileFacts& facts) {
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    return lookup && lookup->findInputFile(path, InputMovieEffect::kMediaVideo, facts);
}

// A video file's length in seconds, 0 when the readers do not tell it (a still image has one frame).
double fileLength(const std::wstring& path) {
    InputFileFacts facts;
    if (!findFacts(path, facts) || facts.rate == 0 || facts.frameCount <= 1) return 0.0;
    return static_cast<double>(facts.frameCount) * facts.scale / facts.rate;
}

// A file the readers know as a single picture: its GPU copy is kept between frames instead of being
// uploaded again every frame.
bool isStillFile(const std::wstring& path) {
    InputFileFacts facts;
    return findFacts(path, facts) && facts.frameCount < 2;
}

double fileSeconds(const EffectItemMediaFile& item, const Render::RenderSection& section, bool loop) {
    return MediaFileImage::sourceSeconds(section, loop ? fileLength(item.path()) : 0.0, loop);
}

// The length a looped scene wraps at. A scene's frame count is taken as its length (its last frame), as
// for the other sources one that counts fewer than 2 frames is not wrapped.
double sceneLoopLength(const Edit::Scene& scene) { return scene.length < 2 ? 0.0 : MediaFileImage::sceneLength(scene); }

std::unique_ptr<Media::ResourceBuffer> upload(const std::shared_ptr<Media::ImageBuffer>& image) {
    if (!image) return nullptr;
    return std::make_unique<Media::ResourceBuffer>(*image, Media::ConvertOptions{});
}

}  // namespace

double MediaFileImage::sceneLength(const Edit::Scene& scene) { return (scene.length + 1) * secondsPerFrame(scene); }

double MediaFileImage::sourceSeconds(const Render::RenderSection& section, double sourceLength, bool loop) {
    const double perFrame = section.scene ? secondsPerFrame(*section.scene) : 0.0;
    const double elapsed = (section.time - section.object.firstFrame) * perFrame;
    if (!loop || !(sourceLength > 0)) return elapsed;
    const double wrapped = std::fmod(elapsed, sourceLength);
    return wrapped < 0 ? wrapped + sourceLength : wrapped;
}

std::unique_ptr<Media::ResourceBuffer> MediaFileImage::get(const EffectItemMediaFile& item,
                                                           Render::RenderSection& section, bool loop) {
    return get(item, section, loop, Cache::CacheService::instance());
}

std::unique_ptr<Media::ResourceBuffer> MediaFileImage::get(const EffectItemMediaFile& item,
                                                           Render::RenderSection& section, bool loop,
                                                           Cache::CacheService* caches) {
    const std::wstring& path = item.path();
    if (path.empty()) {
        const std::shared_ptr<Edit::Scene> scene = chosenScene(item);
        if (!scene || !caches) return nullptr;
        // Never waits: the frame was rendered by a task queued before this one on the drawing thread, and one
        // still pending is the render that encloses this object (a scene that shows itself).
        return upload(caches->image.findSceneFrame(static_cast<std::uint32_t>(item.scene),
                                                   sourceSeconds(section, sceneLoopLength(*scene), loop)));
    }
    if (item.isTemporaryBuffer()) {
        if (!section.resourceCache) return nullptr;
        std::shared_ptr<Media::ResourceBuffer> named = section.resourceCache->find(System::wideToUtf8(path.substr(1)));
        // A copy: later writes to the named image must not reach the image already taken.
        return named && !named->empty() ? named->clone() : nullptr;
    }
    if (!caches) return nullptr;
    if (isStillFile(path)) return caches->vram.createImageResource(path);
    return upload(caches->image.getMovieFrame(path, 0, fileSeconds(item, section, loop)));
}

void MediaFileImage::preLoad(const EffectItemMediaFile& item, const Render::RenderSection& section, bool loop) {
    preLoad(item, section, loop, Cache::CacheService::instance());
}

void MediaFileImage::preLoad(const EffectItemMediaFile& item, const Render::RenderSection& section, bool loop,
                             Cache::CacheService* caches) {
    if (!caches || item.isTemporaryBuffer()) return;
    const std::wstring& path = item.path();
    if (path.empty()) {
        if (const std::shared_ptr<Edit::Scene> scene = chosenScene(item)) {
            const Render::ShownSceneScope shown(section);
            caches->image.requestMovieFrame(Cache::getSceneCacheName(static_cast<std::uint32_t>(item.scene)), 0,
                                            sourceSeconds(section, sceneLoopLength(*scene), loop));
        }
        return;
    }
    if (isStillFile(path)) {
        caches->vram.requestImageFile(path);
        return;
    }
    caches->image.requestMovieFrame(path, 0, fileSeconds(item, section, loop));
}

}  // namespace Effect
