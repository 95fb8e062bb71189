#pragma once
// The image a mask select item chooses, as the effects that read a second image take it: a figure drawn
// in opaque white at the asked size, a copy of a named temporary image of the render ("*" and its name),
// or an image file through the image cache. Nothing chosen, an unreadable file or a missing temporary
// image give none. Scenes as masks are not served yet: they give none.
// Drawing thread (the video object worker), except preLoad (the scene walk).

#include <cstdint>
#include <memory>

namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderSection;
}

namespace Effect {

class EffectItemMaskSelect;

struct MaskImage {
    static std::unique_ptr<Media::ResourceBuffer> get(const EffectItemMaskSelect& item, Render::RenderSection& section,
                                                      std::uint32_t width, std::uint32_t height);
    // Queues the chosen file (not a temporary image) in the image cache's pre-load queue.
    static void preLoad(const EffectItemMaskSelect& item);
};

}  // namespace Effect
