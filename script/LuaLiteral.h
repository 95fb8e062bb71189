#pragma once
// Values written into a script's variable prefix as one-line Lua literals, so that no item text can end
// its literal early, break the line or carry a NUL that cuts the chunk short.

#include <string>
#include <string_view>

namespace Plugin::LuaLiteral {

// A double-quoted Lua string holding exactly the bytes: backslash, quote, CR, LF, NUL and every other
// control character are escaped (decimal escapes of three digits, so a following digit is not taken in).
std::string quoted(std::string_view bytes);
// As quoted, with every line break (CR LF, a lone CR or LF) handed on as one LF: a script splits the
// lines of a text item on "\n", whichever system wrote them.
std::string quotedLines(std::string_view text);
// A double-quoted string whose author's escapes are kept: only a quote not already escaped, a line break, a
// trailing lone backslash and NUL or other control characters are escaped.
std::string quotedKeepingEscapes(std::string_view text);
// "%f" in the C form for finite numbers; (1/0), (-1/0), (0/0) for the others (the C library's inf and nan
// would read as an undefined variable).
std::string number(double value);
// The number exactly (17 significant digits), for values a script computed rather than an item's value;
// the same forms as number for infinities and NaN.
std::string exactNumber(double value);

}  // namespace Plugin::LuaLiteral
