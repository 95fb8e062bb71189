/*
 * Gathers one snapshot of module rows by asking each service that exists, then the installed
 * lister, then the script effect files. Rows hold bare text pointers, either into their owner or
 * into the snapshot's own texts, so both must outlive them.
 */
#include "plugin/ModuleInfoLists.h"

#include <utility>

#include "effect/EffectService.h"
#include "effects/ScriptRegistration.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/OutputService.h"
#include "system/Singleton.h"

namespace Plugin {

namespace {

ScriptModuleLister& lister() {
    static ScriptModuleLister installed;
    return installed;
}

}  // namespace

// A deque leaves its elements in place when it grows at the end, so earlier c_str() pointers stay
// valid; a vector would move short strings and break them.
ModuleListEntry ModuleLists::keep(const std::wstring& name, const std::wstring& information,
                                  const std::wstring& kindText, std::int32_t kind) {
    ModuleListEntry entry;
    entry.name = texts.emplace_back(name).c_str();
    entry.information = texts.emplace_back(information).c_str();
    entry.kindText = texts.emplace_back(kindText).c_str();
    entry.kind = kind;
    return entry;
}

// The rows are copied but their texts are not: the result must not outlive this object.
std::vector<ModuleListEntry> ModuleLists::inReportOrder() const {
    std::vector<ModuleListEntry> all;
    for (const std::vector<ModuleListEntry>* list : {&input, &output, &filter, &script, &common, &scriptFiles})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

// An empty function removes the lister.
void setScriptModuleLister(ScriptModuleLister installed) { lister() = std::move(installed); }

ModuleLists installedModuleLists() {
    ModuleLists lists;
    if (const InputService* input = InputService::instance()) lists.input = input->getModuleInfoList();
    if (const OutputService* output = System::Singleton<OutputService>::instance())
        lists.output = output->getModuleInfoList();
    if (const FilterPluginService* filters = FilterPluginService::instance())
        lists.filter = filters->getModuleInfoList();
    // Calling an empty std::function throws, hence the test; the lister adds its rows straight to
    // this snapshot.
    if (lister()) lister()(lists);
    if (const CommonPluginService* common = CommonPluginService::instance()) lists.common = common->getModuleInfoList();
    if (const Effect::EffectService* registry = Effect::EffectService::instance())
        for (const Effect::ScriptRegistration::ScriptFileInfo& file :
             Effect::ScriptRegistration::getScriptEffectFiles(*registry))
            lists.scriptFiles.push_back(lists.keep(file.name, file.information, file.kindText, file.kind));
    return lists;
}

}  // namespace Plugin
