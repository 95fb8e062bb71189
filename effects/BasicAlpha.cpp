#include "effects/BasicAlpha.h"

#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void BasicAlpha::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    section.view.values[OutputView::kAlpha] *= static_cast<float>(1.0 - transparency.getValue(section) * 0.01);
    out = std::move(in);
}

}  // namespace Effect
