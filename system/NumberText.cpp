#include "system/NumberText.h"

#include <stdexcept>

#include "system/Format.h"
#include "system/IniFile.h"

namespace System {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where a number would start: after white space and one sign.
std::size_t numberStart(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i;
}

}  // namespace

// The ini parsers read exactly these prefixes; they only do not say why a text failed. A text that starts
// with a number and still failed held one out of range.
std::int32_t toInt(std::string_view text) {
    std::int32_t value = 0;
    if (IniFile::parseInt(text, value)) return value;
    const std::size_t i = numberStart(text);
    if (i < text.size() && isDigit(text[i])) throw std::out_of_range(kStoiOutOfRange);
    throw std::invalid_argument(kInvalidStoi);
}

double toDouble(std::string_view text) {
    double value = 0.0;
    if (IniFile::parseDouble(text, value)) return value;
    const std::size_t i = numberStart(text);
    const bool number =
        i < text.size() && (isDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && isDigit(text[i + 1])));
    if (number) throw std::out_of_range(kStodOutOfRange);
    throw std::invalid_argument(kInvalidStod);
}

std::wstring formatNumber(double value) {
    std::wstring text = format(L"%f", value);
    if (text.find(L'.') != std::wstring::npos) {
        while (!text.empty() && text.back() == L'0') text.pop_back();
        if (!text.empty() && text.back() == L'.') text.pop_back();
    }
    if (text == L"-0") text = L"0";
    return text;
}

bool readFrameMoveText(std::wstring_view text, std::size_t& leading, bool& frameCount) {
    const auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    leading = 0;
    frameCount = false;
    while (leading < text.size() && isDigit(text[leading])) ++leading;
    if (leading == 0) return false;
    frameCount = leading + 1 == text.size() && text[leading] == L'f';
    if (leading == text.size() || frameCount) return true;
    std::size_t rest = leading;
    if (text[rest] == L'.') ++rest;
    const std::size_t fraction = rest;
    while (rest < text.size() && isDigit(text[rest])) ++rest;
    return rest > fraction && rest == text.size();
}

}  // namespace System
