// The plug-in information list's rows: groups in their fixed order, each in its service's order, with the
// group's kind text; an empty source gives no rows.

#include <gtest/gtest.h>

#include "menu/InformationLists.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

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

// With a language loaded the kind column reads the Dialog table's names of the module kinds; a kind the
// language leaves out stays as it is.
TEST(InformationLists, KindsAreShownInTheLoadedLanguage) {
    ::Test::TempDir languages;
    languages.write("test.mbl2",
                    "[Dialog]\n入力プラグイン=Input plug-in\nスクリプトモジュール=Script module\n"
                    "[Name]\n出力プラグイン=Not this table\n");
    const std::wstring previous = System::FileName::getVariable(L"%Language%");
    System::FileName::setVariable(L"%Language%", languages.path().wstring());
    std::vector<Menu::InformationRow> rows;
    {
        System::Config::DocumentReference document;
        document.get().findOrAddValue("Translate", "Language").text = "test";
        System::Singleton<Translate::TranslateService> translate;
        ASSERT_TRUE(Translate::translationActive);
        Menu::ModuleLists lists;
        lists.input = {entry(L"i1")};
        lists.output = {entry(L"o1")};
        lists.script = {entry(L"s1")};
        rows = Menu::pluginInformationRows(lists);
    }
    System::FileName::setVariable(L"%Language%", previous);
    Translate::translationActive = false;
    const std::vector<Menu::InformationRow> expected = {
        {L"i1", L"info", L"Input plug-in"}, {L"o1", L"info", L"出力プラグイン"}, {L"s1", L"info", L"Script module"}};
    EXPECT_EQ(rows, expected);
}

}  // namespace
