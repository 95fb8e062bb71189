/*
 * Keeps texts in the order they were added, under locale names folded to lower case, and derives
 * the user's locale from the environment in that same form, so that the result of userLocaleName
 * can serve directly as a key for find.
 */
#include "platform/text/TextTypes.h"

#include <cctype>
#include <cstdlib>

namespace Platform::Text {

namespace {
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

void LocalizedStrings::add(std::string locale, std::wstring text) {
    locale = lower(std::move(locale));
    if (find(locale)) return;  // the first text of a locale wins
    items_.emplace_back(std::move(locale), std::move(text));
}

const std::wstring* LocalizedStrings::find(const std::string& locale) const {
    const std::string key = lower(locale);
    for (const auto& [l, t] : items_) {
        if (l == key) return &t;
    }
    return nullptr;
}

std::string userLocaleName() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
        value = nullptr;
    }
    constexpr const char* kUnnamed = "en-us";
    if (!value) return kUnnamed;
    std::string s = value;
    // Cuts off encoding and modifier: "de_DE.UTF-8@euro" becomes "de_DE" here and "de-de" at the
    // end. With neither present, find_first_of gives npos and the whole string stays.
    s = s.substr(0, s.find_first_of(".@"));
    if (s.empty() || s == "C" || s == "POSIX") return kUnnamed;
    for (auto& c : s) c = c == '_' ? '-' : c;
    return lower(s);
}

}  // namespace Platform::Text
