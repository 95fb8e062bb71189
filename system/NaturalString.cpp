#include "system/NaturalString.h"

#include <cstddef>
#include <string>

namespace System {

namespace {

// Half-width katakana U+FF66 to U+FF9D as their full-width hiragana (the sound marks U+FF9E and U+FF9F
// are non-spacing for the comparison).
constexpr char16_t kHalfWidthKana[] = {
    u'を', u'ぁ', u'ぃ', u'ぅ', u'ぇ', u'ぉ', u'ゃ', u'ゅ', u'ょ', u'っ', u'ー', u'あ', u'い', u'う',
    u'え', u'お', u'か', u'き', u'く', u'け', u'こ', u'さ', u'し', u'す', u'せ', u'そ', u'た', u'ち',
    u'つ', u'て', u'と', u'な', u'に', u'ぬ', u'ね', u'の', u'は', u'ひ', u'ふ', u'へ', u'ほ', u'ま',
    u'み', u'む', u'め', u'も', u'や', u'ゆ', u'よ', u'ら', u'り', u'る', u'れ', u'ろ', u'わ', u'ん'};

bool isMark(wchar_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x3099 && c <= 0x309A) || c == 0xFF9E || c == 0xFF9F;
}

wchar_t fold(wchar_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E)
        c = static_cast<wchar_t>(c - 0xFF01 + 0x21);
    else if (c == 0x3000)
        c = L' ';
    else if (c >= 0xFF66 && c <= 0xFF9D)
        c = static_cast<wchar_t>(kHalfWidthKana[c - 0xFF66]);
    if (c >= 0x30A1 && c <= 0x30F6) c = static_cast<wchar_t>(c - 0x60);  // katakana to hiragana
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 0x20);
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F))
        return static_cast<wchar_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<wchar_t>(c + 0x50);
    return c;
}

bool isDigit(wchar_t folded) { return folded >= L'0' && folded <= L'9'; }

class Reader {
public:
    explicit Reader(std::wstring_view text) : text_(text) { skipMarks(); }
    bool done() const { return pos_ >= text_.size(); }
    wchar_t peek() const { return fold(text_[pos_]); }
    void next() {
        ++pos_;
        skipMarks();
    }

private:
    void skipMarks() {
        while (pos_ < text_.size() && isMark(text_[pos_])) ++pos_;
    }
    std::wstring_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

int compareNaturalString(std::wstring_view a, std::wstring_view b) {
    Reader x(a), y(b);
    while (!x.done() && !y.done()) {
        const wchar_t cx = x.peek(), cy = y.peek();
        if (isDigit(cx) && isDigit(cy)) {
            // Leading zeros do not count; then the longer run is the larger number.
            while (!x.done() && x.peek() == L'0') x.next();
            while (!y.done() && y.peek() == L'0') y.next();
            std::wstring nx, ny;
            while (!x.done() && isDigit(x.peek())) nx += x.peek(), x.next();
            while (!y.done() && isDigit(y.peek())) ny += y.peek(), y.next();
            if (nx.size() != ny.size()) return nx.size() < ny.size() ? -1 : 1;
            if (const int c = nx.compare(ny); c != 0) return c < 0 ? -1 : 1;
            continue;
        }
        if (cx != cy) return cx < cy ? -1 : 1;
        x.next();
        y.next();
    }
    if (x.done() && y.done()) return 0;
    return x.done() ? -1 : 1;
}

}  // namespace System
