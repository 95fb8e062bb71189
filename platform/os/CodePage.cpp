#include "platform/os/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace Platform::Os {

bool decodeCodePage(std::string_view bytes, unsigned codePage, std::wstring& out) {
    out.clear();
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("WCHAR_T", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::wstring result(bytes.size() + 1, L'\0');
    char* input = const_cast<char*>(bytes.data());
    std::size_t inputLeft = bytes.size();
    char* output = reinterpret_cast<char*>(result.data());
    std::size_t outputLeft = result.size() * sizeof(wchar_t);
    // Every byte gives at most one character, so the output never runs out.
    const std::size_t converted = iconv(converter, &input, &inputLeft, &output, &outputLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1) || inputLeft != 0) return false;
    result.resize(result.size() - outputLeft / sizeof(wchar_t));
    out = std::move(result);
    return true;
}

}  // namespace Platform::Os
