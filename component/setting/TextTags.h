#pragma once
// What the text window knows of the text object's inline tags ("<#ff0000>", "<s34,font>", "<p+1,+0>"):
// the tag around a position, the field of its parameters under the caret, relative parameters changed by
// a delta, the position and size tags that shift or resize a selection, and the word list file.
// Pure functions on the text; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Component::TextTags {

struct Tag {
    std::int32_t start = -1, end = -1;  // the '<' and the '>'
    wchar_t letter = 0;
    explicit operator bool() const { return start >= 0; }
};
Tag findTag(const std::wstring& text, std::int32_t position);

// The field of the parameters a..b (inclusive) that holds the caret: its index and range.
struct Field {
    std::int32_t index = 0, start = 0, end = 0;
};
Field fieldAt(const std::wstring& text, std::int32_t a, std::int32_t b, std::int32_t caret);

// Adds delta to parameter index of the tag around position when the tag has that letter and the
// parameter is relative ("+n" or "-n"); the change of the text's length (0 when nothing changed).
std::int32_t addToParameter(std::wstring& text, std::int32_t position, wchar_t letter, std::size_t index,
                            std::int32_t delta);

// The selection [start, end) moved by a position tag before it and the opposite one after it (made when
// missing), or resized by size tags. False without a selection.
bool shiftSelection(std::wstring& text, std::int32_t& start, std::int32_t& end, std::int32_t dx, std::int32_t dy);
bool resizeSelection(std::wstring& text, std::int32_t& start, std::int32_t& end, std::int32_t delta);

struct WordItem {
    std::wstring label, text, afterText;
    friend bool operator==(const WordItem&, const WordItem&) = default;
};
// The lines "label|text" or "label|text|after" of a word file (UTF-8); empty lines and ';' comments are
// skipped, and "\n" in the texts becomes a line feed.
std::vector<WordItem> parseWordList(std::string_view bytes);

}  // namespace Component::TextTags
