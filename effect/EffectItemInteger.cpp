/*
 * Holds a 32-bit integer with its default and range, and converts it to file text and display
 * text. The scene and layer range kinds reuse all of this and differ in type code, limits and
 * control. The range is only carried here: no method in this code clamps the value to it.
 */
#include "effect/EffectItemInteger.h"

#include "effect/EffectTranslation.h"
#include "system/NumberText.h"

namespace Effect {

EffectItemInteger::EffectItemInteger(std::vector<EffectItem*>& items, std::wstring name, std::int32_t defaultValue,
                                     std::int32_t minimum, std::int32_t maximum, bool hasControl, std::uint8_t type)
    : EffectItem(&items, type, std::move(name)),
      value(defaultValue),
      defaultValue(defaultValue),
      minimum(minimum),
      maximum(maximum),
      hasControl(hasControl ? 1 : 0) {}

// The default and range travel with the value, but hasControl and zeroText stay those of the
// receiving item.
void EffectItemInteger::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemInteger>(other);
    value = source.value;
    defaultValue = source.defaultValue;
    minimum = source.minimum;
    maximum = source.maximum;
}

bool EffectItemInteger::equals(const EffectItem& other) const { return value == same<EffectItemInteger>(other).value; }

std::unique_ptr<EffectItem> EffectItemInteger::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemInteger(*this));
}

std::string EffectItemInteger::toString() const { return std::to_string(value); }

// With a range of 0 to 1000, "5000" is stored as 5000. If toInt throws, the old value stays.
void EffectItemInteger::fromString(const std::string& text) { value = System::toInt(text); }

std::wstring EffectItemInteger::getDisplayText(const std::wstring& effectName) const {
    if (value == 0 && !zeroText.empty()) return translateInSection(zeroText, effectName);
    return std::to_wstring(value);
}

// The no-control cases are tested first and so win over the type. The layer range class has no
// override and gets its control through the type test here, while the scene class overrides this
// method.
ControlKind EffectItemInteger::controlKind() const {
    if (!hasControl || type == kTypeNoControl) return ControlKind::None;
    if (type == EffectItemLayerRange::kType) return ControlKind::LayerRange;
    return ControlKind::Integer;
}

// Inside this class kType is 13, which hides the base's 0; the base constructor's default type
// would make this a plain integer item.
EffectItemScene::EffectItemScene(std::vector<EffectItem*>& items, std::wstring name, std::int32_t sceneId)
    : EffectItemInteger(items, std::move(name), sceneId, 0, INT32_MAX, true, kType) {}

std::unique_ptr<EffectItem> EffectItemScene::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemScene(*this));
}

EffectItemLayerRange::EffectItemLayerRange(std::vector<EffectItem*>& items, std::wstring name,
                                           std::int32_t defaultValue, std::int32_t minimum, std::int32_t maximum)
    : EffectItemInteger(items, std::move(name), defaultValue, minimum, maximum, true, kType) {}

std::unique_ptr<EffectItem> EffectItemLayerRange::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemLayerRange(*this));
}

}  // namespace Effect
