#include "edit/file/ObjectAliasFile.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "edit/EffectRegistry.h"
#include "edit/LayerLane.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectIniSection.h"
#include "edit/file/ObjectRemap.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "system/Exception.h"
#include "system/Utf8.h"

namespace Edit {

namespace {

// The places the readers' messages name.
constexpr const char* kListPlace = "Edit::LayerObjectManager::readObjectAliasList";
constexpr const char* kPushPlace = "Edit::LayerObjectManager::pushObjectAliasFileToObjectList";
constexpr const char* kLoadPlace = "Edit::LayerObjectManager::loadObjectAliasFile";
constexpr const char* kLoadEffectObjectPlace = "Edit::LayerObjectManager::loadObjectAliasFileEffect";
constexpr const char* kLoadEffectPlace = "Edit::Object::loadEffectAliasFile";

[[noreturn]] void failValue(const char* place, const char* message, const System::IniFile::VALUE& value) {
    throw System::Exception::fromMessage(place, message, System::wideToUtf8(value.describe()));
}

[[noreturn]] void fail(const char* place, const char* message) {
    throw System::Exception::fromMessage(place, message, nullptr);
}

// The texts between the commas of a frame list; empty texts stay (an empty value is one empty text).
std::vector<std::string_view> splitFrames(std::string_view frames) {
    std::vector<std::string_view> texts;
    for (std::size_t from = 0;;) {
        const std::size_t comma = frames.find(',', from);
        texts.push_back(frames.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) return texts;
        from = comma + 1;
    }
}

// A frame computed in 64 bits that must fit the timeline.
bool isFrame(std::int64_t frame) { return frame >= 0 && frame <= IniValueCheck::kMaxFrame; }

// Moves start .. end right past the objects of the lane that stand at start, then cuts end short before
// the next object. start stays at least the given one; end may fall below start (the caller refuses it).
void placeBeforeNext(const LayerLane& lane, std::int64_t& start, std::int64_t& end) {
    for (auto it = lane.lowerBoundEnd(static_cast<std::int32_t>(start)); it != lane.objects.end(); ++it) {
        const Object& object = **it;
        if (object.start <= start) {
            const std::int64_t shift = static_cast<std::int64_t>(object.end) - start + 1;
            start += shift;
            end += shift;
            if (!isFrame(start)) return;
            continue;
        }
        if (end >= object.start) end = static_cast<std::int64_t>(object.start) - 1;
        return;
    }
}

// Moves start .. end, keeping its length, right until it meets no object of the lane.
void placeKeepingLength(const LayerLane& lane, std::int64_t& start, std::int64_t& end) {
    const std::int64_t length = end - start;
    for (auto it = lane.lowerBoundEnd(static_cast<std::int32_t>(start)); it != lane.objects.end(); ++it) {
        const Object& object = **it;
        if (object.start > start && object.start > end) return;
        start = static_cast<std::int64_t>(object.end) + 1;
        end = start + length;
    }
}

// The list is placed as a whole, checked against the scene only: two of its objects that share frames on
// one layer (a file edited by hand; the writer takes them from a scene) would stand on one lane together.
void refuseOverlaps(const ObjectList& list) {
    std::vector<std::size_t> order(list.objects.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto& objects = list.objects;
    std::sort(order.begin(), order.end(), [&objects](std::size_t a, std::size_t b) {
        if (objects[a]->layer != objects[b]->layer) return objects[a]->layer < objects[b]->layer;
        return objects[a]->start < objects[b]->start;
    });
    for (std::size_t n = 1; n < order.size(); ++n) {
        const Object& before = *objects[order[n - 1]];
        const Object& after = *objects[order[n]];
        if (before.layer == after.layer && after.start <= before.end)
            throw System::Exception::fromMessage(
                kListPlace, "object overlap",
                "[" + std::to_string(order[n - 1]) + "] [" + std::to_string(order[n]) + "]");
    }
}

// Takes a failed object off its lane again and passes the message on.
[[noreturn]] void dropObject(LayerObjectManager& manager, const std::shared_ptr<Object>& object,
                             const std::exception& error) {
    if (LayerLane* lane = manager.findLayerLane(object->layer)) lane->removeObject(object.get());
    object->layer = -1;
    object->leaveGroup();
    throw std::runtime_error(error.what());
}

}  // namespace

ObjectList ObjectAliasFile::readObjectAliasList(System::IniFile& document) {
    ObjectList list;
    ObjectRemap groups;
    for (std::int32_t i = 0;; ++i) {
        const System::IniFile::SectionRef section = document.getSection(std::to_string(i));
        if (section.empty()) break;
        pushObjectAliasFileToObjectList(document, section, groups, list);
    }
    refuseOverlaps(list);
    return list;
}

void ObjectAliasFile::pushObjectAliasFileToObjectList(System::IniFile& document,
                                                      const System::IniFile::SectionRef& section, ObjectRemap& groups,
                                                      ObjectList& list) {
    const System::IniFile::VALUE& layerValue = section.getValue("layer");
    const std::int32_t layer = layerValue.toInt();
    if (layer < 0 || layer > LayerObjectManager::kMaxLayer) failValue(kPushPlace, "invalid layer index.", layerValue);

    const System::IniFile::VALUE& frameValue = section.findValue("frame");
    const std::vector<std::string_view> frames = splitFrames(frameValue.text.view());
    if (frames.size() < 2) failValue(kPushPlace, "not enough frame number list.", frameValue);
    const std::int32_t start = ObjectIniSection::parseFrame(frames.front(), kPushPlace);
    const std::int32_t end = ObjectIniSection::parseFrame(frames.back(), kPushPlace);
    if (start > end || !isFrame(start) || !isFrame(end))
        failValue(kPushPlace, "invalid frame number list.", frameValue);

    // Read into a detached object of its own; the list takes a copy of it.
    auto object = std::make_shared<Object>();
    object->layer = layer;
    object->start = start;
    object->end = end;
    ObjectIniSection::loadFlags(*object, section);
    for (std::size_t n = 1; n + 1 < frames.size(); ++n) {
        const std::int32_t point = ObjectIniSection::parseFrame(frames[n], kPushPlace);
        if (!object->canInsertSection(point)) failValue(kPushPlace, "invalid frame number list.", frameValue);
        object->insertSection(point, nullptr);
    }
    // Any number but 0 names a group, a negative one too.
    const std::int32_t group = section.findValue("group").toInt(0);
    if (group != 0) object->joinGroup(groups.findOrCreateGroup(static_cast<std::uint32_t>(group)));
    ObjectIniSection::loadEffectIniFile(*object, document, section.name);
    list.pushClone(object);
}

std::shared_ptr<Object> ObjectAliasFile::loadObjectAliasFile(LayerObjectManager& manager, System::IniFile& document,
                                                             std::int32_t layer, std::int32_t start, std::int32_t end,
                                                             bool move) {
    // The flags-and-effects alias of an object with default flags and no name has no key in its object
    // section; the section's presence is what marks a one-object alias.
    if (!document.hasSection("Object")) fail(kLoadPlace, "no object section.");
    const System::IniFile::SectionRef section = document.getSection("Object");

    const System::IniFile::VALUE& frameValue = section.findValue("frame");
    const std::vector<std::string_view> frames = splitFrames(frameValue.text.view());
    std::int64_t first = 0;
    std::int64_t from = start;
    std::int64_t to = end;
    if (frames.size() >= 2) {
        first = ObjectIniSection::parseFrame(frames.front(), kLoadPlace);
        const std::int64_t last = ObjectIniSection::parseFrame(frames.back(), kLoadPlace);
        to = from + std::max<std::int64_t>(last - first, 1);
    }
    if (!isFrame(from) || !isFrame(to)) failValue(kLoadPlace, "invalid frame number list.", frameValue);

    const LayerLane& lane = manager.getLayerLane(layer);
    if (!move) {
        if (lane.findNearestObject(start, static_cast<std::int32_t>(to))) throw std::runtime_error("object overlap");
    } else if (frames.size() < 3) {
        placeBeforeNext(lane, from, to);
    } else {
        placeKeepingLength(lane, from, to);
    }
    if (from > to || !isFrame(from) || !isFrame(to)) failValue(kLoadPlace, "invalid frame number list.", frameValue);

    const std::shared_ptr<Object> object =
        manager.createEmptyObject(layer, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
    try {
        ObjectIniSection::loadFlags(*object, section);
        for (std::size_t n = 1; n + 1 < frames.size(); ++n) {
            const std::int64_t point =
                from + (static_cast<std::int64_t>(ObjectIniSection::parseFrame(frames[n], kLoadPlace)) - first);
            if (point <= from || point >= to || !object->canInsertSection(static_cast<std::int32_t>(point)))
                failValue(kLoadPlace, "invalid frame number list.", frameValue);
            object->insertSection(static_cast<std::int32_t>(point), nullptr);
        }
        ObjectIniSection::loadEffectIniFile(*object, document, "Object");
    } catch (const std::exception& error) {
        dropObject(manager, object, error);
    }
    return object;
}

std::shared_ptr<Object> ObjectAliasFile::loadObjectAliasFileEffect(LayerObjectManager& manager,
                                                                   System::IniFile& document, std::int32_t layer,
                                                                   std::int32_t start, std::int32_t end) {
    // Refused before the lanes grow: a layer past the last one would add lanes up to it for nothing.
    if (layer < 0 || layer > LayerObjectManager::kMaxLayer) fail(kLoadEffectObjectPlace, "invalid layer index.");
    manager.ensureLayer(layer);
    std::int64_t from = start;
    std::int64_t to = end;
    if (isFrame(from)) placeBeforeNext(manager.getLayerLane(layer), from, to);
    if (from > to || !isFrame(from) || !isFrame(to)) fail(kLoadEffectObjectPlace, "invalid frame number list.");

    const std::shared_ptr<Object> object =
        manager.createEmptyObject(layer, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
    try {
        loadEffectAliasFile(*object, document, nullptr);
    } catch (const std::exception& error) {
        dropObject(manager, object, error);
    }
    return object;
}

void ObjectAliasFile::loadEffectAliasFile(Object& object, System::IniFile& document,
                                          const std::shared_ptr<Effect::EffectBase>& position) {
    // A copy: the caller may pass an element of the very list that changes below.
    const std::shared_ptr<Effect::EffectBase> before = position;
    if (document.getIndexedSection("Effect", 0).empty()) fail(kLoadEffectPlace, "no effect defined.");
    for (std::int32_t m = 0;; ++m) {
        const System::IniFile::SectionRef section = document.getIndexedSection("Effect", m);
        if (section.empty()) return;
        const std::shared_ptr<Effect::EffectBase> effect =
            ObjectIniSection::loadEffectSection(object, section, kLoadEffectPlace);
        if (effect && before) object.moveEffectBefore(effect, before);
    }
}

}  // namespace Edit
