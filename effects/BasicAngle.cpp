#include "effects/BasicAngle.h"

#include "effects/ControlMath.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void BasicAngle::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    // A turn a script moves to no finite number is none, and one past any float is taken a whole number of
    // turns nearer 0, as the output takes its own, so that the placement's rotation stays a number.
    auto& v = section.view.values;
    v[OutputView::kRotationX] += ControlMath::heldAngle(x.getValue(section));
    v[OutputView::kRotationY] += ControlMath::heldAngle(y.getValue(section));
    v[OutputView::kRotationZ] += ControlMath::heldAngle(z.getValue(section));
    out = std::move(in);
}

}  // namespace Effect
