/*
 * Holds a check as the number 0 or 1 and converts it to and from text. The two derived kinds pass
 * their own type code to the protected constructor and inherit copying, comparing and text
 * handling, which touch the value alone: the control flag and the button's place stay as
 * constructed.
 */
#include "effect/EffectItemCheck.h"

#include "system/NumberText.h"

namespace Effect {

EffectItemCheck::EffectItemCheck(std::vector<EffectItem*>& items, std::wstring name, bool value, bool hasControl)
    : EffectItemCheck(items, kType, std::move(name), value, hasControl) {}

EffectItemCheck::EffectItemCheck(std::vector<EffectItem*>& items, std::uint8_t type, std::wstring name, bool value,
                                 bool hasControl)
    : EffectItem(&items, type, std::move(name)), value(value ? 1 : 0), hasControl(hasControl ? 1 : 0) {}

void EffectItemCheck::copyFrom(const EffectItem& other) { value = same<EffectItemCheck>(other).value; }

bool EffectItemCheck::equals(const EffectItem& other) const { return value == same<EffectItemCheck>(other).value; }

std::unique_ptr<EffectItem> EffectItemCheck::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemCheck(*this));
}

std::string EffectItemCheck::toString() const { return value ? "1" : "0"; }

// Any non-zero number is stored as 1, so "2" is written back as "1". equals compares the stored
// numbers and relies on this. If toInt throws, the value is unchanged.
void EffectItemCheck::fromString(const std::string& text) { value = System::toInt(text) != 0 ? 1 : 0; }

EffectItemCheckInteger::EffectItemCheckInteger(std::vector<EffectItem*>& items, std::wstring name, bool value)
    : EffectItemCheck(items, kType, std::move(name), value, true) {}

// Each derived kind needs its own clone; the inherited one would build a plain EffectItemCheck.
std::unique_ptr<EffectItem> EffectItemCheckInteger::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemCheckInteger(*this));
}

EffectItemCheckButton::EffectItemCheckButton(std::vector<EffectItem*>& items, std::wstring name, bool value,
                                             float start, float end)
    : EffectItemCheck(items, kType, std::move(name), value, true), start(start), end(end) {}

std::unique_ptr<EffectItem> EffectItemCheckButton::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemCheckButton(*this));
}

}  // namespace Effect
