#pragma once
// Effect::MoveEffect: the placement part of the drawing effects (the placement outputs, the particle
// output, group control and camera control). It names the number items that say where the object stands
// (X, Y and, where present, Z), how large it is and how it is turned, so that code which moves an object
// as a whole (the preview's handles, the media nudge commands) need not know the effect's class. An
// effect without a zoom or a rotation item leaves that pointer null.
//
// The pointers name members of the effect itself: each class sets them in its constructor, so every
// instance, the prototype and each one made from it, points at its own items. Set on construction,
// read on the main thread (edit commands) and by the render threads under the shared edit lock.

#include <vector>

#include "effect/AnchorEffectBase.h"

namespace Effect {

class BasicOutput;
class EffectItemNumber;
class EffectItemNumberGroup;

class MoveEffect : public AnchorEffectBase {
public:
    // The anchors of a placed object (its outline, handles, section points and motion path), their
    // drags, resizes and keypad nudges; the bodies are the effects library's anchor hooks.
    void makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::uint32_t width,
                    std::uint32_t height) override;
    void dragAnchor(Anchor::AnchorEvent& event) override;
    void keyAnchor(Anchor::AnchorEvent& event) override;
    void getAnchorPosition(Media::Float4& out, Render::RenderSection& section, double time) override;
    std::vector<EffectItemNumber*> anchorPositionItems() override { return positionItems_; }

    // The setting DisplayObjectCenterAnchor as the last makeAnchor read it.
    std::uint8_t centreOff = 0;

    // X, Y and, where present, Z, in that order.
    const std::vector<EffectItemNumber*>& getPositionItems() const { return positionItems_; }
    // The row that holds the position items, or null when they stand alone.
    EffectItemNumberGroup* getPositionGroup() const { return positionGroup_; }
    EffectItemNumber* getZoomItem() const { return zoomItem_; }
    EffectItemNumber* getRotationItem() const { return rotationItem_; }

    // The full placement output (position, centre, rotations, zoom, aspect), or null for the other
    // placement effects. Lets code outside the effects library tell it apart without knowing its class.
    virtual BasicOutput* asBasicOutput() { return nullptr; }

protected:
    MoveEffect() = default;

    // The position items are the row's members, in the row's order.
    void setPlacementItems(EffectItemNumberGroup* positionRow, EffectItemNumber* zoom, EffectItemNumber* rotation);
    void setPlacementItems(std::vector<EffectItemNumber*> positions, EffectItemNumber* zoom,
                           EffectItemNumber* rotation);

private:
    std::vector<EffectItemNumber*> positionItems_;
    EffectItemNumberGroup* positionGroup_ = nullptr;
    EffectItemNumber* zoomItem_ = nullptr;
    EffectItemNumber* rotationItem_ = nullptr;
};

}  // namespace Effect
