/*
 * Turns module lists into text rows for display. addScriptModules appends the script host's
 * modules to a set of lists, and pluginInformationRows flattens a set into rows that own their
 * strings.
 */
#include "menu/InformationLists.h"

#include "plugin/ModuleService.h"
#include "script/ScriptModuleService.h"
#include "system/Singleton.h"

namespace Menu {

namespace {

// The group's kind is the module-kind name, in the loaded language when there is one.
void append(std::vector<InformationRow>& rows, const std::vector<Plugin::ModuleListEntry>& list,
            std::int32_t kindNumber) {
    const std::wstring kind = Plugin::moduleKindName(kindNumber);
    // A null name or information becomes empty text, because a wstring must not be built from a
    // null pointer.
    for (const Plugin::ModuleListEntry& entry : list)
        rows.push_back({entry.name ? entry.name : L"", entry.information ? entry.information : L"", kind});
}

}  // namespace

ModuleLists installedModuleLists() { return Plugin::installedModuleLists(); }

void addScriptModules(ModuleLists& lists) {
    // Without the script module service the lists stay unchanged.
    if (const auto* modules = System::Singleton<Plugin::ScriptModuleService>::instance())
        for (const auto& module : modules->getModuleInfo())
            lists.script.push_back(lists.keep(module.name, module.information, module.kindName, module.kind));
}

std::vector<InformationRow> pluginInformationRows(const ModuleLists& lists) {
    std::vector<InformationRow> rows;
    // The order of these calls sets the row order; the numbers only choose the kind text, so 5 may
    // follow 8.
    append(rows, lists.input, 6);
    append(rows, lists.output, 7);
    append(rows, lists.filter, 8);
    append(rows, lists.script, 5);
    append(rows, lists.common, 9);
    return rows;
}

}  // namespace Menu
