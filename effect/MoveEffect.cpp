#include "effect/MoveEffect.h"

#include <utility>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"

namespace Effect {

void MoveEffect::setPlacementItems(EffectItemNumberGroup* positionRow, EffectItemNumber* zoom,
                                   EffectItemNumber* rotation) {
    setPlacementItems(positionRow ? positionRow->members : std::vector<EffectItemNumber*>{}, zoom, rotation);
    positionGroup_ = positionRow;
}

void MoveEffect::setPlacementItems(std::vector<EffectItemNumber*> positions, EffectItemNumber* zoom,
                                   EffectItemNumber* rotation) {
    positionItems_ = std::move(positions);
    positionGroup_ = nullptr;
    zoomItem_ = zoom;
    rotationItem_ = rotation;
}

void MoveEffect::makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                            std::uint32_t width, std::uint32_t height) {
    if (Hooks* h = hooks()) h->moveMakeAnchor(*this, section, entry, width, height);
}

void MoveEffect::dragAnchor(Anchor::AnchorEvent& event) {
    if (Hooks* h = hooks()) h->moveDragAnchor(*this, event);
}

void MoveEffect::keyAnchor(Anchor::AnchorEvent& event) {
    if (Hooks* h = hooks()) h->moveKeyAnchor(*this, event);
}

void MoveEffect::getAnchorPosition(Media::Float4& out, Render::RenderSection& section, double time) {
    if (Hooks* h = hooks()) h->moveGetAnchorPosition(*this, out, section, time);
}

}  // namespace Effect
