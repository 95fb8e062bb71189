/*
 * Ties number items together by giving each member a pointer back to its group, and keeps one
 * linked flag, which is all that copying, comparing and the text form deal with. Whether the group
 * can be edited at a time is worked out from the members' value counts and the object's frames by
 * isEditableWithCount.
 */
#include "effect/EffectItemNumberGroup.h"

#include <algorithm>

#include "effect/EffectItemNumber.h"
#include "effect/EffectTranslation.h"
#include "effect/ItemName.h"
#include "system/NumberText.h"

namespace Effect {

EffectItemNumberGroup::EffectItemNumberGroup(std::vector<EffectItem*>& items, std::wstring name,
                                             std::vector<EffectItemNumber*> members, bool linkedFixed)
    : EffectItem(&items, kType, std::move(name)), members(std::move(members)), linkedFixed(linkedFixed ? 1 : 0) {
    // The parameter of the same name has been moved from by now, so the loop must go through
    // this->members.
    for (EffectItemNumber* member : this->members) member->group = this;
}

// Takes the flag even when linkedFixed is set; only reading text respects that.
void EffectItemNumberGroup::copyFrom(const EffectItem& other) { linked = same<EffectItemNumberGroup>(other).linked; }

bool EffectItemNumberGroup::equals(const EffectItem& other) const {
    return linked == same<EffectItemNumberGroup>(other).linked;
}

std::unique_ptr<EffectItem> EffectItemNumberGroup::clone() const {
    // The copy holds the same member pointers, and the members' group pointers still name the
    // original.
    return std::unique_ptr<EffectItem>(new EffectItemNumberGroup(*this));
}

std::string EffectItemNumberGroup::toString() const { return linked ? "1" : "0"; }

void EffectItemNumberGroup::fromString(const std::string& text) {
    // Parsed before linkedFixed is looked at, so text that toInt rejects fails for a fixed group
    // too.
    const bool value = System::toInt(text) != 0;
    if (!linkedFixed) linked = value ? 1 : 0;
}

std::wstring EffectItemNumberGroup::getDisplayName(const std::wstring& effectName) const {
    std::wstring text = L"[";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i) text += L',';
        text += translateInSection(shortItemName(members[i]->name), effectName);
    }
    return text + L"]";
}

std::int32_t EffectItemNumberGroup::indexOf(const EffectItemNumber* member) const {
    const auto found = std::find(members.begin(), members.end(), member);
    return found == members.end() ? -1 : static_cast<std::int32_t>(found - members.begin());
}

// Midpoints count from the object's first frame, while lastFrame and the context's time are
// absolute. With firstFrame 100, lastFrame 199, one midpoint at 30 and three values, times 100,
// 130 and 199 qualify; with two values only 100 and 199 do. Comparisons are exact, so 130.5 does
// not match.
bool isEditableWithCount(std::size_t count, const FrameContext& context) {
    if (count < 2) return true;
    const ObjectFrames& object = context.object;
    const double relative = context.time - object.firstFrame;
    if (relative == 0.0 || context.time == static_cast<double>(object.lastFrame)) return true;
    if (count != object.midpoints.size() + 2) return false;
    return std::any_of(object.midpoints.begin(), object.midpoints.end(),
                       [&](std::int32_t midpoint) { return relative == static_cast<double>(midpoint); });
}

bool EffectItemNumberGroup::isEditableAt(const FrameContext& context) const {
    // Stays 0 for a group without members, which then counts as editable at any time.
    std::size_t largest = 0;
    for (const EffectItemNumber* member : members) largest = std::max(largest, member->values().size());
    return isEditableWithCount(largest, context);
}

}  // namespace Effect
