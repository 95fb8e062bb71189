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
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemSelectControls.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItemCheckSection.h"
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

// A per-section check shows the name after its first "::" and edits the flag of the window's section: on
// the end point of an object of three sections (point view) that is the last section, and only on the
// focused object; a press on the row's label toggles it as one step.
TEST_F(ScriptHeaderRowsTest, APerSectionCheckOnTheEndPointEditsTheLastSectionOfTheFocusedObjectOnly) {
    writeScript("@区間\n--checksection@c:光る::区間,false\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(2, L"図形", L"区間");
        ASSERT_EQ(objects.size(), 2u);
        for (const auto& object : objects) {
            Edit::UpdateSection section = edit->beginUpdateSection();
            object->start = 0;
            object->end = 99;
            object->sections = {30, 60};
            for (const auto& effect : object->effects)
                for (Effect::EffectItem* item : effect->items) item->setSectionCount(3);
        }
        const auto flags = [](const Edit::Object& object) {
            return itemOf<Effect::EffectItemCheckSection>(object, L"光る::区間").values;
        };
        window->sectionViewMode = 0;
        window->rebuild();
        window->setCursorFrame(99);
        ASSERT_EQ(window->currentIndex, 3);
        auto* check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->label.text, L"区間");
        EXPECT_EQ(check->sectionIndex(), 2);
        EXPECT_FALSE(check->check.isChecked);

        scrollIntoView(*check);
        check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        press(centreX(check->label), centreY(check->label));
        EXPECT_EQ(flags(*objects[0]), (std::vector<bool>{false, false, true}));
        EXPECT_EQ(flags(*objects[1]), (std::vector<bool>{false, false, false})) << "only the focused object";
        check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->check.isChecked);

        // Another section shows its own flag.
        window->setCursorFrame(10);
        EXPECT_EQ(check->sectionIndex(), 0);
        EXPECT_FALSE(check->check.isChecked);

        undo->undo();
        EXPECT_EQ(flags(*objects[0]), (std::vector<bool>{false, false, false}));
    });
}

}  // namespace
