// The installed program's スクリプト情報 item of the Etc menu: the script service hands the opener over, so
// the item is enabled, and choosing it shows the script information list of %Script%; it goes with the
// service.
#include "ProgramFixture.h"
#include "menu/SettingDialogs.h"
#include "window/dialog/DialogItemListView.h"

namespace {

using namespace AppTest;
namespace Ui = Platform::Ui;

TEST_F(ProgramLifecycleTest, TheScriptInformationItemOpensTheScriptList) {
    bool installed = false;
    std::wstring shownTitle;
    Probe::begin = [&] {
        const Menu::SettingDialogOpener* opener = Menu::findSettingDialogOpener(L"スクリプト情報");
        installed = opener != nullptr;
        if (opener) {
            Ui::Testing::scriptDialogAnswer([&shownTitle](Ui::ControlHandle dialog) {
                shownTitle = Ui::dialogTitle(dialog);
                Ui::Testing::closeDialog(dialog);
            });
            (*opener)(L"スクリプト情報");
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(installed);
    EXPECT_EQ(shownTitle, L"スクリプト情報");
    EXPECT_EQ(Menu::findSettingDialogOpener(L"スクリプト情報"), nullptr);
    EXPECT_TRUE(everyServiceReleased());
}

// Chosen from the menu bar, the list holds the trusted scripts of %Script% and of its sub-folders, filters
// first, then objects, then modes, each with its information and kind; the default files beside the
// program and the scene changes are not listed.
TEST_F(ProgramLifecycleTest, TheScriptListShowsTheScriptsOfTheScriptFolderOnly) {
    for (const char* name : {"script.obj2", "script.anm2", "script.cam2", "script.scn2", "script.tra2"})
        std::filesystem::copy_file(::Test::appFolder() / name, dir.path() / name);
    dir.write("data/Script/mine.anm2", "--information:揺らす\nx=1\n");
    dir.write("data/Script/cut.scn2", "x=1\n");
    dir.write("data/Script/ease.tra2", "return 1\n");
    dir.write("data/Script/tools/box.obj2", "x=1\n");
    dir.write("data/module.ini",
              "[mine.anm2]\r\ntrust=1\r\n[cut.scn2]\r\ntrust=1\r\n[ease.tra2]\r\ntrust=1\r\n"
              "[tools\\box.obj2]\r\ntrust=1\r\n");
    std::vector<std::wstring> rows;
    bool registered = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        const Effect::EffectService* registry = Effect::EffectService::instance();
        registered = registry && registry->effects.contains(L"mine") && registry->effects.contains(L"cut") &&
                     registry->effects.contains(L"揺らぎ");
        Ui::Testing::scriptDialogAnswer([&rows](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(control) != Ui::ControlKind::ListView) continue;
                for (int row = 0; row < Ui::listRowCount(control); ++row) {
                    auto* item =
                        reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(Ui::listRowParam(control, row));
                    rows.push_back(std::wstring(item->getText(0)) + L"|" + item->getText(1) + L"|" + item->getText(2));
                }
            }
            Ui::Testing::closeDialog(dialog);
        });
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, barItemId(mainWindow, L"スクリプト情報")));
        Ui::processPendingMessages();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(registered);
    EXPECT_EQ(rows,
              (std::vector<std::wstring>{L"mine|揺らす|フィルタ効果", L"box||オブジェクト", L"ease||トラックバー"}));
    EXPECT_TRUE(everyServiceReleased());
}

// With a language loaded the kind column speaks it; a camera script of %Script% has its own kind, listed
// after the objects and before the modes.
TEST_F(ProgramLifecycleTest, TheScriptListNamesItsKindsInTheLoadedLanguage) {
    dir.write("data/mobrix2.ini", "[Translate]\nLanguage=test\n");
    dir.write("data/Language/test.mbl2",
              "[Dialog]\nフィルタ効果=Filter\nオブジェクト=Object\nカメラ効果=Camera\nトラックバー=Mode\n");
    dir.write("data/Script/mine.anm2", "--information:揺らす\nx=1\n");
    dir.write("data/Script/eye.cam2", "x=1\n");
    dir.write("data/Script/box.obj2", "x=1\n");
    dir.write("data/Script/ease.tra2", "return 1\n");
    dir.write("data/module.ini",
              "[mine.anm2]\r\ntrust=1\r\n[eye.cam2]\r\ntrust=1\r\n[box.obj2]\r\ntrust=1\r\n[ease.tra2]\r\ntrust=1\r\n");
    std::vector<std::wstring> rows;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Ui::Testing::scriptDialogAnswer([&rows](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(control) != Ui::ControlKind::ListView) continue;
                for (int row = 0; row < Ui::listRowCount(control); ++row) {
                    auto* item =
                        reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(Ui::listRowParam(control, row));
                    rows.push_back(std::wstring(item->getText(0)) + L"|" + item->getText(2));
                }
            }
            Ui::Testing::closeDialog(dialog);
        });
        EXPECT_TRUE(Ui::Testing::chooseMenuBarItem(mainWindow, barItemId(mainWindow, L"スクリプト情報")));
        Ui::processPendingMessages();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"mine|Filter", L"box|Object", L"eye|Camera", L"ease|Mode"}));
    EXPECT_TRUE(everyServiceReleased());
}

}  // namespace
