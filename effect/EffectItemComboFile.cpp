/*
 * Holds a choice that is either a list option or a file, told apart by the sign of value: negative
 * means path_ applies. selectOption and setFilePath switch between the two and clear what belonged
 * to the other state. Text that fits neither is kept aside in unlistedText and is shown or written
 * only while the current option is missing from the list. The figure select adds only its list,
 * filter and starting figure.
 */
#include "effect/EffectItemComboFile.h"

#include "effect/EffectItemSources.h"
#include "effect/EffectItemString.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace Effect {

// The raw list pointer is taken before the shared pointer is moved into owner. This depends on
// list being declared before owner in the class, since members are initialized in declaration
// order; swapped, list would be null.
EffectItemComboFile::EffectItemComboFile(std::vector<EffectItem*>& items, std::uint8_t type, std::wstring name,
                                         std::int32_t defaultValue, std::shared_ptr<const SharedList> list,
                                         std::uint64_t filterId)
    : EffectItem(&items, type, std::move(name)),
      list(list.get()),
      filterId(filterId),
      value(defaultValue),
      owner(std::move(list)) {}

void EffectItemComboFile::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemComboFile>(other);
    value = source.value;
    path_ = source.path_;
    unlistedText = source.unlistedText;
}

// The unlisted text takes no part, although copyFrom copies it.
bool EffectItemComboFile::equals(const EffectItem& other) const {
    const auto& source = same<EffectItemComboFile>(other);
    return value == source.value && path_ == source.path_;
}

std::unique_ptr<EffectItem> EffectItemComboFile::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemComboFile(*this));
}

std::string EffectItemComboFile::toString() const {
    if (value < 0) return System::wideToUtf8(path_);
    return list->containsValue(value) ? System::wideToUtf8(list->nameOf(value)) : unlistedText;
}

void EffectItemComboFile::selectOption(std::int32_t option) {
    value = option;
    path_.clear();
    unlistedText.clear();
}

// The name lookup comes before the test for ".", so a listed name containing a dot still selects
// its option.
void EffectItemComboFile::fromString(const std::string& text) {
    const std::wstring wide = System::utf8ToWide(text);
    const auto found = list->byName.find(wide);
    if (found != list->byName.end()) {
        selectOption(list->containsValue(found->second) ? found->second : list->smallestValue());
        return;
    }
    if (wide.find(L'.') != std::wstring::npos)
        setFilePath(wide.c_str());
    else
        unlistedText = singleLineValue(text, "Effect::EffectItemComboFile::fromString", name);
}

void EffectItemComboFile::fromTxoString(const std::string& text, const std::string&, const wchar_t*, bool) {
    std::int32_t option;
    if (readShortOptionValue(*list, text, option)) {
        selectOption(option);
        return;
    }
    fromString(text);
}

// The path is checked and expanded in a local string, so an exception there leaves the current
// choice as it was.
void EffectItemComboFile::setFilePath(const wchar_t* path) {
    if (!path || !*path) return;
    std::wstring expanded = singleLineValue(path, "Effect::EffectItemComboFile::setFilePath", name);
    System::FileName::expand(expanded);
    path_ = std::move(expanded);
    value = -1;
    unlistedText.clear();
}

std::wstring EffectItemComboFile::getDisplayText() const {
    if (value >= 0) return list->containsValue(value) ? list->displayName(value) : System::utf8ToWide(unlistedText);
    const std::size_t slash = path_.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path_ : path_.substr(slash + 1);
}

namespace {

std::int32_t figureValue(const EffectItemSelect::SharedList& list, const wchar_t* figure) {
    return figure ? list.valueOf(figure) : 1;
}

}  // namespace

// The base is built with value 1 because the name lookup needs the list, which is only in place
// afterwards. By then the base has entered the item in items, so a failed lookup must take that
// last entry out again before rethrowing.
EffectItemFigureSelect::EffectItemFigureSelect(std::vector<EffectItem*>& items, std::wstring name,
                                               const wchar_t* figure, std::uint8_t type)
    : EffectItemComboFile(items, type, std::move(name), 1, EffectItemSources::current().figureList(), kFigureFilter) {
    try {
        value = figureValue(*list, figure);
    } catch (...) {
        items.pop_back();  // leave no entry of a refused item behind
        throw;
    }
}

std::unique_ptr<EffectItem> EffectItemFigureSelect::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemFigureSelect(*this));
}

}  // namespace Effect
