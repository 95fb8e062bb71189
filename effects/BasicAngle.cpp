#include "effects/BasicAngle.h"

#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void BasicAngle::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    auto& v = section.view.values;
    v[OutputView::kRotationX] += static_cast<float>(x.getValue(section));
    v[OutputView::kRotationY] += static_cast<float>(y.getValue(section));
    v[OutputView::kRotationZ] += static_cast<float>(z.getValue(section));
    out = std::move(in);
}

}  // namespace Effect
