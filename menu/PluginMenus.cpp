/*
 * Keeps the plug-ins' menu registrations in one static object and splits edit menu names.
 */
#include "menu/PluginMenus.h"

namespace Menu {

namespace {

PluginMenus& installed() {
    static PluginMenus menus;
    return menus;
}

}  // namespace

void setPluginMenus(PluginMenus menus) { installed() = std::move(menus); }

const PluginMenus& pluginMenus() { return installed(); }

std::pair<std::wstring, std::wstring> splitPluginMenuName(const std::wstring& name) {
    // "A\B\C" gives "A" and "B\C"; "\A" and "A\" stay whole. Writing i + 1 < size avoids size - 1,
    // which would wrap for an empty name.
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == L'\\') return {name.substr(0, i), name.substr(i + 1)};
    }
    return {std::wstring(), name};
}

}  // namespace Menu
