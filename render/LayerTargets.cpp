/*
 * Finds where another layer's object stands by asking a copy of the current render section for
 * that object's output view. The copy is set up as if that object were the current one, and the
 * caller's position is written only on success.
 */
#include "render/LayerTargets.h"

#include <exception>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "render/RenderSection.h"
#include "render/WalkRanges.h"

namespace Render {

bool LayerTargets::findLayerPosition(std::int32_t layer, const Effect::FrameContext& context,
                                     std::array<double, 3>& position) const {
    const Edit::Scene* scene = section_.scene;
    // Layers count from 1 here and from 0 in the scene: layer 3 is index 2.
    const std::int32_t index = layer - 1;
    if (!scene || index < 0) return false;
    const std::shared_ptr<Edit::Object> object = Walk::activeObject(*scene, index, context.frame, Walk::isVideo);
    if (!object) return false;
    RenderSection copy = section_;
    copy.anchorList = nullptr;
    copy.frame = context.frame;
    copy.time = context.time;
    copy.setLayer(index);
    copy.setCurrentObject(object);
    // A list of its own, so the copy stops sharing the caller's.
    copy.filterObjects = std::make_shared<RenderSection::ObjectList>(1, object);
    SectionView view = SectionView::initial();
    view.target = section_.view.target;
    try {
        copy.getOutputView(view);
    } catch (const std::exception&) {
        // No output view (a time control says "not implement."): no target on this layer.
        return false;
    }
    position = {view.values[Effect::OutputView::kPositionX], view.values[Effect::OutputView::kPositionY],
                view.values[Effect::OutputView::kPositionZ]};
    return true;
}

}  // namespace Render
