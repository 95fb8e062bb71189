// The scene list's rows as the program draws them with the shipped style.

#include <gtest/gtest.h>

#include <cstdint>

#include "PanelProgramFixture.h"
#include "component/SceneListComponent.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"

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
    });
}

}  // namespace
