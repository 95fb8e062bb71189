#include "platform/os/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace Platform::Os {

namespace {

// Converts bytes into out; a byte that starts no valid character is either a failure (strict) or one
// U+FFFD, after which the conversion goes on with the next byte.
bool decode(std::string_view bytes, unsigned codePage, std::wstring& out, bool strict) {
    out.clear();
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("WCHAR_T", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    // Every byte gives at most one character, so the output never runs out.
    std::wstring result(bytes.size() + 1, L'\0');
    char* input = const_cast<char*>(bytes.data());
    std::size_t inputLeft = bytes.size();
    char* output = reinterpret_cast<char*>(result.data());
    std::size_t outputLeft = result.size() * sizeof(wchar_t);
    bool failed = false;
    while (inputLeft > 0) {
        if (iconv(converter, &input, &inputLeft, &output, &outputLeft) != static_cast<std::size_t>(-1)) break;
        if (strict || (errno != EILSEQ && errno != EINVAL)) {
            failed = true;
            break;
        }
        // The bad byte (or a character cut off at the end) stands as one replacement character.
        *reinterpret_cast<wchar_t*>(output) = L'\uFFFD';
        output += sizeof(wchar_t);
        outputLeft -= sizeof(wchar_t);
        ++input;
        --inputLeft;
    }
    iconv_close(converter);
    if (failed || inputLeft != 0) return false;
    result.resize(result.size() - outputLeft / sizeof(wchar_t));
    out = std::move(result);
    return true;
}

}  // namespace

bool decodeCodePage(std::string_view bytes, unsigned codePage, std::wstring& out) {
    return decode(bytes, codePage, out, true);
}

bool decodeCodePageReplacing(std::string_view bytes, unsigned codePage, std::wstring& out) {
    return decode(bytes, codePage, out, false);
}

}  // namespace Platform::Os
