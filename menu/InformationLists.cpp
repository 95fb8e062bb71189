#include "menu/InformationLists.h"

#include "script/ScriptModuleService.h"
#include "system/Singleton.h"

namespace Menu {

namespace {

void append(std::vector<InformationRow>& rows, const std::vector<Plugin::ModuleListEntry>& list, const wchar_t* kind) {
    for (const Plugin::ModuleListEntry& entry : list)
        rows.push_back({entry.name ? entry.name : L"", entry.information ? entry.information : L"", kind});
}

}  // namespace

ModuleLists installedModuleLists() { return Plugin::installedModuleLists(); }

void addScriptModules(ModuleLists& lists) {
    if (const auto* modules = System::Singleton<Plugin::ScriptModuleService>::instance())
        for (const auto& module : modules->getModuleInfo())
            lists.script.push_back(lists.keep(module.name, module.information, module.kindName, module.kind));
}

std::vector<InformationRow> pluginInformationRows(const ModuleLists& lists) {
    std::vector<InformationRow> rows;
    append(rows, lists.input, L"入力プラグイン");
    append(rows, lists.output, L"出力プラグイン");
    append(rows, lists.filter, L"フィルタプラグイン");
    append(rows, lists.script, L"スクリプトモジュール");
    append(rows, lists.common, L"汎用プラグイン");
    return rows;
}

}  // namespace Menu
