/*
 * Turns layers and objects into ini sections and reads them back, with the defaults of the savers
 * and the loaders matched so that a key left out restores the same value. An object is read in a
 * fixed order: layer and frames are checked, the object is put on its lane, then come flags,
 * section points, group and at last the effects, which need the number of points. Effect sections
 * are numbered from 0 behind the object's section name, and the first gap ends them. Loading does
 * not test whether objects share frames; resolveOverlaps settles that for the whole manager once
 * the objects stand on their lanes.
 */
#include "edit/file/ObjectIniSection.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <stdexcept>
#include <vector>

#include "edit/EffectRegistry.h"
#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectRemap.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Edit {

namespace {

constexpr const char* kLoadObjectPlace = "Edit::LayerObjectManager::loadObjectIniFile";
constexpr const char* kLoadEffectPlace = "Edit::Object::loadEffectIniFile";
constexpr const char* kLoadLayerPlace = "Edit::Layer::loadIniSection";

// Never returns, so a caller may go on below a failed check as if the value were valid. The
// value's description is wide text and is turned into UTF-8 for the exception.
[[noreturn]] void failValue(const char* place, const char* message, const System::IniFile::VALUE& value) {
    throw System::Exception::fromMessage(place, message, System::wideToUtf8(value.describe()));
}

}  // namespace

// ---- layer sections ----------------------------------------------------------------------------------

bool LayerIniSection::isWritten(const Layer& layer) { return !layer.isDefault(); }

// Writes the keys only, no section header, so the caller has to write the header first. Name,
// flags, position, volume and balance are written only when they differ from what loadIniSection
// fills in for a missing key; a default changed here must change there too.
void LayerIniSection::saveIniSection(const Layer& layer, IniTextWriter& out, std::uint32_t sceneId,
                                     std::int32_t index) {
    out.line("layer", index);
    if (sceneId != 0) out.line("scene", sceneId);
    if (!layer.name.empty()) out.lineText("name", layer.name);
    if (layer.lock != 0) out.line("lock", static_cast<std::int32_t>(layer.lock));
    if (layer.hide != 0) out.line("hide", static_cast<std::int32_t>(layer.hide));
    if (layer.x != 0) out.line("x", layer.x);
    if (layer.y != 0) out.line("y", layer.y);
    if (layer.volume != 100.0f) out.lineFloat("volume", layer.volume);
    if (layer.balance != 0.0f) out.lineFloat("balance", layer.balance);
}

// The writer lives only for this one section and is flushed before the call ends, so the text is
// handed on before the caller uses the file again.
void LayerIniSection::saveIniSection(const Layer& layer, System::File& file, std::uint32_t sceneId,
                                     std::int32_t index) {
    IniTextWriter out(file);
    saveIniSection(layer, out, sceneId, index);
    out.flush();
}

// Overwrites the fields it reads even when their keys are missing, so a layer used before does not
// keep an old name or volume. The keys "layer" and "scene" are not read here.
void LayerIniSection::loadIniSection(Layer& layer, const System::IniFile::SectionRef& section) {
    layer.name = section.findValue("name").toString(L"");
    // Any number but 0 becomes 1, so lock=5 and lock=-1 both lock the layer and are saved as 1 the
    // next time.
    layer.lock = section.findValue("lock").toInt(0) != 0 ? 1 : 0;
    layer.hide = section.findValue("hide").toInt(0) != 0 ? 1 : 0;
    layer.x = section.findValue("x").toInt(0);
    layer.y = section.findValue("y").toInt(0);
    // Lies a little below the largest float (about 3.4e38), so in practice the range refuses only
    // infinities, NaN and absurdly large numbers. A refused volume falls back to 100 and a refused
    // balance to 0.
    constexpr float kAny = 3.0e38f;
    layer.volume = IniValueCheck::floatInRange(section.findValue("volume"), 100.0f, -kAny, kAny, kLoadLayerPlace);
    layer.balance = IniValueCheck::floatInRange(section.findValue("balance"), 0.0f, -kAny, kAny, kLoadLayerPlace);
}

// ---- writing objects ---------------------------------------------------------------------------------

void ObjectIniSection::saveIniSection(const Object& object, IniTextWriter& out, std::uint32_t sceneId,
                                      std::string_view sectionName, ObjectRemap& groups, const Object* focusObject) {
    out.header(sectionName);
    out.line("layer", object.layer);
    if (sceneId != 0) out.line("scene", sceneId);
    // Compared by address: at most one object gets the line, and a null focusObject gives it to
    // none.
    if (focusObject == &object) out.line("focus", 1);
    saveFrame(object, out);
    saveFlags(object, out);
    // Members of one group find each other again only by an equal number, so the objects of one
    // file must be saved with the same ObjectRemap. The reader takes 0 as "no group".
    if (object.group) out.line("group", groups.getGroupNumber(object.group.get()));
    saveEffectSection(object, out, sectionName);
}

void ObjectIniSection::saveIniSection(const Object& object, System::File& file, std::uint32_t sceneId,
                                      std::string_view sectionName, ObjectRemap& groups, const Object* focusObject) {
    IniTextWriter out(file);
    saveIniSection(object, out, sceneId, sectionName, groups, focusObject);
    out.flush();
}

// The section points are stored as offsets from start but written as absolute frames: start 10,
// offsets 5 and 12 and end 40 give "10,15,22,40". Without points there are still two numbers,
// "10,40", the least that loadObjectIniFile accepts.
void ObjectIniSection::saveFrame(const Object& object, IniTextWriter& out) {
    std::string value;
    // A 32-bit number takes at most 11 characters with its sign, and 12 leaves room for the comma;
    // the 2 stands for start and end.
    value.reserve(12 * (object.sections.size() + 2));
    char digits[16];
    const auto append = [&](std::int64_t number) {
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        value.append(digits, result.ptr);
    };
    append(object.start);
    for (const std::int32_t offset : object.sections) {
        value += ',';
        // Added in 64 bits, so the sum cannot overflow. It has at most 11 characters, which fit
        // the 16 of the buffer, so the result of to_chars needs no check.
        append(static_cast<std::int64_t>(object.start) + offset);
    }
    value += ',';
    append(object.end);
    out.line("frame", value);
}

// The defaults here are 1, 1, 0 and an empty name, the same that loadFlags assumes for missing
// keys. If only one side changed, files without the key would load with a different flag than was
// saved.
void ObjectIniSection::saveFlags(const Object& object, IniTextWriter& out) {
    if (object.groupControl != 1) out.line("group.control", static_cast<std::int32_t>(object.groupControl));
    if (object.camera != 1) out.line("camera", static_cast<std::int32_t>(object.camera));
    if (object.clipping != 0) out.line("clipping", static_cast<std::int32_t>(object.clipping));
    if (!object.name.empty()) out.lineText("name", object.name);
}

// Numbers the effects by their place in the list, without gaps, because the reader stops at the
// first missing number. For the prefix "3" the headers are "3.0", "3.1" and so on.
void ObjectIniSection::saveEffectSection(const Object& object, IniTextWriter& out, std::string_view prefix) {
    std::string name(prefix);
    name += '.';
    const std::size_t base = name.size();
    for (std::size_t m = 0; m < object.effects.size(); ++m) {
        // Cuts the number of the previous round off again and keeps the prefix with its dot.
        name.resize(base);
        name += std::to_string(m);
        out.header(name);
        out.effectLines(*object.effects[m]);
    }
}

// ---- reading objects ---------------------------------------------------------------------------------

std::int32_t ObjectIniSection::parseFrame(std::string_view text, const char* place) {
    // Accepts what stoi accepts: leading white space (the range from tab to carriage return covers
    // the line breaks too), one sign, then digits. Text behind the digits is ignored, so "30abc"
    // gives 30.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    // from_chars understands a minus but no plus, so the plus is stepped over by hand.
    if (i < text.size() && text[i] == '+') {
        ++i;
        // One sign only: "+-5" is no number.
        if (i < text.size() && text[i] == '-')
            throw System::Exception::fromMessage(place, "invalid stoi argument", std::string(text));
    }
    // Read into 64 bits so that a number such as 3000000000 is still parsed and then refused by
    // the range test below; a number too long even for 64 bits is reported by from_chars itself.
    std::int64_t value = 0;
    const char* begin = text.data() + i;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    // An empty text ends here as well, such as the middle one of "10,,40".
    if (result.ec == std::errc::invalid_argument || result.ptr == begin)
        throw System::Exception::fromMessage(place, "invalid stoi argument", std::string(text));
    if (result.ec == std::errc::result_out_of_range || value < INT32_MIN || value > INT32_MAX)
        throw System::Exception::fromMessage(place, "stoi argument out of range", std::string(text));
    return static_cast<std::int32_t>(value);
}

void ObjectIniSection::loadFlags(Object& object, const System::IniFile::SectionRef& section) {
    object.groupControl = section.findValue("group.control").toInt(1) != 0 ? 1 : 0;
    object.camera = section.findValue("camera").toInt(1) != 0 ? 1 : 0;
    object.clipping = section.findValue("clipping").toInt(0) != 0 ? 1 : 0;
    object.name = section.findValue("name").toString(L"");
}

// Adds the effects of "<name>.0", "<name>.1", ... to the object. A section that is skipped still
// counts in the numbering, so the ones behind it are read. Only a missing first section throws; a
// later one simply ends the list. The caller must have inserted the section points before.
void ObjectIniSection::loadEffectIniFile(Object& object, System::IniFile& document, std::string_view name) {
    // Compared by address only. The copy of the list taken in each round keeps an effect alive
    // that the new one pushes out, so its address cannot be given to the new effect and mistaken
    // for it.
    std::vector<const Effect::EffectBase*> loaded;
    for (std::int32_t m = 0;; ++m) {
        const System::IniFile::SectionRef section = document.getIndexedSection(name, m);
        if (section.empty()) {
            if (m == 0) throw System::Exception::fromMessage(kLoadEffectPlace, "no effect defined.", std::string(name));
            return;
        }
        // A filter that this object cannot carry (a video filter after a camera light, say, or a file
        // edited by hand) is left out with a warning; the object and its other effects still load.
        if (!fitsObject(object, section)) continue;
        // A second input, output or control in one object (a file edited by hand) would take the place of
        // the effect read before it, or clear the list; the later section is left out with a warning, so
        // that what was read stays and the loss is told.
        const std::vector<std::shared_ptr<Effect::EffectBase>> before = object.effects;
        // Taken before the effect is set, so that a refused section can put back both the list and
        // this value.
        const std::uint8_t controlsLayers = object.controlsLayers;
        // The effect is set without its parameters at first; they are read only once it is known
        // to stay.
        const std::shared_ptr<Effect::EffectBase> effect = setSectionEffect(object, section, kLoadEffectPlace);
        if (!effect) continue;
        if (!keepsLoaded(object, loaded, effect.get())) {
            object.effects = before;
            object.controlsLayers = controlsLayers;
            const std::wstring what =
                L"effect " + std::wstring(effect->name) + L" takes the place of an effect read before, effect skipped";
            IniValueCheck::warn(kLoadEffectPlace, what.c_str(), section.getValue("effect.name"));
            continue;
        }
        // Must follow the check above: if the object handed back an effect already loaded, reading
        // here would overwrite its parameters with those of the refused section.
        readSectionParameters(object, *effect, section);
        loaded.push_back(effect.get());
    }
}

// Only warns; neither the document nor an object is changed. The first pass gathers numbered
// sections under the object they belong to, the second counts how many of them the reader reaches.
// With "3.0" and "3.2" but no "3.1" the count is 1, and "3.2" is reported.
void ObjectIniSection::warnUnreadEffectSections(System::IniFile& document) {
    // Object section name -> its effect sections with the text after the dot.
    std::map<std::string_view, std::vector<std::pair<std::string_view, System::IniFile::Section*>>> effects;
    for (System::IniFile::Section* section : document.sections()) {
        const std::string_view name = section->name();
        // Split at the last dot, so "3.0" belongs to "3". Names without a dot, or with nothing
        // before or behind it, are no effect sections.
        const std::size_t dot = name.rfind('.');
        if (section->empty() || dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) continue;
        const std::string_view index = name.substr(dot + 1);
        if (!std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const std::string_view object = name.substr(0, dot);
        // Sections whose object section is missing or empty are not reported. The map's keys are
        // views into the section names, so the document's names must stay unchanged until the
        // second pass is over.
        if (!document.getSection(object).empty()) effects[object].emplace_back(index, section);
    }
    for (const auto& [object, sections] : effects) {
        // The reader takes "<object>.0", "<object>.1", ... up to the first missing or empty one.
        std::int32_t read = 0;
        while (read < INT32_MAX && !document.getIndexedSection(object, read).empty()) ++read;
        for (const auto& [index, section] : sections) {
            std::int64_t number = 0;
            const auto parsed = std::from_chars(index.data(), index.data() + index.size(), number);
            // The reader asks for plain numbers, so "02" is never read even when 2 lies below the
            // count, and it is reported. The same holds for an index too long for 64 bits, where
            // number stays 0 and would otherwise look as if it had been read.
            const bool canonical = parsed.ec == std::errc() && (index.size() == 1 || index.front() != '0');
            // None read: the object fails with "no effect defined." and is reported as such.
            if (read == 0 || (canonical && number < read)) continue;
            // The first entry may be taken without a test because empty sections were left out in
            // the first pass.
            const System::IniFile::SectionRef unread = document.getSection(section->name());
            IniValueCheck::warn(kLoadEffectPlace, L"effect section after a missing or empty one, effect not loaded",
                                (*unread.begin()).value);
        }
    }
}

// True when setting the new effect cost nothing: it is not one of those already loaded, handed
// back again, and those are all still in the object's list. Their order does not matter.
bool ObjectIniSection::keepsLoaded(const Object& object, const std::vector<const Effect::EffectBase*>& loaded,
                                   const Effect::EffectBase* added) {
    for (const Effect::EffectBase* effect : loaded) {
        if (effect == added) return false;
        const bool stays =
            std::any_of(object.effects.begin(), object.effects.end(),
                        [effect](const std::shared_ptr<Effect::EffectBase>& e) { return e.get() == effect; });
        if (!stays) return false;
    }
    return true;
}

// Asks the prototype, so the answer is known before the object is touched. The first effect always
// fits, since it decides what the object is. Without an effect service the answer is true as well,
// and setSectionEffect then throws the proper message.
bool ObjectIniSection::fitsObject(const Object& object, const System::IniFile::SectionRef& section) {
    if (object.effects.empty() || !object.effectService) return true;
    const System::IniFile::VALUE& nameValue = section.getValue("effect.name");
    // An unknown name fails here as it would in loadEffectSection.
    const std::wstring name = nameValue.toString();
    const Effect::EffectBase& prototype = object.effectService->getPrototype(object.effectService->findEffect(name));
    return fitsObject(object, prototype, name, nameValue, kLoadEffectPlace);
}

// Only filters are refused here, measured against the first effect of the object. The test for an
// empty list must stay in front, as effects[0] is read behind it.
bool ObjectIniSection::fitsObject(const Object& object, const Effect::EffectBase& prototype, const std::wstring& name,
                                  const System::IniFile::VALUE& nameValue, const char* place) {
    if (object.effects.empty() || prototype.kind != Effect::EffectBase::kFilter ||
        EffectManager::fitsSetting(object.effects[0]->subMedia, prototype.media))
        return true;
    const std::wstring what = L"effect " + name + L" does not fit the object, effect skipped";
    IniValueCheck::warn(place, what.c_str(), nameValue);
    return false;
}

// Sets the effect and reads its parameters without the checks of loadEffectIniFile; a caller that
// wants a misfit or a replacement handled has to test for it. The result is null when the object
// took no effect.
std::shared_ptr<Effect::EffectBase> ObjectIniSection::loadEffectSection(Object& object,
                                                                        const System::IniFile::SectionRef& section,
                                                                        const char* place) {
    const std::shared_ptr<Effect::EffectBase> effect = setSectionEffect(object, section, place);
    if (effect) readSectionParameters(object, *effect, section);
    return effect;
}

// Throws when the object has no effect service. The result may be null, so callers test it before
// they read parameters.
std::shared_ptr<Effect::EffectBase> ObjectIniSection::setSectionEffect(Object& object,
                                                                       const System::IniFile::SectionRef& section,
                                                                       const char* place) {
    const std::wstring effectName = section.getValue("effect.name").toString();
    if (!object.effectService)
        throw System::Exception::fromMessage(place, "not found effect.", System::wideToUtf8(effectName));
    const Effect::EffectDefine& define = object.effectService->findEffect(effectName);
    return object.setEffectByDefine(define);
}

// Points divide the object into one section more than there are points: two points make three
// sections. The object's own count is set after the parameters are read, so it has the last word,
// and the points must be complete by then.
void ObjectIniSection::readSectionParameters(const Object& object, Effect::EffectBase& effect,
                                             const System::IniFile::SectionRef& section) {
    effect.loadIniSectionParameter(section);
    const auto sectionCount = static_cast<std::uint32_t>(object.sections.size() + 1);
    for (Effect::EffectItem* item : effect.items) item->setSectionCount(sectionCount);
}

std::shared_ptr<Object> ObjectIniSection::loadObjectIniFile(LayerObjectManager& manager, System::IniFile& document,
                                                            const System::IniFile::SectionRef& section,
                                                            ObjectRemap& groups) {
    const System::IniFile::VALUE& layerValue = section.getValue("layer");
    const std::int32_t layer = layerValue.toInt();
    // Tested, like the frames below, before the object is created, so a failure up to there has
    // nothing to undo.
    if (layer < 0 || layer > LayerObjectManager::kMaxLayer) {
        IniValueCheck::warn(kLoadObjectPlace, L"layer out of range, object skipped", layerValue);
        failValue(kLoadObjectPlace, "invalid layer index.", layerValue);
    }

    // The frame list: start, the section points as absolute frames, end.
    const System::IniFile::VALUE& frameValue = section.getValue("frame");
    const std::string_view frames = frameValue.text.view();
    const std::size_t firstComma = frames.find(',');
    if (firstComma == std::string_view::npos) failValue(kLoadObjectPlace, "not enough frame number list.", frameValue);
    const std::size_t lastComma = frames.rfind(',');
    const std::int32_t start = parseFrame(frames.substr(0, firstComma), kLoadObjectPlace);
    const std::int32_t end = parseFrame(frames.substr(lastComma + 1), kLoadObjectPlace);
    // Start and end both belong to the object, so equal numbers mean one frame. As start is not
    // above end, testing the lower bound on start and the upper one on end covers both.
    if (start > end || start < 0 || end > IniValueCheck::kMaxFrame)
        failValue(kLoadObjectPlace, "invalid frame number list.", frameValue);

    // From here on the object stands on a lane, so whatever can throw has to be inside the try
    // block.
    const std::shared_ptr<Object> object = manager.createEmptyObject(layer, start, end);
    try {
        loadFlags(*object, section);
        // The texts between the first and the last comma are the points.
        for (std::size_t from = firstComma + 1; from <= lastComma && firstComma != lastComma;) {
            // For "10,15,22,40" the outer commas stand at 2 and 8: from 3 the text is "15", from 6
            // it is "22", then from becomes 9 and the loop ends. A comma is found in each round
            // because from never passes the last one inside the loop.
            const std::size_t comma = frames.find(',', from);
            const std::int32_t point = parseFrame(frames.substr(from, comma - from), kLoadObjectPlace);
            if (!object->canInsertSection(point)) failValue(kLoadObjectPlace, "invalid frame number list.", frameValue);
            object->insertSection(point, nullptr);
            from = comma + 1;
        }
        // Any number but 0 names a group, a negative one too: objects that share it share one group.
        const std::int32_t group = section.findValue("group").toInt(0);
        // The cast keeps negative numbers apart from the others: -1 becomes 4294967295.
        if (group != 0) object->joinGroup(groups.findOrCreateGroup(static_cast<std::uint32_t>(group)));
        // Comes after the points, because the effects' items receive the section count.
        loadEffectIniFile(*object, document, section.name);
    } catch (...) {
        // The half-read object leaves its lane and group; the error goes on as it was thrown.
        if (LayerLane* lane = manager.findLayerLane(layer)) lane->removeObject(object.get());
        // Set only after the lane has let go of the object; the local shared pointer keeps it
        // alive until the error leaves.
        object->layer = -1;
        object->leaveGroup();
        throw;
    }
    return object;
}

// ---- overlapping objects -----------------------------------------------------------------------------

namespace {

// Both ends are occupied frames.
struct Span {
    std::int32_t start;
    std::int32_t end;
};

// Spans sorted by start that never overlap, so their ends ascend too.
bool isFree(const std::vector<Span>& spans, std::int32_t start, std::int32_t end) {
    // Finds the first span that ends at or after start; those before it end too early to matter
    // and those behind it begin later still. With 0..9 and 20..29 taken, 10..19 is free, while
    // 10..20 meets the second span.
    const auto next = std::lower_bound(spans.begin(), spans.end(), start,
                                       [](const Span& span, std::int32_t frame) { return span.end < frame; });
    return next == spans.end() || next->start > end;
}

void insertSpan(std::vector<Span>& spans, Span span) {
    // Keeps the order by start that isFree searches by. The span must have passed isFree before,
    // or the ends would no longer ascend.
    const auto at = std::lower_bound(spans.begin(), spans.end(), span.start,
                                     [](const Span& entry, std::int32_t frame) { return entry.start < frame; });
    spans.insert(at, span);
}

}  // namespace

// Works in two passes: first each lane keeps its objects from left to right and sets aside those
// that meet a kept one, then these look for room on higher layers. The callback gets the object
// after the change together with its former layer.
void ObjectIniSection::resolveOverlaps(LayerObjectManager& manager,
                                       const std::function<void(const Object&, std::int32_t from)>& moved) {
    std::vector<std::vector<Span>> taken(manager.lanes.size());
    std::vector<std::shared_ptr<Object>> displaced;
    std::vector<std::shared_ptr<Object>> lane;
    for (std::size_t i = 0; i < manager.lanes.size(); ++i) {
        lane.clear();
        for (const auto& object : manager.lanes[i]->objects)
            if (object->layer == static_cast<std::int32_t>(i)) lane.push_back(object);
        // Sorts a copy, not the lane itself. With equal starts the object that comes first in the
        // lane stays and the other is displaced.
        std::stable_sort(
            lane.begin(), lane.end(),
            [](const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b) { return a->start < b->start; });
        // Lower than any 32-bit start, so the first object of a lane is kept.
        std::int64_t lastEnd = INT64_MIN;
        for (const auto& object : lane) {
            // A displaced object does not move lastEnd: of 0..20, 10..30 and 25..40 only the
            // second is displaced, since the third has to clear just 20.
            if (object->start <= lastEnd) {
                displaced.push_back(object);
                continue;
            }
            taken[i].push_back({object->start, object->end});
            lastEnd = object->end;
        }
    }
    // Runs after all lanes are recorded, so a displaced object cannot take frames that a kept
    // object of a higher layer occupies.
    for (const auto& object : displaced) {
        const std::int32_t from = object->layer;
        std::int32_t target = -1;
        for (std::int32_t layer = from + 1; layer <= LayerObjectManager::kMaxLayer; ++layer) {
            // Layers above the present lanes count as empty, so the table grows with the search,
            // up to the highest layer allowed.
            if (static_cast<std::size_t>(layer) >= taken.size()) taken.resize(static_cast<std::size_t>(layer) + 1);
            if (isFree(taken[static_cast<std::size_t>(layer)], object->start, object->end)) {
                target = layer;
                break;
            }
        }
        // No layer above has room, so the object is taken out of the manager; the displaced list
        // still holds it for the callback.
        if (target < 0) {
            manager.detachObject(*object);
        } else {
            // Booked at once, so the next displaced object with the same frames goes on to another
            // layer.
            insertSpan(taken[static_cast<std::size_t>(target)], {object->start, object->end});
            manager.setObjectLayer(object, target);
        }
        if (moved) moved(*object, from);
    }
}

}  // namespace Edit
