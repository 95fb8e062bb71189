#pragma once
// The order in which lists of names are shown to people (font menus and font pick lists): case, width
// (full-width and half-width forms), kana type (hiragana and katakana) and non-spacing marks are ignored,
// and runs of digits compare as numbers, so "Font 2" comes before "Font 10".
// Thread-safe: pure functions.

#include <string_view>

namespace System {

// < 0 when a sorts before b, 0 when they are equal under the rules above, > 0 otherwise.
int compareNaturalString(std::wstring_view a, std::wstring_view b);

}  // namespace System
