#include "effects/ClipFilter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effects/AnchorEffects.h"
#include "media/ResourceBuffer.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// A margin in whole pixels. A movement (a track-bar script) may give a value outside the items' range: one
// below zero or no number cuts nothing, rather than asking for a copy from outside the image, and a huge
// one (infinite included) cuts everything while staying a number.
std::int32_t margin(const EffectItemNumber& item, const FrameContext& context) {
    const double value = item.getValue(context);
    if (!(value > 0)) return 0;
    return static_cast<std::int32_t>(std::lround(std::min(value, 1.0e9)));
}

}  // namespace

void ClipFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in) {
    const std::int32_t t = margin(top, section), b = margin(bottom, section), l = margin(left, section),
                       r = margin(right, section);
    if (!in || (t == 0 && b == 0 && l == 0 && r == 0)) {
        out = std::move(in);
        return;
    }
    const auto w = static_cast<std::int32_t>(in->width), h = static_cast<std::int32_t>(in->height);
    const std::int32_t x0 = l, x1 = w - r, y0 = t, y1 = h - b;
    const bool empty = x1 - x0 < 1 || y1 - y0 < 1;

    if (section.filterObjectMode) {
        // The image is the frame: it keeps its size, and what was cut shows the background.
        const std::array<float, 4> colour = section.scene ? section.scene->background : std::array<float, 4>{};
        if (empty) {
            in->clear(colour.data());
        } else {
            in->clearRect(colour.data(), 0, 0, x0, h);
            in->clearRect(colour.data(), 0, 0, w, y0);
            in->clearRect(colour.data(), x1, 0, w, h);
            in->clearRect(colour.data(), 0, y1, w, h);
        }
        out = std::move(in);
        return;
    }
    if (empty) {
        out.reset();  // nothing left to draw: the chain ends here
        return;
    }
    auto kept = Media::ResourceBuffer::makeOverwritten(static_cast<std::uint32_t>(x1 - x0),
                                                       static_cast<std::uint32_t>(y1 - y0));
    kept->copyRegionFrom(*in, static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), kept->width,
                         kept->height);
    if (!moveCenter.value) {
        // Keep the remaining pixels where they were on screen.
        section.view.values[OutputView::kCenterX] -= static_cast<float>(l - r) / 2.0f;
        section.view.values[OutputView::kCenterY] -= static_cast<float>(t - b) / 2.0f;
    }
    in.reset();
    out = std::move(kept);
}

namespace {

// The edge codes of the markers, kept in their flags.
constexpr std::uint32_t kLeftEdge = 0x20, kRightEdge = 0x40, kTopEdge = 0x80, kBottomEdge = 0x100;

// The point of an item that the section's frame addresses: the section point it lies on, else all.
std::uint32_t pointAt(const Render::RenderSection& section) {
    const std::int32_t n = section.currentObject->pointAtFrame(section.frame);
    return n < 0 ? Anchor::kObjectIndex : static_cast<std::uint32_t>(n);
}

}  // namespace

void ClipFilter::createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height) {
    if (displayLock || !section.anchorList || !section.currentObject || !AnchorEffects::isFocusObject(section)) return;
    const Edit::Object& object = *section.currentObject;
    if (section.scene && section.scene->getLayerLane(object.layer).layer->lock) return;
    std::shared_ptr<EffectBase> entry;
    for (const auto& effect : object.effects) {
        if (effect.get() == this) entry = effect;
    }
    if (!entry) return;
    const Media::Matrix4 matrix = AnchorEffects::placementMatrix(section);
    const float w = static_cast<float>(width) / 2, h = static_cast<float>(height) / 2;
    // Inside a filter object the image keeps its size, so the markers stand on the cut lines within it,
    // where the filter cuts.
    const bool inFrame = section.filterObjectMode != 0;
    auto cut = [&](const EffectItemNumber& item) { return inFrame ? static_cast<float>(margin(item, section)) : 0.0f; };
    const struct {
        const EffectItemNumber* item;
        float x, y;
        std::uint32_t edge;
    } markers[] = {
        {&left, cut(left) - w, 0, kLeftEdge},
        {&top, 0, cut(top) - h, kTopEdge},
        {&right, w - cut(right), 0, kRightEdge},
        {&bottom, 0, h - cut(bottom), kBottomEdge},
    };
    const std::uint32_t index = pointAt(section);
    for (const auto& m : markers) {
        if (!m.item->isEditableAt(section)) continue;
        Anchor::AnchorItem& marker =
            section.anchorList->addMarkerPoint(section.currentObject, entry, index, {m.x, m.y, 0, 1}, matrix, m.edge);
        marker.matrix = matrix;
        marker.origin = {m.x, m.y, 0, 1};
        marker.current = marker.origin;
    }
}

bool ClipFilter::anchorEvent(Anchor::AnchorEvent& event) {
    if (event.type != Anchor::AnchorEvent::kDrag) return false;
    Media::Float4 p;
    if (!Anchor::screenDeltaToWorld(event, p, event.origin, event.matrix, static_cast<float>(event.totalX),
                                    static_cast<float>(event.totalY)))
        return true;
    const auto index = static_cast<std::int32_t>(event.index);
    const std::uint32_t sections = event.object ? static_cast<std::uint32_t>(event.object->sections.size()) + 1 : 1;
    // The margin moves by the change of the two points rounded to whole pixels, not by each step's delta
    // rounded alone: on an enlarged picture a step is less than a pixel of the image, and a half-pixel step
    // rounded up each time ran the cut line ahead of the pointer.
    bool changed = false;
    if (event.flags & kLeftEdge) changed = AnchorEffects::dragResolved(left, index, sections, event.current.x, p.x);
    if (event.flags & kRightEdge) changed = AnchorEffects::dragResolved(right, index, sections, -event.current.x, -p.x);
    if (event.flags & kTopEdge) changed = AnchorEffects::dragResolved(top, index, sections, event.current.y, p.y);
    if (event.flags & kBottomEdge)
        changed = AnchorEffects::dragResolved(bottom, index, sections, -event.current.y, -p.y);
    if (changed) event.current = p;
    return true;
}

}  // namespace Effect
