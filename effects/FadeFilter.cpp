/*
 * Turns the section's time into a fade factor from 0 to 1 and multiplies it into the alpha of the
 * section's view; the image itself is handed on unread.
 */
#include "effects/FadeFilter.h"

#include <algorithm>

#include "edit/Scene.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

double FadeFilter::fadeFactor(const Render::RenderSection& section) const {
    const double perFrame = section.scene && section.scene->videoRate > 0
                                ? static_cast<double>(section.scene->videoScale) / section.scene->videoRate
                                : 0.0;
    const double start = section.object.firstFrame;
    const double elapsed = (section.time - start - section.frameOffset) * perFrame;
    const double length = (section.object.lastFrame - start) * perFrame;
    const double sinceStart = (section.time - start) * perFrame;
    const double in = fadeIn.getValue(section), out = fadeOut.getValue(section);
    double g = 1;
    if (in > 0 && in > elapsed) g = std::clamp(elapsed / in, 0.0, 1.0);
    // The lower of the two fades wins, they are not multiplied. At 30 frames a second with out
    // 0.5, 9 frames before lastFrame leave 0.3 s, giving 0.6. The test for out > 0 also keeps the
    // division from dividing by zero.
    if (out > 0 && out > length - sinceStart) g = std::min(g, std::clamp((length - sinceStart) / out, 0.0, 1.0));
    return g;
}

void FadeFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    section.view.values[Render::SectionView::kAlpha] *= static_cast<float>(fadeFactor(section));
    out = std::move(in);
}

}  // namespace Effect
