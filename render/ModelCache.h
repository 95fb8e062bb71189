#pragma once
// Cache::ModelCache: 3-D models keyed by {name, 0}. A name beginning with "*" is the path after it, read
// with the coordinate-system adjustment. The reader itself is installed through Cache::CacheHooks
// (setLoadModel) by the model service, which also counts each model's vertex bytes.
//
// Threads: request on the video walk thread, get on the video object thread.

#include <cstdint>
#include <memory>
#include <string>

#include "render/CacheKey.h"
#include "render/PreLoadCache.h"
#include "system/Config.h"

namespace Media {
class ModelBuffer;
}

namespace Cache {

class ModelCache {
public:
    using Store = System::PreLoadCache<ModelCacheKey, Media::ModelBuffer, CacheKeyHash>;

    ModelCache();
    ~ModelCache();
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    std::shared_ptr<Media::ModelBuffer> get(const std::wstring& name);
    void request(const std::wstring& name);
    void setCacheSize(std::uint64_t mebibytes) { store.setCacheSize(mebibytes); }

    System::Config::Group config{"Cache"};
    System::Config::Int cacheSize{config, "ModelCacheSize", 64};
    System::Config::GroupBinding binding{config};
    Store store;

private:
    void loadModel(const ModelCacheKey& key);
};

}  // namespace Cache
