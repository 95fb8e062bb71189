#include "system/TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwctype>

namespace System {

void replaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
    if (from.empty()) return;
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::wstring::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
    }
}

namespace {

// The line terminators that "." of an ECMAScript pattern does not match.
bool isLineTerminator(wchar_t c) { return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029; }

// Finds the next placeholder at or after start, as the pattern \{(.+?)\} would: the leftmost "{" that is
// followed by at least one character and then a "}" with no line terminator in between, ending at the
// first such "}". A hand-written scan, because the library's regular expressions recurse once per
// character and overflow the stack on long texts. Returns false when there is none.
bool findPlaceholder(const std::wstring& text, std::size_t start, std::size_t& open, std::size_t& close) {
    std::size_t i = text.find(L'{', start);
    while (i != std::wstring::npos) {
        if (i + 1 >= text.size()) return false;
        if (isLineTerminator(text[i + 1])) {
            i = text.find(L'{', i + 1);
            continue;
        }
        std::size_t k = i + 2;
        for (; k < text.size() && !isLineTerminator(text[k]); ++k) {
            if (text[k] == L'}') {
                open = i;
                close = k;
                return true;
            }
        }
        // No "}" up to k, so no "{" before k can be closed either: going on after k keeps the scan
        // linear for texts full of unclosed braces.
        if (k >= text.size()) return false;
        i = text.find(L'{', k + 1);
    }
    return false;
}

}  // namespace

void expandPlaceholders(std::wstring& text, const PlaceholderLookup& lookup) {
    // One pass over the text as it was: the values go straight into the result, so a value that looks
    // like a later placeholder (a scene named "{TotalTime}") is shown as it is, not expanded again.
    const std::wstring original = std::move(text);
    text.clear();
    std::size_t open = 0;
    std::size_t close = 0;
    std::size_t start = 0;
    for (; findPlaceholder(original, start, open, close); start = close + 1) {
        text.append(original, start, open - start);
        text += lookup(original.substr(open + 1, close - open - 1));
    }
    text.append(original, start, std::wstring::npos);
}

int hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    return -1;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool equalsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<std::wint_t>(x)) == std::towlower(static_cast<std::wint_t>(y));
    });
}

void trimSpaces(std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    const std::size_t last = text.find_last_not_of(L' ');
    text = text.substr(first, last - first + 1);
}

namespace {

bool isControl(char c) { return static_cast<unsigned char>(c) < 32; }

// Moves to the delimiter or the control character that ends the run.
const char* runEnd(const char* position, char delimiter) {
    while (!isControl(*position) && *position != delimiter) ++position;
    return position;
}

const char* afterRun(const char* end, char delimiter) {
    // Never past the terminating NUL, even when it is given as the delimiter.
    return (*end == delimiter && *end != '\0') ? end + 1 : end;
}

}  // namespace

const char* readToken(std::string& out, const char* position, char delimiter) {
    while (*position == ' ') ++position;
    const char* end = runEnd(position, delimiter);
    const char* last = end;
    while (last > position && last[-1] == ' ') --last;
    out.assign(position, last);
    return afterRun(end, delimiter);
}

const char* readUntil(std::string& out, const char* position, char delimiter) {
    const char* end = runEnd(position, delimiter);
    out.assign(position, end);
    return afterRun(end, delimiter);
}

const char* skipUntil(const char* position, char delimiter) { return afterRun(runEnd(position, delimiter), delimiter); }

namespace {

struct TimeParts {
    const wchar_t* sign;
    std::int64_t hours;
    std::int64_t minutes;
    std::int64_t seconds;
    std::int64_t hundredths;
};

TimeParts splitTime(double t) {
    // Whole seconds are taken in 64 bits and capped, so a huge, infinite or undefined value prints a
    // (cut) number instead of overflowing the conversion.
    constexpr double kLargest = 9.0e15;
    double magnitude = std::fabs(t);
    if (std::isnan(magnitude)) magnitude = 0;
    if (magnitude > kLargest) magnitude = kLargest;
    // A frame's time is a quotient that double holds a hair below its exact value (69 frames at 30 fps are
    // 2.2999999999999998 s): a tolerance far below any frame's spacing keeps its exact hundredth, which
    // truncation would otherwise lose.
    const double hundredthsExact = magnitude * 100;
    const auto total = static_cast<std::int64_t>(hundredthsExact + std::min(hundredthsExact * 1e-13, 1e-6));
    TimeParts parts{};
    parts.sign = t < 0 ? L"-" : L"";
    parts.hours = total / 360000;
    parts.minutes = total / 6000 % 60;
    parts.seconds = total / 100 % 60;
    parts.hundredths = total % 100;
    return parts;
}

void copyToBuffer(wchar_t (&buffer)[16], const std::wstring& text) {
    const std::size_t n = text.size() < 15 ? text.size() : 15;
    text.copy(buffer, n);
    buffer[n] = L'\0';
}

}  // namespace

std::wstring formatTime(double seconds) {
    const TimeParts p = splitTime(seconds);
    return formatLimited(kTimeTextLimit, std::wstring_view(L"%s%02d:%02d:%02d"), p.sign, p.hours, p.minutes, p.seconds);
}

std::wstring formatTimeCentiseconds(double seconds, std::size_t limit) {
    const TimeParts p = splitTime(seconds);
    return formatLimited(limit, std::wstring_view(L"%s%02d:%02d:%02d.%02d"), p.sign, p.hours, p.minutes, p.seconds,
                         p.hundredths);
}

std::wstring formatMinutesCentiseconds(double seconds) {
    const TimeParts p = splitTime(seconds);
    return formatString(L"%s%02d:%02d.%02d", p.sign, p.hours * 60 + p.minutes, p.seconds, p.hundredths);
}

void formatTime(wchar_t (&buffer)[16], double seconds) { copyToBuffer(buffer, formatTime(seconds)); }

void formatTimeCentiseconds(wchar_t (&buffer)[16], double seconds) {
    copyToBuffer(buffer, formatTimeCentiseconds(seconds));
}

namespace {

template <typename String>
std::vector<String> splitAt(const String& text, typename String::value_type separator) {
    std::vector<String> pieces;
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(separator, start)) != String::npos; start = found + 1) {
        pieces.push_back(text.substr(start, found - start));
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

std::vector<std::string> splitComma(const std::string& text) { return splitAt(text, ','); }

std::vector<std::string> split(const std::string& text, char separator) { return splitAt(text, separator); }

std::vector<std::wstring> split(const std::wstring& text, wchar_t separator) { return splitAt(text, separator); }

void trimTrailingZeros(std::string& text) {
    if (text.find('.') == std::string::npos) return;
    if (text.find_first_of("eE") != std::string::npos) return;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
}

}  // namespace System
