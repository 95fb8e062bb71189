#pragma once
// The image a mask select item chooses, as the effects that read a second image take it: a figure drawn
// in opaque white at the asked size, a copy of a named temporary image of the render ("*" and its name),
// an image file through the image cache, or a scene's frame through the image cache at the time the
// object has reached (the whole scene stretched over the object when the item's companion check is on).
// Nothing chosen, an unreadable file, scene 0 (the root, which would mask itself), a missing scene or
// temporary image give none.
// Drawing thread (the video object worker), except preLoad (the scene walk).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderSection;
}
namespace Edit {
class Scene;
}

namespace Effect {

class EffectItemMaskSelect;

struct MaskImage {
    static std::unique_ptr<Media::ResourceBuffer> get(const EffectItemMaskSelect& item, Render::RenderSection& section,
                                                      std::uint32_t width, std::uint32_t height);
    // Queues the chosen file (not a temporary image) or scene frame in the image cache's pre-load queue.
    static void preLoad(const EffectItemMaskSelect& item, const Render::RenderSection& section);

    // The seconds of the masking scene shown at the section: the object's elapsed time, or, stretched,
    // that share of the scene's whole length.
    static double sceneSeconds(const EffectItemMaskSelect& item, const Render::RenderSection& section,
                               const Edit::Scene& masking);
    // The inverse for the caches: the time from the object's start at which frame n of the masking scene
    // is shown, given the object's length in seconds.
    static double objectSeconds(const EffectItemMaskSelect& item, const Edit::Scene& masking, std::int32_t frame,
                                double objectLength);

    // The reference-scene answers of an effect whose second image is the item's: whether the scene is the
    // one it shows, and the object's time at that scene's frame (the object's length in out, replaced).
    static bool showsScene(const EffectItemMaskSelect& item, const Edit::Scene& scene);
    static bool referenceSceneTime(const EffectItemMaskSelect& item, const Edit::Scene& scene, std::int32_t frame,
                                   double& out);
    // A single still picture dropped on the object's row is taken as the item's file.
    static bool takesDroppedFiles(const std::vector<std::wstring>& paths);
};

}  // namespace Effect
