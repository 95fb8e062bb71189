#pragma once
// The rows of the Etc menu's plug-in information list: the input modules, the output modules, the filter
// plug-ins, the script modules and the common plug-ins, each group in its service's order, each row with
// its group's kind text. A service that does not exist gives no rows. Main thread only.

#include <deque>
#include <string>
#include <vector>

#include "plugin/InputService.h"

namespace Menu {

struct InformationRow {
    std::wstring name;
    std::wstring information;
    std::wstring kind;

    bool operator==(const InformationRow&) const = default;
};

struct ModuleLists {
    std::vector<Plugin::ModuleListEntry> input, output, filter, script, common;
    // The texts of entries whose service hands out copies (the script modules'): the rows point into it.
    std::deque<std::wstring> texts;
};

// The module lists of the services that exist now.
ModuleLists installedModuleLists();
std::vector<InformationRow> pluginInformationRows(const ModuleLists& lists);

}  // namespace Menu
