/*
 * A push button that runs a callback and a group label row, two items for which being of the same
 * class is enough to compare equal.
 */
#include "effect/EffectItemButton.h"

namespace Effect {

EffectItemButton::EffectItemButton(std::vector<EffectItem*>& items, std::wstring name, std::function<void()> action,
                                   float start, float end)
    : EffectItem(&items, kType, std::move(name)), action(std::move(action)), start(start), end(end) {}

bool EffectItemButton::equals(const EffectItem& other) const {
    // Called only for its class check, which throws for another kind of item; the returned
    // reference is not needed.
    same<EffectItemButton>(other);
    return true;
}

std::unique_ptr<EffectItem> EffectItemButton::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemButton(*this));
}

void EffectItemButton::press() const {
    // Invoking an empty std::function would throw std::bad_function_call, so a button without an
    // action does nothing.
    if (action) action();
}

EffectItemGroupLabel::EffectItemGroupLabel(std::vector<EffectItem*>& items, std::wstring name)
    : EffectItem(&items, kType, std::move(name)) {
    notSaved = 1;
}

bool EffectItemGroupLabel::equals(const EffectItem& other) const {
    same<EffectItemGroupLabel>(other);
    return true;
}

std::unique_ptr<EffectItem> EffectItemGroupLabel::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemGroupLabel(*this));
}

}  // namespace Effect
