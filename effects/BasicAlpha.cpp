#include "effects/BasicAlpha.h"

#include "effects/FilterPasses.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void BasicAlpha::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    // A transparency a script moves to no number is none and one moved to infinity the item's end, and the
    // alpha is held where it is still a number, as the outputs take theirs.
    float& alpha = section.view.values[OutputView::kAlpha];
    alpha = ControlMath::heldFactor(alpha * (1.0 - FilterPasses::finiteValue(transparency, section) * 0.01));
    out = std::move(in);
}

}  // namespace Effect
