#pragma once
// One check per section of the object ("1" or "0" per section, joined by commas). Splitting a section
// keeps its setting on both halves.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemCheckSection : public EffectItem {
public:
    static constexpr std::uint8_t kType = 24;

    // Declared with one entry.
    EffectItemCheckSection(std::vector<EffectItem*>& items, std::wstring name, bool value);

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // Split at ","; one entry per token, each a number that checks the section when not 0. A bad token
    // throws and leaves the entries as they were.
    void fromString(const std::string& text) override;
    ControlKind controlKind() const override { return ControlKind::CheckSection; }

    // Duplicates the entry at index (clamped) right after it.
    void insertPoint(std::int32_t index, const PreparedValues* prepared) override;
    // Removes the entry at index (clamped); the last remaining entry stays.
    void erasePoint(std::int32_t index) override;
    // With a source section (not -1), the entry at index (clamped) takes the source entry's check: a piece
    // split off an object starts with the check of the section the cut fell in.
    void resetPoint(std::int32_t index, const PreparedValues* prepared, std::int32_t source) override;
    // Resizes to sections, new entries taking the last entry's value.
    void setSectionCount(std::uint32_t sections) override;

    // The check of a section (clamped to the entries).
    bool isChecked(std::int32_t section) const;

    std::vector<bool> values;

protected:
    EffectItemCheckSection(const EffectItemCheckSection&) = default;

private:
    std::size_t clampIndex(std::int32_t index) const;
};

}  // namespace Effect
