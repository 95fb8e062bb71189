/*
 * Converts a colour between three stored bytes plus a no-colour flag and its several text forms.
 * fromTxoString picks the reader by key: flag keys and the YCbCr key are handled there, and the
 * rest go to fromNumber or fromString. fromNumber itself falls back to fromString when the text is
 * no integer. Setting a colour through any of these readers clears the flag, and setting no colour
 * also zeroes the bytes.
 */
#include "effect/EffectItemColor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "system/Color.h"
#include "system/NumberText.h"
#include "system/TextUtil.h"

namespace Effect {

EffectItemColor::EffectItemColor(std::vector<EffectItem*>& items, std::wstring name, std::uint32_t rgb,
                                 std::uint8_t type)
    : EffectItem(&items, type, std::move(name)) {
    setRgb(rgb);
}

// Each cast keeps the low eight bits, so bits above the lowest 24 are dropped: 0x1FF8000 gives red
// 255, green 128 and blue 0.
void EffectItemColor::setRgb(std::uint32_t rgb) {
    red = static_cast<std::uint8_t>(rgb >> 16);
    green = static_cast<std::uint8_t>(rgb >> 8);
    blue = static_cast<std::uint8_t>(rgb);
    noColor = 0;
}

void EffectItemColor::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemColor>(other);
    red = source.red;
    green = source.green;
    blue = source.blue;
    noColor = source.noColor;
}

bool EffectItemColor::equals(const EffectItem& other) const {
    const auto& source = same<EffectItemColor>(other);
    return red == source.red && green == source.green && blue == source.blue && noColor == source.noColor;
}

std::unique_ptr<EffectItem> EffectItemColor::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemColor(*this));
}

std::string EffectItemColor::toString() const {
    if (noColor) return {};
    return System::Color::toHexString({red, green, blue});
}

void EffectItemColor::fromString(const std::string& text) {
    if (text.empty()) {
        red = green = blue = 0;
        noColor = 1;
        return;
    }
    System::Color::Bytes bytes;
    // A text of another length would leave the bytes alone and still clear the no-colour flag; it is
    // refused instead, so that a bad value keeps what the item held.
    if (!System::Color::fromHexToBytes(bytes, text)) throw std::runtime_error(System::Color::kInvalidText);
    red = bytes.red;
    green = bytes.green;
    blue = bytes.blue;
    noColor = 0;
}

// The decimal reading comes first, so six digits without letters are not taken as hex here:
// "123456" is 0x01E240, giving red 1, green 226 and blue 64. Only a logic_error from toInt leads
// to fromString.
void EffectItemColor::fromNumber(const std::string& text) {
    int code;
    try {
        code = System::toInt(text);
    } catch (const std::logic_error&) {
        fromString(text);
        return;
    }
    setRgb(static_cast<std::uint32_t>(code));
}

namespace {

// Four hex digits, low byte first, as a signed 16-bit number; false when a digit is not hexadecimal.
bool readLowFirst16(const std::string& text, std::size_t at, float& out) {
    int d[4];
    for (int k = 0; k < 4; ++k) {
        d[k] = System::hexDigit(text[at + k]);
        if (d[k] < 0) return false;
    }
    // The first digit pair is the low byte: "3412" gives 0x1234, and "00f0" gives -4096 through
    // the signed cast.
    const auto unit = static_cast<std::uint16_t>((d[0] << 4 | d[1]) | (d[2] << 4 | d[3]) << 8);
    out = static_cast<float>(static_cast<std::int16_t>(unit));
    return true;
}

// 4096 stands for full intensity: 4096 gives 255 and 2048 gives 127.5, rounded to 128. The clamp
// must precede the cast, as converting a float outside the byte's range is undefined.
std::uint8_t channel(float value) {
    const float scaled = value * 255.0f / 4096.0f;
    return static_cast<std::uint8_t>(std::clamp(std::round(scaled), 0.0f, 255.0f));
}

}  // namespace

void EffectItemColor::fromTxoString(const std::string& value, const std::string& key, const wchar_t*, bool number) {
    // A flag below 1 changes nothing, so it does not undo an earlier no colour. A colour read
    // after a set flag clears it again, so the order of the keys matters.
    if (key.rfind("no_", 0) == 0) {
        if (System::toInt(value) >= 1) {
            red = green = blue = 0;
            noColor = 1;
        }
        return;
    }
    if (key == "color_yc") {
        float y, cb, cr;
        if (value.size() != 12) return;
        // All three numbers are read before a channel is written, so a bad digit throws with the
        // old colour intact. "001000000000" gives y 4096 with cb and cr 0, which is white.
        if (!readLowFirst16(value, 0, y) || !readLowFirst16(value, 4, cb) || !readLowFirst16(value, 8, cr)) {
            throw std::invalid_argument(System::Color::kInvalidDigits);
        }
        red = channel(y + 1.402f * cr);
        green = channel(y - 0.344f * cb - 0.714f * cr);
        blue = channel(y + 1.772f * cb);
        noColor = 0;
        return;
    }
    if (number) {
        fromNumber(value);
        return;
    }
    fromString(value);
}

std::array<float, 4> EffectItemColor::storedColor() const {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
}

}  // namespace Effect
