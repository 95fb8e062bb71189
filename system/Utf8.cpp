/*
 * Converts between UTF-8 and wide text one code point at a time. The decoding side loops over
 * decodeOne, which moves the caller's index past what it consumed; the encoding side passes each
 * wchar_t to encodeOne. Bad input becomes U+FFFD instead of an error, so only decodeOne's flag
 * tells damage from a U+FFFD really present in the text.
 */
#include "system/Utf8.h"

#include <cstring>

#include "platform/os/CodePage.h"

namespace System {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one sequence at text[i]; returns the code point and advances i. Invalid input gives
// U+FFFD and advances past the longest invalid prefix (at least one byte).
char32_t decodeOne(std::string_view text, std::size_t& i, bool& valid) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    valid = true;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    // Smallest code point that needs this length; a lower result is an overlong form, as E0 80 80
    // giving 0.
    char32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, so they fall to the last branch with stray
    // continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        valid = false;
        return kReplacement;
    }
    std::size_t k = i + 1;
    for (int n = 1; n < length; ++n, ++k) {
        if (k >= text.size() || (byte(k) & 0xC0) != 0x80) {
            // The byte that broke the sequence is not consumed: after E2 41 the next call still
            // decodes 41 as "A".
            i = k;
            valid = false;
            return kReplacement;
        }
        // E3 81 82 goes 3, 0xC1, 0x3042.
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    i = k;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        valid = false;
        return kReplacement;
    }
    return cp;
}

void encodeOne(std::string& out, char32_t cp) {
    // Must come before the length is chosen, so that the replacement gets its own three bytes.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::wstring utf8ToWide(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    bool valid = true;
    while (i < text.size()) out += static_cast<wchar_t>(decodeOne(text, i, valid));
    return out;
}

std::wstring utf8ToWide(const char* text) { return text ? utf8ToWide(std::string_view(text)) : std::wstring(); }

std::string wideToUtf8(std::wstring_view text) {
    std::string out;
    // Only a first guess: text of three-byte characters outgrows it and the string reallocates.
    out.reserve(text.size() + text.size() / 2);
    for (wchar_t c : text) encodeOne(out, static_cast<char32_t>(c));
    return out;
}

std::string wideToUtf8(const wchar_t* text) { return text ? wideToUtf8(std::wstring_view(text)) : std::string(); }

std::wstring ansiToWide(std::string_view text) { return utf8ToWide(text); }

std::string toAnsiString(std::wstring_view text) { return wideToUtf8(text); }

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    bool valid = true;
    while (i < text.size()) {
        decodeOne(text, i, valid);
        // Checked after each sequence, because the next decodeOne call sets the flag back to true.
        if (!valid) return false;
    }
    return true;
}

std::wstring legacyTextToWide(std::string_view text) {
    // The whole text is tested, also past a NUL where utf8ToWide stops, so a bad byte there still
    // leads to the code page.
    if (isValidUtf8(text)) return utf8ToWide(text);
    std::wstring wide;
    if (Platform::Os::decodeCodePageReplacing(text, 932, wide)) return wide;
    return ansiToWide(text);
}

}  // namespace System
