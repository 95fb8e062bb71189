#pragma once
// Check items: one bool. The check-integer kind differs only in its type code (scripts receive it as the
// number 0 or 1); the check button is a toggle placed within the item row.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemCheck : public EffectItem {
public:
    static constexpr std::uint8_t kType = 5;

    EffectItemCheck(std::vector<EffectItem*>& items, std::wstring name, bool value, bool hasControl = true);

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    // "1" or "0".
    std::string toString() const override;
    // A decimal integer (non-numbers throw); any non-zero number checks the item.
    void fromString(const std::string& text) override;
    ControlKind controlKind() const override { return hasControl ? ControlKind::Check : ControlKind::None; }

    std::uint8_t value = 0;
    std::uint8_t hasControl = 1;  // 0: the item gets no control

protected:
    EffectItemCheck(std::vector<EffectItem*>& items, std::uint8_t type, std::wstring name, bool value, bool hasControl);
    EffectItemCheck(const EffectItemCheck&) = default;
};

class EffectItemCheckInteger : public EffectItemCheck {
public:
    static constexpr std::uint8_t kType = 103;

    EffectItemCheckInteger(std::vector<EffectItem*>& items, std::wstring name, bool value);
    std::unique_ptr<EffectItem> clone() const override;

protected:
    EffectItemCheckInteger(const EffectItemCheckInteger&) = default;
};

class EffectItemCheckButton : public EffectItemCheck {
public:
    static constexpr std::uint8_t kType = 6;

    // start and end: the button's place within the item row, as fractions of its width.
    EffectItemCheckButton(std::vector<EffectItem*>& items, std::wstring name, bool value, float start, float end);
    std::unique_ptr<EffectItem> clone() const override;
    ControlKind controlKind() const override { return ControlKind::CheckButton; }

    float start;
    float end;

protected:
    EffectItemCheckButton(const EffectItemCheckButton&) = default;
};

}  // namespace Effect
