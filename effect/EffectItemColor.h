#pragma once
// The colour item: RGB bytes, or (type 16) also "no colour". The file text is six lower-case hex digits,
// or the empty text for no colour. Scripts may give a colour as the decimal number 0xRRGGBB; the
// predecessor's object files also hold "no_" flags and a YCbCr form under the key "color_yc".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemColor : public EffectItem {
public:
    static constexpr std::uint8_t kType = 10;
    static constexpr std::uint8_t kTypeOptional = 16;  // offers "未指定"

    EffectItemColor(std::vector<EffectItem*>& items, std::wstring name, std::uint32_t rgb, std::uint8_t type = kType);

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // Six hex digits set the colour; the empty text sets no colour; other text throws.
    void fromString(const std::string& text) override;
    // A decimal 0xRRGGBB; text that is not an integer is read by fromString.
    void fromNumber(const std::string& text) override;
    void fromTxoString(const std::string& value, const std::string& key, const wchar_t* effectName,
                       bool number) override;
    ControlKind controlKind() const override {
        return type == kTypeOptional ? ControlKind::ColorOrNone : ControlKind::Color;
    }

    void setRgb(std::uint32_t rgb);
    std::uint32_t rgb() const { return static_cast<std::uint32_t>(red) << 16 | green << 8 | blue; }
    // The stored bytes, each / 255, alpha 1. A render reads a colour through the extended colour lookup
    // instead (a 拡張色設定 after the effect replaces it); the stored value is for what has no section.
    std::array<float, 4> storedColor() const;

    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t noColor = 0;

protected:
    EffectItemColor(const EffectItemColor&) = default;
};

}  // namespace Effect
