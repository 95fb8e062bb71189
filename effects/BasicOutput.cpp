#include "effects/BasicOutput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "effects/ControlMath.h"
#include "effects/FilterPasses.h"
#include "media/ResourceBuffer.h"
#include "media/VertexList.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// The width and height of the box centred on the object's centre that holds every vertex of the list, in
// the list's own units: the composite rounds it up to whole pixels once the object's scale has made it
// pixels (a model's list is in model units, a hundred pixels each at 100 %).
std::array<float, 2> sizeAround(const Media::VertexList& list) {
    const std::array<float, 2> extent = list.halfExtent();
    constexpr float kMax = Media::ResourceBuffer::kMaxSize;
    return {std::min(2 * extent[0], kMax), std::min(2 * extent[1], kMax)};
}

}  // namespace

void applyBlendSelection(OutputView& out, std::int32_t selected) {
    // 通常 keeps a mode that a script set; any other choice replaces it.
    if (selected != BlendModes::kNormal) out.setBlendMode(static_cast<std::uint32_t>(std::clamp(selected, 0, 30)));
}

void applyTransparency(OutputView& out, double transparency) {
    float& alpha = out.values[OutputView::kAlpha];
    // Past either end of 0..100 the object is clear or opaque: a factor above one would draw it with an
    // alpha above one, which subtracts what it covers.
    alpha = ControlMath::heldFactor(alpha * std::clamp(1 - transparency * 0.01, 0.0, 1.0));
}

void BasicOutput::getOutputView(OutputView& out, Render::RenderSection& section) {
    using ControlMath::heldAngle;
    using ControlMath::heldPosition;
    out = section.view;
    auto& v = out.values;
    // A script may move any item to any number. A place or a turn that is no number counts 0, one past
    // any scene is held far out or a whole number of turns nearer 0; the factors take the nearer end of
    // their item's range for an infinite value and are held where the result is still a number, so that
    // neither NaN nor an out-of-range conversion reaches the placement.
    if (!section.fixedPosition) {
        v[OutputView::kPositionX] += heldPosition(x.getValue(section));
        v[OutputView::kPositionY] += heldPosition(y.getValue(section));
        v[OutputView::kPositionZ] += heldPosition(z.getValue(section));
    }
    v[OutputView::kRotationX] += heldAngle(rotationX.getValue(section));
    v[OutputView::kRotationY] += heldAngle(rotationY.getValue(section));
    v[OutputView::kRotationZ] += heldAngle(rotationZ.getValue(section));
    v[OutputView::kCenterX] += heldPosition(centerX.getValue(section));
    v[OutputView::kCenterY] += heldPosition(centerY.getValue(section));
    v[OutputView::kCenterZ] += heldPosition(centerZ.getValue(section));
    const double factor = FilterPasses::finiteValue(zoom, section) * 0.01;
    if (factor != 1.0) {
        for (int i : {OutputView::kScaleX, OutputView::kScaleY, OutputView::kScaleZ})
            v[i] = ControlMath::heldFactor(v[i] * factor);
    }
    const double a = FilterPasses::finiteValue(aspect, section);
    if (a > 0) v[OutputView::kScaleX] = ControlMath::heldFactor(v[OutputView::kScaleX] * (100 - a) * 0.01);
    if (a < 0) v[OutputView::kScaleY] = ControlMath::heldFactor(v[OutputView::kScaleY] * (a + 100) * 0.01);
    // A transparency a script moves to no number is none and one moved to infinity the item's end: an
    // alpha of no number or infinity made the drawn pixels no number.
    applyTransparency(out, FilterPasses::finiteValue(transparency, section));
    applyBlendSelection(out, blend.value);
}

void BasicOutput::outputVideo(Render::RenderSection& section, Media::RenderBuffer& frame,
                              std::unique_ptr<Media::ResourceBuffer>&& in) {
    // A script's list of coloured polygons comes without an image; it goes wherever an image would.
    Media::ResourceBuffer* image = in.get();
    const std::shared_ptr<Media::VertexList>& list = section.customVertexList;
    if (!image && !list) return;
    if (ObjectCompositeTarget* composite = compositeTargetOf(section.view)) {
        Render::SectionView view = section.view;
        getOutputView(view, section);
        // An earlier filter (オフスクリーン描画, a motion blur) already placed the object in the composite's
        // image about its centre: only the transparency and the blend mode are the output's, the placement
        // is the section's own, as the pixel copy into the frame takes it.
        if (section.anchorsDone)
            std::copy_n(section.view.values.begin(), OutputView::kCenterZ + 1, view.values.begin());
        // The composite grows to hold the object as placed (the image's quad, or the box around the centre
        // that holds the list); it is null when there is nothing to hold.
        const std::array<float, 2> size =
            image ? std::array{static_cast<float>(image->width), static_cast<float>(image->height)} : sizeAround(*list);
        if (Media::ResourceBuffer* target = composite->compositeBuffer(section, view, size[0], size[1]))
            drawObjectToComposite(view, *target, image, list, section.samplerOverride);
    } else if (section.anchorsDone) {
        // A script's polygons replace the image's own quad here as on the other paths.
        if (list)
            drawListAtOffset(section, frame, *list, image);
        else
            drawObjectAtOffset(section, frame, *image);
    } else {
        drawObject(section, frame, image);
    }
}

}  // namespace Effect
