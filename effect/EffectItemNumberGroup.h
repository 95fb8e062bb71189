#pragma once
// A group of number items (type 201), such as the X, Y and Z of a position. While the group is linked,
// its members share their movement and the modes that work in space treat them as one 2- or 3-dimensional
// point. The setting window shows the members on one row. Text: "1" or "0" for the linked flag.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"
#include "effect/FrameContext.h"

namespace Effect {

class EffectItemNumber;

class EffectItemNumberGroup : public EffectItem {
public:
    static constexpr std::uint8_t kType = 201;

    // Sets every member's group to this group. Linked after construction.
    EffectItemNumberGroup(std::vector<EffectItem*>& items, std::wstring name, std::vector<EffectItemNumber*> members,
                          bool linkedFixed = false);

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // A decimal integer; changes the linked flag unless it is fixed.
    void fromString(const std::string& text) override;

    // The members' names joined by commas in square brackets, each without any leading part up to and
    // including "::" and translated in the effect's translation section (the movement menu shows it).
    std::wstring getDisplayName(const std::wstring& effectName) const;
    // isEditableAt with the largest value count among the members.
    bool isEditableAt(const FrameContext& context) const;
    // Position of a member in the group, or -1.
    std::int32_t indexOf(const EffectItemNumber* member) const;

    std::vector<EffectItemNumber*> members;
    std::uint8_t linked = 1;
    std::uint8_t linkedFixed = 0;  // reading text leaves the linked flag alone

protected:
    EffectItemNumberGroup(const EffectItemNumberGroup&) = default;
};

// Whether an item with count values has a value of its own at the context's time (start, end, or a
// midpoint when it holds one value per section boundary).
bool isEditableWithCount(std::size_t count, const FrameContext& context);

}  // namespace Effect
