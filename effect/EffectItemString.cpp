/*
 * Stores one-line texts and paths and converts them to and from UTF-8. The constructors,
 * fromString and the setters all pass through setText or setPath, which turn line breaks into
 * spaces; the path items then also expand a path variable. copyFrom and equals work on the stored
 * value alone, so the filter and the empty text stay with each item. The display texts are worked
 * out from the path on each call and leave it unchanged.
 */
#include "effect/EffectItemString.h"

#include "effect/EffectTranslation.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Effect {

std::wstring singleLineValue(std::wstring value, const char* place, const std::wstring& itemName) {
    bool changed = false;
    for (wchar_t& c : value) {
        if (c == L'\r' || c == L'\n') {
            c = L' ';
            changed = true;
        }
    }
    // The flag gives one warning per value, however many breaks it held. Each character is
    // replaced on its own, so CR LF becomes two spaces and the length stays the same.
    if (changed) System::Log::warn(place, L"line break replaced by a space in item [%s]", itemName);
    return value;
}

std::string singleLineValue(std::string value, const char* place, const std::wstring& itemName) {
    bool changed = false;
    for (char& c : value) {
        if (c == '\r' || c == '\n') {
            c = ' ';
            changed = true;
        }
    }
    if (changed) System::Log::warn(place, L"line break replaced by a space in item [%s]", itemName);
    return value;
}

namespace {

std::wstring expandedPath(std::wstring path, const char* place, const std::wstring& itemName) {
    path = singleLineValue(std::move(path), place, itemName);
    // Runs after the line breaks are gone and changes the string in place.
    System::FileName::expand(path);
    return path;
}

}  // namespace

bool namesSourceFile(const std::wstring& text) {
    // "a.png", "dir\a" and "*tmp" match; "circle" and an empty text do not. The empty check has to
    // come before front(), which is undefined on an empty string.
    return text.find_first_of(L"./\\") != std::wstring::npos || (!text.empty() && text.front() == L'*');
}

EffectItemString::EffectItemString(std::vector<EffectItem*>& items, std::wstring name, std::wstring text,
                                   std::uint8_t type)
    : EffectItem(&items, type, std::move(name)) {
    // The base has taken the name by now, so setText can put it in a warning.
    setText(std::move(text));
}

void EffectItemString::setText(std::wstring text) {
    text_ = singleLineValue(std::move(text), "Effect::EffectItemString::setText", name);
}

void EffectItemString::copyFrom(const EffectItem& other) { text_ = same<EffectItemString>(other).text_; }

bool EffectItemString::equals(const EffectItem& other) const { return text_ == same<EffectItemString>(other).text_; }

std::unique_ptr<EffectItem> EffectItemString::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemString(*this));
}

std::string EffectItemString::toString() const { return System::wideToUtf8(text_); }

void EffectItemString::fromString(const std::string& text) { setText(System::utf8ToWide(text)); }

EffectItemFile::EffectItemFile(std::vector<EffectItem*>& items, std::wstring name, std::wstring defaultPath,
                               std::uint64_t filterId)
    : EffectItem(&items, kType, std::move(name)), filterId(filterId) {
    setPath(std::move(defaultPath));
}

void EffectItemFile::setPath(std::wstring path) {
    path_ = expandedPath(std::move(path), "Effect::EffectItemFile::setPath", name);
}

// The path is taken as it is, since the source's own setPath has already cleaned and expanded it.
void EffectItemFile::copyFrom(const EffectItem& other) { path_ = same<EffectItemFile>(other).path_; }

bool EffectItemFile::equals(const EffectItem& other) const { return path_ == same<EffectItemFile>(other).path_; }

std::unique_ptr<EffectItem> EffectItemFile::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemFile(*this));
}

std::string EffectItemFile::toString() const { return System::wideToUtf8(path_); }

void EffectItemFile::fromString(const std::string& text) { setPath(System::utf8ToWide(text)); }

// A null path clears the item; a std::wstring must not be built from null.
void EffectItemFile::setFilePath(const wchar_t* path) { setPath(path ? path : L""); }

std::wstring EffectItemFile::getDisplayText(const std::wstring& effectName) const {
    if (path_.empty())
        return emptyText.empty() ? translateEffectText(L"未選択") : translateInSection(emptyText, effectName);
    // "C:\a\b.png" shows as "b.png"; a path without a separator is shown whole.
    const std::size_t slash = path_.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path_ : path_.substr(slash + 1);
}

EffectItemFolder::EffectItemFolder(std::vector<EffectItem*>& items, std::wstring name, std::wstring defaultPath)
    : EffectItem(&items, kType, std::move(name)) {
    setPath(std::move(defaultPath));
}

void EffectItemFolder::setPath(std::wstring path) {
    path_ = expandedPath(std::move(path), "Effect::EffectItemFolder::setPath", name);
}

void EffectItemFolder::copyFrom(const EffectItem& other) { path_ = same<EffectItemFolder>(other).path_; }

bool EffectItemFolder::equals(const EffectItem& other) const { return path_ == same<EffectItemFolder>(other).path_; }

std::unique_ptr<EffectItem> EffectItemFolder::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemFolder(*this));
}

std::wstring EffectItemFolder::getDisplayText(const std::wstring& effectName) const {
    if (path_.empty())
        return emptyText.empty() ? translateEffectText(L"未選択") : translateInSection(emptyText, effectName);
    // Trailing separators are skipped first. For "C:\a\b\" end is 5 (the "b"), the search back
    // from there finds the separator at 4, and the result is the one character "b".
    const std::size_t end = path_.find_last_not_of(L"\\/");
    // The path consists of separators only, so there is no name to cut out and it is shown whole.
    if (end == std::wstring::npos) return path_;
    const std::size_t slash = path_.find_last_of(L"\\/", end);
    return slash == std::wstring::npos ? path_.substr(0, end + 1) : path_.substr(slash + 1, end - slash);
}

std::string EffectItemFolder::toString() const { return System::wideToUtf8(path_); }

void EffectItemFolder::fromString(const std::string& text) { setPath(System::utf8ToWide(text)); }

}  // namespace Effect
