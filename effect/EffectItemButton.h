#pragma once
// Items without a value: the push button (type 202), which runs an action when pressed, and the group
// label (type 203), whose name heads a group of rows (an empty name closes the group). Their text is
// empty, reading does nothing, and any two of a class are equal.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemButton : public EffectItem {
public:
    static constexpr std::uint8_t kType = 202;

    // start and end: the button's place within the item row, as fractions of its width.
    EffectItemButton(std::vector<EffectItem*>& items, std::wstring name, std::function<void()> action,
                     float start = 0.0f, float end = 1.0f);

    void copyFrom(const EffectItem&) override {}
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override { return {}; }
    void fromString(const std::string&) override {}
    ControlKind controlKind() const override { return ControlKind::Button; }

    // Runs the action (nothing when there is none).
    void press() const;

    std::function<void()> action;
    float start;
    float end;

protected:
    EffectItemButton(const EffectItemButton&) = default;
};

class EffectItemGroupLabel : public EffectItem {
public:
    static constexpr std::uint8_t kType = 203;

    // Group labels are not saved; only their folded flag is.
    EffectItemGroupLabel(std::vector<EffectItem*>& items, std::wstring name);

    void copyFrom(const EffectItem&) override {}
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override { return {}; }
    void fromString(const std::string&) override {}
    ControlKind controlKind() const override { return ControlKind::GroupLabel; }

protected:
    EffectItemGroupLabel(const EffectItemGroupLabel&) = default;
};

}  // namespace Effect
