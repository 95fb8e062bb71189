#pragma once
// The menus that common plug-ins register while they initialise: import and export menus (File menu),
// edit menus (Edit menu, "プラグイン") and configuration menus (Setting menu, "プラグイン設定"). The plug-in
// host hands its registrations over here; until then there are none, and the sub-menus that would list
// them are not made. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Menu {

// One kind of registration: the names in registration order, and the call of entry i.
struct PluginMenuList {
    std::function<std::vector<std::wstring>()> names;
    std::function<void(std::uint32_t index)> call;

    std::vector<std::wstring> list() const { return names ? names() : std::vector<std::wstring>(); }
};

struct PluginMenus {
    PluginMenuList importMenus;
    PluginMenuList exportMenus;
    PluginMenuList editMenus;
    PluginMenuList configMenus;
};

// Installs the plug-in host's registrations (an empty set: none); the menus read them at their next build.
void setPluginMenus(PluginMenus menus);
const PluginMenus& pluginMenus();

// An edit menu's place: a name whose first backslash that is neither its first nor its last character
// splits it into a group (the sub-menu) and the item's label; any other name is a plain item (empty group).
std::pair<std::wstring, std::wstring> splitPluginMenuName(const std::wstring& name);

}  // namespace Menu
