#pragma once
// Effect::MoveXYAnchorEffect: the anchor family of filters with an X/Y position (the clippings, mask,
// ripple, displacement, gradation, image composite and partial filter): the point of the position at the
// current frame, one point for every section point and the motion path while the position moves, and
// drags that move the X and Y items. Effect::MoveXYZAnchorEffect adds the Z item (the coordinate filter).
//
// A class names its X and Y (and Z) items by overriding anchorPositionItems.

#include "effect/AnchorEffectBase.h"

namespace Effect {

class MoveXYAnchorEffect : public AnchorEffectBase {
public:
    void makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::uint32_t width,
                    std::uint32_t height) override;
    void dragAnchor(Anchor::AnchorEvent& event) override;
    void setCurrentAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                          std::uint32_t index, std::uint32_t flags) override;
    void setSectionAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                          std::int32_t point, std::uint32_t flags) override;
    void getAnchorPosition(Media::Float4& out, Render::RenderSection& section, double time) override;
};

class MoveXYZAnchorEffect : public MoveXYAnchorEffect {
public:
    void dragAnchor(Anchor::AnchorEvent& event) override;
};

}  // namespace Effect
