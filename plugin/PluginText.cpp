/*
 * Converts between UTF-16 and wide text in which one unit holds a whole code point. Surrogate
 * pairs are split on the way out and joined on the way in, and values that are no valid code point
 * become U+FFFD instead of failing.
 */
#include "plugin/PluginText.h"

namespace Plugin {

std::u16string toUtf16(std::wstring_view text) {
    std::u16string out;
    toUtf16(text, out);
    return out;
}

void toUtf16(std::wstring_view text, std::u16string& out) {
    out.clear();
    out.reserve(text.size());
    for (const wchar_t w : text) {
        auto c = static_cast<char32_t>(w);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper ten bits give 0xD83D and its lower ten
            // 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
}

std::wstring fromUtf16(std::u16string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // A high surrogate is joined only with a low one directly after it; otherwise it alone is
        // replaced and the next unit is read afresh.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

std::wstring fromUtf16(const char16_t* text) { return text ? fromUtf16(std::u16string_view(text)) : std::wstring(); }

// A null filter gives an empty string, an empty list a single NUL.
std::wstring fromUtf16Filter(const char16_t* filter) {
    std::wstring out;
    if (!filter) return out;
    for (int guard = 0; *filter && guard < 4096; ++guard) {
        const std::u16string_view part(filter);
        out += fromUtf16(part);
        out.push_back(L'\0');
        filter += part.size() + 1;
    }
    out.push_back(L'\0');
    return out;
}

}  // namespace Plugin
