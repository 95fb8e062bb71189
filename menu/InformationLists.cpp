#include "menu/InformationLists.h"

#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/OutputService.h"
#include "script/ScriptModuleService.h"
#include "system/Singleton.h"

namespace Menu {

namespace {

void append(std::vector<InformationRow>& rows, const std::vector<Plugin::ModuleListEntry>& list, const wchar_t* kind) {
    for (const Plugin::ModuleListEntry& entry : list)
        rows.push_back({entry.name ? entry.name : L"", entry.information ? entry.information : L"", kind});
}

}  // namespace

ModuleLists installedModuleLists() {
    ModuleLists lists;
    if (const Plugin::InputService* input = Plugin::InputService::instance()) lists.input = input->getModuleInfoList();
    if (const Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance())
        lists.output = output->getModuleInfoList();
    if (const auto* modules = System::Singleton<Plugin::ScriptModuleService>::instance()) {
        for (const auto& module : modules->getModuleInfo()) {
            Plugin::ModuleListEntry entry;
            entry.name = lists.texts.emplace_back(module.name).c_str();
            entry.information = lists.texts.emplace_back(module.information).c_str();
            entry.kind = module.kind;
            lists.script.push_back(entry);
        }
    }
    if (const Plugin::CommonPluginService* common = Plugin::CommonPluginService::instance())
        lists.common = common->getModuleInfoList();
    if (const Plugin::FilterPluginService* filters = Plugin::FilterPluginService::instance())
        lists.filter = filters->getModuleInfoList();
    return lists;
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
