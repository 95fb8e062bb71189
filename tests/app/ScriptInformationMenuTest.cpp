// The installed program's スクリプト情報 item of the Etc menu: the script service hands the opener over, so
// the item is enabled, and choosing it shows the script information list; it goes with the service.
#include "ProgramFixture.h"
#include "menu/SettingDialogs.h"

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
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(installed);
    EXPECT_EQ(shownTitle, L"スクリプト情報");
    EXPECT_EQ(Menu::findSettingDialogOpener(L"スクリプト情報"), nullptr);
    EXPECT_TRUE(everyServiceReleased());
}

}  // namespace
