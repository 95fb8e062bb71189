#include "effects/TempDraw.h"

#include <stdexcept>

#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// Back to no placement: the image already holds the object where the frame shows it.
void resetPlacement(OutputView& view) {
    auto& v = view.values;
    for (int i : {OutputView::kPositionX, OutputView::kPositionY, OutputView::kPositionZ, OutputView::kRotationX,
                  OutputView::kRotationY, OutputView::kRotationZ, OutputView::kCenterX, OutputView::kCenterY,
                  OutputView::kCenterZ})
        v[i] = 0;
    for (int i : {OutputView::kScaleX, OutputView::kScaleY, OutputView::kScaleZ}) v[i] = 1;
}

}  // namespace

void TempDraw::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                           std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (section.anchorsDone || !in) {
        out = std::move(in);
        return;
    }
    Media::RenderBuffer* frame = section.view.target;
    if (!frame) throw std::runtime_error("Effect::TempDraw::filterVideo: no frame.");
    // After this filter the image has the frame's size: the output's anchors are taken now, at the
    // object's own size.
    section.collectOutputAnchors(in->width, in->height);

    // The clear writes every pixel, so the image may reuse released storage of its size.
    auto placed = Media::ResourceBuffer::makeOverwritten(frame->width, frame->height);
    const float transparent[4] = {0, 0, 0, 0};
    placed->clear(transparent);

    // Inside a filter object the current object is the filter object; the drawing is of the object.
    const std::shared_ptr<Edit::Object> savedObject = section.currentObject;
    const FrameContext savedTime = section;
    const auto restore = [&] {
        section.currentObject = savedObject;
        static_cast<FrameContext&>(section) = savedTime;
    };
    if (section.filterObjects && !section.filterObjects->empty() && section.filterObjects->front() != savedObject)
        section.setCurrentObject(section.filterObjects->front());
    try {
        drawObjectToImage(section, *placed, *in);
    } catch (...) {
        restore();
        throw;
    }
    restore();

    section.anchorsDone = 1;
    section.fixedSize = 1;
    resetPlacement(section.view);
    in.reset();
    out = std::move(placed);
}

}  // namespace Effect
