#include "effects/BasicMove.h"

#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/MovementBase.h"
#include "media/ResourceBuffer.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"

namespace Effect {

namespace {

void addTo(Render::SectionView& view, double dx, double dy, double dz) {
    view.values[OutputView::kPositionX] += static_cast<float>(dx);
    view.values[OutputView::kPositionY] += static_cast<float>(dy);
    view.values[OutputView::kPositionZ] += static_cast<float>(dz);
}

bool isFocusObject(const Render::RenderSection& section) {
    return section.scene && section.currentObject && section.scene->getFocusObject() == section.currentObject;
}

// The value index of a section point for an item: its only value while it does not move, else the
// boundary's own point, clamped to the first and the last.
std::int64_t valueIndexOf(const EffectItemNumber& item, std::int32_t point, std::int32_t boundaries) {
    if (item.values().size() < 2 || point <= 0) return 0;
    if (point <= boundaries) return point;
    return static_cast<std::int64_t>(item.values().size()) - 1;
}

// The section's time moved to frame, the section time recomputed there.
void moveSectionTo(Render::RenderSection& section, std::int32_t frame, double time) {
    section.frame = frame;
    section.time = time;
    if (section.currentObject)
        Render::RenderSection::setObjectTime(section.sectionTime, *section.currentObject, frame, time);
}

}  // namespace

void BasicMove::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                            std::unique_ptr<Media::ResourceBuffer>&& in) {
    addTo(section.view, x.getValue(section), y.getValue(section), z.getValue(section));
    out = std::move(in);
}

void BasicMove::createAnchor(Render::RenderSection& section, std::uint32_t, std::uint32_t) { makeAnchor(section); }

bool BasicMove::positionMoves() const {
    return x.values().size() >= 2 || y.values().size() >= 2 || z.values().size() >= 2;
}

void BasicMove::makeAnchor(Render::RenderSection& section) {
    addTo(section.view, -x.getValue(section), -y.getValue(section), -z.getValue(section));
    if (!section.anchorList) return;
    setCurrentAnchor(section, Anchor::kObjectIndex, 0);
    if (!isFocusObject(section) || !positionMoves()) return;
    // The section points move the section's time; the anchors of the effects after this one read the
    // frame being drawn.
    const std::int32_t frame = section.frame;
    const double time = section.time;
    const Render::SectionTime sectionTime = section.sectionTime;
    const auto points = static_cast<std::int32_t>(section.object.sectionCount());
    for (std::int32_t i = 0; i <= points; ++i) setSectionAnchor(section, i, Anchor::AnchorFlag::kSectionPoint);
    section.frame = frame;
    section.time = time;
    section.sectionTime = sectionTime;
}

void BasicMove::addPoint(Render::RenderSection& section, const Render::SectionView& placed, std::uint32_t index,
                         std::uint32_t flags) {
    const Media::Matrix4 projection =
        Media::multiplyMatrix(Render::getGroupMatrix(placed), Render::getCameraMatrix(placed));
    std::shared_ptr<EffectBase> owner;
    if (section.currentObject) {
        for (const auto& effect : section.currentObject->effects) {
            if (effect.get() == this) owner = effect;
        }
    }
    Anchor::AnchorItem& item =
        section.anchorList->addObjectPoint(section.currentObject, owner, index, {0, 0, 0, 1}, projection, flags);
    if (!owner) item.effectKey = this;
    item.matrix = Render::getWorldMatrix(placed);
    const auto& v = placed.values;
    item.origin = {v[OutputView::kPositionX], v[OutputView::kPositionY], v[OutputView::kPositionZ], 1.0f};
    item.current = item.origin;
}

void BasicMove::setCurrentAnchor(Render::RenderSection& section, std::uint32_t index, std::uint32_t flags) {
    if (!section.anchorList) return;
    Render::SectionView placed = section.view;
    section.getOutputView(placed);
    addTo(placed, x.getValue(section), y.getValue(section), z.getValue(section));
    if (positionMoves() || !isFocusObject(section)) flags |= Anchor::AnchorFlag::kNotDrawn;
    addPoint(section, placed, index, flags);
}

void BasicMove::setSectionAnchor(Render::RenderSection& section, std::int32_t point, std::uint32_t flags) {
    if (!section.anchorList) return;
    const auto boundaries = static_cast<std::int32_t>(section.object.midpoints.size());
    const EffectItemNumber* const axes[] = {&x, &y, &z};
    if (point >= 1 && point <= boundaries) {
        for (const EffectItemNumber* item : axes) {
            const std::size_t n = item->values().size();
            if (n >= 2 && n != static_cast<std::size_t>(boundaries) + 2) return;
        }
    }
    bool movable = false;
    for (const EffectItemNumber* item : axes) {
        if (item->values().size() >= 2 && item->movement() && item->movement()->isMovablePoint(*item, point))
            movable = true;
    }
    if (!movable) return;
    std::int32_t frame = section.object.lastFrame;
    if (point <= 0) {
        frame = section.object.firstFrame;
    } else if (point <= boundaries) {
        frame = section.object.firstFrame + section.object.midpoints[static_cast<std::size_t>(point - 1)];
    }
    moveSectionTo(section, frame, frame);
    Render::SectionView placed = section.view;
    section.getOutputView(placed);
    addTo(placed, x.pointValue(valueIndexOf(x, point, boundaries)), y.pointValue(valueIndexOf(y, point, boundaries)),
          z.pointValue(valueIndexOf(z, point, boundaries)));
    addPoint(section, placed, static_cast<std::uint32_t>(point), flags);
}

Media::Float4 BasicMove::getAnchorPosition(Render::RenderSection& section, double time) {
    const auto frame = static_cast<std::int32_t>(std::floor(time));
    moveSectionTo(section, frame, time);
    Render::SectionView placed = section.view;
    section.getOutputView(placed);
    addTo(placed, x.getValue(section), y.getValue(section), z.getValue(section));
    const Media::Matrix4 projection =
        Media::multiplyMatrix(Render::getGroupMatrix(placed), Render::getCameraMatrix(placed));
    return Media::transformVector4({0, 0, 0, 1}, projection);
}

}  // namespace Effect
