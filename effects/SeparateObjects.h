#pragma once
// Drawing parts of one object's image as separate objects (画像ループ's copies, オブジェクト分割's pieces):
// each part runs the object's filters after the splitting effect with an index of its own and is drawn by
// the object's output, moved from the object's place. Object thread, inside the splitting filter.

#include <cstdint>
#include <memory>

namespace Media {
class ResourceBuffer;
}
namespace Render {
class RenderSection;
}

namespace Effect {

class EffectBase;

// Makes room for parts parts in the section's index and count (both multiplied); the first part then has
// the section's index.
void beginSeparateObjects(Render::RenderSection& section, std::int32_t parts);
// Draws one part moved by (dx, dy) pixels with the section's current index, then advances the index.
void drawSeparateObject(Render::RenderSection& section, const EffectBase& splitter,
                        std::unique_ptr<Media::ResourceBuffer> part, double dx, double dy);
// After the last part: the object counts as drawn in pieces, and its anchors are those of the output for
// a width × height image, screen-aligned (the pieces are moved from the object's place unturned).
void endSeparateObjects(Render::RenderSection& section, std::uint32_t width, std::uint32_t height);

}  // namespace Effect
