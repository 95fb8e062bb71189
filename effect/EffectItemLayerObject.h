#pragma once
// A number item whose values name a layer (1-based; 0 = no target, shown as "---"): the camera
// control's target and focus layers. When the camera reads its target, three tracks X, Y and Z, linked as
// a group, take the item's movement and flags, are filled point by point with the position of the object
// that each point's layer shows, and are evaluated like any number item. The tracks belong to that one
// call: a render never writes the item, so the main thread may copy it for undo while a frame renders.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"

namespace Effect {

// Finds the position of the target on a layer (the render walk implements it: the visible layer holds
// at the frame an object whose first effect is enabled and shows video; its output view gives x, y, z).
class LayerTargetLookup {
public:
    virtual ~LayerTargetLookup() = default;
    // layer: 1-based layer number. False when the layer gives no target.
    virtual bool findLayerPosition(std::int32_t layer, const FrameContext& context,
                                   std::array<double, 3>& position) const = 0;
};

class EffectItemLayerObject : public EffectItemNumber {
public:
    EffectItemLayerObject(std::vector<EffectItem*>& items, std::wstring name, double defaultValue, double minimum,
                          double maximum, double step);

    std::unique_ptr<EffectItem> clone() const override;

    // Copies the points, movement, curve, parameters and flags into X, Y and Z and fills each point from
    // its layer's target (fallback where there is none); returns the three values at the section's time.
    std::array<double, 3> updateTargetValues(const FrameContext& context, const LayerTargetLookup& lookup,
                                             const std::array<double, 3>& fallback) const;

protected:
    EffectItemLayerObject(const EffectItemLayerObject& other) = default;
};

}  // namespace Effect
