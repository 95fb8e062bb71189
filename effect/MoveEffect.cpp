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

}  // namespace Effect
