#pragma once
// Plugin::ModuleLists: the module lists of the services that exist now, gathered in one place for the
// plug-in information list of the Etc menu and for a plug-in's enum_module_info: the input readers, the
// output writers, the filter plug-ins, the script modules, the common plug-ins and the script effect files
// of %Script%. The script modules come from the script host through a lister its owner installs (the
// plug-in host cannot reach the script engine); without one there are none.
//
// Threads: the lists do not change after start-up, so they may be gathered on any thread once it is over;
// the lister is installed and removed on the main thread while no plug-in runs.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "plugin/InputService.h"

namespace Plugin {

struct ModuleLists {
    std::vector<ModuleListEntry> input, output, filter, script, common, scriptFiles;
    // The texts of entries whose owners hand out copies (script modules, script files): rows point here.
    std::deque<std::wstring> texts;

    // A row whose texts are kept here.
    ModuleListEntry keep(const std::wstring& name, const std::wstring& information, const std::wstring& kindText,
                         std::int32_t kind);
    // Every row in the order enum_module_info reports them: input, output, filter, script modules, common
    // plug-ins, script effect files.
    std::vector<ModuleListEntry> inReportOrder() const;
};

// Adds the script modules' rows to the lists (with ModuleLists::keep).
using ScriptModuleLister = std::function<void(ModuleLists& lists)>;
void setScriptModuleLister(ScriptModuleLister lister);

ModuleLists installedModuleLists();

}  // namespace Plugin
