#pragma once
// The program-wide text conversions. Wide text is std::wstring (one wchar_t per code point); files and
// narrow texts are UTF-8. The "ANSI code page" of the system is UTF-8 on this platform, so the ANSI
// conversions are the UTF-8 ones. Thread-safe: pure functions.

#include <string>
#include <string_view>

namespace System {

// Decodes UTF-8; an invalid sequence becomes U+FFFD, decoding stops at a NUL byte.
std::wstring utf8ToWide(std::string_view text);
std::wstring utf8ToWide(const char* text);
// Encodes to UTF-8; a value that is no Unicode scalar value becomes U+FFFD.
std::string wideToUtf8(std::wstring_view text);
std::string wideToUtf8(const wchar_t* text);

// Text in the system's ANSI code page to wide text and back.
std::wstring ansiToWide(std::string_view text);
std::string toAnsiString(std::wstring_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text);

// Text of a hand-written file that may come from an older Japanese system: UTF-8 when it is valid UTF-8,
// otherwise Shift-JIS (a damaged byte costing one character, not the whole text), and as a last resort the
// system's code page.
std::wstring legacyTextToWide(std::string_view text);

}  // namespace System
