#pragma once
// The order in which lists of names are shown to people (font menus and pick lists, bookmarks, list view
// columns): case, width (full-width and half-width forms), kana type (hiragana and katakana) and symbols
// are ignored, runs of digits compare as numbers ("Font 2" before "Font 10"), and the rest follows the
// collation of the user's locale. Marks (accents, sound marks) tell apart only names that are equal
// otherwise, the unmarked one first ("cafe" before "café" before "cafes"). Thread-safe; needs no window.

#include <string_view>

namespace System {

// < 0 when a sorts before b, 0 when they are equal under the rules above, > 0 otherwise.
int compareNaturalString(std::wstring_view a, std::wstring_view b);

}  // namespace System
