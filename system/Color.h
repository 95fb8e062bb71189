#pragma once
// The forms of a colour and the conversions between them. The working form is float RGBA with channels
// nominally 0 to 1; files hold hexadecimal text ("rrggbb", or "rrggbbaa" where alpha matters), controls
// show bytes and HSV, and plug-ins and scripts get 0xRRGGBB codes. Byte and code conversions clamp
// out-of-range channels; the HSV conversions pass them through. Only the text parsers fail.
// Thread-safe: pure functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace System::Color {

struct RGBA {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
};

struct Bytes {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// hue 0 up to (not including) 1 for a full turn; saturation and value 0 to 1.
struct HSV {
    float hue = 0;
    float saturation = 0;
    float value = 0;
};

// The message of a colour text that is empty, blank or of the wrong length.
inline constexpr const char* kInvalidText = "RGB argument is invalid.";
// The message of a digit pair that does not start with a hexadecimal digit.
inline constexpr const char* kInvalidDigits = "invalid stoi argument";

// Each channel times 255, rounded to nearest (halves away from zero), clamped to 0 to 255; alpha ignored.
Bytes toBytes(float red, float green, float blue);
Bytes toBytes(const RGBA& color);
// red * 65536 + green * 256 + blue of the bytes above.
std::uint32_t toColorCode(float red, float green, float blue);
std::uint32_t toColorCode(const RGBA& color);

HSV rgbToHsv(float red, float green, float blue);
HSV rgbToHsv(const RGBA& color);
// Alpha of the result is 1.
RGBA hsvToRgb(float hue, float saturation, float value);
RGBA hsvToRgb(const HSV& hsv);

// Six lower-case hexadecimal digits ("%02x%02x%02x").
std::string toHexString(const Bytes& color);

// Reads "rrggbb" (alpha 1) or "rrggbbaa", upper or lower case, spaces around allowed, each pair / 255.
// Throws std::runtime_error(kInvalidText) for an empty or blank text or a trimmed length other than 6 or
// 8, and std::invalid_argument(kInvalidDigits) for a pair that does not start with a hexadecimal digit (a
// pair whose second character is no digit reads as its first digit alone). out is written only on
// success.
void fromHexString(RGBA& out, std::string_view text);
void fromHexStringW(RGBA& out, std::wstring_view text);
// As fromHexString into bytes, but a trimmed text whose length is not exactly 6 is no error: out stays
// unchanged and the result is false. An empty or blank text throws kInvalidText. True when out was
// written.
bool fromHexToBytes(Bytes& out, std::string_view text);
bool fromHexToBytesW(Bytes& out, std::wstring_view text);

}  // namespace System::Color
