#include "effects/BasicAlpha.h"

#include <algorithm>

#include "effects/FilterPasses.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void BasicAlpha::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    // A transparency a script moves to no number is none and one moved to infinity the item's end, and the
    // alpha is held where it is still a number, as the outputs take theirs. Past either end of 0..100 the
    // object is clear or left as it is, as with the outputs: a factor below zero would draw it with a
    // negative alpha, which subtracts it from what it covers, and one above one would raise its alpha.
    float& alpha = section.view.values[OutputView::kAlpha];
    const double kept = std::clamp(1.0 - FilterPasses::finiteValue(transparency, section) * 0.01, 0.0, 1.0);
    alpha = ControlMath::heldFactor(alpha * kept);
    out = std::move(in);
}

}  // namespace Effect
