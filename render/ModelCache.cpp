/*
 * Loads 3-D models through the installed reader; get and request build the same key and loader, so
 * a model requested early is the one get finds.
 */
#include "render/ModelCache.h"

#include <algorithm>

#include "render/CacheHooks.h"

namespace Cache {

ModelCache::ModelCache() : store(static_cast<std::uint64_t>(std::max(0, cacheSize.value()))) {}

ModelCache::~ModelCache() { store.stop(); }

std::shared_ptr<Media::ModelBuffer> ModelCache::get(const std::wstring& name) {
    const ModelCacheKey key{name, 0};
    return store.get(key, [this, key] { loadModel(key); });
}

void ModelCache::request(const std::wstring& name) {
    const ModelCacheKey key{name, 0};
    store.request(key, [this, key] { loadModel(key); });
}

void ModelCache::loadModel(const ModelCacheKey& key) {
    // Only the leading "*" matters here, not a scene: "*a.obj" reads "a.obj" with the adjustment
    // on.
    const bool adjust = isSceneName(key.name);
    const std::wstring path = adjust ? key.name.substr(1) : key.name;
    std::uint64_t bytes = 0;
    std::shared_ptr<Media::ModelBuffer> model = CacheHooks::instance().loadModel(path, adjust, bytes);
    if (model) store.complete(key, std::move(model), bytes);
}

}  // namespace Cache
