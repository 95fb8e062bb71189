/*
 * Turns the header lines of a script into effect items and runs the script's text on an image.
 * setScriptSource stores the text in a CommonResource, and makeScriptParams walks it line by line,
 * handing each "--" line to the directive reader that its beginning selects. Each item made goes
 * into variables_, which owns it, and is listed in the resource's declarations, in header order.
 * Further effects take over the same resource through shareResource and clone the listed items, so
 * the declarations' raw pointers need the effect that read the header to be alive then. Shader
 * sections are compiled from the same text only when a shader is first asked for.
 */
#include "effects/ScriptEffect.h"

#include <algorithm>
#include <cwchar>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "edit/Object.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effects/ScriptLock.h"
#include "media/ComputeShader.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "render/AnchorControl.h"
#include "render/RenderSection.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/TextUtil.h"
#include "system/Translation.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

constexpr const char* kParamsPlace = "Effect::ScriptEffect::makeScriptParams";
constexpr const char* kShaderPlace = "Effect::ScriptEffect::CommonResource::createShaderList";
// The file dialog of a header's file item offers every file.
const std::wstring kAllFilesFilter(L"AllFile (*.*)\0*.*\0", 19);

// substr clips at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::wstring wide(const std::string& text) { return System::utf8ToWide(text); }

// "\n" written in a header default is a line break.
std::wstring withLineBreaks(const std::string& text) {
    std::wstring out = wide(text);
    // The search text is the two characters backslash and n, which the header holds literally.
    System::replaceAll(out, L"\\n", L"\n");
    return out;
}

std::string stripQuotes(std::string text) {
    // Two characters are required, so that a lone quote is kept and is not taken for both ends.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// A font or figure default must name an entry of its list; the text is the one the header log shows for
// both.
void requireListed(const EffectItemSelect::SharedList& list, const std::wstring& name) {
    // The exception travels up to makeScriptParams, which stops reading the header there. Items
    // declared by earlier lines remain, and later lines are not read.
    if (!list.containsName(name)) throw std::out_of_range("invalid unordered_map<K, T> key");
}

void requireFigure(const std::wstring& name) { requireListed(*EffectItemSources::current().figureList(), name); }

// A choice's default and option values are 32-bit: a number beyond that range ends the header like any
// number that cannot be read, instead of wrapping onto another option's value.
std::int32_t toOptionValue(const std::string& token) { return ScriptFileParser::toInt32(token); }

// Splits at every '=': the parts.
std::vector<std::string> splitEquals(const std::string& text) {
    // There is at least one part, even for empty text: "a=1" gives two, "a" gives one and "a=b=c"
    // gives three. The select directive relies on a count of exactly two to recognise a name with
    // a value.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find('=', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// The end of the line that starts at position (CR, LF or CR LF) and the start of the next.
std::size_t lineEnd(const std::string& text, std::size_t position) {
    const std::size_t end = text.find_first_of("\r\n", position);
    return end == std::string::npos ? text.size() : end;
}
// Takes the position lineEnd returned. CR LF counts as one break: in "a\r\nb" the line ends at 1
// and the next starts at 3. The result lies past end unless the text is over, which is what makes
// the loops over the lines finish.
std::size_t nextLine(const std::string& text, std::size_t end) {
    if (end >= text.size()) return text.size();
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
    return end + 1;
}

}  // namespace

ScriptEffect::ScriptEffect(const wchar_t* effectName, std::uint8_t effectKind, std::uint8_t effectMedia) {
    name = effectName;
    kind = effectKind;
    media = effectMedia;
    subMedia = effectMedia;
}

ScriptEffect::~ScriptEffect() = default;

void ScriptEffect::createCommonResource() { resource = std::make_shared<CommonResource>(); }

std::shared_ptr<ScriptEffect::CommonResource> ScriptEffect::makeDefaultResource(const wchar_t* effectName) {
    auto made = std::make_shared<CommonResource>();
    made->name = effectName;
    try {
        made->plugin = Plugin::ScriptPlugin::find(nullptr);
    } catch (const std::exception&) {
        // Looked up again at each run.
    }
    return made;
}

void ScriptEffect::setScriptSource(ScriptSource source, const std::wstring& folder, const std::wstring* menuLabel,
                                   const char* pluginName) {
    if (!resource) createCommonResource();
    resource->name = std::move(source.name);
    resource->text = std::move(source.text);
    resource->folder = folder;
    // createShaderList joins folder and name with one "/" of its own, so separators at the end are
    // dropped here: "scripts//" becomes "scripts".
    while (!resource->folder.empty() && (resource->folder.back() == L'/' || resource->folder.back() == L'\\'))
        resource->folder.pop_back();
    // A raw pointer into the resource's string: it holds only while the resource lives and its
    // name is not assigned again. shareResource hands it on together with the resource for that
    // reason.
    name = resource->name.c_str();
    resource->oldFormat = pluginName && std::string(pluginName) == "lua";
    // Comes last, as it reads the text and name stored above.
    makeScriptParams(menuLabel, pluginName);
}

// Replaces the text for every effect that shares the resource, under the script lock. The compiled
// shaders belong to the old text, so they are dropped and the next shader request builds them
// anew. The header is not read again: items and declarations stay as they were. A resource must
// exist already.
void ScriptEffect::setScriptText(std::string text) {
    Plugin::ScriptLockHold hold;
    resource->text = std::move(text);
    resource->shaders.reset();
}

// The item stays owned by variables_; the pointer is only lent.
EffectItem* ScriptEffect::findVariable(const std::string& key) const {
    const auto found = variables_.find(key);
    return found == variables_.end() ? nullptr : found->second.get();
}

// Finds tracks of the short form, keyed "track0", "track1" and so on. Those of the "@" form are
// keyed "@local ..." and are not found here.
EffectItemNumber* ScriptEffect::getTrackItem(int index) const {
    EffectItem* item = findVariable("track" + std::to_string(index));
    return item && item->type == EffectItemNumber::kType ? dynamic_cast<EffectItemNumber*>(item) : nullptr;
}

// Resolves a comma-separated list of names to the number items of the "@" form, in the order of
// the list. It stops at the first name that is empty, unknown or not a number item instead of
// skipping it, so position k in the result still belongs to name k. Fewer than two hits count as
// none.
std::vector<EffectItemNumber*> ScriptEffect::findNumberItems(const std::string& list) const {
    std::vector<EffectItemNumber*> found;
    FieldReader reader(list);
    while (!reader.atEnd()) {
        const std::string itemName = reader.token(',');
        if (itemName.empty()) break;
        EffectItem* item = findVariable("@local " + itemName);
        auto* number = item && item->type == EffectItemNumber::kType ? dynamic_cast<EffectItemNumber*>(item) : nullptr;
        if (!number) break;
        found.push_back(number);
    }
    if (found.size() < 2) found.clear();
    return found;
}

// The values run point by point with the tracks inside each point: tracks x and y over three
// points give x0 y0 x1 y1 x2 y2. The size is pointCount times the number of tracks, or 0 when
// either is missing.
std::vector<float> ScriptEffect::pointValues(const Render::RenderSection& section,
                                             const std::vector<EffectItemNumber*>& tracks, int pointCount) const {
    const ObjectFrames& object = section.object;
    const std::size_t splits = object.midpoints.size() + 1;
    std::vector<float> out;
    if (pointCount <= 0 || tracks.empty()) return out;
    out.reserve(static_cast<std::size_t>(pointCount) * tracks.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(pointCount); ++i) {
        for (const EffectItemNumber* item : tracks) {
            if (!item) {
                out.push_back(0.0f);  // a track the header did not declare contributes zeros
                continue;
            }
            // With one midpoint splits is 2: point 0 takes the item's first value, point 1 the
            // value at the midpoint, and points from 2 on the last value. An item with fewer than
            // two values gives its only value at each point.
            const std::size_t n = item->values().size();
            double value;
            if (n < 2 || i == 0) {
                value = item->pointValue(0);
            } else if (i < splits) {
                // A point of its own per section point: read it; otherwise the value where that point lies.
                value = n == splits + 1 ? item->pointValue(static_cast<std::int64_t>(i))
                                        : item->getValueAtFrame(section, object.firstFrame + object.midpoints[i - 1]);
            } else {
                value = item->pointValue(static_cast<std::int64_t>(n) - 1);
            }
            out.push_back(static_cast<float>(value));
        }
    }
    return out;
}

std::vector<float> ScriptEffect::getTrackPointValues(const Render::RenderSection& section, int trackCount,
                                                     int pointCount) const {
    std::vector<EffectItemNumber*> tracks;
    // Null entries are kept on purpose: dropping an undeclared track would shift the values of the
    // tracks after it. More than three tracks are cut to three.
    for (int k = 0; k < std::min(trackCount, 3); ++k) tracks.push_back(getTrackItem(k));
    return pointValues(section, tracks, pointCount);
}

std::vector<float> ScriptEffect::getNamedPointValues(const Render::RenderSection& section, const std::string& list,
                                                     int trackCount, int pointCount) const {
    std::vector<EffectItemNumber*> found = findNumberItems(list);
    // Either all the requested tracks are there or the result is empty. Names beyond trackCount
    // are cut off: "x,y,z" with a count of 2 reads x and y. As findNumberItems wants at least two
    // names, a list of one name gives nothing.
    if (trackCount <= 0 || found.size() < static_cast<std::size_t>(trackCount)) return {};
    found.resize(static_cast<std::size_t>(trackCount));
    return pointValues(section, found, pointCount);
}

// Plain keys come from the dialog and param directives, "@local" keys from the value directive.
// The second form is tried only when the plain key does not exist. Items count only if their
// default was written in braces, which is what gives them this type.
EffectItem* ScriptEffect::findValueItem(const std::string& itemName) const {
    EffectItem* item = findVariable(itemName);
    if (!item) item = findVariable("@local " + itemName);
    return item && item->type == kTypeTableValue ? item : nullptr;
}

// Reads the numbers between the commas: "1,2,x,4" gives 1 and 2. An empty part ends the list as
// well, so empty text gives an empty list and a comma at the end adds nothing. std::stof ignores
// what follows a number, so "3px" reads as 3.
std::vector<float> ScriptEffect::getValueList(const std::string& itemName) const {
    std::vector<float> out;
    const auto* item = dynamic_cast<const EffectItemString*>(findValueItem(itemName));
    if (!item) return out;
    const std::wstring& text = item->text();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos) comma = text.size();
        const std::wstring part = text.substr(start, comma - start);
        try {
            out.push_back(std::stof(part));
        } catch (const std::out_of_range&) {
            // Still a number, only past what a float holds: it ends at the range's edge (or near 0), so
            // that the numbers after it keep their places and a drag does not write them back as zeros.
            const double value = std::wcstod(part.c_str(), nullptr);
            const double top = std::numeric_limits<float>::max();
            out.push_back(static_cast<float>(std::clamp(value, -top, top)));
        } catch (const std::exception&) {
            break;  // the list ends at the first part that is not a number
        }
        start = comma + 1;
    }
    return out;
}

// Writes the whole list back with two decimals, so 1 and 2.5 become "1.00,2.50". The braces of the
// header default were removed when the item was made and are not written here either. Unknown
// names and items of another type are ignored.
void ScriptEffect::setValueList(const std::string& itemName, const std::vector<float>& values) {
    auto* item = dynamic_cast<EffectItemString*>(findValueItem(itemName));
    if (!item) return;
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) text += ',';
        text += System::format("%1.2f", static_cast<double>(values[i]));
    }
    item->setText(System::utf8ToWide(text));
}

bool ScriptEffect::anchorEvent(Anchor::AnchorEvent& event) {
    // Other events are left to the caller. A drag counts as handled even when dragAnchor could not
    // change anything.
    if (event.type != Anchor::AnchorEvent::kDrag) return false;
    dragAnchor(event);
    return true;
}

// Applies one step of an anchor drag to whatever the anchor's name refers to: "track" means the
// short-form tracks 0 to 2, a name without a comma means a value list, and a list with commas
// means the named number items. The flags decide whether two or three coordinates are written.
void ScriptEffect::dragAnchor(Anchor::AnchorEvent& event) {
    if (!event.shared) return;
    Media::Float4 p;
    // A step that cannot be taken back into the object (a zoom of 0) changes nothing.
    if (!Anchor::screenDeltaToWorld(event, p, event.origin, event.matrix, static_cast<float>(event.totalX),
                                    static_cast<float>(event.totalY)))
        return;
    // The event carries the movement since the drag began, while the items need the change since
    // the last step. Totals that map to 10 and then 25 therefore add 10 and then 15. Storing the
    // new position just below is what keeps a step from being counted twice.
    const float dx = p.x - event.current.x, dy = p.y - event.current.y, dz = p.z - event.current.z;
    event.current = p;
    const bool twoD = (event.flags & kAnchor2d) != 0;
    const bool threeD = (event.flags & kAnchor3d) != 0;
    if (!twoD && !threeD) return;
    const auto index = static_cast<std::int32_t>(event.index);
    // An event without an object is treated as having a single section.
    const std::uint32_t sections = event.object ? static_cast<std::uint32_t>(event.object->sections.size()) + 1 : 1;
    const std::wstring& target = event.shared->name;
    auto move = [&](EffectItemNumber* item, float delta) {
        // A track the header did not declare leaves a null pointer, and its coordinate is dropped.
        if (item) item->dragValue(index, sections, delta);
    };
    if (target == L"track") {
        move(getTrackItem(0), dx);
        move(getTrackItem(1), dy);
        if (threeD) move(getTrackItem(2), dz);
        return;
    }
    if (target.find(L',') == std::wstring::npos) {
        // The event's own list is changed in place and keeps its full precision between steps; the
        // item's text receives only the rounded copy.
        std::vector<float>& values = event.shared->values;
        const std::size_t k = event.index;
        if (threeD) {
            if (values.size() < 3 * k + 3) return;
            values[3 * k] += dx;
            values[3 * k + 1] += dy;
            values[3 * k + 2] += dz;
        } else {
            // Each 2D anchor owns two neighbouring values: anchor 2 uses entries 4 and 5, so at
            // least six are needed. If the list is too short, neither the list nor the item's text
            // is changed.
            if (values.size() < 2 * k + 2) return;
            values[2 * k] += dx;
            values[2 * k + 1] += dy;
        }
        setValueList(System::wideToUtf8(target), values);
        return;
    }
    // If fewer names resolve than the flags ask for, nothing moves, so an anchor is not dragged
    // along only some of its axes.
    const std::vector<EffectItemNumber*> found = findNumberItems(System::wideToUtf8(target));
    if (twoD && found.size() >= 2) {
        move(found[0], dx);
        move(found[1], dy);
    } else if (threeD && found.size() >= 3) {
        move(found[0], dx);
        move(found[1], dy);
        move(found[2], dz);
    }
}

// Makes an item under a key and gives its ownership to variables_. The key is tested before the
// item is built, so a duplicate never reaches the effect's item list. The result is then null, and
// callers that set further fields must check for it. With declare false the item is not added to
// the resource's declarations; shareResource needs that for groups.
template <typename Item, typename... A>
Item* ScriptEffect::declareItem(const std::string& key, bool declare, A&&... args) {
    if (variables_.count(key)) {
        // The first declaration stays; a second one makes no item.
        System::Log::warn(kParamsPlace, "script param key declared twice [%s]", key);
        return nullptr;
    }
    auto item = std::make_unique<Item>(items, std::forward<A>(args)...);
    Item* raw = item.get();
    variables_.emplace(key, std::move(item));
    if (declare) addDeclaration(key);
    return raw;
}

void ScriptEffect::addDeclaration(const std::string& key) {
    // Stores a borrowed pointer next to the key. The order of these entries is the order of the
    // header, and declaredItems follows it index by index.
    resource->declarations.emplace_back(key, variables_.at(key).get());
}

EffectItemNumber* ScriptEffect::createTrackItem(const std::string& key, const std::wstring& label, double value,
                                                double minimum, double maximum, double step,
                                                const std::wstring& zeroText, double ratio) {
    auto* item = declareItem<EffectItemNumber>(key, true, label, value, minimum, maximum, step);
    if (item) {
        // An empty text leaves the item's own setting in place.
        if (!zeroText.empty()) item->zeroText = zeroText;
        item->dragRatio = ratio;
    }
    return item;
}

EffectItemColor* ScriptEffect::createColorItem(const std::string& key, const std::wstring& label, std::uint32_t rgb) {
    // Only the low 24 bits are kept: 0xFFFF8000 becomes 0xFF8000.
    return declareItem<EffectItemColor>(key, true, label, rgb & 0xFFFFFFu, EffectItemColor::kType);
}

EffectItemFigureSelect* ScriptEffect::createFigureItem(const std::string& key, const std::wstring& label,
                                                       const std::wstring& figure) {
    // Tested before the key, so an unknown figure ends the header even on a line whose key is
    // already taken.
    requireFigure(figure);
    return declareItem<EffectItemFigureSelect>(key, true, label, figure.c_str(), EffectItemFigureSelect::kTypeScript);
}

EffectItemFile* ScriptEffect::createFileItem(const std::string& key, const std::wstring& label) {
    auto* item = declareItem<EffectItemFile>(key, true, label);
    if (item) item->fileFilter = kAllFilesFilter;
    return item;
}

EffectItemText* ScriptEffect::createTextItem(const std::string& key, const std::wstring& label, std::wstring text) {
    return declareItem<EffectItemText>(key, true, label, std::move(text));
}

EffectItemData* ScriptEffect::createDataItem(const std::string& key, const std::wstring& label, std::int32_t size) {
    return declareItem<EffectItemData>(key, true, label, size);
}

EffectItemNumberGroup* ScriptEffect::createTrackGroupItem(const std::string& key, const std::wstring& label,
                                                          std::vector<EffectItemNumber*> members) {
    if (members.size() > 3)
        throw System::Exception::fromMessage("Effect::ScriptEffect::createTrackGroupItem", "invalid track item name",
                                             nullptr);
    return declareItem<EffectItemNumberGroup>(key, true, label, std::move(members));
}

EffectItemGroupLabel* ScriptEffect::createGroupLabelItem(const std::string& key, const std::wstring& label,
                                                         bool folded) {
    auto* item = declareItem<EffectItemGroupLabel>(key, true, label);
    if (item) item->folded = folded ? 1 : 0;
    return item;
}

// The way the default is written picks the item's type. "abc" in quotes becomes a string item
// without the quotes, {1,2} becomes a table item holding 1,2, which getValueList can split, and
// anything else, such as 5, is kept as written under type 100. Only the outermost pair is removed,
// and a single quote or brace is not a pair.
EffectItemString* ScriptEffect::createValueItem(const std::string& key, const std::wstring& label,
                                                const std::wstring& text) {
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        return declareItem<EffectItemString>(key, true, label, text.substr(1, text.size() - 2),
                                             EffectItemString::kType);
    if (text.size() >= 2 && text.front() == L'{' && text.back() == L'}')
        return declareItem<EffectItemString>(key, true, label, text.substr(1, text.size() - 2), kTypeTableValue);
    return declareItem<EffectItemString>(key, true, label, text, std::uint8_t{100});
}

// One header line as its directive's reader sees it: the line, a field reader at its start and what the
// header as a whole collects.
struct ScriptEffect::Directive {
    const std::string& line;
    FieldReader reader;
    // Refers to the caller's variable, so of several require lines the last one counts.
    int& requiredVersion;
    // Null when the effect takes no menu label; the label directive then does nothing.
    const std::wstring* menuLabel;

    // Key of the "@" form or of the short form.
    std::string localKey(std::size_t wordLength) { return "@local " + reader.name(wordLength); }
    // Moves the reader past the line's first ':' (to the end when there is none).
    void afterColon() { reader.setPosition(line.find(':') == std::string::npos ? line.size() : line.find(':') + 1); }

    static void trackGroup(ScriptEffect& effect, Directive& d);
    static void track(ScriptEffect& effect, Directive& d);
    static void checkSection(ScriptEffect& effect, Directive& d);
    static void localCheck(ScriptEffect& effect, Directive& d);
    static void check(ScriptEffect& effect, Directive& d);
    static void color(ScriptEffect& effect, Directive& d);
    static void file(ScriptEffect& effect, Directive& d);
    static void folder(ScriptEffect& effect, Directive& d);
    static void font(ScriptEffect& effect, Directive& d);
    static void figure(ScriptEffect& effect, Directive& d);
    static void value(ScriptEffect& effect, Directive& d);
    static void text(ScriptEffect& effect, Directive& d);
    static void string(ScriptEffect& effect, Directive& d);
    static void select(ScriptEffect& effect, Directive& d);
    static void dialog(ScriptEffect& effect, Directive& d);
    static void param(ScriptEffect& effect, Directive& d);
    static void data(ScriptEffect& effect, Directive& d);
    static void group(ScriptEffect& effect, Directive& d);
    static void filter(ScriptEffect& effect, Directive& d);
    static void script(ScriptEffect& effect, Directive& d);
    static void label(ScriptEffect& effect, Directive& d);
    static void information(ScriptEffect& effect, Directive& d);
    static void require(ScriptEffect& effect, Directive& d);
};

// The members must be declared on earlier lines, as they are looked up while this line is read.
// The first unknown name ends the list of members.
void ScriptEffect::Directive::trackGroup(ScriptEffect& effect, Directive& d) {
    // The length of "--trackgroup@", so that the reader starts at the member names.
    d.reader.setPosition(13);
    const std::string list = d.reader.token(':');
    const std::string label = d.reader.token(',');
    std::vector<EffectItemNumber*> members;
    FieldReader names(list);
    while (!names.atEnd()) {
        const std::string member = names.token(',');
        if (member.empty()) break;
        EffectItem* item = effect.findVariable("@local " + member);
        auto* number = item && item->type == EffectItemNumber::kType ? dynamic_cast<EffectItemNumber*>(item) : nullptr;
        if (!number) break;
        members.push_back(number);
    }
    // One member makes no group; more than three are refused by the factory.
    if (members.size() >= 2) effect.createTrackGroupItem(list, wide(label), std::move(members));
}

// The fields after the name are label, minimum, maximum, default, step, zero text and drag ratio,
// so "Size,0,200,100,1" is a track from 0 to 200 that starts at 100 with a step of 1. The default
// comes after the range, unlike the order of createTrackItem's parameters.
void ScriptEffect::Directive::track(ScriptEffect& effect, Directive& d) {
    FieldReader& reader = d.reader;
    // Index 7 is the character right after "--track"; the '@' there decides which kind of key the
    // track gets.
    const bool atForm = d.line.size() > 7 && d.line[7] == '@';
    const std::string itemName = reader.name(5);
    const std::string key = atForm ? "@local " + itemName : itemName;
    const std::string label = reader.token(',');
    const double minimum = toDouble(reader.token(','), 0.0);
    const double maximum = toDouble(reader.token(','), 0.0);
    const double value = toDouble(reader.token(','), 0.0);
    // The fallback is the float 0.1 widened to double, which is slightly more than the double 0.1.
    const double step = toDouble(reader.token(','), static_cast<double>(0.1f));
    const std::string zeroText = reader.token(',');
    const double ratio = toDouble(reader.token(','), 1.0);
    effect.createTrackItem(key, wide(label), value, minimum, maximum, step, wide(zeroText), ratio);
}

void ScriptEffect::Directive::checkSection(ScriptEffect& effect, Directive& d) {
    const std::string key = "@local " + d.reader.name(12);
    const std::string label = d.reader.token(',');
    // Only the exact word "true" switches it on; a missing or different value leaves it off.
    effect.declareItem<EffectItemCheckSection>(key, true, wide(label), d.reader.token(',') == "true");
}

void ScriptEffect::Directive::localCheck(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(5);
    const std::string label = d.reader.token(',');
    const std::string value = d.reader.token(',');
    // The written default chooses the item's class: the words true and false make a check item,
    // and anything else, an empty field included, is read as a number and makes the integer kind.
    if (value == "true" || value == "false")
        effect.declareItem<EffectItemCheck>(key, true, wide(label), value == "true");
    else
        effect.declareItem<EffectItemCheckInteger>(key, true, wide(label), toInteger(value, 0) != 0);
}

void ScriptEffect::Directive::check(ScriptEffect& effect, Directive& d) {
    const std::string key = d.reader.name(5);
    const std::string label = d.reader.token(',');
    effect.declareItem<EffectItemCheck>(key, true, wide(label), toInteger(d.reader.token(','), 0) != 0);
}

void ScriptEffect::Directive::color(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(5);
    std::string label = d.reader.token(',');
    // Only a line with a single field gives its default in that field ("--color:0xff8000"); a second
    // field left empty ("--color@c:Colour,") is no colour under the label written.
    const bool secondField = d.reader.position() > 0 && d.line[d.reader.position() - 1] == ',';
    std::string value = d.reader.token(',');
    // With a single field the label holds the colour text, so it is moved over and a standard
    // label takes its place.
    if (!secondField) {
        value = label;
        label = "色";
    }
    // No colour is a state of its own, kept in noColor on an item of the optional type, and not
    // the same as black. Other text is read as a hexadecimal number.
    if (value.empty() || value == "nil") {
        if (auto* item =
                effect.declareItem<EffectItemColor>(key, true, wide(label), 0u, EffectItemColor::kTypeOptional))
            item->noColor = 1;
    } else {
        effect.createColorItem(key, wide(label), static_cast<std::uint32_t>(toInteger(value, 0, 16)));
    }
}

void ScriptEffect::Directive::file(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(4);
    std::string label = d.reader.token(',');
    if (label.empty()) label = "ファイル";
    effect.createFileItem(key, wide(label));
}

void ScriptEffect::Directive::folder(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(6);
    effect.declareItem<EffectItemFolder>(key, true, wide(d.reader.token(',')));
}

void ScriptEffect::Directive::font(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(4);
    const std::string label = d.reader.token(',');
    const std::wstring family = wide(d.reader.token(','));
    // Runs before the item is made, so a font that is not listed ends the header and leaves no
    // item behind.
    requireListed(*EffectItemFontSelect::getFontList(), family);
    effect.declareItem<EffectItemFontSelect>(key, true, wide(label), family.c_str());
}

void ScriptEffect::Directive::figure(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(6);
    const std::string label = d.reader.token(',');
    effect.createFigureItem(key, wide(label), wide(d.reader.token(',')));
}

void ScriptEffect::Directive::value(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(5);
    const std::string label = d.reader.token(',');
    // The default is read up to ';' and not up to ',', so that a table such as {1,2,3} arrives
    // whole. The text and string directives read theirs the same way, which lets their defaults
    // contain commas.
    effect.createValueItem(key, wide(label), wide(d.reader.token(';')));
}

void ScriptEffect::Directive::text(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(4);
    const std::string label = d.reader.token(',');
    effect.createTextItem(key, wide(label), withLineBreaks(d.reader.token(';')));
}

void ScriptEffect::Directive::string(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(6);
    const std::string label = d.reader.token(',');
    effect.declareItem<EffectItemString>(key, true, wide(label), withLineBreaks(d.reader.token(';')),
                                         std::uint8_t{101});
}

// The first field is the label, with an optional default value, and the remaining fields are the
// options, as in "Mode=2,Off=0,Soft=1,Hard=2".
void ScriptEffect::Directive::select(ScriptEffect& effect, Directive& d) {
    const std::string key = d.localKey(6);
    const std::vector<std::string> head = splitEquals(d.reader.token(','));
    std::string label;
    std::int32_t value = 0;
    if (head.size() == 2) {
        label = head[0];
        value = toOptionValue(head[1]);
    } else {
        // Without exactly one '=' the field is all label: "a=b=c" is put together again unchanged
        // and the default stays 0.
        for (std::size_t i = 0; i < head.size(); ++i) label += (i ? "=" : "") + head[i];
    }
    // The option names translate in the script's own section of the language file. The list keeps its
    // own copy of that name, as it may outlive the effect that made it.
    auto list = EffectItemSelect::SharedList::create();
    list->translationSection = list->names.emplace_back(effect.name ? effect.name : L"").c_str();
    while (!d.reader.atEnd()) {
        const std::string field = d.reader.token(',');
        if (field.empty()) break;
        const std::vector<std::string> parts = splitEquals(field);
        // An option without exactly one '=' ends the list, and the options after it are not read.
        if (parts.size() != 2) break;
        list->add(toOptionValue(parts[1]), wide(parts[0]).c_str());
    }
    // The default must name an option. With options 1, 2 and 3 and no default written, the 0 from
    // above becomes 1. A list without options keeps the value as it is.
    if (!list->empty() && !list->containsValue(value)) value = list->smallestValue();
    effect.declareItem<EffectItemSelect>(key, true, wide(label), value,
                                         std::shared_ptr<const EffectItemSelect::SharedList>(list));
}

// Reads entries of the form "label,variable=default;" until one has an empty label or variable.
// "Size/chk,local a=1;" makes a check labelled Size under the key "@a", while "Size,a=1;" makes a
// value item under the plain key "a", the form findValueItem tries first.
void ScriptEffect::Directive::dialog(ScriptEffect& effect, Directive& d) {
    const std::string& line = d.line;
    d.afterColon();
    while (!d.reader.atEnd()) {
        std::string label = d.reader.token(',');
        if (label.empty()) break;
        const std::size_t start = d.reader.position();
        std::size_t end = start;
        while (end < line.size() && line[end] != '=' && static_cast<unsigned char>(line[end]) >= 0x20) ++end;
        // The variable ends at '=' or at a control byte. A missing '=' therefore leaves an empty
        // default instead of ending the line.
        std::string variable = line.substr(start, end - start);
        d.reader.setPosition(end < line.size() && line[end] == '=' ? end + 1 : end);
        if (startsWith(variable, "local ")) variable.erase(0, 6);
        if (variable.empty()) break;
        const std::string value = d.reader.token(';');
        // The last four characters of the label can pick the item's kind and are then cut off.
        // Labels with any other ending are kept whole and make a value item.
        const std::string suffix = label.size() >= 4 ? label.substr(label.size() - 4) : std::string();
        if (suffix == "/chk" || suffix == "/col" || suffix == "/fig") label.resize(label.size() - 4);
        if (suffix == "/chk") {
            effect.declareItem<EffectItemCheckInteger>("@" + variable, true, wide(label), toInteger(value, 0) != 0);
        } else if (suffix == "/col") {
            effect.createColorItem("@" + variable, wide(label),
                                   static_cast<std::uint32_t>(toInteger(stripQuotes(value), 0, 16)));
        } else if (suffix == "/fig") {
            effect.createFigureItem("@" + variable, wide(label), wide(stripQuotes(value)));
        } else {
            effect.createValueItem(variable, wide(label), wide(value));
        }
    }
}

// Reads "a=1;b={2,3};" as two value items, with the variable's name used as its label. A rest
// without '=' or with nothing before it ends the line.
void ScriptEffect::Directive::param(ScriptEffect& effect, Directive& d) {
    d.afterColon();
    while (!d.reader.atEnd()) {
        const std::size_t start = d.reader.position();
        const std::size_t equals = d.line.find('=', start);
        if (equals == std::string::npos || equals == start) break;
        const std::string variable = d.line.substr(start, equals - start);
        d.reader.setPosition(equals + 1);
        effect.createValueItem(variable, wide(variable), wide(d.reader.token(';')));
    }
}

void ScriptEffect::Directive::data(ScriptEffect& effect, Directive& d) {
    const std::string key = "data." + d.reader.name(4);
    const long long size = toInteger(d.reader.token(','), 0);
    // A size below 1 makes no item and reading goes on, while one that is too large ends the
    // header. Both tests work on the wide number, before the cast to 32 bits could change it.
    if (size < 1) return;
    if (size > EffectItemData::kMaxSize)
        throw System::Exception::fromMessage("Effect::EffectItemData::EffectItemData", "invalid data size", nullptr);
    effect.createDataItem(key, wide(key), static_cast<std::int32_t>(size));
}

void ScriptEffect::Directive::group(ScriptEffect& effect, Directive& d) {
    d.afterColon();
    const std::string label = d.reader.token(',');
    const std::string open = d.reader.token(',');
    // The number of declarations so far goes into the key, so two groups with the same label, or
    // with none, do not collide: after two declarations the label X gives "group.2X".
    const std::string key = "group." + std::to_string(effect.resource->declarations.size()) + label;
    effect.createGroupLabelItem(key, wide(label), open == "false");
}

void ScriptEffect::Directive::filter(ScriptEffect& effect, Directive&) {
    // Other kinds of effects ignore the line.
    if (effect.kind == kFilter) effect.filterObjectUsable = 1;
}

void ScriptEffect::Directive::script(ScriptEffect& effect, Directive& d) {
    const std::string engine = d.reader.afterColon();
    effect.resource->plugin = Plugin::ScriptPlugin::find(engine.c_str());
    // Keeps makeScriptParams from replacing this engine with the caller's choice after the header
    // is read. Should the lookup have given null, runScript falls back to the default engine.
    effect.engineChosen_ = true;
}

void ScriptEffect::Directive::label(ScriptEffect& effect, Directive& d) {
    if (!d.menuLabel) return;
    effect.resource->menuLabel = wide(d.reader.afterColon());
    // Set again after the assignment, as the old pointer may refer to storage the string has given
    // up.
    effect.menuGroup = effect.resource->menuLabel.c_str();
}

void ScriptEffect::Directive::information(ScriptEffect& effect, Directive& d) {
    effect.resource->information = wide(d.reader.afterColon());
}

void ScriptEffect::Directive::require(ScriptEffect&, Directive& d) {
    const std::size_t colon = d.line.find(':');
    // A line without ':' leaves this reader at the end, so the version required is 0.
    FieldReader value(d.line, colon == std::string::npos ? d.line.size() : colon + 1);
    // A number beyond the range of int still demands more than this program: clamped, never wrapped.
    const long long required = toInteger(value.token(','), 0);
    d.requiredVersion = static_cast<int>(
        std::clamp<long long>(required, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void ScriptEffect::readDirective(const std::string& line, int& requiredVersion, const std::wstring* menuLabel) {
    using Reader = void (*)(ScriptEffect&, Directive&);
    // The first prefix the line starts with picks its reader: the longer forms of a word come before it.
    static constexpr std::pair<std::string_view, Reader> kReaders[] = {
        {"--trackgroup@", &Directive::trackGroup},
        {"--track", &Directive::track},
        {"--checksection@", &Directive::checkSection},
        {"--check@", &Directive::localCheck},
        {"--check", &Directive::check},
        {"--color", &Directive::color},
        {"--file", &Directive::file},
        {"--folder", &Directive::folder},
        {"--font", &Directive::font},
        {"--figure", &Directive::figure},
        {"--value", &Directive::value},
        {"--text", &Directive::text},
        {"--string", &Directive::string},
        {"--select", &Directive::select},
        {"--dialog", &Directive::dialog},
        {"--param", &Directive::param},
        {"--data", &Directive::data},
        {"--group", &Directive::group},
        {"--filter", &Directive::filter},
        {"--script", &Directive::script},
        {"--label", &Directive::label},
        {"--information", &Directive::information},
        {"--require", &Directive::require},
    };
    // A line that matches nothing is an ordinary comment and is skipped without a message. Only
    // the beginning is compared, so a comment such as "--textual note" is read as a text
    // directive. A word that begins with another entry must stand above it, or the shorter entry
    // would take its lines.
    for (const auto& [prefix, read] : kReaders) {
        if (!startsWith(line, prefix)) continue;
        Directive directive{line, FieldReader(line), requiredVersion, menuLabel};
        read(*this, directive);
        return;
    }
}

// Reads the whole text, not just its first lines: "--" lines anywhere outside closed block
// comments are directives. Afterwards it settles the engine and keeps copies of the items as
// declared.
void ScriptEffect::makeScriptParams(const std::wstring* menuLabel, const char* pluginName) {
    if (!resource) createCommonResource();
    if (menuLabel) {
        resource->menuLabel = *menuLabel;
        menuGroup = resource->menuLabel.c_str();
    }
    // Cleared for each reading, since only a script directive in this text may set it.
    engineChosen_ = false;
    int requiredVersion = 0;
    bool failed = false;
    const std::string& text = resource->text;
    std::size_t position = 0;
    // Once no "]]" follows a block comment's start, none follows a later one: the rest of the text is
    // not searched again for each of them.
    bool closeAhead = true;
    // The try encloses the whole loop, so the first line that throws ends the reading. The items
    // made up to then stay usable, and the steps after the loop still run.
    try {
        while (position < text.size()) {
            const std::size_t end = lineEnd(text, position);
            std::size_t next = nextLine(text, end);
            const std::string line = text.substr(position, end - position);
            if (startsWith(line, "--[[")) {
                // A block comment (shader sections too): nothing in it is a directive, nor is the rest of
                // the line that closes it.
                const std::size_t close = closeAhead ? text.find("]]", position) : std::string::npos;
                // A closed comment is left by jumping to the line after its "]]". An unclosed one
                // is not skipped at all: next still points to the following line, and directives
                // there are read as usual.
                if (close != std::string::npos)
                    next = nextLine(text, lineEnd(text, close));
                else
                    closeAhead = false;
            } else if (startsWith(line, "--")) {
                readDirective(line, requiredVersion, menuLabel);
            }
            position = next;
        }
    } catch (const std::exception& e) {
        failed = true;
        System::Log::warn(kParamsPlace, L"script params load faild [%s]\n%s", resource->name, wide(e.what()));
    }
    // Not asked after a failed reading, as the version may then not have been read.
    if (!failed && requiredVersion > kHostVersion)
        // The message alone is the translated text: the box's own lookup of the whole text never matches.
        Dialog::showError(L"%s\n\n[Script]\n%s\n%s",
                          Window::translateMessage(L"スクリプトはこの本体バージョンをサポートしていません"),
                          resource->name, resource->information);
    // Runs after the header because a script directive takes precedence over the name given by the
    // caller.
    if (!engineChosen_) resource->plugin = Plugin::ScriptPlugin::find(pluginName);
    // Cloned now, before anyone changes the values, so that restoreDeclaredValues can return to
    // them. Track groups hold no copy but leave a null entry, because both lists are matched by
    // index.
    resource->declaredItems.clear();
    for (const auto& [key, item] : resource->declarations)
        resource->declaredItems.push_back(item->type == EffectItemNumberGroup::kType ? nullptr : item->clone());
}

// Gives this effect the prototype's resource and its own copy of each declared item. Keys that
// exist already are skipped, so a second call with the same prototype adds nothing. A prototype
// that is not a script effect changes nothing.
void ScriptEffect::shareResource(const EffectBase& prototype) {
    const auto* source = dynamic_cast<const ScriptEffect*>(&prototype);
    if (!source) return;
    resource = source->resource;
    if (!resource) return;
    name = prototype.name;
    menuGroup = prototype.menuGroup;
    filterObjectUsable = prototype.filterObjectUsable;
    for (const auto& [key, item] : resource->declarations) {
        if (variables_.count(key)) continue;
        if (item->type == EffectItemNumberGroup::kType) {
            // A group points to its tracks, so a clone would refer to the prototype's. It is
            // rebuilt from the names in its key instead, which works because the tracks come
            // earlier in the declarations and have been copied by now.
            const std::vector<EffectItemNumber*> members = findNumberItems(key);
            // The false is essential: a new entry would go into the very list this loop is
            // walking, and into the resource all the effects share.
            if (members.size() >= 2) declareItem<EffectItemNumberGroup>(key, false, item->name, members);
            continue;
        }
        // The item types that may be cloned. A type missing here throws instead of silently losing
        // an item, so a directive that makes a new type needs a case of its own.
        switch (item->type) {
            case 1:
            case 5:
            case 7:
            case 8:
            case 9:
            case 10:
            case 11:
            case 16:
            case 18:
            case 19:
            case 21:
            case 23:
            case 24:
            case 100:
            case 101:
            case 102:
            case 103:
            case 203:
                break;
            default:
                throw System::Exception::fromMessage("Effect::ScriptEffect::shareResource", "not implement.", nullptr);
        }
        // A copy of the prototype's item: its label, values (the saved defaults), range, option list (shared)
        // and flags.
        std::unique_ptr<EffectItem> copy = item->clone();
        // The clone is added to this effect's item list by hand, and before the next line moves
        // its ownership into variables_, after which copy is empty.
        items.push_back(copy.get());
        variables_.emplace(key, std::move(copy));
    }
}

// Puts the header's defaults back into this effect's items. The two lists are paired by index, and
// the item itself is found by key, because the pointers in the declarations belong to the effect
// that read the header.
void ScriptEffect::restoreDeclaredValues() {
    if (!resource) return;
    for (std::size_t i = 0; i < resource->declarations.size() && i < resource->declaredItems.size(); ++i) {
        const EffectItem* declared = resource->declaredItems[i].get();
        const auto found = variables_.find(resource->declarations[i].first);
        if (!declared || found == variables_.end()) continue;
        EffectItem& item = *found->second;
        // Values are copied only between items of exactly the same class.
        if (typeid(item) == typeid(*declared)) item.copyFrom(*declared);
    }
    // Set even when no item differed; only an effect without a resource returns before this.
    changed = 1;
}

// Lends the image to a new script instance and takes back whatever the script left there, which
// may be another image or none. If the script throws, the image is not handed back and the
// caller's pointer stays null.
void ScriptEffect::runScript(const std::string& text, std::unique_ptr<Media::ResourceBuffer>& image,
                             Render::RenderSection& section, bool restricted, float sceneChangeRatio) {
    // Stands in for the source of an effect without a resource; static, so the reference below
    // does not depend on this call.
    static const Plugin::ScriptSourceRecord kNoSource;
    // A shared pointer of its own, declared before the instance, keeps the engine alive until the
    // instance is destroyed.
    std::shared_ptr<Plugin::ScriptPlugin> plugin = resource ? resource->plugin : nullptr;
    if (!plugin) plugin = Plugin::ScriptPlugin::find(nullptr);
    if (!plugin)
        throw System::Exception::fromMessage("Effect::ScriptEffect::runScript", "not found script plugin.", nullptr);
    const Plugin::ScriptSourceRecord& source = resource ? *resource : kNoSource;
    std::unique_ptr<Plugin::ScriptPluginInstance> run =
        plugin->createEffectInstance(source, this, &section, restricted);
    run->objectImage = std::move(image);
    run->sceneChangeRatio = sceneChangeRatio;
    run->executeEffect(text);
    image = std::move(run->objectImage);
}

// The first request compiles all the sections. The result is null for an unknown name and also for
// the name of a compute shader, as both kinds share one map.
Media::PixelShader* ScriptEffect::CommonResource::getPixelShader(const char* shaderName) {
    if (!shaders) createShaderList();
    const auto found = shaders->find(shaderName);
    return found == shaders->end() ? nullptr : dynamic_cast<Media::PixelShader*>(found->second.get());
}

Media::ComputeShader* ScriptEffect::CommonResource::getComputeShader(const char* shaderName) {
    if (!shaders) createShaderList();
    const auto found = shaders->find(shaderName);
    return found == shaders->end() ? nullptr : dynamic_cast<Media::ComputeShader*>(found->second.get());
}

void ScriptEffect::CommonResource::createShaderList() {
    const std::string prefix = System::wideToUtf8(folder) + "/" + System::wideToUtf8(name);
    // The map is put in place before anything is compiled. A text without shaders, or with one
    // that fails, is therefore not scanned again at each request; only setScriptText clears the
    // map. After a failure it holds the shaders that came before the failing one.
    shaders = std::make_shared<std::unordered_map<std::string, std::unique_ptr<Media::ShaderBase>>>();
    std::size_t position = 0;
    try {
        while (position < text.size()) {
            const std::size_t end = lineEnd(text, position);
            std::size_t next = nextLine(text, end);
            const std::string_view line(text.data() + position, end - position);
            bool pixel = false;
            std::size_t wordEnd = 0;
            if (startsWith(line, "--[[pixelshader")) {
                pixel = true;
                // The length of "--[[pixelshader", the index where an '@' would follow; for the
                // compute form it is 17.
                wordEnd = 15;
            } else if (startsWith(line, "--[[computeshader")) {
                wordEnd = 17;
            } else {
                position = next;
                continue;
            }
            // The name after '@', else the word itself; up to ':' or a control byte.
            std::size_t nameStart = position + (line.size() > wordEnd && line[wordEnd] == '@' ? wordEnd + 1 : 4);
            while (nameStart < text.size() && text[nameStart] == ' ') ++nameStart;
            std::size_t nameEnd = nameStart;
            while (nameEnd < text.size() && text[nameEnd] != ':' && static_cast<unsigned char>(text[nameEnd]) >= 0x20)
                ++nameEnd;
            // "--[[pixelshader@blur:" gives "blur", and "--[[pixelshader:" gives "pixelshader", as
            // the name then starts right after the four opening characters. Spaces around the name
            // are dropped, so that lookups match it.
            std::string sectionName = text.substr(nameStart, nameEnd - nameStart);
            while (!sectionName.empty() && sectionName.back() == ' ') sectionName.pop_back();
            // Without a ':' the source starts at the control byte that ended the name, normally
            // the line break.
            std::size_t sourceStart = nameEnd < text.size() && text[nameEnd] == ':' ? nameEnd + 1 : nameEnd;
            if (sourceStart >= text.size()) break;
            const std::size_t close = text.find("]]", sourceStart);
            // A section that is never closed, or has nothing in it, ends the scan, and sections
            // after it are not compiled.
            if (close == std::string::npos || close == sourceStart) break;
            const std::string source = text.substr(sourceStart, close - sourceStart);
            const std::string sourceName = prefix + "." + sectionName;
            std::unique_ptr<Media::ShaderBase> shader;
            if (pixel) {
                auto made = std::make_unique<Media::PixelShader>();
                made->compileFromMemory(sourceName.c_str(), source.c_str(), sectionName.c_str());
                shader = std::move(made);
            } else {
                auto made = std::make_unique<Media::ComputeShader>();
                made->compileFromMemory(sourceName.c_str(), source.c_str(), sectionName.c_str());
                shader = std::move(made);
            }
            shaders->emplace(sectionName, std::move(shader));  // the first of two equal names stays
            // Goes on after the line that closes the section, so its source is not searched for
            // further sections.
            next = nextLine(text, lineEnd(text, close));
            position = next;
        }
    } catch (const std::exception& e) {
        // The compiler's messages are text of the system's code page.
        System::Log::warn(kShaderPlace, L"script shader load faild [%s]\n%s", name, System::ansiToWide(e.what()));
    }
}

}  // namespace Effect
