/*
 * Converts between decimal frame rates and integer pairs, trying the settings table first and
 * arithmetic second. Both directions read the table's values through parseRate and pass over
 * entries that do not parse.
 */
#include "edit/FrameRate.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "system/SettingService.h"
#include "system/Singleton.h"

namespace Edit {

namespace {

// "rate/scale" or "rate" (scale 1); nothing when a part does not parse.
std::optional<FrameRate> parseRate(std::string_view text) {
    FrameRate result;
    const std::size_t slash = text.find('/');
    if (!System::IniFile::parseInt(text.substr(0, slash), result.rate)) return std::nullopt;
    result.scale = 1;
    if (slash != std::string_view::npos) {
        std::string_view rest = text.substr(slash + 1);
        // Text from a second slash on is ignored: "30000/1001/5" reads as 30000 over 1001.
        rest = rest.substr(0, rest.find('/'));
        if (!System::IniFile::parseInt(rest, result.scale)) return std::nullopt;
    }
    return result;
}

}  // namespace

System::IniFile::SectionRef FrameRate::table() {
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return {};
    return settings->system.system.getSection(settings->system.frameRate.name);
}

FrameRate FrameRate::fromFps(double fps) { return fromFps(fps, table()); }

FrameRate FrameRate::fromFps(double fps, const System::IniFile::SectionRef& entries) {
    // The first entry with an equal key and a readable value wins.
    for (const auto& entry : entries) {
        double key = 0.0;
        if (!System::IniFile::parseDouble(entry.key, key) || key != fps) continue;
        if (const auto rate = parseRate(entry.value.text.view())) return *rate;
    }
    FrameRate result;
    result.scale = 1000000;
    // 3000 fps would need 3000000000, so it ends as 2147483647 over 1000000, about 2147.48 fps.
    const double scaled = std::round(fps * 1000000.0);
    // A rate that does not fit the pair is kept at its limit rather than wrapping.
    if (std::isnan(scaled))
        result.rate = 0;
    else if (scaled >= 2147483647.0)
        result.rate = 2147483647;
    else if (scaled <= -2147483648.0)
        result.rate = -2147483647 - 1;
    else
        result.rate = static_cast<std::int32_t>(scaled);
    // 23.976 starts as 23976000 over 1000000 and stops at 23976 over 1000; 30 ends as 30 over 1,
    // where the scale test stops it.
    while (result.scale > 1 && result.rate % 10 == 0) {
        result.rate /= 10;
        result.scale /= 10;
    }
    return result;
}

double FrameRate::toFps(std::int32_t rate, std::int32_t scale) { return toFps(rate, scale, table()); }

double FrameRate::toFps(std::int32_t rate, std::int32_t scale, const System::IniFile::SectionRef& entries) {
    for (const auto& entry : entries) {
        const auto pair = parseRate(entry.value.text.view());
        // Pairs are compared unreduced: 60000/2002 does not match an entry of 30000/1001 and falls
        // through to the division.
        if (!pair || pair->rate != rate || pair->scale != scale) continue;
        double key = 0.0;
        if (System::IniFile::parseDouble(entry.key, key)) return key;
    }
    return static_cast<double>(rate) / static_cast<double>(scale);
}

}  // namespace Edit
