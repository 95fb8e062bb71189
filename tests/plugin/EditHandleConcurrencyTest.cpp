// A plug-in may list the effects from threads of its own, the first time from two at once: both get the
// one list the host builds for the run, script scene changes among the scene changes (also those of a
// sub-folder and those with a label of their own, which are listed under another menu group). The module
// list may be asked for from several threads at once, while the main thread builds it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/InstalledProgramFixture.h"

namespace {

class EditHandleConcurrencyTest : public PluginTesting::InstalledProgramTest {
protected:
    // The edit handle of the one common plug-in the started program loaded, or null.
    EDIT_HANDLE* fixtureHandle() {
        Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
        if (!service || service->plugins().size() != 1) return nullptr;
        using HandleOf = EDIT_HANDLE* (*)();
        return library(service->plugins().front()->library.filePath()).function<HandleOf>("fixture_edit_handle")();
    }
};

struct Listed {
    std::vector<const char16_t*> names;
    std::vector<int> types;
};

void collect(void* param, const char16_t* name, int type, int) {
    auto* listed = static_cast<Listed*>(param);
    listed->names.push_back(name);
    listed->types.push_back(type);
}

TEST_F(EditHandleConcurrencyTest, TheFirstEffectListingFromTwoThreadsGivesBothTheSameList) {
    install("fixture_common.mbx2");
    dir.write("data/Script/wipe.scn2", "--track0:time,0,100,50\n");
    dir.write("data/Script/trans/slide.scn2", "--track0:time,0,100,50\n");
    dir.write("data/Script/labelled.scn2", "--label:切替効果\n--track0:time,0,100,50\n");
    trust += "[wipe.scn2]\r\ntrust=1\r\n[trans\\slide.scn2]\r\ntrust=1\r\n[labelled.scn2]\r\ntrust=1\r\n";
    dir.write("data/module.ini", trust);
    startServices();
    EDIT_HANDLE* handle = fixtureHandle();
    ASSERT_NE(handle, nullptr);
    Listed first, second;
    std::thread a([&] { handle->enum_effect_name(&first, &collect); });
    std::thread b([&] { handle->enum_effect_name(&second, &collect); });
    a.join();
    b.join();
    ASSERT_FALSE(first.names.empty());
    // The same texts, not copies: the names stay valid for the run.
    EXPECT_EQ(first.names, second.names);
    EXPECT_EQ(first.types, second.types);
    for (const int type : first.types) EXPECT_TRUE(type >= 1 && type <= 3) << type;
    std::vector<std::u16string> sceneChanges;
    for (std::size_t i = 0; i < first.names.size(); ++i)
        if (first.types[i] == 3) sceneChanges.emplace_back(first.names[i]);
    EXPECT_NE(std::find(sceneChanges.begin(), sceneChanges.end(), u"シーンチェンジ"), sceneChanges.end());
    const std::pair<const char*, std::u16string> scripts[] = {
        {"in the script folder", u"wipe"}, {"in a sub-folder", u"slide"}, {"with a label", u"labelled"}};
    for (const auto& [where, name] : scripts)
        EXPECT_NE(std::find(sceneChanges.begin(), sceneChanges.end(), name), sceneChanges.end()) << where;
    libraries.clear();
}

struct CommonRows {
    int rounds = 0;
    int common = 0;  // rows of kind 9 with the fixture's information
};

void countCommon(void* param, MODULE_INFO* info) {
    auto* rows = static_cast<CommonRows*>(param);
    if (info->type == 9 && std::u16string(info->information) == u"Fixture registered information") ++rows->common;
}

TEST_F(EditHandleConcurrencyTest, TheModuleListIsGatheredOnSeveralThreadsAtOnce) {
    install("fixture_common.mbx2");
    startServices();
    EDIT_HANDLE* handle = fixtureHandle();
    ASSERT_NE(handle, nullptr);
    const Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
    constexpr int kRounds = 3000;
    std::vector<CommonRows> counted(4);
    std::vector<std::thread> threads;
    for (CommonRows& rows : counted)
        threads.emplace_back([handle, &rows] {
            for (; rows.rounds < kRounds; ++rows.rounds) handle->enum_module_info(&rows, &countCommon);
        });
    // The information dialog's lists on the main thread meanwhile.
    std::size_t mainRows = 0;
    for (int i = 0; i < kRounds; ++i) {
        mainRows += service->getModuleInfoList().size();
        if (const Plugin::FilterPluginService* filters = Plugin::FilterPluginService::instance())
            (void)filters->getModuleInfoList();
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mainRows, static_cast<std::size_t>(kRounds));
    for (const CommonRows& rows : counted) EXPECT_EQ(rows.common, kRounds);
    const std::vector<Plugin::ModuleListEntry> listed = service->getModuleInfoList();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(std::wstring(listed[0].kindText), L"汎用プラグイン");
    libraries.clear();
}

}  // namespace
