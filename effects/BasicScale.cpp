#include "effects/BasicScale.h"

#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void BasicScale::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    // A script may move any factor to any number: one that is no number counts 0 and an infinite one the
    // nearer end of its item's range, and the product is held where it is still a number, as the output
    // holds its own, so that neither NaN nor infinity reaches the placement.
    auto& v = section.view.values;
    const double all = FilterPasses::finiteValue(zoom, section) * 0.01;
    auto scale = [&](int index, const EffectItemNumber& item) {
        v[index] = ControlMath::heldFactor(v[index] * all * (FilterPasses::finiteValue(item, section) * 0.01));
    };
    scale(OutputView::kScaleX, x);
    scale(OutputView::kScaleY, y);
    scale(OutputView::kScaleZ, z);
    out = std::move(in);
}

}  // namespace Effect
