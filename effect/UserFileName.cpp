/*
 * Checks run from the whole name down to its single characters and stop at the first failure, so a
 * caller gets one reason or an empty string, which message() then wraps for display.
 */
#include "effect/UserFileName.h"

#include "system/Format.h"

namespace Effect {

std::wstring UserFileName::problem(const std::wstring& name, bool allowPoint) {
    if (name.empty()) return L"The name is empty.";
    if (name.find(L"..") != std::wstring::npos) return L"The name may not contain \"..\".";
    if (name.front() == L'.' || name.back() == L'.') return L"The name may not begin or end with a point (\".\").";
    for (const wchar_t c : name) {
        if (c == L'/' || c == L'\\') return L"The name may not contain a path separator (\"/\" or \"\\\").";
        if (c < 0x20 || c == 0x7F) return L"The name may not contain control characters.";
        if (std::wstring_view(L":*?\"<>|").find(c) != std::wstring_view::npos)
            return L"The name may not contain any of the characters : * ? \" < > |.";
        // Reached just by inner points such as "a.b"; one at either end was refused above.
        if (!allowPoint && c == L'.') return L"The name may not contain a point (\".\").";
    }
    return {};
}

std::wstring UserFileName::message(const wchar_t* what, const std::wstring& name, const std::wstring& problem) {
    return System::format(L"Invalid %s. [%s]\n\n%s", what, name, problem);
}

}  // namespace Effect
