/*
 * Checks numbers read from INI values against a range, substitutes the fallback for a bad one, and
 * logs it. The same finding goes to the innermost Report alive on the calling thread, if there is
 * one. Reports nest like scopes: each remembers the one before it and hands its lines over when it
 * ends.
 */
#include "edit/file/IniValueCheck.h"

#include <cmath>

#include "system/Log.h"

namespace Edit::IniValueCheck {

namespace {

// One chain per thread, so a check never adds lines to another thread's report.
thread_local Report* innermost = nullptr;

}  // namespace

Report::Report() : outer_(innermost) { innermost = this; }

// Reports must end in reverse order of creation, since this puts the saved outer one back as the
// current one.
Report::~Report() {
    innermost = outer_;
    if (outer_)
        for (std::wstring& line : lines_) outer_->lines_.push_back(std::move(line));
}

// Shows ten lines at most: with 11 collected, the first ten appear, followed by "...".
std::wstring Report::text() const {
    constexpr std::size_t kShown = 10;
    std::wstring text = L"値が不正です\n";
    for (std::size_t i = 0; i < lines_.size() && i < kShown; ++i) text += L"\n" + lines_[i];
    if (lines_.size() > kShown) text += L"\n...";
    return text;
}

void Report::add(std::wstring line) {
    if (innermost) innermost->lines_.push_back(std::move(line));
}

void warn(const char* place, const wchar_t* what, const System::IniFile::VALUE& value) {
    const std::wstring where = value.describe();
    System::Log::warn(place, L"%s : %s", what, where);
    Report::add(where + L" value=" + value.toString(L"") + L" : " + what);
}

namespace {

// Both limits are allowed values; the fallback is returned without being checked itself.
std::int32_t checked(std::int32_t number, const System::IniFile::VALUE& value, std::int32_t fallback, std::int32_t min,
                     std::int32_t max, const char* place) {
    if (number >= min && number <= max) return number;
    const std::wstring where = value.describe();
    System::Log::warn(place, L"%s : %s", L"value out of range, default used", where);
    Report::add(where + L" value=" + value.toString(L"") + L" (" + std::to_wstring(min) + L" - " +
                std::to_wstring(max) + L")");
    return fallback;
}

}  // namespace

// An empty value counts as not given and yields the fallback with no log entry or report line.
std::int32_t intInRange(const System::IniFile::VALUE& value, std::int32_t fallback, std::int32_t min, std::int32_t max,
                        const char* place) {
    if (value.text.empty()) return fallback;
    return checked(value.toInt(fallback), value, fallback, min, max, place);
}

// Has no early exit for empty text, so whatever toInt() gives for it must pass the range too.
std::int32_t requiredIntInRange(const System::IniFile::VALUE& value, std::int32_t fallback, std::int32_t min,
                                std::int32_t max, const char* place) {
    return checked(value.toInt(), value, fallback, min, max, place);
}

float floatInRange(const System::IniFile::VALUE& value, float fallback, float min, float max, const char* place) {
    const float number = value.toFloat(fallback);
    // NaN and infinities are refused even if a limit is itself infinite.
    if (std::isfinite(number) && number >= min && number <= max) return number;
    warn(place, L"value out of range, default used", value);
    return fallback;
}

}  // namespace Edit::IniValueCheck
