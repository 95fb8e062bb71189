#pragma once
// Text in a Windows code page (932 for the Shift-JIS files of Japanese systems) to wide text, through
// iconv. Thread-safe.

#include <string>
#include <string_view>

namespace Platform::Os {

// Strict: false (and out empty) when the bytes are not valid in the code page or it is not available.
bool decodeCodePage(std::string_view bytes, unsigned codePage, std::wstring& out);

// As the system's conversion of a code page does: a byte that starts no valid character becomes U+FFFD
// and the text goes on after it, so one damaged byte costs one character. False (and out empty) only when
// the code page is not available.
bool decodeCodePageReplacing(std::string_view bytes, unsigned codePage, std::wstring& out);

}  // namespace Platform::Os
