#include "effects/BasicScale.h"

#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void BasicScale::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    auto& v = section.view.values;
    const float all = static_cast<float>(zoom.getValue(section) * 0.01);
    v[OutputView::kScaleX] *= all * static_cast<float>(x.getValue(section) * 0.01);
    v[OutputView::kScaleY] *= all * static_cast<float>(y.getValue(section) * 0.01);
    v[OutputView::kScaleZ] *= all * static_cast<float>(z.getValue(section) * 0.01);
    out = std::move(in);
}

}  // namespace Effect
