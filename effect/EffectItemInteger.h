#pragma once
// Integer items: a plain i32 (type 0 with a slider, type 200 without a control), a scene id (type 13) and
// the number of layers below an object that a control effect acts on (type 14).

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemInteger : public EffectItem {
public:
    static constexpr std::uint8_t kType = 0;
    static constexpr std::uint8_t kTypeNoControl = 200;

    EffectItemInteger(std::vector<EffectItem*>& items, std::wstring name, std::int32_t defaultValue,
                      std::int32_t minimum, std::int32_t maximum, bool hasControl = true, std::uint8_t type = kType);

    // Copies value, default, minimum and maximum.
    void copyFrom(const EffectItem& other) override;
    // Compares the value.
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // The decimal text (System::toInt), stored without clamping to the range (files may hold any value).
    void fromString(const std::string& text) override;
    ControlKind controlKind() const override;

    // The text the setting window shows for the value: the zero text (translated in the section of the
    // effect of that name) while the value is 0 and a zero text is set, else the decimal value. Files keep
    // the number.
    std::wstring getDisplayText(const std::wstring& effectName) const;

    std::int32_t value;
    std::int32_t defaultValue;
    std::int32_t minimum;
    std::int32_t maximum;
    std::uint8_t hasControl;
    std::wstring zeroText;  // what a 0 means for this row ("---" for automatic); empty: the number

protected:
    EffectItemInteger(const EffectItemInteger&) = default;
};

class EffectItemScene : public EffectItemInteger {
public:
    static constexpr std::uint8_t kType = 13;

    EffectItemScene(std::vector<EffectItem*>& items, std::wstring name, std::int32_t sceneId = 0);
    std::unique_ptr<EffectItem> clone() const override;
    ControlKind controlKind() const override { return ControlKind::Scene; }

protected:
    EffectItemScene(const EffectItemScene&) = default;
};

class EffectItemLayerRange : public EffectItemInteger {
public:
    static constexpr std::uint8_t kType = 14;

    // The layer range of group and camera control: default 0 (all layers), range 0 to 1000.
    EffectItemLayerRange(std::vector<EffectItem*>& items, std::wstring name, std::int32_t defaultValue = 0,
                         std::int32_t minimum = 0, std::int32_t maximum = 1000);
    std::unique_ptr<EffectItem> clone() const override;

protected:
    EffectItemLayerRange(const EffectItemLayerRange&) = default;
};

}  // namespace Effect
