#pragma once
// Numbers and decimal text. Text to numbers as std::stoi and std::stod read it: leading white space, one sign, the
// longest number that follows (anything after it is ignored), in the C locale whatever the process locale is. A failure
// throws the standard conversion error with the text the program reports for it, the same on every standard library:
// std::invalid_argument "invalid stoi argument" / "invalid stod argument" for text that does not start with a number,
// std::out_of_range "stoi argument out of range" / "stod argument out of range" for a number the type cannot hold. Any
// thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace System {

inline constexpr const char* kInvalidStoi = "invalid stoi argument";
inline constexpr const char* kStoiOutOfRange = "stoi argument out of range";
inline constexpr const char* kInvalidStod = "invalid stod argument";
inline constexpr const char* kStodOutOfRange = "stod argument out of range";

std::int32_t toInt(std::string_view text);
double toDouble(std::string_view text);

// A number as the menus, tips and dialogs show it: "%f" without trailing zeros and without a trailing
// decimal point, and never "-0" (2.5 "2.5", 3.0 "3", -0.0000001 "0"). Locale-independent.
std::wstring formatNumber(double value);

// A custom frame move: digits alone (seconds), followed by "f" (frames), or followed by more digits with an
// optional point between them (seconds). On success leading is the count of the first digits and frameCount
// whether the "f" form was given. Read by hand, with no recursion, whatever the length of the text.
bool readFrameMoveText(std::wstring_view text, std::size_t& leading, bool& frameCount);

}  // namespace System
