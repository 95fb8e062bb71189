/*
 * Draws the parts of one image in three steps that share the section's index: scale index and
 * count, draw each part while stepping the index, then take the anchors once.
 */
#include "effects/SeparateObjects.h"

#include "effect/OutputView.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void beginSeparateObjects(Render::RenderSection& section, std::int32_t parts) {
    // Index 2 of 3 with 4 parts becomes 8 of 12, so the parts take 8 to 11.
    section.individualIndex *= parts;
    section.count *= parts;
}

void drawSeparateObject(Render::RenderSection& section, const EffectBase& splitter,
                        std::unique_ptr<Media::ResourceBuffer> part, double dx, double dy) {
    // The shift goes into a copy; in the section itself, successive dx and dy would add up.
    Render::RenderSection copy = section;
    copy.view.values[OutputView::kPositionX] += static_cast<float>(dx);
    copy.view.values[OutputView::kPositionY] += static_cast<float>(dy);
    std::unique_ptr<Media::ResourceBuffer> image = copy.filterBuffer(std::move(part), &splitter, &section);
    if (copy.view.target) copy.outputVideo(*copy.view.target, std::move(image));
    ++section.individualIndex;
}

void endSeparateObjects(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) {
    // The pieces stand unturned around the object's position, so its anchors outline them as they stand.
    section.screenAligned = 1;
    section.collectOutputAnchors(width, height);
}

}  // namespace Effect
