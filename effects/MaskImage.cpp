#include "effects/MaskImage.h"

#include "edit/Scene.h"
#include "effect/EffectItemMaskSelect.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/resource/ResourceService.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

bool isTemporary(const std::wstring& path) { return !path.empty() && path.front() == L'*'; }

}  // namespace

std::unique_ptr<Media::ResourceBuffer> MaskImage::get(const EffectItemMaskSelect& item, Render::RenderSection& section,
                                                      std::uint32_t width, std::uint32_t height) {
    if (item.figure >= 0 && item.scene < 0) {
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
    const std::wstring& path = item.path();
    if (path.empty()) return nullptr;
    if (isTemporary(path)) {
        if (!section.resourceCache) return nullptr;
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

void MaskImage::preLoad(const EffectItemMaskSelect& item) {
    if ((item.figure >= 0 && item.scene < 0) || item.path().empty() || isTemporary(item.path())) return;
    if (Cache::CacheService* caches = Cache::CacheService::instance()) caches->image.requestImageFile(item.path());
}

}  // namespace Effect
