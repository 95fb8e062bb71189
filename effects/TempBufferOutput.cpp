#include "effects/TempBufferOutput.h"

#include <stdexcept>

#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"

namespace Effect {

namespace {

constexpr std::uint32_t kCopyShader = 2;

}  // namespace

void TempBufferOutput::outputVideo(Render::RenderSection& section, Media::RenderBuffer&,
                                   std::unique_ptr<Media::ResourceBuffer>&& in) {
    // The object is not on screen: the walk shows no anchors for it.
    section.anchorsDone = 1;
    if (!in) return;
    if (!section.resourceCache) throw std::runtime_error("Effect::TempBufferOutput::outputVideo: no resource cache.");
    const std::shared_ptr<Media::ResourceBuffer> buffer =
        section.resourceCache->getBuffer(kBufferName, in->width, in->height);
    // A null blend state is blending off: the buffer takes the image's pixels as they are.
    Media::Direct3DService::Get().builtinPixelShader(kCopyShader).drawNoConstant(*buffer, *in, nullptr);
}

void TempBufferOutput::getOutputView(OutputView& out, Render::RenderSection& section) {
    out = section.view;
    auto& v = out.values;
    for (int i : {OutputView::kPositionX, OutputView::kPositionY, OutputView::kPositionZ, OutputView::kRotationX,
                  OutputView::kRotationY, OutputView::kRotationZ, OutputView::kCenterX, OutputView::kCenterY,
                  OutputView::kCenterZ})
        v[i] = 0;
    for (int i : {OutputView::kScaleX, OutputView::kScaleY, OutputView::kScaleZ}) v[i] = 1;
    v[OutputView::kAlpha] = 1;
}

}  // namespace Effect
