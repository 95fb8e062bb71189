#pragma once
// The one order in which the program shows names to people (bookmarks, font lists, list view columns):
// width and case folded, katakana as hiragana, marks (accents, sound marks), symbols, punctuation and
// blanks left out; runs of digits compare by value (leading zeros aside), everything between them by the
// collation of the user's locale. Callable on any thread, without a window or an application object.

#include <string_view>

namespace Platform::Ui {

// Negative when a sorts before b, 0 when they are equal under the rules above, positive otherwise.
int compareNaturalText(std::wstring_view a, std::wstring_view b);
// The same order, except that texts equal under it but for their marks are told apart (the order of list
// columns): at the first letter or digit whose marks differ, the one without marks, else the one with the
// lower marks, goes first ("cafe" before "café", "か" before "が"). Case, width, kana kind and symbols
// still count for nothing.
int compareNaturalTextWithMarks(std::wstring_view a, std::wstring_view b);

}  // namespace Platform::Ui
