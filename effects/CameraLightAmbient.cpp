/*
 * Adds an ambient light to the frame as a record of type 0, its colour scaled by the brightness
 * factor CameraLight also uses.
 */
#include "effects/CameraLightAmbient.h"

#include "effects/CameraLight.h"
#include "effects/ExpandedColorFilter.h"
#include "media/RenderBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void CameraLightAmbient::preInputVideo(Render::RenderSection& section) {
    Media::RenderBuffer* frame = section.view.target;
    if (!frame) return;
    const float b = CameraLight::brightnessFactor(static_cast<float>(brightness.getValue(section)));
    const std::array<float, 4> c = ExpandedColorFilter::lookupColor(section, *this, color);
    Media::LightSource record;
    record.type = 0;
    for (std::size_t i = 0; i < 3; ++i) record.col[i] = c[i] * b;
    frame->lightSources.push_back(record);
    // Pushed together with the record, as CameraLight does, so both lists grow in step.
    frame->shadowMaps.emplace_back();
}

}  // namespace Effect
