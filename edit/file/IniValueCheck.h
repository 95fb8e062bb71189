#pragma once
// Edit::IniValueCheck: range-checked reading of the numbers of project, scene and alias files. A file may
// come from anywhere (another machine, an older program, a damaged disk), so a number that the model
// cannot take (a frame rate of 0, a size of 0 or beyond kMaxFrameSize, a layer beyond kMaxLayer, a float
// that is not finite) is not taken: the value falls back to its default, or the caller skips the line, and
// one WARN line names the value's file, line, section and key. Ill-formed text still fails with the
// conversion's message.
// Thread-compatible: pure functions.

#include <cstdint>

#include "system/IniFile.h"

namespace Edit::IniValueCheck {

// The highest layer index a file may name (10000 layers).
inline constexpr std::int32_t kMaxLayer = 9999;
// The largest frame width or height.
inline constexpr std::int32_t kMaxFrameSize = 16384;
// The highest frame an object may reach; one below the integer limit keeps "end + 1" valid.
inline constexpr std::int32_t kMaxFrame = INT32_MAX - 1;

// "<what> : <file, line, section, key>" at WARN with the place.
void warn(const char* place, const wchar_t* what, const System::IniFile::VALUE& value);

// The integer, or fallback for an empty text; a value outside min .. max gives fallback with a WARN.
std::int32_t intInRange(const System::IniFile::VALUE& value, std::int32_t fallback, std::int32_t min, std::int32_t max,
                        const char* place);
// As intInRange, but an empty text fails as a missing value does ("ini file parameter invalid format").
std::int32_t requiredIntInRange(const System::IniFile::VALUE& value, std::int32_t fallback, std::int32_t min,
                                std::int32_t max, const char* place);
// The float, or fallback for an empty text; a value that is not finite or lies outside min .. max gives
// fallback with a WARN.
float floatInRange(const System::IniFile::VALUE& value, float fallback, float min, float max, const char* place);

}  // namespace Edit::IniValueCheck
