#pragma once
// Render::LayerTargets: the walk's answer to "where does the object on layer n stand": the visible layer's
// object at the frame whose first effect is enabled and shows video, placed by its own output view. An
// object that gives no output view (a time control) is no target, so its caller takes its fallback instead
// of failing every frame. Object thread, under the frame's shared edit lock.

#include "effect/EffectItemLayerObject.h"

namespace Render {

class RenderSection;

class LayerTargets final : public Effect::LayerTargetLookup {
public:
    explicit LayerTargets(const RenderSection& section) : section_(section) {}

    bool findLayerPosition(std::int32_t layer, const Effect::FrameContext& context,
                           std::array<double, 3>& position) const override;

private:
    const RenderSection& section_;
};

}  // namespace Render
