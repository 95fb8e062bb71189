#pragma once
// Small text jobs used all over the program: replacing, placeholder expansion, trimming, reading
// delimited tokens from narrow text, splitting, and printing times and numbers. Wide text is
// std::wstring; narrow text is bytes (ASCII or UTF-8, as the caller supplies). Conversions between the two
// live in system/Utf8.h, which this header brings along (System::ansiToWide among them).
// Thread-safe: pure functions without state.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "system/Format.h"
#include "system/Utf8.h"

namespace System {

// Replaces every occurrence of from by to, left to right; the search goes on after the inserted text, so
// a replacement that contains from does not loop. An empty from leaves the text unchanged.
void replaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to);

using PlaceholderLookup = std::function<std::wstring(const std::wstring& name)>;

// Replaces placeholders "{name}" (the name: one or more characters, no line break, as few as possible up
// to the first "}") by lookup(name), called once per placeholder, in text order. The text is scanned as it
// was before any replacement, so a result that itself holds braces is never expanded. "{}" and braces
// around a line break stay as they are; in "{a{b}" the name is "a{b". Long texts are fine (no recursion).
void expandPlaceholders(std::wstring& text, const PlaceholderLookup& lookup);

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
int hexDigit(char32_t c);

// True when text begins with prefix (byte-wise, case-sensitive); an empty prefix gives true.
bool startsWith(std::string_view text, std::string_view prefix);

// True when the two texts are equal but for letter case (each character compared lower-cased).
bool equalsIgnoringCase(std::wstring_view a, std::wstring_view b);

// Removes leading and trailing U+0020 (tabs and other blanks stay). A text of spaces only becomes empty.
void trimSpaces(std::wstring& text);

// Readers over NUL-terminated narrow text. A "control character" is any byte below 32 (the NUL at the
// end, tab, line breaks). Each returns the position just after the delimiter when the delimiter ended
// the run, otherwise the position of the control character that ended it.
//
// readToken: skips leading spaces, then takes the bytes up to the delimiter or control character and
// drops trailing spaces from them.
const char* readToken(std::string& out, const char* position, char delimiter);
// readUntil: takes the bytes up to the delimiter or control character unchanged.
const char* readUntil(std::string& out, const char* position, char delimiter);
// skipUntil: as readUntil without keeping the bytes.
const char* skipUntil(const char* position, char delimiter);

// The longest time text, in characters: formatTime and formatTimeCentiseconds cut their text to it, so
// that it fits the 16-character buffer forms below with its terminator.
inline constexpr std::size_t kTimeTextLimit = 15;

// "%s%02d:%02d:%02d": "-" below 0 (so -0.0 has none), then hours (not wrapped at 24), minutes and whole
// seconds of the absolute value, truncated. At most 15 characters.
std::wstring formatTime(double seconds);
// "%s%02d:%02d:%02d.%02d": as formatTime with the hundredths, truncated, not rounded. A text drawn
// where no buffer holds it (the timeline's ruler) may pass a longer limit, so that its hundredths stay.
std::wstring formatTimeCentiseconds(double seconds, std::size_t limit = kTimeTextLimit);
// "%s%02d:%02d.%02d": minutes (not wrapped into hours), seconds and hundredths, truncated as above. Not
// cut: a length of a slow scene may run for more minutes than a 32-bit number holds.
std::wstring formatMinutesCentiseconds(double seconds);
// The same into a caller's buffer of 16 characters, always terminated.
void formatTime(wchar_t (&buffer)[16], double seconds);
void formatTimeCentiseconds(wchar_t (&buffer)[16], double seconds);

inline constexpr std::size_t kFormatStringLimit = 1023;

// A wide printf-style text (see system/Format.h) of at most 1023 characters; a longer result is cut.
template <typename... A>
std::wstring formatString(const wchar_t* format, const A&... args) {
    return formatLimited(kFormatStringLimit, std::wstring_view(format), args...);
}

// The pieces between separators, empty pieces kept: n separators give n + 1 pieces, so "a,,b," gives
// "a", "", "b", "" and an empty text gives one empty piece.
std::vector<std::string> splitComma(const std::string& text);
std::vector<std::string> split(const std::string& text, char separator);
std::vector<std::wstring> split(const std::wstring& text, wchar_t separator);

// Shortens a printed decimal number: trailing "0" digits after the point go, then a point left at the
// end ("1.500" -> "1.5", "2.000" -> "2", "100" stays). A text without a point, or in exponent form
// ("1.5e+10"), is left alone because dropping its zeros would change the number.
void trimTrailingZeros(std::string& text);

}  // namespace System
