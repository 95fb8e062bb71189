/*
 * Edits relative inline tags in a text and reads the word list. findTag locates a tag by scanning
 * outwards from a position, and the other tag functions build on it. shiftSelection and
 * resizeSelection both go through wrapSelection, which makes missing tags and then lets
 * addToParameter rewrite the numbers in place. Every insertion changes later indices, so the
 * selection's bounds are corrected as the text grows.
 */
#include "component/setting/TextTags.h"

#include <algorithm>
#include <charconv>
#include <cwchar>
#include <limits>

#include "system/Utf8.h"

namespace Component::TextTags {

namespace {

// The zeros carry a sign because addToParameter changes only parameters that begin with '+' or
// '-'.
constexpr const wchar_t* kPositionTag = L"<p+0,+0>";
constexpr const wchar_t* kSizeTag = L"<s+0>";

std::int32_t length(const std::wstring& text) { return static_cast<std::int32_t>(text.size()); }

// Whether a tag of the letter ends just before position (no tag lies before the text's start).
bool tagBefore(const std::wstring& text, std::int32_t position, wchar_t letter) {
    // The '>' must be directly before position; findTag then walks left from it to the '<'.
    if (position <= 0 || position > length(text) || text[static_cast<std::size_t>(position - 1)] != L'>') return false;
    const Tag tag = findTag(text, position - 1);
    return tag && tag.letter == letter;
}

bool tagAt(const std::wstring& text, std::int32_t position, wchar_t letter) {
    if (position < 0 || position >= length(text) || text[static_cast<std::size_t>(position)] != L'<') return false;
    const Tag tag = findTag(text, position);
    return tag && tag.start == position && tag.letter == letter;
}

// Example: shifting "b" in "abc" by (5, -3) first gives "a<p+0,+0>b<p+0,+0>c", then
// "a<p+5,-3>b<p-5,+3>c". start and end move from 1 and 2 to 9 and 10, still around "b".
bool wrapSelection(std::wstring& text, std::int32_t& start, std::int32_t& end, const wchar_t* tag, wchar_t letter,
                   std::int32_t d0, std::int32_t d1, std::size_t parameters) {
    if (start < 0 || end > length(text) || start >= end) return false;
    if (!tagBefore(text, start, letter)) {
        text.insert(static_cast<std::size_t>(start), tag);
        const auto n = static_cast<std::int32_t>(std::wcslen(tag));
        start += n, end += n;
    }
    // Inserted at end, behind the selection, so start and end stay as they are.
    if (!tagAt(text, end, letter)) text.insert(static_cast<std::size_t>(end), tag);
    const std::int32_t deltas[2] = {d0, d1};
    for (std::size_t i = 0; i < parameters; ++i) {
        // start - 1 is the '>' of the opening tag. A number that gets longer, as from +9 to +10,
        // pushes the selection right, so start must be corrected before the next parameter is
        // looked up.
        const std::int32_t grown = addToParameter(text, start - 1, letter, i, deltas[i]);
        start += grown, end += grown;
    }
    // The closing tag begins at end, so its change of length does not move the selection.
    for (std::size_t i = 0; i < parameters; ++i) addToParameter(text, end, letter, i, -deltas[i]);
    return true;
}

}  // namespace

// In "a<s10>b" the positions 1 to 5 all give start 1, end 5 and letter 's'; position 6 gives no
// tag. The text's length is accepted as a position but finds nothing, since the right scan has no
// character to read.
Tag findTag(const std::wstring& text, std::int32_t position) {
    const std::int32_t n = length(text);
    if (position < 0 || position > n) return {};
    std::int32_t start = -1, end = -1;
    for (std::int32_t i = std::min(position, n - 1); i >= 0; --i) {
        const wchar_t c = text[static_cast<std::size_t>(i)];
        if (c == L'<') {
            start = i;
            break;
        }
        // A control character such as a line feed ends the search, so a tag cannot span lines. A
        // '>' stops it too, except at position itself, where it is this tag's own end.
        if (c < 0x20 || (c == L'>' && i != position)) break;
    }
    for (std::int32_t i = position; i < n; ++i) {
        const wchar_t c = text[static_cast<std::size_t>(i)];
        if (c == L'>') {
            end = i;
            break;
        }
        if (c < 0x20 || (c == L'<' && i != position)) break;
    }
    if (start < 0 || end < 0 || end - start < 1) return {};
    // "<>" counts as a tag, with the letter 0.
    return {start, end, start + 1 < end ? text[static_cast<std::size_t>(start + 1)] : L'\0'};
}

// For "10,20,30" with a = 0 and b = 7, caret 1 gives field 0 at 0..1, and caret 2, on the comma,
// already gives field 1 at 3..4. An empty field before a comma is passed over but still counted in
// the index.
Field fieldAt(const std::wstring& text, std::int32_t a, std::int32_t b, std::int32_t caret) {
    Field field{0, a, b};
    for (std::int32_t q = a; q <= b && q < length(text); ++q) {
        if (text[static_cast<std::size_t>(q)] != L',') continue;
        if (caret < q && field.start < q) {
            field.end = q - 1;
            return field;
        }
        field.start = q + 1;
        ++field.index;
    }
    // No comma closed a field behind the caret, so the last field is the answer. After a trailing
    // comma it is empty, with start one past end.
    field.end = b;
    return field;
}

std::int32_t addToParameter(std::wstring& text, std::int32_t position, wchar_t letter, std::size_t index,
                            std::int32_t delta) {
    const Tag tag = findTag(text, position);
    if (!tag || tag.letter != letter) return 0;
    // Skips the '<' and the letter.
    std::int32_t from = tag.start + 2;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t comma = text.find(L',', static_cast<std::size_t>(from));
        // A comma past the '>' belongs to later text, so the tag has no such parameter.
        if (comma == std::wstring::npos || static_cast<std::int32_t>(comma) >= tag.end) return 0;
        from = static_cast<std::int32_t>(comma) + 1;
    }
    std::size_t to = text.find(L',', static_cast<std::size_t>(from));
    if (to == std::wstring::npos || static_cast<std::int32_t>(to) > tag.end) to = static_cast<std::size_t>(tag.end);
    const std::wstring parameter = text.substr(static_cast<std::size_t>(from), to - static_cast<std::size_t>(from));
    if (parameter.empty() || (parameter[0] != L'+' && parameter[0] != L'-')) return 0;
    // The sign is the tag's own: a second one ("+-5") is no number. The value itself must fit an int32,
    // or the tag is left as the user wrote it.
    const std::string narrow = System::wideToUtf8(parameter[0] == L'+' ? parameter.substr(1) : parameter);
    if (parameter[0] == L'+' && !narrow.empty() && narrow[0] == '-') return 0;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    // The whole parameter must be a number: "+1.5" or "+5x" is left alone.
    if (error != std::errc() || end != narrow.data() + narrow.size()) return 0;
    // Added in 64 bits, so the sum cannot overflow before the range check.
    const std::int64_t sum = static_cast<std::int64_t>(value) + delta;
    if (sum > std::numeric_limits<std::int32_t>::max() || sum < std::numeric_limits<std::int32_t>::min()) return 0;
    // Zero and positive sums need an explicit '+' to stay relative; to_wstring writes the '-'
    // itself. "+3" with delta -5 becomes "-2".
    const std::wstring replaced = (sum >= 0 ? L"+" : L"") + std::to_wstring(sum);
    text.replace(static_cast<std::size_t>(from), parameter.size(), replaced);
    return static_cast<std::int32_t>(replaced.size()) - static_cast<std::int32_t>(parameter.size());
}

bool shiftSelection(std::wstring& text, std::int32_t& start, std::int32_t& end, std::int32_t dx, std::int32_t dy) {
    return wrapSelection(text, start, end, kPositionTag, L'p', dx, dy, 2);
}

bool resizeSelection(std::wstring& text, std::int32_t& start, std::int32_t& end, std::int32_t delta) {
    // With one parameter the second delta is not used, and anything after a comma in an existing
    // size tag stays.
    return wrapSelection(text, start, end, kSizeTag, L's', delta, 0, 1);
}

std::vector<WordItem> parseWordList(std::string_view bytes) {
    std::vector<WordItem> items;
    const auto unescape = [](std::wstring s) {
        // The search goes on behind each inserted line feed. Every backslash followed by 'n' is
        // converted; there is no way to escape the pair.
        for (std::size_t at = s.find(L"\\n"); at != std::wstring::npos; at = s.find(L"\\n", at + 1))
            s.replace(at, 2, L"\n");
        return s;
    };
    // A word file saved with a byte-order mark: the mark is no part of the first line, which may be a
    // comment.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::size_t begin = 0;
    // A final line without a line feed is still read, because stop falls back to the size; begin
    // then passes the size and ends the loop.
    while (begin <= bytes.size()) {
        std::size_t stop = bytes.find('\n', begin);
        if (stop == std::string_view::npos) stop = bytes.size();
        std::string_view line = bytes.substr(begin, stop - begin);
        begin = stop + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        // Only a ';' in the first column makes a comment.
        if (line.empty() || line.front() == ';') continue;
        std::vector<std::string_view> fields;
        for (std::size_t from = 0;;) {
            const std::size_t bar = line.find('|', from);
            fields.push_back(line.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
            if (bar == std::string_view::npos) break;
            from = bar + 1;
        }
        // A line without '|' is dropped. Empty fields are kept, so "a||c" has an empty text, and
        // fields past the third are ignored.
        if (fields.size() < 2) continue;
        WordItem item;
        item.label = System::utf8ToWide(std::string(fields[0]));
        item.text = unescape(System::utf8ToWide(std::string(fields[1])));
        if (fields.size() >= 3) item.afterText = unescape(System::utf8ToWide(std::string(fields[2])));
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace Component::TextTags
