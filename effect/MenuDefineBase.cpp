#include "effect/MenuDefineBase.h"

#include <utility>

#include "system/IniFile.h"
#include "system/Utf8.h"

namespace Menu {

MenuDefineBase::MenuDefineBase(const char* prefix, const std::wstring& name, std::uint32_t orderDefault,
                               std::wstring labelDefault, bool visibleByDefault)
    : label(group, "label", std::move(labelDefault)),
      order(group, "order", static_cast<std::int32_t>(orderDefault)),
      hide(group, "hide", visibleByDefault ? 0 : 1),
      registration_(group) {
    // The group was bound without a name (nothing loaded); now it gets the entry's section and reads it.
    section = std::string(prefix) + "." + System::wideToUtf8(name);
    group.setName(section);
    storedSection = registration_.document && registration_.document->hasSection(section);
    System::Config::load(group, registration_.document);
}

std::vector<std::wstring> MenuDefineBase::labelPath() const {
    std::vector<std::wstring> path;
    const std::wstring& text = label.value();
    if (text.empty()) return path;
    std::wstring part;
    for (const wchar_t c : text) {
        if (c == L'\\') {
            path.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    path.push_back(std::move(part));
    return path;
}

}  // namespace Menu
