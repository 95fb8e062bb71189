/*
 * Keeps a list of checks in step with the sections of an object. Point edits and section count
 * changes reshape the list, while text reading replaces it whole. Indexes pass through clampIndex,
 * which needs a non-empty list to give a usable position, so the callers deal with the empty list
 * first.
 */
#include "effect/EffectItemCheckSection.h"

#include <algorithm>

#include "system/NumberText.h"
#include "system/TextUtil.h"

namespace Effect {

// The braces make a list holding this one value; parentheses would take it as an element count.
EffectItemCheckSection::EffectItemCheckSection(std::vector<EffectItem*>& items, std::wstring name, bool value)
    : EffectItem(&items, kType, std::move(name)), values{value} {}

void EffectItemCheckSection::copyFrom(const EffectItem& other) { values = same<EffectItemCheckSection>(other).values; }

bool EffectItemCheckSection::equals(const EffectItem& other) const {
    return values == same<EffectItemCheckSection>(other).values;
}

std::unique_ptr<EffectItem> EffectItemCheckSection::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemCheckSection(*this));
}

std::string EffectItemCheckSection::toString() const {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) text += ',';
        text += values[i] ? '1' : '0';
    }
    return text;
}

// Tokens are collected in a separate list, so a throw part way leaves values untouched.
void EffectItemCheckSection::fromString(const std::string& text) {
    const std::vector<std::string> tokens = System::split(text, ',');
    std::vector<bool> read(tokens.size(), false);
    for (std::size_t i = 0; i < tokens.size(); ++i) read[i] = System::toDouble(tokens[i]) != 0.0;
    values = std::move(read);
}

// With three entries, -2 gives 0, 1 gives 1 and 9 gives 2. An empty list also gives 0, which is
// then no valid position.
std::size_t EffectItemCheckSection::clampIndex(std::int32_t index) const {
    if (index <= 0 || values.empty()) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(index), values.size() - 1);
}

// Inserting at 0 in "1,0" gives "1,1,0". An empty list gets a single unchecked entry.
void EffectItemCheckSection::insertPoint(std::int32_t index, const PreparedValues*) {
    if (values.empty()) {
        values.push_back(false);
        return;
    }
    const std::size_t at = clampIndex(index);
    const bool value = values[at];
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at) + 1, value);
}

void EffectItemCheckSection::erasePoint(std::int32_t index) {
    if (values.size() <= 1) return;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(clampIndex(index)));
}

void EffectItemCheckSection::resetPoint(std::int32_t index, const PreparedValues*, std::int32_t source) {
    if (source == -1 || values.empty()) return;
    values[clampIndex(index)] = values[clampIndex(source)];
}

// A count of 0 is ignored, so this never empties the list. Going from "1,0" to four sections gives
// "1,0,0,0"; a smaller count drops entries from the end.
void EffectItemCheckSection::setSectionCount(std::uint32_t sections) {
    if (sections == 0 || sections == values.size()) return;
    const bool last = values.empty() ? false : values.back();
    values.resize(sections, last);
}

bool EffectItemCheckSection::isChecked(std::int32_t section) const {
    return values.empty() ? false : values[clampIndex(section)];
}

}  // namespace Effect
