/*
 * Moves the render worker's held image into the object's input without copying pixels.
 */
#include "effects/BeforeObjectLoad.h"

#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "render/RenderVideoWorker.h"

namespace Effect {

void BeforeObjectLoad::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    if (!section.resourceCache || !section.worker) {
        // Drops any image out already held, so the caller gets null.
        out.reset();
        return;
    }
    out = std::move(section.worker->previousObjectImage());
}

}  // namespace Effect
