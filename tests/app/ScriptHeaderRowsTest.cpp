// The rows a script's header declares, as the program installs them: a script file in the program's script
// folder, an object carrying it in the setting window, and the rows driven through the window's own input.
// The file row's button offers every file; a choice row shows its options in the script's own section of
// the language file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemSelectControls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace {

namespace Ui = Platform::Ui;

class ScriptHeaderRowsTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void writeScript(const std::string& text) { std::ofstream(dir.path() / "script.anm2", std::ios::binary) << text; }

    // A press and release of the left button at the point, as the window system delivers them.
    void press(int x, int y) {
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Move, x, y, Ui::Testing::NoButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Press, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Release, x, y, Ui::Testing::LeftButton, 0);
        Ui::processPendingMessages();
    }
};

TEST_F(ScriptHeaderRowsTest, TheFileRowsButtonOffersEveryFile) {
    writeScript("@行き先\n--file@f:画像\nobj.ox = 0\n");
    runWithWindow([&] {
        ASSERT_EQ(makeSelected(1, L"図形", L"行き先").size(), 1u);
        const auto* file = row<Component::EffectItemFileControl>(L"画像");
        ASSERT_NE(file, nullptr);
        scrollIntoView(*file);
        file = row<Component::EffectItemFileControl>(L"画像");
        Ui::Testing::takeFileDialogs();
        press(centreX(file->nameButton), centreY(file->nameButton));
        const auto dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        ASSERT_EQ(dialogs[0].request.filters.size(), 1u);
        EXPECT_EQ(dialogs[0].request.filters[0].description, L"AllFile (*.*)");
        EXPECT_EQ(dialogs[0].request.filters[0].patterns, std::vector<std::wstring>{L"*.*"});
    });
}

TEST_F(ScriptHeaderRowsTest, AChoiceRowShowsItsOptionsInTheScriptsOwnLanguageSection) {
    writeScript("@行き先\n--select@s:Mode=2,A=1,B=2\nobj.ox = 0\n");
    runWithWindow([&] {
        // The general table names B otherwise: only the script's own section counts for its options.
        const std::filesystem::path languages(System::FileName::expanded(L"%Language%"));
        std::filesystem::create_directories(languages);
        std::ofstream(languages / "test.mbl2", std::ios::binary)
            << "[Effect]\nB=General B\n[行き先]\nMode=Mode\nB=Beta\n";
        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->language = L"test";
        translate->applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        ASSERT_EQ(makeSelected(1, L"図形", L"行き先").size(), 1u);
        const auto* choice = row<Component::EffectItemSelectControl>(L"Mode");
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->field.text, L"Beta");
        translate->language = L"";
        translate->applyLanguage();
    });
    EXPECT_FALSE(Translate::translationActive);
}

}  // namespace
