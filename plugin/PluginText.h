#pragma once
// The UTF-16 texts of the plug-in records converted at the boundary: wide text (one code point per unit)
// to and from zero-terminated char16_t. A null pointer reads as an empty text; unpaired surrogates read
// as U+FFFD.

#include <string>
#include <string_view>

namespace Plugin {

std::u16string toUtf16(std::wstring_view text);
std::wstring fromUtf16(const char16_t* text);
std::wstring fromUtf16(std::u16string_view text);

}  // namespace Plugin
