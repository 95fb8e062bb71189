/*
 * Computes where an object's points and sections stand, and edits them together with the values
 * its effect items hold per point. findSection turns a frame into a section index; getPointFrame
 * and getSectionLength turn an index back into frames. insertSection and removeSection change the
 * offset list first and then tell the items. split and mergeInto build on these, taking value
 * snapshots while the old ranges still stand. Group membership is kept on both sides, in the
 * object's pointer and the group's member set.
 */
#include "edit/Object.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "edit/Group.h"
#include "edit/LayerObjectManager.h"
#include "edit/ObjectFrameContext.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"

namespace Edit {

namespace {

// The last id given out, so the first object gets 1. Relaxed order is enough because the ids only
// have to differ.
std::atomic<std::uint64_t> lastId{0};

bool isNumberType(std::uint8_t type) { return type >= 1 && type <= 4; }

const Effect::EffectItemNumber* asNumber(const Effect::EffectItem* item) {
    if (!item || !isNumberType(item->type)) return nullptr;
    return dynamic_cast<const Effect::EffectItemNumber*>(item);
}

Effect::PreparedValue entry(double value, std::int32_t section) {
    Effect::PreparedValue result;
    result.value = value;
    result.position = section < 0 ? Effect::PreparedValue::kNoPosition : static_cast<std::uint32_t>(section);
    return result;
}

}  // namespace

Object::Object(EffectRegistry* registry)
    : EffectManager(registry), id(lastId.fetch_add(1, std::memory_order_relaxed) + 1) {}

Object::~Object() { leaveGroup(); }

std::uint64_t Object::peekNextId() { return lastId.load(std::memory_order_relaxed) + 1; }

template <typename F>
void Object::forEachItem(F&& f) const {
    for (const EffectPtr& effect : effects)
        for (Effect::EffectItem* item : effect->items) f(*item);
}

std::int32_t Object::getPointFrame(std::int32_t n) const {
    if (n <= 0) return start;
    if (n <= getSectionPointCount()) return start + sections[static_cast<std::size_t>(n - 1)];
    return end;
}

std::int32_t Object::pointAtFrame(std::int32_t frame) const {
    if (frame == end) return getSectionPointCount() + 1;
    if (frame == start) return 0;
    for (std::size_t k = 0; k < sections.size(); ++k)
        if (start + sections[k] == frame) return static_cast<std::int32_t>(k + 1);
    return -1;
}

std::int32_t Object::getSectionLength(std::int32_t i) const {
    const std::int32_t k = getSectionPointCount();
    if (k == 0) return end - start;
    if (i <= 0) return sections[0];
    if (i < k) return sections[static_cast<std::size_t>(i)] - sections[static_cast<std::size_t>(i - 1)];
    // The end is inclusive, so this counts steps and not frames: an object from 0 to 99 with a
    // point at 60 has a last section of length 39.
    return end - start - sections.back();
}

std::int32_t Object::findSection(std::int32_t frame) const {
    // The 64-bit difference cannot overflow. With start 100 and offsets 10 and 30, frame 110 gives
    // key 10 and index 1: a point's own frame belongs to the section it opens.
    const std::int64_t key = static_cast<std::int64_t>(frame) - start;
    const auto after = std::upper_bound(sections.begin(), sections.end(), key,
                                        [](std::int64_t value, std::int32_t offset) { return value < offset; });
    return static_cast<std::int32_t>(after - sections.begin());
}

bool Object::canInsertSection(std::int32_t frame) const {
    const std::int32_t i = findSection(frame);
    const std::int64_t distance = static_cast<std::int64_t>(frame) - getPointFrame(i);
    return distance >= 1 && distance < getSectionLength(i);
}

bool Object::canAddSection(std::int32_t frame) const {
    // The same search as in insertSection, so the two must change together. Below length 2 a
    // section has no frame strictly between its points.
    for (std::int32_t j = findSection(frame); j <= getSectionPointCount(); ++j)
        if (getSectionLength(j) >= 2) return true;
    return false;
}

// |----0----|----1----|   insertSection(f) in section 1 (or the next one with room):
// |----0----|--1--|-2-|   the items insert a value after point 1.
void Object::insertSection(std::int32_t frame, const Snapshot* snapshot) {
    const std::int32_t k = getSectionPointCount();
    std::int32_t j = findSection(frame);
    while (j <= k && getSectionLength(j) < 2) ++j;
    if (j > k) return;
    const std::int32_t p = getPointFrame(j);
    // When the search moved on to a later section, or the frame stands on point j, the new point
    // goes one frame after it. The next line keeps it before the following point: in a last
    // section from 10 to 20, frame 10 becomes 11 and frame 25 becomes 19.
    std::int32_t at = frame > p ? frame : p + 1;
    at = std::min(at, p + getSectionLength(j) - 1);
    sections.insert(sections.begin() + j, at - start);
    forEachItem([&](Effect::EffectItem& item) { item.insertPoint(j, snapshot); });
}

void Object::removeSection(std::int32_t n) {
    if (n < 1 || n > getSectionPointCount()) return;
    sections.erase(sections.begin() + (n - 1));
    forEachItem([&](Effect::EffectItem& item) { item.erasePoint(n); });
}

Effect::ObjectFrames Object::getObjectFrames() const { return Effect::ObjectFrames{start, end, sections}; }

Render::SectionTime Object::getSectionTime(std::int32_t frame, double time) const {
    return Effect::makeSectionTime(getObjectFrames(), frame, time);
}

Object::Snapshot Object::getItemValues(const LayerObjectManager& scene, std::int32_t frame, bool interpolate) const {
    Snapshot snapshot;
    const Effect::ObjectFrames frames = getObjectFrames();
    // The object and its scene go with the frame, so a movement that reads them (a script's object times
    // and frame rate) gives here the value a render shows at the frame.
    ObjectFrameContext context;
    // A detached object has layer -1, which the unsigned argument cannot hold, so it is passed as
    // 0.
    static_cast<Effect::FrameContext&>(context) =
        Effect::FrameContext::at(frames, frame, layer > 0 ? static_cast<std::uint32_t>(layer) : 0);
    context.owner = this;
    context.scene = dynamic_cast<const Scene*>(&scene);
    forEachItem([&](const Effect::EffectItem& item) {
        const Effect::EffectItemNumber* number = asNumber(&item);
        if (!number || !number->movement()) return;
        const Effect::MovementBase& movement = *number->movement();
        const Render::SectionTime time = (number->flags & Effect::EffectItemNumber::kIgnoreMidpoints)
                                             ? Effect::makeWholeObjectTime(frames, frame)
                                             : context.sectionTime;
        if (!movement.isTimeControlled()) {
            snapshot[number] = entry(movement.getValue(*number, time, context), -1);
        } else if (interpolate) {
            // The straight line between the section's two stored values.
            const Render::SectionTime& section = context.sectionTime;
            // With stored values 10 and 20 and time 3 in a section of length 10, the entry is 13.
            // The length is at least 1, so a one-frame object does not divide by zero.
            const double from = number->pointValue(section.index);
            const double to = number->pointValue(static_cast<std::int64_t>(section.index) + 1);
            snapshot[number] = entry(from + (to - from) * section.time / section.length, -1);
        } else {
            // The movement may name another section than the frame's; on a negative answer the
            // frame's own section is used.
            std::int32_t index = movement.getSectionIndex(*number, context.sectionTime);
            if (index < 0) index = context.sectionTime.index;
            snapshot[number] = entry(movement.getValue(*number, time, context), index);
        }
    });
    return snapshot;
}

Object::Snapshot Object::getPointValues(const Object& sectionSource, std::int32_t n, const Object* keyObject) const {
    Snapshot snapshot;
    const std::int64_t s = static_cast<std::int64_t>(sectionSource.sections.size()) + 1;
    for (std::size_t e = 0; e < effects.size(); ++e) {
        const std::vector<Effect::EffectItem*>& items = effects[e]->items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Effect::EffectItemNumber* number = asNumber(items[i]);
            if (!number || number->values().empty()) continue;
            const Effect::EffectItem* key = number;
            if (keyObject) {
                if (e >= keyObject->effects.size() || i >= keyObject->effects[e]->items.size()) continue;
                key = asNumber(keyObject->effects[e]->items[i]);
                if (!key) continue;
            }
            const std::int64_t count = static_cast<std::int64_t>(number->values().size());
            std::int64_t index = 0;
            // Items need not hold one value per point. With two sections, an item with three
            // values gives value 1 at n = 1, while one with two values gives value 0; from n = 2
            // on both give their last.
            if (count >= 2 && n >= 1) index = n < s ? (count == s + 1 ? n : 0) : count - 1;
            const double value =
                number->values()[static_cast<std::size_t>(index)] / static_cast<double>(number->scale());
            snapshot[key] = entry(value, -1);
        }
    }
    return snapshot;
}

// |-----0-----|--1--:--|---2---|   split at f (':')
// |-----0-----|--1--|  left, up to f - 1   +   |--|---2---|  right, from f
bool Object::split(std::int32_t frame, Object& left, Object& right, const LayerObjectManager& scene) const {
    if (frame <= start || frame > end) return false;
    left.copyFrom(*this);
    right.copyFrom(*this);
    // Each snapshot comes from the copy that will use it, as entries are keyed by item, and is
    // taken before the frames change, so the movements still run over the whole object.
    const Snapshot leftValues = left.getItemValues(scene, frame - 1, true);
    const Snapshot rightValues = right.getItemValues(scene, frame, true);
    const std::int32_t section = findSection(frame);
    const std::int32_t k = getSectionPointCount();
    // The new edge values go in while all k inner points are present: the left end is point k + 1
    // only until the loop removes points.
    left.forEachItem([&](Effect::EffectItem& item) { item.resetPoint(k + 1, &leftValues, section); });
    right.forEachItem([&](Effect::EffectItem& item) { item.resetPoint(0, &rightValues, section); });
    // Going down keeps the numbers of the points still to visit valid. Points at frame - 1 and at
    // frame leave both halves, since they would fall on or beyond the new edges. For 0 to 30 with
    // points at 10 and 20, a split at 15 gives 0 to 14 with offset 10 and 15 to 30 with offset 5.
    for (std::int32_t n = k; n >= 1; --n) {
        const std::int32_t q = getPointFrame(n);
        if (q >= frame - 1) left.removeSection(n);
        if (q <= frame) right.removeSection(n);
    }
    left.end = frame - 1;
    right.start = frame;
    for (std::int32_t& offset : right.sections) offset += start - frame;
    return true;
}

// |--preceding--|--following--|  ->  |--preceding--|-------|  (a point where following began)
bool Object::mergeInto(const Object& following, Object& preceding) {
    if (following.layer != preceding.layer || static_cast<std::int64_t>(preceding.end) + 1 != following.start)
        return false;
    const Snapshot endValue = following.getPointValues(following, following.getSectionPointCount() + 1, &preceding);
    const Snapshot ownEnd = preceding.getPointValues(preceding, preceding.getSectionPointCount() + 1, nullptr);
    // The end moves first, since insertSection clamps to the current range and could not otherwise
    // place a point at following.start.
    preceding.end = following.end;
    preceding.insertSection(following.start, &ownEnd);
    // Counted again after the insertion, which adds no point when the last section stays shorter
    // than 2, as when two one-frame objects are joined.
    const std::int32_t last = preceding.getSectionPointCount() + 1;
    preceding.forEachItem([&](Effect::EffectItem& item) { item.resetPoint(last, &endValue, -1); });
    return true;
}

void Object::joinGroup(const std::shared_ptr<Group>& newGroup) {
    // A clone from pushClone has the group pointer without being a member, so joining the group it
    // already names still has to register it.
    if (group == newGroup) {
        if (group) group->members.insert(this);
        return;
    }
    leaveGroup();
    group = newGroup;
    if (group) group->members.insert(this);
}

void Object::leaveGroup() {
    if (!group) return;
    // The member entry goes first: dropping the pointer may destroy the group if this was its last
    // owner.
    group->members.erase(this);
    group.reset();
}

bool Object::isFilterObject() const {
    return !effects.empty() && effects.front() && effects.front()->name &&
           std::wstring_view(effects.front()->name) == L"フィルタオブジェクト";
}

void Object::copyFrom(const Object& source) {
    clipping = source.clipping;
    camera = source.camera;
    groupControl = source.groupControl;
    layer = source.layer;
    name = source.name;
    start = source.start;
    end = source.end;
    sections = source.sections;
    copyEffects(source, *this);
}

void Object::pushClone(std::vector<std::shared_ptr<Object>>& list, const std::shared_ptr<Object>& source) {
    auto copy = std::make_shared<Object>(source->effectService);
    copy->copyFrom(*source);
    copy->group = source->group;
    list.push_back(std::move(copy));
}

}  // namespace Edit
