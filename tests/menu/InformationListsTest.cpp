// The plug-in information list's rows: groups in their fixed order, each in its service's order, with the
// group's kind text; an empty source gives no rows.

#include <gtest/gtest.h>

#include "menu/InformationLists.h"

namespace {

Plugin::ModuleListEntry entry(const wchar_t* name, const wchar_t* information = L"info") {
    Plugin::ModuleListEntry e;
    e.name = name;
    e.information = information;
    return e;
}

TEST(InformationLists, InputModulesComeFirstAndCommonPluginsLast) {
    Menu::ModuleLists lists;
    lists.common = {entry(L"c1")};
    lists.script = {entry(L"s1")};
    lists.input = {entry(L"i1"), entry(L"i2", nullptr)};
    lists.output = {entry(L"o1")};
    const std::vector<Menu::InformationRow> expected = {
        {L"i1", L"info", L"入力プラグイン"}, {L"i2", L"", L"入力プラグイン"},
        {L"o1", L"info", L"出力プラグイン"}, {L"s1", L"info", L"スクリプトモジュール"},
        {L"c1", L"info", L"汎用プラグイン"},
    };
    EXPECT_EQ(Menu::pluginInformationRows(lists), expected);
    EXPECT_TRUE(Menu::pluginInformationRows({}).empty());
}

}  // namespace
