#pragma once
// The anchors of the placement effects (Effect::MoveEffect: the outputs, the particle output, the group
// and camera controls): the object's outline or point, its cross marker, the icon of clipping objects,
// the axis and corner handles of the section point being edited, the section points and the motion path;
// drags that move, snap, drag along an axis or resize, and the numeric keypad's nudges.

#include <cstdint>
#include <memory>

#include "media/VectorMath.h"

namespace Anchor {
class AnchorEvent;
}
namespace Edit {
class Object;
}
namespace Render {
class RenderSection;
}

namespace Effect {

class EffectBase;
class EffectItemNumber;
class MoveEffect;

namespace MoveEffectAnchors {

void makeAnchor(MoveEffect& effect, Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                std::uint32_t width, std::uint32_t height);
void dragAnchor(MoveEffect& effect, Anchor::AnchorEvent& event);
void keyAnchor(MoveEffect& effect, Anchor::AnchorEvent& event);
Media::Float4 getAnchorPosition(MoveEffect& effect, Render::RenderSection& section, double time);

// Whether the object may be resized at the section's frame (never for fixed-size, unresizable or
// screen-aligned objects, nor with the centre anchor shown).
bool canResize(const MoveEffect& effect, const Render::RenderSection& section, const EffectItemNumber* sizeItem);
// The input's "サイズ" item for an output of an object that starts with an input whose size does not
// move, else the effect's zoom item.
EffectItemNumber* findSizeItem(MoveEffect& effect, const Edit::Object* object);

}  // namespace MoveEffectAnchors

}  // namespace Effect
