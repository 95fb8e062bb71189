#pragma once
// Edit::FrameRate: a frame rate as an exact pair, frames per second = rate / scale, and its conversion
// from and to a decimal frames-per-second number. The named rates of the section FrameRate of system.conf
// ("29.97=30000/1001" and the like) map both ways; other numbers convert arithmetically.
// Main thread only (it reads the settings documents).

#include <cstdint>

#include "system/IniFile.h"

namespace Edit {

struct FrameRate {
    std::int32_t rate = 30;
    std::int32_t scale = 1;

    // The table entry whose key equals fps, else rate = fps x 1000000 rounded (halves away from zero) over
    // scale 1000000, both divided by 10 while scale > 1 and rate is a multiple of 10.
    static FrameRate fromFps(double fps);
    static FrameRate fromFps(double fps, const System::IniFile::SectionRef& table);
    // The key of the table entry for exactly rate/scale, else rate / scale.
    static double toFps(std::int32_t rate, std::int32_t scale);
    static double toFps(std::int32_t rate, std::int32_t scale, const System::IniFile::SectionRef& table);

    // The FrameRate section of the system settings, or an empty section while there is no settings service.
    static System::IniFile::SectionRef table();
};

}  // namespace Edit
