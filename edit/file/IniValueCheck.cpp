#include "edit/file/IniValueCheck.h"

#include <cmath>

#include "system/Log.h"

namespace Edit::IniValueCheck {

void warn(const char* place, const wchar_t* what, const System::IniFile::VALUE& value) {
    System::Log::warn(place, L"%s : %s", what, value.describe());
}

namespace {

std::int32_t checked(std::int32_t number, const System::IniFile::VALUE& value, std::int32_t fallback, std::int32_t min,
                     std::int32_t max, const char* place) {
    if (number >= min && number <= max) return number;
    warn(place, L"value out of range, default used", value);
    return fallback;
}

}  // namespace

std::int32_t intInRange(const System::IniFile::VALUE& value, std::int32_t fallback, std::int32_t min, std::int32_t max,
                        const char* place) {
    if (value.text.empty()) return fallback;
    return checked(value.toInt(fallback), value, fallback, min, max, place);
}

std::int32_t requiredIntInRange(const System::IniFile::VALUE& value, std::int32_t fallback, std::int32_t min,
                                std::int32_t max, const char* place) {
    return checked(value.toInt(), value, fallback, min, max, place);
}

float floatInRange(const System::IniFile::VALUE& value, float fallback, float min, float max, const char* place) {
    if (value.text.empty()) return fallback;
    const float number = value.toFloat();
    if (std::isfinite(number) && number >= min && number <= max) return number;
    warn(place, L"value out of range, default used", value);
    return fallback;
}

}  // namespace Edit::IniValueCheck
