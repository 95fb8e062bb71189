/*
 * Turns the choice held in a mask select item into an image, and converts between the object's
 * time and the masking scene's time. get() and preLoad() test the sources in the same order:
 * figure, scene, then path, where a leading "*" marks a temporary image. Both take the scene's
 * time from sceneSeconds(), so the frame queued ahead is the one get() later looks up.
 * objectSeconds() runs that conversion backwards for referenceSceneTime(). Nothing is kept here
 * between calls; the images come from the figure service, the image cache or the section's
 * resource cache.
 */
#include "effects/MaskImage.h"

#include "edit/Scene.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effects/StillImageExtensions.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/resource/ResourceService.h"
#include "render/CacheKey.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"
#include "render/SceneNesting.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

bool isTemporary(const std::wstring& path) { return !path.empty() && path.front() == L'*'; }

// A scene wins over a figure: with both set this is false, and the scene branch decides the
// result.
bool isFigure(const EffectItemMaskSelect& item) { return item.figure >= 0 && item.scene < 0; }

std::shared_ptr<Edit::Scene> maskingScene(const EffectItemMaskSelect& item) {
    if (item.scene <= 0) return nullptr;
    return Cache::getSceneFromName(Cache::getSceneCacheName(static_cast<std::uint32_t>(item.scene)));
}

bool stretched(const EffectItemMaskSelect& item) { return item.fitSceneLength && item.fitSceneLength->value != 0; }

// The scale over the rate, so 1001 over 30000 gives about 0.0334 s. A rate of 0 or less gives 0
// instead of a division by zero, and times built on it become 0.
double secondsPerFrame(const Edit::Scene& scene) {
    return scene.videoRate > 0 ? static_cast<double>(scene.videoScale) / scene.videoRate : 0.0;
}

}  // namespace

// The asked width and height shape a figure alone; the other sources come back at their own size,
// so a caller must not assume the result matches the request. Null means there is no mask.
std::unique_ptr<Media::ResourceBuffer> MaskImage::get(const EffectItemMaskSelect& item, Render::RenderSection& section,
                                                      std::uint32_t width, std::uint32_t height) {
    if (isFigure(item)) {
        Resource::ResourceService* resources = Resource::ResourceService::instance();
        if (!resources) return nullptr;
        static constexpr float kWhite[4] = {1, 1, 1, 1};
        const std::int32_t sceneWidth = section.scene ? section.scene->width : 0;
        const std::int32_t sceneHeight = section.scene ? section.scene->height : 0;
        // A line as wide as this fills the shape.
        return resources->figures.createFigureImage(item.figure, sceneWidth, sceneHeight,
                                                    static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                                    kWhite, 65536.0f, false);
    }
    // Scene 0 enters here too and ends with null, because maskingScene() refuses it; it must not
    // fall through to the path below.
    if (item.scene >= 0) {
        const std::shared_ptr<Edit::Scene> scene = maskingScene(item);
        Cache::CacheService* caches = Cache::CacheService::instance();
        if (!scene || !caches) return nullptr;
        // Never waits: the frame was rendered by a task queued before this one on the drawing thread, and one
        // still pending is the render that encloses this object (a scene masked by itself).
        std::shared_ptr<Media::ImageBuffer> frame =
            caches->image.findSceneFrame(static_cast<std::uint32_t>(item.scene), sceneSeconds(item, section, *scene));
        if (!frame) return nullptr;
        return std::make_unique<Media::ResourceBuffer>(*frame, Media::ConvertOptions{});
    }
    const std::wstring& path = item.path();
    if (path.empty()) return nullptr;
    if (isTemporary(path)) {
        if (!section.resourceCache) return nullptr;
        // The key leaves out the marker and is UTF-8: "*abc" looks up "abc".
        std::shared_ptr<Media::ResourceBuffer> named = section.resourceCache->find(System::wideToUtf8(path.substr(1)));
        // A copy: later writes to the named image must not reach the mask already taken.
        return named && !named->empty() ? named->clone() : nullptr;
    }
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (!caches) return nullptr;
    std::shared_ptr<Media::ImageBuffer> image = caches->image.getImageFile(path);
    if (!image) return nullptr;
    return std::make_unique<Media::ResourceBuffer>(*image, Media::ConvertOptions{});
}

void MaskImage::preLoad(const EffectItemMaskSelect& item, const Render::RenderSection& section) {
    if (isFigure(item)) return;
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (!caches) return;
    if (item.scene >= 0) {
        if (const std::shared_ptr<Edit::Scene> scene = maskingScene(item)) {
            const Render::ShownSceneScope shown(section);
            caches->image.requestMovieFrame(Cache::getSceneCacheName(static_cast<std::uint32_t>(item.scene)), 0,
                                            sceneSeconds(item, section, *scene));
        }
        // Returns even when the scene was not found, so a leftover path is not loaded in its
        // place.
        return;
    }
    if (item.path().empty() || isTemporary(item.path())) return;
    caches->image.requestImageFile(item.path());
}

double MaskImage::sceneSeconds(const EffectItemMaskSelect& item, const Render::RenderSection& section,
                               const Edit::Scene& masking) {
    const double perFrame = section.scene ? secondsPerFrame(*section.scene) : 0.0;
    // Counted from the object's first frame and in the rate of the section's scene, not the
    // masking scene's.
    const double elapsed = (section.time - section.object.firstFrame) * perFrame;
    if (!stretched(item)) return elapsed;
    // Both lengths count their frames (last - first + 1), so that the object's frames share the scene's
    // frames evenly and the inverse below, which the preview uses, gives the same frame back.
    const double length = (section.object.lastFrame - section.object.firstFrame + 1.0) * perFrame;
    // Written as a negation so that NaN is caught as well as 0, which would otherwise make the
    // division below 0 / 0.
    if (!(length > 0)) return 0.0;
    // An object on frames 10 to 19 has 10 frames; a masking scene with length 4 has 5. At time 14
    // the share is 4 / 10, which gives 2 frames of the masking scene.
    return elapsed / length * (masking.length + 1) * secondsPerFrame(masking);
}

double MaskImage::objectSeconds(const EffectItemMaskSelect& item, const Edit::Scene& masking, std::int32_t frame,
                                double objectLength) {
    // With the same numbers, frame 2 gives 2 / 5 of the object's length, which is its frame 4
    // again. Unstretched, the object's length plays no part.
    if (stretched(item)) return objectLength * frame / (masking.length + 1);
    return frame * secondsPerFrame(masking);
}

bool MaskImage::showsScene(const EffectItemMaskSelect& item, const Edit::Scene& scene) {
    return item.scene >= 0 && static_cast<std::int64_t>(scene.id) == item.scene;
}

bool MaskImage::referenceSceneTime(const EffectItemMaskSelect& item, const Edit::Scene& scene, std::int32_t frame,
                                   double& out) {
    // out is read as the object's length before it is overwritten, so the caller must fill it
    // first.
    out = objectSeconds(item, scene, frame, out);
    return true;
}

bool MaskImage::takesDroppedFiles(const std::vector<std::wstring>& paths) {
    // The count is tested first, which keeps front() off an empty list; two pictures dropped
    // together are refused.
    return paths.size() == 1 && StillImageExtensions::isStillImage(paths.front());
}

}  // namespace Effect
