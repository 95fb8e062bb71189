// The scene list's rows as the program draws them with the shipped style.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PanelProgramFixture.h"
#include "component/SceneListComponent.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ObjectCommands.h"
#include "system/FileName.h"
#include "system/Utf8.h"
#include "window/WindowFooter.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"

namespace {

namespace Ui = Platform::Ui;
using Ui::Testing::MouseEventKind;

class SceneListPanelTest : public PanelTest::PanelProgram<Component::SceneListComponent> {
protected:
    Window::ControlRect rowRect(std::size_t i) { return panel->list.rows.at(i)->control->controlRect; }
};

// The scene on display is marked whatever else holds the row; the others show idle, hover and press,
// and the rest of the row below the band is the grouping colour.
TEST_F(SceneListPanelTest, TheSceneOnDisplayIsMarkedAndTheOtherRowsShowThePointer) {
    runWithPanel([&] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifySceneChanged = 1;
            edit->project.findOrCreateScene(1)->name = L"一";
        }
        ASSERT_EQ(panel->list.rows.size(), 2u);
        const Window::ControlRect root = rowRect(0), other = rowRect(1);
        const int x = other.left + other.width - 6;
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, 1, 1, 0, 0);
        EXPECT_EQ(pixel(x, root.top + 4), 0x3c6e9eu) << "the root on display";
        EXPECT_EQ(pixel(x, other.top + 4), 0x363636u) << "idle";
        EXPECT_EQ(pixel(x, other.top + other.height - 1), 0x2c2c2cu) << "below the band";
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, other.top + 4, 0, 0);
        EXPECT_EQ(pixel(x, other.top + 4), 0x444444u) << "under the pointer";
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, other.top + 4, 1, 0);
        EXPECT_EQ(pixel(x, other.top + 4), 0x2a2a2au) << "held";
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x, other.top + 4, 1, 0);
        ASSERT_EQ(edit->project.displaySceneId, 1u);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, 1, 1, 0, 0);
        EXPECT_EQ(pixel(x, rowRect(1).top + 4), 0x3c6e9eu) << "the clicked scene on display";
        EXPECT_EQ(pixel(x, rowRect(0).top + 4), 0x363636u) << "the root, idle";

        // While its menu is open the row shows the press colour, back to idle when the menu closed; the
        // row of the scene on display keeps its mark.
        std::uint32_t whileOpen = 0, shownWhileOpen = 0;
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems&) -> std::uint32_t {
            whileOpen = pixel(x, rowRect(0).top + 4);
            shownWhileOpen = pixel(x, rowRect(1).top + 4);
            return 0;
        });
        const Window::ControlRect menuRow = rowRect(0);
        for (const MouseEventKind kind : {MouseEventKind::Move, MouseEventKind::Press, MouseEventKind::Release})
            Ui::Testing::sendMouseEvent(mainWindow, kind, menuRow.left + 30, menuRow.top + 4,
                                        kind == MouseEventKind::Move ? 0 : Ui::Testing::RightButton, 0);
        Ui::processPendingMessages();
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, 1, 1, 0, 0);
        EXPECT_EQ(whileOpen, 0x2a2a2au) << "the menu's row while it is open";
        EXPECT_EQ(shownWhileOpen, 0x3c6e9eu);
        EXPECT_EQ(pixel(x, rowRect(0).top + 4), 0x363636u) << "after the menu closed";
    });
}

// The footer shows the cursor of the scene on display: after a click on another scene's row, moving that
// scene's cursor to the frame the first scene's cursor stood at still updates the footer, even when both
// scenes are equally long.
TEST_F(SceneListPanelTest, AfterAClickOnAnotherSceneTheFooterFollowsThatScenesCursor) {
    runWithPanel([&] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifySceneChanged = 1;
            edit->project.findOrCreateScene(1)->name = L"一";
        }
        ASSERT_EQ(panel->list.rows.size(), 2u);
        const auto clickRow = [&](std::size_t i) {
            const Window::WindowControl& row = *panel->list.rows.at(i)->control;
            clickAt(centreX(row), centreY(row), true);
            ASSERT_EQ(edit->project.displaySceneId, static_cast<std::uint32_t>(i));
        };
        // One equal object in each scene, so both are equally long.
        clickRow(1);
        Edit::ObjectCommands::createObject(L"図形", 0, 0);
        clickRow(0);
        Edit::ObjectCommands::createObject(L"図形", 0, 0);
        ASSERT_GE(edit->project.findScene(0)->length, 10);
        ASSERT_EQ(edit->project.findScene(0)->length, edit->project.findScene(1)->length);
        const Window::WindowFooter& footer = *System::Singleton<Window::WindowService>::instance()->footer();
        edit->setCurrentFrame(10);
        EXPECT_NE(footer.leftText().find(L"[11/"), std::wstring::npos) << footer.leftText();
        clickRow(1);
        EXPECT_NE(footer.leftText().find(L"一"), std::wstring::npos) << footer.leftText();
        EXPECT_NE(footer.leftText().find(L"[1/"), std::wstring::npos) << footer.leftText();
        edit->setCurrentFrame(10);
        EXPECT_NE(footer.leftText().find(L"[11/"), std::wstring::npos) << footer.leftText();
    });
}

// The label sits in the band by its whole pixels of height: one pixel more of band moves it down when the
// spare pixels become even, and a fraction of a pixel of line height never lifts it.
TEST_F(SceneListPanelTest, TheLabelIsCentredInTheBandByItsHeightRoundedDown) {
    const std::filesystem::path style = dir.path() / "style.conf";
    std::stringstream shipped;
    shipped << std::ifstream(style).rdbuf();
    const std::string text = shipped.str();
    const std::string key = "ListItemHeight=20";
    ASSERT_NE(text.find(key), std::string::npos);
    int inkTop[2] = {-1, -1};
    std::int32_t wholeHeight = 0;
    for (const int band : {20, 21}) {
        std::string changed = text;
        changed.replace(changed.find(key), key.size(), "ListItemHeight=" + std::to_string(band));
        std::ofstream(style, std::ios::binary | std::ios::trunc) << changed;
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()));
        runWithPanel([&] {
            {
                Edit::UpdateSection section = edit->beginUpdateSection();
                section.notifySceneChanged = 1;
                edit->project.findOrCreateScene(1)->name = L"一";
            }
            ASSERT_EQ(panel->list.rows.size(), 2u);
            const auto& row = static_cast<const Component::SceneButtonControl&>(*panel->list.rows.at(1));
            wholeHeight = static_cast<std::int32_t>(
                std::floor(Control::makeTextLayout(row.textFormat, row.scene->name)->metrics().height));
            const Window::ControlRect r = rowRect(1);
            Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, 1, 1, 0, 0);
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = grab(width, height);
            const std::uint32_t idle =
                pixels[std::size_t(r.top) * std::size_t(width) + std::size_t(r.left + r.width - 2)];
            for (int y = r.top; y < r.top + band && inkTop[band - 20] < 0; ++y)
                for (int x = r.left + band; x < r.left + r.width - 1; ++x)
                    if ((pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu) !=
                        (idle & 0xFFFFFFu)) {
                        inkTop[band - 20] = y - r.top;
                        break;
                    }
        });
        ::Test::endProgramRun(mainWindow);
    }
    ASSERT_GE(inkTop[0], 0);
    ASSERT_GE(inkTop[1], 0);
    EXPECT_EQ(inkTop[1] - inkTop[0], (21 - wholeHeight) / 2 - (20 - wholeHeight) / 2)
        << "line height rounded down " << wholeHeight;
}

}  // namespace
