#pragma once
// Anchor::AnchorList: the handles that the effects of an edit-preview frame append through their anchor
// operations, handed with the finished frame to the preview. The renderer only clears it per frame and
// passes it on; what an anchor holds is the anchor code's.

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}

namespace Anchor {

struct AnchorItem {
    std::uint32_t kind = 0;
    std::uint32_t index = 0;
    std::uint32_t flags = 0;
    std::uint32_t state = 0;
    std::shared_ptr<Edit::Object> object;
    Effect::EffectBase* effect = nullptr;
    float point[4] = {0, 0, 0, 0};  // projected screen point
};

class AnchorList {
public:
    void clear() { items.clear(); }
    bool empty() const { return items.empty(); }
    std::size_t size() const { return items.size(); }

    std::vector<AnchorItem> items;
};

}  // namespace Anchor
