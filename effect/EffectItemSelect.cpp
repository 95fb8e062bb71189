/*
 * Implements items that hold one integer out of a shared list of options and are written to text
 * by option name. Reading looks the name up in the list; a name it lacks is kept aside as text and
 * written back while the value is not listed. The font variant takes its list from a cache that is
 * rebuilt when the offered families or the default family change, and each item shares ownership
 * of the list it was built with.
 */
#include "effect/EffectItemSelect.h"

#include <mutex>
#include <stdexcept>

#include "effect/EffectItemSources.h"
#include "effect/EffectItemString.h"
#include "effect/EffectTranslation.h"
#include "system/NumberText.h"
#include "system/Utf8.h"

namespace Effect {

std::shared_ptr<EffectItemSelect::SharedList> EffectItemSelect::SharedList::create(const wchar_t* translationSection) {
    return std::make_shared<SharedList>(translationSection);
}

// After add(0, "A"), add(0, "B") and add(1, "A"), values 0 and 1 both show "A", the text "A" reads
// as 0, and "B" is unknown.
void EffectItemSelect::SharedList::add(std::int32_t value, const wchar_t* name) {
    // A value already listed keeps its first name, and the second name is not an option at all; a name
    // already known keeps its first value. Each option costs one look-up, so a list of many thousands of
    // options (a script header may hold any number) is made in moments.
    if (byValue.count(value)) return;
    const std::wstring& stored = names.emplace_back(name ? name : L"");
    byValue.emplace(value, stored.c_str());
    byName.emplace(stored, value);
}

// The value must be listed, since at throws for a missing one.
std::wstring EffectItemSelect::SharedList::displayName(std::int32_t value) const {
    const std::wstring name = byValue.at(value);
    return translationSection ? translateInSection(name, translationSection) : translateEffectText(name);
}

// Reads text of at most two bytes as an option number. With options 0, 1 and 2, "2" gives 2 and
// "7" gives the smallest, 0; "100" is too long and returns false. On false, out is left untouched
// and the caller can try the text as a name.
bool readShortOptionValue(const EffectItemSelect::SharedList& list, const std::string& text, std::int32_t& out) {
    if (text.size() > 2 || list.empty()) return false;
    std::int32_t number;
    try {
        number = System::toInt(text);
    } catch (const std::logic_error&) {
        return false;
    }
    out = list.containsValue(number) ? number : list.smallestValue();
    return true;
}

EffectItemSelect::EffectItemSelect(std::vector<EffectItem*>& items, std::wstring name, std::int32_t defaultValue,
                                   std::shared_ptr<const SharedList> list)
    : EffectItemSelect(&items, kType, std::move(name), defaultValue, std::move(list)) {}

// The list pointer has to be initialised before owner, because moving the parameter into owner
// empties it. The list may be null here, as the font item passes it and fills both in afterwards.
EffectItemSelect::EffectItemSelect(std::vector<EffectItem*>* items, std::uint8_t type, std::wstring name,
                                   std::int32_t defaultValue, std::shared_ptr<const SharedList> list)
    : EffectItem(items, type, std::move(name)), list(list.get()), value(defaultValue), owner(std::move(list)) {}

// The list itself is not copied, so the value keeps its meaning only between items whose lists
// agree.
void EffectItemSelect::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemSelect>(other);
    value = source.value;
    unlistedText = source.unlistedText;
}

bool EffectItemSelect::equals(const EffectItem& other) const { return value == same<EffectItemSelect>(other).value; }

std::unique_ptr<EffectItem> EffectItemSelect::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemSelect(*this));
}

std::string EffectItemSelect::toString() const {
    return list->containsValue(value) ? System::wideToUtf8(list->nameOf(value)) : unlistedText;
}

// An unknown name leaves the value as it was. If that value is listed, toString goes on writing
// its name and the kept text stays unused.
void EffectItemSelect::fromString(const std::string& text) {
    const auto found = list->byName.find(System::utf8ToWide(text));
    if (found == list->byName.end()) {
        // Written back as it is while the value stays outside the list: a line break a plug-in or a script
        // set becomes a space rather than a new line of the project file.
        unlistedText = singleLineValue(text, "Effect::EffectItemSelect::fromString", name);
        return;
    }
    value = found->second;
    unlistedText.clear();
}

void EffectItemSelect::fromTxoString(const std::string& text, const std::string&, const wchar_t*, bool) {
    std::int32_t option;
    // The number is tried first, so a one- or two-digit option name is taken as a number here. The
    // result is always a listed value, so any older unlistedText no longer matters to toString.
    if (readShortOptionValue(*list, text, option)) {
        value = option;
        return;
    }
    // A virtual call, so a font item also gets its own handling of unknown names.
    fromString(text);
}

EffectItemSelectButton::EffectItemSelectButton(std::vector<EffectItem*>& items, std::wstring name,
                                               std::int32_t defaultValue, std::shared_ptr<const SharedList> list,
                                               float start, float end)
    : EffectItemSelect(&items, kType, std::move(name), defaultValue, std::move(list)), start(start), end(end) {}

std::unique_ptr<EffectItem> EffectItemSelectButton::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemSelectButton(*this));
}

namespace {

struct FontListData {
    std::vector<std::wstring> families;
    std::wstring defaultFamily;
    std::shared_ptr<const EffectItemSelect::SharedList> list;
    // Position in families, which is also the option value; stays 0 when the default family is not
    // among them.
    std::int32_t defaultIndex = 0;
};

// The list of the families the sources offer now: the one built before while they are unchanged.
FontListData currentFontList() {
    static std::mutex mutex;
    static FontListData data;
    const EffectItemSources& sources = EffectItemSources::current();
    std::vector<std::wstring> families = sources.fontFamilies();
    std::wstring defaultFamily = sources.defaultFontFamily();
    // Taken only after the sources have been asked, so their calls run outside the lock; it guards
    // the comparison and the replacement of data.
    const std::lock_guard<std::mutex> lock(mutex);
    // data.list is null until the first build, so an empty family list is not mistaken for a
    // cached one. The result is a copy that shares the list.
    if (data.list && data.families == families && data.defaultFamily == defaultFamily) return data;
    FontListData built;
    auto list = EffectItemSelect::SharedList::create(nullptr);
    bool defaultFound = false;
    for (std::size_t i = 0; i < families.size(); ++i) {
        list->add(static_cast<std::int32_t>(i), families[i].c_str());
        // Takes the first match, the same one byName keeps if a family is listed twice.
        if (!defaultFound && families[i] == defaultFamily) {
            built.defaultIndex = static_cast<std::int32_t>(i);
            defaultFound = true;
        }
    }
    built.list = std::move(list);
    built.families = std::move(families);
    built.defaultFamily = std::move(defaultFamily);
    // Items made earlier keep the replaced list alive through their owner pointer.
    data = built;
    return built;
}

}  // namespace

std::shared_ptr<const EffectItemSelect::SharedList> EffectItemFontSelect::getFontList() {
    return currentFontList().list;
}

std::int32_t EffectItemFontSelect::getDefaultFontIndex() { return currentFontList().defaultIndex; }

// Passes no item vector to the base, so that the item can add itself at the end, once its value is
// settled.
EffectItemFontSelect::EffectItemFontSelect(std::vector<EffectItem*>& items, std::wstring name, const wchar_t* family)
    : EffectItemSelect(nullptr, kType, std::move(name), 0, nullptr) {
    // One snapshot supplies both list and default index; fetching them separately could pair an
    // index with a newer list.
    const FontListData fonts = currentFontList();
    owner = fonts.list;
    list = owner.get();
    // The lookup comes before the item joins the list, so an unknown family leaves no entry behind.
    value = family ? list->valueOf(family) : fonts.defaultIndex;
    // With no families offered, index 0 is not listed, and toString then writes the default
    // family's name.
    if (!list->containsValue(value)) unlistedText = System::wideToUtf8(fonts.defaultFamily);
    items.push_back(this);
}

void EffectItemFontSelect::fromString(const std::string& text) {
    EffectItemSelect::fromString(text);
    // The base leaves the old value in place for an unknown name; replacing it makes toString
    // write the kept family name instead of the previous font's.
    if (!unlistedText.empty()) value = kUnlisted;
}

bool EffectItemFontSelect::equals(const EffectItem& other) const {
    const auto& source = same<EffectItemSelect>(other);
    // Unlisted fonts all share one value, so only their kept names tell them apart.
    return value == source.value && (list->containsValue(value) || unlistedText == source.unlistedText);
}

std::unique_ptr<EffectItem> EffectItemFontSelect::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemFontSelect(*this));
}

}  // namespace Effect
