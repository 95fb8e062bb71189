#include "system/Color.h"

#include <cmath>
#include <stdexcept>

#include "system/Format.h"
#include "system/TextUtil.h"

namespace System::Color {
namespace {

std::uint8_t channelByte(float c) {
    const float scaled = c * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // also NaN
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(scaled));
}

}  // namespace

Bytes toBytes(float red, float green, float blue) { return {channelByte(red), channelByte(green), channelByte(blue)}; }

Bytes toBytes(const RGBA& color) { return toBytes(color.red, color.green, color.blue); }

std::uint32_t toColorCode(float red, float green, float blue) {
    const Bytes b = toBytes(red, green, blue);
    return static_cast<std::uint32_t>(b.red) * 65536u + static_cast<std::uint32_t>(b.green) * 256u + b.blue;
}

std::uint32_t toColorCode(const RGBA& color) { return toColorCode(color.red, color.green, color.blue); }

HSV rgbToHsv(float r, float g, float b) {
    float maximum = 0;
    float minimum = 0;
    float sector = 0;
    // Ties prefer red, then green.
    if (r >= g && r >= b) {
        maximum = r;
        minimum = std::fmin(g, b);
        const float delta = maximum - minimum;
        if (delta > 0) sector = (g - b) / delta;
    } else if (g >= b) {
        maximum = g;
        minimum = std::fmin(r, b);
        const float delta = maximum - minimum;
        if (delta > 0) sector = (b - r) / delta + 2;
    } else {
        maximum = b;
        minimum = std::fmin(r, g);
        const float delta = maximum - minimum;
        if (delta > 0) sector = (r - g) / delta + 4;
    }
    const float delta = maximum - minimum;
    HSV hsv;
    hsv.hue = std::fmod(sector / 6.0f, 1.0f);
    if (hsv.hue < 0) hsv.hue += 1.0f;
    // A hue a hair below 0 rounds to exactly 1 in float when the turn is added: that is the hue 0.
    if (hsv.hue >= 1.0f) hsv.hue = 0.0f;
    hsv.saturation = maximum > 0 ? delta / maximum : 0.0f;
    hsv.value = maximum;
    return hsv;
}

HSV rgbToHsv(const RGBA& color) { return rgbToHsv(color.red, color.green, color.blue); }

RGBA hsvToRgb(float h, float s, float v) {
    float h6 = std::fmod(h, 1.0f) * 6.0f;
    if (h6 < 0) h6 += 6.0f;
    if (!(h6 >= 0)) h6 = 0;  // NaN
    const int sector = h6 >= 6.0f ? 6 : static_cast<int>(h6);
    const float p = (1 - s) * v;
    const float range = v - p;
    switch (sector) {
        case 0:
            return {v, range * h6 + p, p, 1};
        case 1:
            return {(2 - h6) * range + p, v, p, 1};
        case 2:
            return {p, v, (h6 - 2) * range + p, 1};
        case 3:
            return {p, (4 - h6) * range + p, v, 1};
        case 4:
            return {(h6 - 4) * range + p, p, v, 1};
        default:
            return {v, p, (6 - h6) * range + p, 1};
    }
}

RGBA hsvToRgb(const HSV& hsv) { return hsvToRgb(hsv.hue, hsv.saturation, hsv.value); }

std::string toHexString(const Bytes& color) { return format("%02x%02x%02x", color.red, color.green, color.blue); }

namespace {

// Trims U+0020 at both ends; an empty or blank text fails.
template <typename View>
View trimmedOrThrow(View text) {
    const auto first = text.find_first_not_of(' ');
    if (first == View::npos) throw std::runtime_error(kInvalidText);
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// One pair of characters as a base-16 number: the leading hexadecimal digits of the pair count.
template <typename View>
int readPair(View text, std::size_t at) {
    const int high = hexDigit(static_cast<char32_t>(text[at]));
    if (high < 0) throw std::invalid_argument(kInvalidDigits);
    const int low = hexDigit(static_cast<char32_t>(text[at + 1]));
    return low < 0 ? high : high * 16 + low;
}

template <typename View>
void parseFloat(RGBA& out, View text) {
    const View trimmed = trimmedOrThrow(text);
    if (trimmed.size() != 6 && trimmed.size() != 8) throw std::runtime_error(kInvalidText);
    RGBA color;
    color.red = static_cast<float>(readPair(trimmed, 0)) / 255.0f;
    color.green = static_cast<float>(readPair(trimmed, 2)) / 255.0f;
    color.blue = static_cast<float>(readPair(trimmed, 4)) / 255.0f;
    color.alpha = trimmed.size() == 8 ? static_cast<float>(readPair(trimmed, 6)) / 255.0f : 1.0f;
    out = color;
}

template <typename View>
bool parseBytes(Bytes& out, View text) {
    const View trimmed = trimmedOrThrow(text);
    if (trimmed.size() != 6) return false;
    Bytes color;
    color.red = static_cast<std::uint8_t>(readPair(trimmed, 0));
    color.green = static_cast<std::uint8_t>(readPair(trimmed, 2));
    color.blue = static_cast<std::uint8_t>(readPair(trimmed, 4));
    out = color;
    return true;
}

}  // namespace

void fromHexString(RGBA& out, std::string_view text) { parseFloat(out, text); }

void fromHexStringW(RGBA& out, std::wstring_view text) { parseFloat(out, text); }

bool fromHexToBytes(Bytes& out, std::string_view text) { return parseBytes(out, text); }

bool fromHexToBytesW(Bytes& out, std::wstring_view text) { return parseBytes(out, text); }

}  // namespace System::Color
