#pragma once
// A number item whose values name a layer (1-based; 0 = no target, shown as "---"): the camera
// control's target and focus layers. The item carries three coordinates X, Y and Z, number items linked
// as a group in a list of their own, so they are no rows of the owning effect. When the camera reads its
// target they take the item's movement and flags, are filled point by point with the position of the
// object that each point's layer shows, and are evaluated like any number item.
//
// X, Y and Z are what a render works them out to, never part of the item's value: copies, clones and
// comparisons are the number item's (a copy starts them at 0), so the main thread copying the item for
// undo never reads what a render is writing. Renders fill them one at a time.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"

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

    const EffectItemNumber& x() const { return x_; }
    const EffectItemNumber& y() const { return y_; }
    const EffectItemNumber& z() const { return z_; }

protected:
    EffectItemLayerObject(const EffectItemLayerObject& other);

private:
    // Declared in this order, so they are built after the number item and torn down in reverse: the
    // group, Z, Y, X, the list.
    mutable std::vector<EffectItem*> subItems_;
    mutable EffectItemNumber x_;
    mutable EffectItemNumber y_;
    mutable EffectItemNumber z_;
    mutable EffectItemNumberGroup group_;
    mutable std::mutex fill_;
};

}  // namespace Effect
