#pragma once
// The image a media-file item chooses, as the filters that lay a second image onto their object take it
// (画像合成): a still image file through the image cache, a video file's frame or a scene's frame at the
// time the object has reached, or a copy of a named temporary image of the render ("*" and its name).
// With loop set, a video or a scene starts again from its beginning when the object outlasts it;
// without, it stays on its last frame. Nothing chosen, an unreadable file, scene 0 (the root, which would
// show itself), a missing scene or temporary image give none.
// Drawing thread (the video object worker), except preLoad (the scene walk).

#include <cstdint>
#include <memory>

namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderSection;
}
namespace Edit {
class Scene;
}
namespace Cache {
class CacheService;
}

namespace Effect {

class EffectItemMediaFile;

struct MediaFileImage {
    static std::unique_ptr<Media::ResourceBuffer> get(const EffectItemMediaFile& item, Render::RenderSection& section,
                                                      bool loop);
    // The same through the given caches (an effect's own handle on them); none gives no image but a
    // temporary one.
    static std::unique_ptr<Media::ResourceBuffer> get(const EffectItemMediaFile& item, Render::RenderSection& section,
                                                      bool loop, Cache::CacheService* caches);
    // Queues the chosen file's image or frame, or the scene's frame, in the image cache's pre-load queue;
    // a temporary image needs nothing.
    static void preLoad(const EffectItemMediaFile& item, const Render::RenderSection& section, bool loop);
    static void preLoad(const EffectItemMediaFile& item, const Render::RenderSection& section, bool loop,
                        Cache::CacheService* caches);

    // The seconds of the source shown at the section: the object's elapsed time, wrapped into the source's
    // length with loop (a length of 0, not known, is not wrapped).
    static double sourceSeconds(const Render::RenderSection& section, double sourceLength, bool loop);
    // The length in seconds of the scene (its frames times its frame time).
    static double sceneLength(const Edit::Scene& scene);
};

}  // namespace Effect
