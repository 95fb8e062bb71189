#pragma once
// Edit::IniValueCheck: range-checked reading of the numbers of project, scene and alias files. A file may
// come from anywhere (another machine, an older program, a damaged disk), so a number that the model
// cannot take (a frame rate of 0, a size of 0 or beyond kMaxFrameSize, a layer beyond the timeline's
// last, Edit::LayerObjectManager::kMaxLayer, a float that is not finite) is not taken: the value falls
// back to its default, or the caller skips the line, and one WARN line names the value's file, line,
// section and key. Ill-formed text still fails with the conversion's message. The numbers of a scene are
// bounded as the scene dialog bounds them; a reader that keeps a Report while it reads tells the user of
// every refused value in one box.
// Thread-compatible: pure functions.

#include <cstdint>
#include <string>
#include <vector>

#include "system/IniFile.h"

namespace Edit::IniValueCheck {

// The largest frame width or height.
inline constexpr std::int32_t kMaxFrameSize = 16384;
// The highest frame an object may reach; one below the integer limit keeps "end + 1" valid.
inline constexpr std::int32_t kMaxFrame = INT32_MAX - 1;
// The tallest timeline row in pixels. The timeline places a row by multiplying a count of layers by the
// height; at this height even the last layer's row lies within its int coordinates.
inline constexpr std::int32_t kMaxLayerHeight = 16384;

// The highest audio sampling rate and the frame rates (frames per second) a scene may have, as the scene
// dialog accepts them.
inline constexpr std::int32_t kMaxAudioRate = 3072000;
inline constexpr double kMinFrameRate = 0.001;
inline constexpr double kMaxFrameRate = 1000.0;

// While one lives on a thread, the values refused there are collected into it (a nested one hands what it
// collected to the one outside it when it ends). Main thread readers: one per file read.
class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    bool empty() const { return lines_.empty(); }
    // The box text: the dialog's "値が不正です", then one line per refused value (file, line, section,
    // key and the range it must lie in), at most 10 of them.
    std::wstring text() const;
    // Adds a line to the innermost report of this thread, if any.
    static void add(std::wstring line);

private:
    std::vector<std::wstring> lines_;
    Report* outer_ = nullptr;
};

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
