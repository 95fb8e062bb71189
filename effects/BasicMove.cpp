#include "effects/BasicMove.h"

#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/MovementBase.h"
#include "effects/AnchorEffects.h"
#include "effects/ControlMath.h"
#include "media/ResourceBuffer.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"

namespace Effect {

namespace {

using AnchorEffects::isFocusObject;

// A script may move X, Y or Z to any number: no number moves as 0 does, one past any scene is held far out,
// so that no NaN or infinity reaches the view the output draws from.
void addTo(Render::SectionView& view, double dx, double dy, double dz) {
    view.values[OutputView::kPositionX] += ControlMath::heldPosition(dx);
    view.values[OutputView::kPositionY] += ControlMath::heldPosition(dy);
    view.values[OutputView::kPositionZ] += ControlMath::heldPosition(dz);
}

// The value index of a section point for an item: its only value while it does not move, else the
// boundary's own point, clamped to the first and the last.
std::int64_t valueIndexOf(const EffectItemNumber& item, std::int32_t point, std::int32_t boundaries) {
    if (item.values().size() < 2 || point <= 0) return 0;
    if (point <= boundaries) return point;
    return static_cast<std::int64_t>(item.values().size()) - 1;
}

}  // namespace

void BasicMove::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                            std::unique_ptr<Media::ResourceBuffer>&& in) {
    addTo(section.view, x.getValue(section), y.getValue(section), z.getValue(section));
    out = std::move(in);
}

bool BasicMove::positionMoves() const {
    return x.values().size() >= 2 || y.values().size() >= 2 || z.values().size() >= 2;
}

void BasicMove::makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry, std::uint32_t,
                           std::uint32_t) {
    // The anchor pass runs after the whole filter chain, so the view already holds this filter's move;
    // the points add it back at their own times. The anchor pass puts the view's position back
    // afterwards, so the later effects' anchors (the output's outline among them) still see the object
    // where it is drawn.
    addTo(section.view, -x.getValue(section), -y.getValue(section), -z.getValue(section));
    setCurrentAnchor(section, entry, Anchor::kObjectIndex, 0);
    if (!isFocusObject(section) || !positionMoves()) return;
    const auto points = static_cast<std::int32_t>(section.object.sectionCount());
    for (std::int32_t i = 0; i <= points; ++i) setSectionAnchor(section, entry, i, Anchor::AnchorFlag::kSectionPoint);
    AnchorEffects::addMotionPathAnchor(*this, section);
}

void BasicMove::addPoint(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                         const Render::SectionView& placed, std::uint32_t index, std::uint32_t flags) {
    const Media::Matrix4 projection =
        Media::multiplyMatrix(Render::getGroupMatrix(placed), Render::getCameraMatrix(placed));
    Anchor::AnchorItem& item =
        section.anchorList->addObjectPoint(section.currentObject, entry, index, {0, 0, 0, 1}, projection, flags);
    item.matrix = Render::getWorldMatrix(placed);
    const auto& v = placed.values;
    item.origin = {v[OutputView::kPositionX], v[OutputView::kPositionY], v[OutputView::kPositionZ], 1.0f};
    item.current = item.origin;
    // The moving position also gets its marker where it stands now.
    if (index == Anchor::kObjectIndex && positionMoves() && isFocusObject(section))
        addStyledPointAnchor(*section.anchorList, entry, {0, 0, 0, 1}, projection);
}

void BasicMove::setCurrentAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                 std::uint32_t index, std::uint32_t flags) {
    if (!section.anchorList) return;
    Render::SectionView placed = section.view;
    section.getOutputView(placed);
    addTo(placed, x.getValue(section), y.getValue(section), z.getValue(section));
    if (positionMoves() || !isFocusObject(section)) flags |= Anchor::AnchorFlag::kNotDrawn;
    addPoint(section, entry, placed, index, flags);
}

void BasicMove::setSectionAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                 std::int32_t point, std::uint32_t flags) {
    if (!section.anchorList) return;
    const auto boundaries = static_cast<std::int32_t>(section.object.midpoints.size());
    const EffectItemNumber* const axes[] = {&x, &y, &z};
    if (point >= 1 && point <= boundaries) {
        for (const EffectItemNumber* item : axes) {
            const std::size_t n = item->values().size();
            if (n >= 2 && n != static_cast<std::size_t>(boundaries) + 2) return;
        }
    }
    // Each item is asked about the point a drag of this anchor would move: a single point serves every
    // section point, so an unmoving row lets the anchor stand where a moving row's mode refuses it.
    bool movable = false;
    for (const EffectItemNumber* item : axes) {
        const auto chosen = static_cast<std::int32_t>(valueIndexOf(*item, point, boundaries));
        if (item->movement() && item->movement()->isMovablePoint(*item, chosen)) movable = true;
    }
    if (!movable) return;
    std::int32_t frame = section.object.lastFrame;
    if (point <= 0) {
        frame = section.object.firstFrame;
    } else if (point <= boundaries) {
        frame = section.object.firstFrame + section.object.midpoints[static_cast<std::size_t>(point - 1)];
    }
    AnchorEffects::moveSectionTo(section, frame, frame);
    Render::SectionView placed = section.view;
    section.getOutputView(placed);
    addTo(placed, x.pointValue(valueIndexOf(x, point, boundaries)), y.pointValue(valueIndexOf(y, point, boundaries)),
          z.pointValue(valueIndexOf(z, point, boundaries)));
    addPoint(section, entry, placed, static_cast<std::uint32_t>(point), flags);
}

void BasicMove::getAnchorPosition(Media::Float4& out, Render::RenderSection& section, double time) {
    const auto frame = static_cast<std::int32_t>(std::floor(time));
    AnchorEffects::moveSectionTo(section, frame, time);
    Render::SectionView placed = section.view;
    section.getOutputView(placed);
    addTo(placed, x.getValue(section), y.getValue(section), z.getValue(section));
    const Media::Matrix4 projection =
        Media::multiplyMatrix(Render::getGroupMatrix(placed), Render::getCameraMatrix(placed));
    out = Media::transformVector4({0, 0, 0, 1}, projection);
}

}  // namespace Effect
