#pragma once
// The UTF-16 texts of the plug-in records converted at the boundary: wide text (one code point per unit)
// to and from zero-terminated char16_t. A null pointer reads as an empty text; unpaired surrogates read
// as U+FFFD.

#include <string>
#include <string_view>

namespace Plugin {

std::u16string toUtf16(std::wstring_view text);
// The same into out, reusing its storage (nothing is allocated once out has held as long a text).
void toUtf16(std::wstring_view text, std::u16string& out);
std::wstring fromUtf16(const char16_t* text);
std::wstring fromUtf16(std::u16string_view text);
// A file dialog's filter from a plug-in record: its zero-terminated texts up to the empty one, each with
// its NUL, and the closing NUL (at most 4096 texts, for a list that is never ended).
std::wstring fromUtf16Filter(const char16_t* filter);

}  // namespace Plugin
