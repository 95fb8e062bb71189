#pragma once
// Media::TagScanner: recognises the inline control tags of text objects in a zero-terminated text. The
// character after "<" selects the tag; the rest must have one of these forms up to its ">" (fields in
// parentheses are captured, "?" marks what may be left out):
//
//   #(text)?(,text)?            colour, decoration colour (text: no "," or ">")
//   @(family)?                  font (family: no ">")
//   s(num)?(,family)?(,styles)?(,border)?   size: num [*+-]?[0-9.]+, styles [BIS]*, border [0-9.]+
//   p(coord)?(,coord)?(,coord)? position: coord [+-]?[0-9.]+
//   r([0-9.]+)?                 speed
//   w([*]?[0-9.]+)              wait
//   c([*]?[0-9.]+)?             clear
//
// A field that is present but empty is matched and empty. The scan never recurses and looks at each
// character a bounded number of times per tag; the first ">" and "," ahead are remembered between calls,
// so that a long text full of "<" without ">" is rejected tag by tag in constant time. One scanner serves
// one text in one pass: reset() before the text is walked again (or another text is walked).

#include <array>
#include <cstddef>
#include <string>

namespace Media {

// One captured field: [begin, end); begin is null when the field took no part in the match.
struct TagField {
    const wchar_t* begin = nullptr;
    const wchar_t* end = nullptr;

    bool matched() const { return begin != nullptr; }
    std::size_t length() const { return static_cast<std::size_t>(end - begin); }
    std::wstring str() const { return matched() ? std::wstring(begin, end) : std::wstring(); }
};

struct TagMatch {
    // [0] is the whole tag from its letter through ">"; [1] to [4] the fields in the order above.
    std::array<TagField, 5> fields;

    const TagField& operator[](std::size_t i) const { return fields[i]; }
    std::size_t length() const { return fields[0].length(); }
};

class TagScanner {
public:
    // at: the character after "<". True when a tag matches there (match filled); false leaves the match
    // empty. at must stay within the text of the current pass and the text must not change.
    bool scan(const wchar_t* at, TagMatch& match);

    // Forgets what was remembered of the text.
    void reset();

private:
    // The first occurrence of one character at or after a place, remembered: nothing of it lies in
    // [from, found), and found is that character or the terminating zero. Queries that move forward
    // look at every character once.
    class NextOf {
    public:
        explicit NextOf(wchar_t c) : c_(c) {}
        const wchar_t* find(const wchar_t* p);
        void reset() { from_ = found_ = nullptr; }

    private:
        wchar_t c_;
        const wchar_t* from_ = nullptr;
        const wchar_t* found_ = nullptr;
    };

    // The end of a field that may hold anything but "," and ">": the first of them from p, or the zero.
    const wchar_t* fieldEnd(NextOf& commas, const wchar_t* p, const wchar_t* close);
    bool color(const wchar_t* at, TagMatch& match);
    bool font(const wchar_t* at, TagMatch& match);
    bool size(const wchar_t* at, TagMatch& match);

    NextOf close_{L'>'};
    // One for each kind of query, so that each moves only forward through a pass.
    NextOf firstComma_{L','};
    NextOf secondComma_{L','};
};

}  // namespace Media
