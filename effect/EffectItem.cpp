/*
 * Fallback behaviour for items that do not override it, and the constructor that enters an item in
 * its effect's list.
 */
#include "effect/EffectItem.h"

#include "system/Exception.h"

namespace Effect {

EffectItem::EffectItem(std::vector<EffectItem*>* items, std::uint8_t type, std::wstring name)
    : type(type), name(std::move(name)) {
    // Stores a bare pointer while the derived part is still unconstructed, so nobody may call the
    // item's virtual methods through the list yet.
    if (items) items->push_back(this);
}

void EffectItem::fromTxoString(const std::string& value, const std::string&, const wchar_t*, bool) {
    fromString(value);
}

void EffectItem::insertPoint(std::int32_t, const PreparedValues*) {}
void EffectItem::erasePoint(std::int32_t) {}
void EffectItem::resetPoint(std::int32_t, const PreparedValues*, std::int32_t) {}
void EffectItem::setSectionCount(std::uint32_t) {}

void EffectItem::setFilePath(const wchar_t*) {
    throw System::Exception::fromMessage("Effect::EffectItem::setFilePath", "not implement.", nullptr);
}

void EffectItem::throwInvalidType() {
    throw System::Exception::fromMessage("Effect::EffectItem::to", "invalid effect item type.", nullptr);
}

}  // namespace Effect
