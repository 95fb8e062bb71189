#pragma once
// The rows of the Etc menu's plug-in information list: the input modules, the output modules, the filter
// plug-ins, the script modules and the common plug-ins, each group in its service's order, each row with
// its group's kind text. A service that does not exist gives no rows. Main thread only.

#include <string>
#include <vector>

#include "plugin/ModuleInfoLists.h"

namespace Menu {

struct InformationRow {
    std::wstring name;
    std::wstring information;
    std::wstring kind;

    bool operator==(const InformationRow&) const = default;
};

// The plug-in host's lists (the script effect files among them are not rows of this list).
using ModuleLists = Plugin::ModuleLists;

// The module lists of the services that exist now, with the script modules of the running script host.
ModuleLists installedModuleLists();
// The lister of the running script host's modules, for the plug-in host's lists (installed by the menus'
// owner while the script host exists).
void addScriptModules(ModuleLists& lists);
std::vector<InformationRow> pluginInformationRows(const ModuleLists& lists);

}  // namespace Menu
