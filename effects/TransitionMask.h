#pragma once
// The masks of the transitions (Resource::TransitionList): a width × height image whose alpha shows what is
// visible at a progress from 0 to 1. Shape wipes fill their figure path in white, grown with the progress;
// clock wipes sweep a fan and the straight wipes move a line through the fan and line clipping routines;
// image transitions threshold the brightness of their PNG through built-in pixel shader 27. The routines
// belong to the registered prototypes of ぼかし, 扇クリッピング and 斜めクリッピング, so a registry without
// one of them fails the drawing with "default effect not found".
// Drawing thread only (the video object worker).

#include <cstdint>
#include <memory>

namespace Media {
class ResourceBuffer;
}
namespace Resource {
struct TransitionData;
}

namespace Effect {

struct TransitionMask {
    // The four constants of the image transition's shader.
    struct ImageConstants {
        float low = 0;
        float high = 0;
        float scaleX = 1;
        float scaleY = 1;
    };
    static_assert(sizeof(ImageConstants) == 16);
    static ImageConstants imageConstants(std::uint32_t width, std::uint32_t height, std::uint32_t imageWidth,
                                         std::uint32_t imageHeight, float progress, std::int32_t softness,
                                         bool keepAspect);

    // True when the mask holds nothing at this progress: a shape wipe whose figure has no size yet (its
    // mask, blurred or not, is transparent everywhere).
    static bool coversNothing(const Resource::TransitionData& entry, std::uint32_t width, std::uint32_t height,
                              float progress, bool keepAspect);
    // None for a size of 0 or an image transition whose file can not be read or is larger than a texture
    // (the latter logged once, naming the file). A progress past 0 or 1 draws as that end, and one that is
    // no number as 0.
    static std::unique_ptr<Media::ResourceBuffer> create(const Resource::TransitionData& entry, std::uint32_t width,
                                                         std::uint32_t height, float progress, std::int32_t softness,
                                                         bool keepAspect);
    static std::unique_ptr<Media::ResourceBuffer> createFromImage(const Resource::TransitionData& entry,
                                                                  std::uint32_t width, std::uint32_t height,
                                                                  float progress, std::int32_t softness,
                                                                  bool keepAspect);
};

}  // namespace Effect
