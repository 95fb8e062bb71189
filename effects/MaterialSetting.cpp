#include "effects/MaterialSetting.h"

#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void MaterialSetting::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::ResourceBuffer>&& in) {
    section.view.values[Render::SectionView::kShininess] = static_cast<float>(shininess.getValue(section) * 0.01);
    out = std::move(in);
}

}  // namespace Effect
