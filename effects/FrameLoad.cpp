/*
 * Hands the section's current render target on as an object's image, or no image when there is no
 * target or it has no texture.
 */
#include "effects/FrameLoad.h"

#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

void FrameLoad::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    Media::RenderBuffer* frame = section.view.target;
    if (!frame || !frame->texture) {
        out.reset();
        return;
    }
    out = frame->copyToResource(keepAlpha.value != 0);
    // The copy has to be taken first, as clearing wipes the very frame it reads.
    if (clearFrame.value) {
        const float transparent[4] = {0, 0, 0, 0};
        Media::Direct3DService::Get().context->clearRenderTargetView(frame->createRenderTargetView(), transparent);
    }
}

}  // namespace Effect
