#include "effects/SimpleOutput.h"

#include <cmath>

#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// A script may move X or Y to any number: no number places as 0, one past any scene is held far out. The
// value is rounded before it becomes a float: a float has no room for the fraction of 10.4999999, which
// would turn into 10.5 and round up.
float rounded(double v) { return ControlMath::heldPosition(std::round(v)); }

bool whole(float v) { return v == std::trunc(v); }

}  // namespace

void SimpleOutput::getOutputView(OutputView& out, Render::RenderSection& section) {
    out = section.view;
    auto& v = out.values;
    if (!section.fixedPosition) {
        v[OutputView::kPositionX] += rounded(x.getValue(section));
        v[OutputView::kPositionY] += rounded(y.getValue(section));
    }
    // The factors take the nearer end of their item's range for an infinite value and are held where the
    // result is still a number.
    const double factor = FilterPasses::finiteValue(zoom, section) * 0.01;
    if (factor != 1.0) {
        for (int i : {OutputView::kScaleX, OutputView::kScaleY, OutputView::kScaleZ})
            v[i] = ControlMath::heldFactor(v[i] * factor);
    }
    // A transparency a script moves to no number is none and one moved to infinity the item's end: an
    // alpha of no number or infinity made the drawn pixels no number.
    applyTransparency(out, FilterPasses::finiteValue(transparency, section));
    applyBlendSelection(out, blend.value);
    // The simple output is never under a camera or a group, also where a filter (オフスクリーン描画) draws
    // the object with this view.
    out.pointers[Render::SectionView::kCameraObject].reset();
    out.pointers[Render::SectionView::kGroupObject].reset();
}

void SimpleOutput::outputVideo(Render::RenderSection& section, Media::RenderBuffer& frame,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    // A script's polygons (coloured ones come without an image) have their own geometry: they are drawn,
    // never copied as the image's pixels.
    const bool list = section.customVertexList != nullptr;
    if (!in && !list) return;
    // An earlier filter (オフスクリーン描画, a motion blur) already placed the object in the frame with these
    // items: the image is copied as it stands, as 標準描画 does, instead of being moved and zoomed again.
    if (section.anchorsDone) {
        if (list)
            drawListAtOffset(section, frame, *section.customVertexList, in.get());
        else
            drawObjectAtOffset(section, frame, *in);
        return;
    }
    auto& v = section.view.values;
    bool exact = !list && zoom.getValue(section) == 100.0;
    for (int i : {OutputView::kScaleX, OutputView::kScaleY, OutputView::kScaleZ}) exact = exact && v[i] == 1.0f;
    for (int i : {OutputView::kRotationX, OutputView::kRotationY, OutputView::kRotationZ})
        exact = exact && v[i] == 0.0f;
    for (int i : {OutputView::kPositionX, OutputView::kPositionY, OutputView::kPositionZ, OutputView::kCenterX,
                  OutputView::kCenterY, OutputView::kCenterZ})
        exact = exact && whole(v[i]);
    if (exact) {
        // The copy reads the section's own placement, so the item offsets go into it here.
        if (!section.fixedPosition) {
            v[OutputView::kPositionX] += rounded(x.getValue(section));
            v[OutputView::kPositionY] += rounded(y.getValue(section));
        }
        if (const auto layer = section.view.layerMatrix()) {
            v[OutputView::kPositionX] += static_cast<float>(layer->x);
            v[OutputView::kPositionY] += static_cast<float>(layer->y);
        }
        drawObjectAtOffset(section, frame, *in);
        return;
    }
    // The simple output is never under a camera or a group.
    section.view.setCameraObject(nullptr);
    section.view.setGroupObject(nullptr);
    drawObject(section, frame, in.get());
}

}  // namespace Effect
