#pragma once
// Anchor::AnchorList: the handles that the effects of an edit-preview frame append through their anchor
// operations, handed with the finished frame to the preview. The renderer only clears it per frame and
// passes it on; what an anchor holds is the anchor code's.
//
// Points come in the object's local space with the matrix that carries them to clip coordinates (row
// vectors, p' = p · M). A point counts as in front of the camera when w / z exceeds 1; one behind it adds
// nothing, and the add operation returns the shared placeholder, into which callers may write freely.

#include <cstdint>
#include <memory>
#include <vector>

#include "media/VectorMath.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}

namespace Anchor {

namespace AnchorKind {
inline constexpr std::uint32_t kObjectPoint = 9;
}  // namespace AnchorKind

namespace AnchorFlag {
inline constexpr std::uint32_t kTooltip = 0x4000;
inline constexpr std::uint32_t kSectionPoint = 0x40000;
inline constexpr std::uint32_t kNotDrawn = 0x20000000;
}  // namespace AnchorFlag

// The index of the anchor that stands for an effect's position at the current frame; smaller indices are
// section points of the owning object.
inline constexpr std::uint32_t kObjectIndex = 100000000;

struct AnchorItem {
    std::uint32_t kind = 0;
    std::uint32_t index = 0;
    std::uint32_t flags = 0;
    std::uint32_t state = 0;
    std::shared_ptr<Edit::Object> object;
    Effect::EffectBase* effect = nullptr;
    float point[4] = {0, 0, 0, 0};  // projected screen point (x / w, y / w)
    // What a drag needs to take a screen point back into the object: the object's world matrix and the
    // position the anchor was made at (origin) and is dragged to (current).
    Media::Matrix4 matrix;
    Media::Float4 origin;
    Media::Float4 current;
};

class AnchorList {
public:
    void clear() { items.clear(); }
    bool empty() const { return items.empty(); }
    std::size_t size() const { return items.size(); }

    // Kind 9 at the projection of the local point through matrix, with flags + Tooltip.
    AnchorItem& addObjectPoint(std::shared_ptr<Edit::Object> object, Effect::EffectBase* effect, std::uint32_t index,
                               const Media::Float4& localPoint, const Media::Matrix4& matrix, std::uint32_t flags);

    // The record that add operations return when they add nothing; it belongs to no list.
    static AnchorItem& placeholder();

    std::vector<AnchorItem> items;
};

}  // namespace Anchor
