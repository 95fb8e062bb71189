#include "effect/MenuDefineBase.h"

#include <string_view>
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
    storedLabel = registration_.document && registration_.document->hasSection(section) &&
                  registration_.document->getSection(section).contains(label.name);
    System::Config::load(group, registration_.document);
}

std::vector<std::wstring> MenuDefineBase::labelPath() const {
    std::vector<std::wstring> path;
    const std::wstring_view text = label.value();
    if (text.empty()) return path;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(L'\\', begin);
        if (end == std::wstring_view::npos || path.size() + 1 == kMaxLabelDepth) {
            path.emplace_back(text.substr(begin));
            return path;
        }
        path.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

}  // namespace Menu
