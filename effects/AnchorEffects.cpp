/*
 * Builds the on-screen anchors of an object's effects and turns input on them back into item
 * values and cursor moves. The framework reaches this code through one Hooks object: createAnchor
 * decides whether an effect may show anchors and calls its makeAnchor under a SectionRestore
 * guard, while anchorEvent routes the input. Making section points and the motion path moves the
 * shared render section through time, so the anchor of the current moment has to be made first.
 * Drags pass through dragResolved, which rounds the change before an item takes it.
 */
#include "effects/AnchorEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "edit/commands/ViewCommands.h"
#include "effect/EffectItemNumber.h"
#include "effect/MoveEffect.h"
#include "effect/MovementBase.h"
#include "effects/MoveEffectAnchors.h"
#include "effects/MoveXYAnchorEffect.h"
#include "media/resource/ResourceService.h"
#include "render/AnchorControl.h"
#include "render/AnchorList.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"
#include "system/Singleton.h"

namespace Effect {

namespace AnchorEffects {

std::function<SettingWindowTarget()> settingWindowTarget = [] { return SettingWindowTarget{}; };
std::function<void(const std::shared_ptr<Edit::Object>&, std::int32_t)> moveSettingCursor =
    [](const std::shared_ptr<Edit::Object>&, std::int32_t) {};

// Sections hold offsets from the first frame. With start 100, offsets {10, 25} and end 149, points
// 0 to 3 lie at frames 100, 110, 125 and 149, and a larger k stays at 149.
std::int32_t sectionPointFrame(const Edit::Object& object, std::int64_t k) {
    if (k < 1) return object.start;
    if (k - 1 < static_cast<std::int64_t>(object.sections.size()))
        return object.start + object.sections[static_cast<std::size_t>(k - 1)];
    return object.end;
}

// Nothing is put back here: the SectionRestore in createAnchor does that. Without a current object
// the section time keeps its old value.
void moveSectionTo(Render::RenderSection& section, std::int32_t frame, double time) {
    section.frame = frame;
    section.time = time;
    if (section.currentObject)
        Render::RenderSection::setObjectTime(section.sectionTime, *section.currentObject, frame, time);
}

bool isFocusObject(const Render::RenderSection& section) {
    return section.scene && section.currentObject && section.scene->getFocusObject() == section.currentObject;
}

// getOutputView gets a copy to work on, so its changes do not land in section.view. The matrix
// fits the moment the section stands at; a caller that wants another one moves the section first,
// as setSectionAnchor does.
Media::Matrix4 placementMatrix(Render::RenderSection& section) {
    Render::SectionView placed = section.view;
    section.getOutputView(placed);
    return Media::multiplyMatrix(Render::getGroupMatrix(placed), Render::getCameraMatrix(placed));
}

Anchor::AnchorItem& addSectionPointAnchor(AnchorEffectBase& effect, Render::RenderSection& section,
                                          const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                                          std::uint32_t flags, const Media::Float4& point,
                                          const Media::Matrix4& matrix) {
    Anchor::AnchorItem& item =
        effect.addLocalPointAnchor(*section.anchorList, section.currentObject, entry, index, point, matrix, flags);
    item.matrix = matrix;
    item.origin = {point.x, point.y, point.z, 1.0f};
    item.current = item.origin;
    return item;
}

// The corners stand around (0, 0): a 200 × 100 frame gives x of ±100 and y of ±50. The position
// does not shift them, so the projection has to carry the placement.
Anchor::AnchorItem& addBoundsAnchor(AnchorEffectBase&, Render::RenderSection& section,
                                    const std::shared_ptr<EffectBase>& entry, std::uint32_t index, std::uint32_t flags,
                                    float width, float height, const Media::Float4& position,
                                    const Media::Matrix4& projection, const Media::Matrix4& stored) {
    const float hw = width / 2, hh = height / 2;
    const Media::Float4 corners[4] = {{-hw, hh, 0, 1}, {-hw, -hh, 0, 1}, {hw, -hh, 0, 1}, {hw, hh, 0, 1}};
    Anchor::AnchorItem& item =
        section.anchorList->addRect(section.currentObject, entry, index, corners, projection, flags);
    item.matrix = stored;
    item.origin = {position.x, position.y, position.z, 1.0f};
    item.current = item.origin;
    return item;
}

Anchor::AnchorItem& addScreenRectAnchor(AnchorEffectBase&, Render::RenderSection& section,
                                        const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                                        std::uint32_t flags, float width, float height, const Render::SectionView& view,
                                        const Media::Matrix4& stored) {
    // The corners go back through the inverse placement and forward through the placement again, which
    // is the view without its own centre, scale and rotation: that view projects them directly, also
    // where the placement cannot be inverted (a zoom of 0).
    using V = Render::SectionView;
    Render::SectionView unturned = view;
    auto& v = unturned.values;
    for (const int i : {V::kRotationX, V::kRotationY, V::kRotationZ, V::kCenterX, V::kCenterY, V::kCenterZ,
                        V::kQuaternionX, V::kQuaternionY, V::kQuaternionZ})
        v[i] = 0;
    v[V::kQuaternionW] = 1;
    v[V::kScaleX] = v[V::kScaleY] = v[V::kScaleZ] = 1;
    const Media::Float4 position{view.values[OutputView::kPositionX], view.values[OutputView::kPositionY],
                                 view.values[OutputView::kPositionZ], 1.0f};
    // The placed origin, relative to the position the unturned view adds again.
    const Media::Float4 placed = Media::transformVector4({0, 0, 0, 1}, Render::getObjectMatrix(view));
    // With the position at x = 100 and the object's origin placed at x = 130, ox is 30; a 40 wide
    // frame then spans 10 to 50 here and 110 to 150 once the view adds the position.
    const float ox = placed.x - position.x, oy = placed.y - position.y, oz = placed.z - position.z;
    const float hw = width / 2, hh = height / 2;
    const Media::Float4 corners[4] = {
        {ox - hw, oy + hh, oz, 1}, {ox - hw, oy - hh, oz, 1}, {ox + hw, oy - hh, oz, 1}, {ox + hw, oy + hh, oz, 1}};
    const Media::Matrix4 projection =
        Media::multiplyMatrix(Render::getGroupMatrix(unturned), Render::getCameraMatrix(unturned));
    Anchor::AnchorItem& item =
        section.anchorList->addRect(section.currentObject, entry, index, corners, projection, flags);
    item.matrix = stored;
    item.origin = position;
    item.current = position;
    return item;
}

// Takes 32 steps per section and one more sample for the end, so one inner boundary gives n = 2
// and 65 regular samples. When all items ignore their midpoints, n is 2 however many sections
// there are. A single item whose movement has no motion path cancels the whole path.
void addMotionPathAnchor(AnchorEffectBase& effect, Render::RenderSection& section) {
    const std::vector<EffectItemNumber*> items = effect.anchorPositionItems();
    bool moving = false, allIgnoreMidpoints = !items.empty();
    for (const EffectItemNumber* item : items) {
        if (item->values().size() >= 2) moving = true;
        if (!item->movement() || !item->movement()->hasMotionPath()) return;
        if (!(item->flags & EffectItemNumber::kIgnoreMidpoints)) allIgnoreMidpoints = false;
    }
    if (!moving || !section.anchorList || !section.currentObject) return;
    const Edit::Object& object = *section.currentObject;
    const std::int64_t n = allIgnoreMidpoints ? 2 : static_cast<std::int64_t>(object.sections.size()) + 1;
    const std::int64_t count = 32 * n + 1;
    const double first = object.start, step = (object.end - object.start) / static_cast<double>(32 * n);
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    const bool pathPoints = edit && edit->options().displayObjectMovePoint.value() != 0;
    std::vector<Media::Float4> samples;
    samples.reserve(static_cast<std::size_t>(count) + object.sections.size());
    std::size_t boundary = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = first + static_cast<double>(i) * step;
        // Each inner section boundary is sampled exactly, after the regular sample before it.
        while (boundary < object.sections.size() && t >= first + object.sections[boundary]) {
            // For frames 0 to 99 with an offset of 40 the step is about 1.55: sample 25 is at 38.7
            // and sample 26 at 40.2, so frame 40 goes in between and the path keeps its corner
            // there.
            Media::Float4 at;
            effect.getAnchorPosition(at, section, first + object.sections[boundary]);
            samples.push_back(at);
            ++boundary;
        }
        Media::Float4 at;
        effect.getAnchorPosition(at, section, t);
        samples.push_back(at);
        if (pathPoints && i % 4 == 0) section.anchorList->addPathPoint(&effect, at);
    }
    section.anchorList->addPath(&effect, samples);
}

// Has to be made before the section is first moved, since it keeps the values it finds. Of the
// view it holds just the three position values; other changes to the view outlast it.
SectionRestore::SectionRestore(Render::RenderSection& section)
    : section_(section),
      time_(section.time),
      sectionTime_(section.sectionTime),
      x_(section.view.values[OutputView::kPositionX]),
      y_(section.view.values[OutputView::kPositionY]),
      z_(section.view.values[OutputView::kPositionZ]) {}

SectionRestore::~SectionRestore() {
    section_.time = time_;
    // The frame is not stored but cut from the time: 12.5 gives frame 12.
    section_.frame = static_cast<std::int32_t>(time_);
    section_.sectionTime = sectionTime_;
    section_.view.values[OutputView::kPositionX] = x_;
    section_.view.values[OutputView::kPositionY] = y_;
    section_.view.values[OutputView::kPositionZ] = z_;
}

namespace {

// Compares addresses, not contents, to find the shared pointer in the object's list. On null
// createAnchor makes no anchor.
std::shared_ptr<EffectBase> findEntry(const Edit::Object& object, const EffectBase& effect) {
    for (const auto& entry : object.effects) {
        if (entry.get() == &effect) return entry;
    }
    return nullptr;
}

class Hooks final : public AnchorEffectBase::Hooks {
public:
    // The guard comes after the checks that leave early and ends with this call, so makeAnchor may
    // move the section's time and position freely. The layer's lock is looked up through the scene
    // and plays no part without one. Filters show anchors on the focus object alone.
    void createAnchor(AnchorEffectBase& effect, Render::RenderSection& section, std::uint32_t width,
                      std::uint32_t height) override {
        if (effect.displayLock || !section.anchorList || !section.currentObject) return;
        const Edit::Object& object = *section.currentObject;
        if (section.scene && section.scene->getLayerLane(object.layer).layer->lock) return;
        const std::shared_ptr<EffectBase> entry = findEntry(object, effect);
        if (!entry) return;
        if (effect.kind == EffectBase::kFilter && !isFocusObject(section)) return;
        const SectionRestore restore(section);
        effect.makeAnchor(section, entry, width, height);
    }

    // Below kObjectIndex the index is the number of a section point, while MoveXYAnchorEffect
    // gives kObjectIndex to the anchor of the current position. Drags and keys go to the effect,
    // clicks and double clicks are dealt with here, and other types give false.
    bool anchorEvent(AnchorEffectBase& effect, Anchor::AnchorEvent& event) override {
        switch (event.type) {
            case Anchor::AnchorEvent::kDrag:
                effect.dragAnchor(event);
                return true;
            case Anchor::AnchorEvent::kClick: {
                if (event.index == Anchor::kClippingIconIndex) {
                    Edit::ViewCommands::setVisibleClippingObjectView(
                        Edit::ViewOptions::instance().visibleClippingObject == 0);
                } else if (event.index < Anchor::kObjectIndex && event.object) {
                    moveSettingCursor(event.object, sectionPointFrame(*event.object, event.index));
                }
                return true;
            }
            case Anchor::AnchorEvent::kDoubleClick:
                // Unlike a click, which goes to moveSettingCursor, this moves the edit service's
                // current frame, and it asks for the kSectionPoint flag as well.
                if (event.index < Anchor::kObjectIndex && (event.flags & Anchor::AnchorFlag::kSectionPoint) &&
                    event.object) {
                    if (Edit::EditService* edit = System::Singleton<Edit::EditService>::instance())
                        edit->setCurrentFrame(sectionPointFrame(*event.object, event.index));
                }
                return true;
            case Anchor::AnchorEvent::kKey:
                effect.keyAnchor(event);
                return true;
            default:
                return false;
        }
    }

    Anchor::AnchorItem& addLocalPointAnchor(AnchorEffectBase& effect, Anchor::AnchorList& list,
                                            const std::shared_ptr<Edit::Object>& object,
                                            const std::shared_ptr<EffectBase>& entry, std::uint32_t index,
                                            const Media::Float4& point, const Media::Matrix4& matrix,
                                            std::uint32_t flags) override {
        if (effect.kind == EffectBase::kFilter) return list.addEffectPoint(object, entry, index, point, matrix, flags);
        return list.addObjectPoint(object, entry, index, point, matrix, flags);
    }

    void addStyledPointAnchor(AnchorEffectBase& effect, Anchor::AnchorList& list, const std::shared_ptr<EffectBase>&,
                              const Media::Float4& point, const Media::Matrix4& matrix) override {
        const Media::Float4 clip = Media::transformVector4({point.x, point.y, point.z, 1.0f}, matrix);
        if (effect.kind != EffectBase::kFilter) {
            list.addPositionPoint(&effect, clip);
            return;
        }
        float colour[4] = {1, 1, 1, 1};
        Resource::StyleColor::read("Anchor", Resource::StyleColor::kWhole, colour);
        list.addPositionPoint(&effect, clip, colour);
    }

    void moveMakeAnchor(MoveEffect& effect, Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                        std::uint32_t width, std::uint32_t height) override {
        MoveEffectAnchors::makeAnchor(effect, section, entry, width, height);
    }
    void moveDragAnchor(MoveEffect& effect, Anchor::AnchorEvent& event) override {
        MoveEffectAnchors::dragAnchor(effect, event);
    }
    void moveKeyAnchor(MoveEffect& effect, Anchor::AnchorEvent& event) override {
        MoveEffectAnchors::keyAnchor(effect, event);
    }
    void moveGetAnchorPosition(MoveEffect& effect, Media::Float4& out, Render::RenderSection& section,
                               double time) override {
        out = MoveEffectAnchors::getAnchorPosition(effect, section, time);
    }
};

// Stands above installed because objects in one file are initialised in order. It has no fields,
// so the effects can share it.
Hooks hooks;

// Any program that holds an anchor filter gets the bodies, also before the catalogue registers.
const bool installed = (installAnchorHooks(), true);

std::uint32_t sectionCountOf(const Anchor::AnchorEvent& event) {
    return event.object ? static_cast<std::uint32_t>(event.object->sections.size()) + 1 : 1;
}

}  // namespace

void installAnchorHooks() { AnchorEffectBase::setHooks(&hooks); }

// The gap between neighbouring floats grows with their size. Below 1048576 it is at most 1/16 and
// the drag goes on; from there it is 1/8 or more and the drag is refused.
bool dragResolved(EffectItemNumber& item, std::int32_t index, std::uint32_t sections, float from, float to) {
    const float magnitude = std::max(std::fabs(from), std::fabs(to));
    if (!std::isfinite(magnitude)) return false;
    const float spacing = std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude;
    if (static_cast<double>(spacing) * 16.0 > 1.0) return false;
    const double scale = item.scale();
    // With a scale of 100, a drag from 10.003 to 10.006 rounds to 1000 and 1001, which is one step
    // or 0.01, although the distance alone would round to nothing. When both ends round to the
    // same step, dragValue is not called and the result is false.
    const double steps = std::round(static_cast<double>(to) * scale) - std::round(static_cast<double>(from) * scale);
    return steps != 0 && item.dragValue(index, sections, steps / scale);
}

}  // namespace AnchorEffects

using namespace AnchorEffects;

// The current anchor comes first, because setSectionAnchor and the path leave the section at
// another time. Both need the focus object and an item with at least two values. k runs to count
// inclusive, as count sections have count + 1 points.
void MoveXYAnchorEffect::makeAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                    std::uint32_t, std::uint32_t) {
    setCurrentAnchor(section, entry, Anchor::kObjectIndex, 0);
    if (!isFocusObject(section)) return;
    const std::vector<EffectItemNumber*> items = anchorPositionItems();
    if (std::none_of(items.begin(), items.end(), [](const EffectItemNumber* i) { return i->values().size() >= 2; }))
        return;
    const auto count = static_cast<std::int32_t>(section.object.sectionCount());
    for (std::int32_t k = 0; k <= count; ++k) setSectionAnchor(section, entry, k, Anchor::AnchorFlag::kSectionPoint);
    addMotionPathAnchor(*this, section);
}

// On the focus object a position that stands still is drawn as the anchor itself, while a moving
// one is added undrawn with a styled point in its place. On other objects the anchor is added but
// not drawn.
void MoveXYAnchorEffect::setCurrentAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                          std::uint32_t index, std::uint32_t flags) {
    const std::vector<EffectItemNumber*> items = anchorPositionItems();
    if (items.size() < 2 || !section.anchorList) return;
    const Media::Float4 point{static_cast<float>(items[0]->getValue(section)),
                              static_cast<float>(items[1]->getValue(section)), 0, 1};
    const Media::Matrix4 matrix = placementMatrix(section);
    const bool moves = items[0]->values().size() >= 2 || items[1]->values().size() >= 2;
    const bool focus = isFocusObject(section);
    if (moves || !focus) flags |= Anchor::AnchorFlag::kNotDrawn;
    if (kind != kFilter) flags |= Anchor::AnchorFlag::kObjectAnchor;
    addSectionPointAnchor(*this, section, entry, index, flags, point, matrix);
    if (focus && moves) addStyledPointAnchor(*section.anchorList, entry, point, matrix);
}

// Picks the value that belongs to section point k from each item. With two offsets c is 3 and the
// points are 0 to 3: an item with four values gives value k, one with a single value gives it at
// each point, and one with two values gives its first at 0 and its last at 3.
void MoveXYAnchorEffect::setSectionAnchor(Render::RenderSection& section, const std::shared_ptr<EffectBase>& entry,
                                          std::int32_t k, std::uint32_t flags) {
    const std::vector<EffectItemNumber*> items = anchorPositionItems();
    if (items.size() < 2 || !section.anchorList || !section.currentObject) return;
    const auto c = static_cast<std::int64_t>(section.currentObject->sections.size()) + 1;
    std::size_t most = 0;
    for (const EffectItemNumber* item : items) most = std::max(most, item->values().size());
    // An inner point needs an item with one value per point, c + 1 in all. Two values over three
    // sections have nothing stored for points 1 and 2, so these get no anchor.
    if (k > 0 && k < c && most >= 2 && static_cast<std::int64_t>(most) != c + 1) return;
    double values[3] = {0, 0, 0};
    bool movable = false;
    for (std::size_t i = 0; i < items.size() && i < 3; ++i) {
        const EffectItemNumber& item = *items[i];
        const auto n = static_cast<std::int64_t>(item.values().size());
        std::int64_t chosen = 0;
        if (n < 2 || k == 0) {
            chosen = 0;
        } else if (k < c) {
            if (n != c + 1) return;
            chosen = k;
        } else {
            chosen = n - 1;
        }
        values[i] = item.pointValue(chosen);
        // The point the item would move from this anchor, as a drag asks it: the section point number can
        // lie past an item's points (a single point, or the end of a two-point item).
        const auto point = static_cast<std::int32_t>(item.clampValueIndex(chosen));
        if (item.movement() && item.movement()->isMovablePoint(item, point)) movable = true;
    }
    if (!movable) return;
    const std::int32_t frame = sectionPointFrame(*section.currentObject, k);
    // Has to come before placementMatrix below, so that the matrix belongs to this point's frame.
    moveSectionTo(section, frame, frame);
    const Media::Float4 point{static_cast<float>(values[0]), static_cast<float>(values[1]), 0, 1};
    addSectionPointAnchor(*this, section, entry, static_cast<std::uint32_t>(k), flags, point, placementMatrix(section));
}

// Leaves the section at the given time, which the guard in createAnchor undoes. The time may lie
// between frames: 12.75 gives frame 12 with the time kept at 12.75. A missing item counts as 0.
void MoveXYAnchorEffect::getAnchorPosition(Media::Float4& out, Render::RenderSection& section, double time) {
    moveSectionTo(section, static_cast<std::int32_t>(std::floor(time)), time);
    const std::vector<EffectItemNumber*> items = anchorPositionItems();
    const float x = items.size() > 0 ? static_cast<float>(items[0]->getValue(section)) : 0.0f;
    const float y = items.size() > 1 ? static_cast<float>(items[1]->getValue(section)) : 0.0f;
    out = Media::transformVector4({x, y, 0, 1}, placementMatrix(section));
}

// The whole travel is applied to the origin, so p does not gather errors from step to step. The
// items take just the change from event.current, the point of the step before: with p.x going 10,
// 12, 15 they get 2 and then 3.
void MoveXYAnchorEffect::dragAnchor(Anchor::AnchorEvent& event) {
    const std::vector<EffectItemNumber*> items = anchorPositionItems();
    if (items.size() < 2) return;
    Media::Float4 p;
    // A step that cannot be taken back into the object (a zoom of 0) changes nothing.
    if (!Anchor::screenDeltaToWorld(event, p, event.origin, event.matrix, static_cast<float>(event.totalX),
                                    static_cast<float>(event.totalY)))
        return;
    const auto index = static_cast<std::int32_t>(event.index);
    const std::uint32_t sections = sectionCountOf(event);
    dragResolved(*items[0], index, sections, event.current.x, p.x);
    dragResolved(*items[1], index, sections, event.current.y, p.y);
    // Moved on even when no item changed. At a scale of 100, going from 10 to 10.003 gives no step
    // and from 10.003 to 10.006 gives one, so small moves still add up. z stays, as this drag
    // moves no item for it.
    event.current = {p.x, p.y, event.current.z, p.w};
}

// Works as the drag on two axes does, with z taken along. With fewer than three items nothing
// changes, not even x and y.
void MoveXYZAnchorEffect::dragAnchor(Anchor::AnchorEvent& event) {
    const std::vector<EffectItemNumber*> items = anchorPositionItems();
    if (items.size() < 3) return;
    Media::Float4 p;
    if (!Anchor::screenDeltaToWorld(event, p, event.origin, event.matrix, static_cast<float>(event.totalX),
                                    static_cast<float>(event.totalY)))
        return;
    const auto index = static_cast<std::int32_t>(event.index);
    const std::uint32_t sections = sectionCountOf(event);
    dragResolved(*items[0], index, sections, event.current.x, p.x);
    dragResolved(*items[1], index, sections, event.current.y, p.y);
    dragResolved(*items[2], index, sections, event.current.z, p.z);
    event.current = p;
}

}  // namespace Effect
