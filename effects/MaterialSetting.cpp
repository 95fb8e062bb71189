#include "effects/MaterialSetting.h"

#include <algorithm>
#include <cmath>

#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// The shininess of a neutral output view, and the item's default.
constexpr double kNeutralShininess = 70;

}  // namespace

void MaterialSetting::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                  std::unique_ptr<Media::ResourceBuffer>&& in) {
    // A script may give any number: the lighting reads a shininess below 0 as a pixel without a surface and
    // one above 1 as rough again, so it is held within the item's range, and no number is the neutral 70.
    const double value = shininess.getValue(section);
    const double percent = std::isnan(value) ? kNeutralShininess : std::clamp(value, 0.0, 100.0);
    section.view.values[Render::SectionView::kShininess] = static_cast<float>(percent * 0.01);
    out = std::move(in);
}

}  // namespace Effect
