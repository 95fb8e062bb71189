// The setting windows' title bar on a real panel, driven through the dispatcher: its buttons, the title
// click, dragging a floating window by the bar, the colour pick and what it draws.

#include <gtest/gtest.h>

#include <utility>

#include "component/WindowTitleControl.h"
#include "support/TestLanguage.h"
#include "system/TranslateService.h"
#include "window/IconShape.h"
#include "window/WindowFloating.h"
#include "window/control/PanelFixture.h"

namespace {

using namespace ControlTest;

class WindowTitleControlTest : public PanelFixture {};

TEST_F(WindowTitleControlTest, ButtonsFillTheRightEdgeAndTheBarDrawsHoverAndTitleColours) {
    Component::WindowTitleControl bar(&makePanel(false), 24, L"色設定", nullptr, false);
    std::vector<int> clicks;
    std::vector<Control::IconButtonControl*> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(bar.addIconButton(&Control::IconShape::Plus));
        buttons.back()->clickCallback = [&clicks, i](Control::ButtonControl&) { clicks.push_back(i); };
    }
    EXPECT_EQ(bar.iconButton.fullRect, (Window::ControlRect{2, 2, 20, 20}));
    EXPECT_EQ(bar.buttonArea.fullRect, (Window::ControlRect{248, 2, 72, 20}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(buttons[i]->fullRect, (Window::ControlRect{248 + 24 * i, 2, 20, 20}));
    click(300, 12);
    click(252, 12);
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));

    // The base title is greyed; the owner's text shows in the text colour.
    bar.procPaint();
    EXPECT_EQ(pixel(200, 1), kGrouping);
    EXPECT_EQ(pixel(3, 3), kGrouping);  // the icon button takes the bar's background
    const std::uint32_t greyed = maxGreen(26, 0, 200, 24);
    EXPECT_GT(greyed, 0x50u);
    EXPECT_LE(greyed, 0x80u);
    bar.setTitle(L"レイヤー 3");
    EXPECT_GT(maxGreen(26, 0, 200, 24), 0xa0u);

    // Without a title click the bar keeps its look under the pointer; with one it lights up.
    at(Message::MouseMove, 200, 12);
    EXPECT_EQ(pixel(200, 1), kGrouping);
    at(Message::MouseMove, 200, 100);
    bar.titleClick = [](Component::WindowTitleControl&) {};
    at(Message::MouseMove, 200, 12);
    EXPECT_EQ(pixel(200, 1), kGroupingSelect);
    EXPECT_EQ(pixel(3, 3), kGroupingSelect);
    EXPECT_EQ(pixel(260, 3), kGroupingSelect);
    at(Message::MouseMove, 200, 100);
    EXPECT_EQ(pixel(200, 1), kGrouping);
}

TEST_F(WindowTitleControlTest, DockedBarRunsTheTitleClickOnPressAndItsMenuAndCloseReachThePanel) {
    Component::WindowTitleControl bar(&makePanel(false), 24, L"色設定", nullptr, false);
    int titleClicks = 0;
    bar.titleClick = [&](Component::WindowTitleControl& b) {
        EXPECT_EQ(&b, &bar);
        ++titleClicks;
    };
    at(Message::MouseMove, 150, 12);
    at(Message::LButtonDown, 150, 12, Ui::MouseLeft);
    EXPECT_EQ(titleClicks, 1);
    at(Message::LButtonUp, 150, 12);
    EXPECT_EQ(titleClicks, 1);

    click(12, 12);
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_EQ(shownMenus[0], (std::vector<std::wstring>{L"ウィンドウを分離", L"ウィンドウのグループ化"}));

    bar.addCloseButton(panel.get());
    click(310, 12);
    EXPECT_TRUE(panel->isHidden());
    click(310, 12);  // already hidden: no toggle back
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(titleClicks, 1);
}

TEST_F(WindowTitleControlTest, FloatingBarDragsItsWindowAndClicksOnlyWithoutAMove) {
    Component::WindowTitleControl bar(&makePanel(true), 24, L"色設定", nullptr, true);
    ASSERT_TRUE(panel->isFloating());
    ASSERT_TRUE(bar.visible);
    int titleClicks = 0;
    bar.titleClick = [&](Component::WindowTitleControl&) { ++titleClicks; };

    const Ui::Rect start = Ui::windowRect(window);
    at(Message::MouseMove, 150, 12);
    at(Message::LButtonDown, 150, 12, Ui::MouseLeft);
    EXPECT_EQ(titleClicks, 0);  // the click waits for the release
    at(Message::MouseMove, 180, 17, Ui::MouseLeft);
    const Ui::Rect moved = Ui::windowRect(window);
    EXPECT_EQ(moved.x - start.x, 30);
    EXPECT_EQ(moved.y - start.y, 5);
    at(Message::LButtonUp, 150, 12);
    EXPECT_EQ(titleClicks, 0);

    at(Message::LButtonDown, 150, 12, Ui::MouseLeft);
    at(Message::LButtonUp, 150, 12);
    EXPECT_EQ(titleClicks, 1);
    EXPECT_EQ(Ui::windowRect(window).x, moved.x);

    // The caption carries the title; the icon button offers the floating window's own commands.
    ASSERT_NE(panel->floatingWindow(), nullptr);
    EXPECT_EQ(Ui::windowText(panel->floatingWindow()->window()), L"色設定");
    click(12, 12);
    ASSERT_EQ(shownMenus.size(), 1u);
    std::vector<std::wstring> expected;
    for (const auto& item : panel->floatingWindow()->systemMenuItems()) expected.push_back(item.text);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(shownMenus[0], expected);
    // It drops from the bar's bottom-left corner, not from the pointer.
    int cornerX = bar.controlRect.left, cornerY = bar.controlRect.top + bar.controlRect.height;
    ASSERT_TRUE(Ui::clientToScreen(bar.window(), cornerX, cornerY));
    ASSERT_EQ(menuPoints.size(), 1u);
    EXPECT_EQ(menuPoints[0].x, cornerX);
    EXPECT_EQ(menuPoints[0].y, cornerY);
}

TEST_F(WindowTitleControlTest, FloatingBarIsHiddenUnlessKept) {
    Component::WindowTitleControl bar(&makePanel(true), 24, L"色設定", nullptr, false);
    int clicks = 0;
    bar.titleClick = [&](Component::WindowTitleControl&) { ++clicks; };
    bar.addIconButton(&Control::IconShape::Plus)->clickCallback = [&](Control::ButtonControl&) { ++clicks; };
    EXPECT_FALSE(bar.visible);
    click(150, 12);
    click(12, 12);
    click(310, 12);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(shownMenus.empty());
}

TEST_F(WindowTitleControlTest, ColourPickEndsAtTheBarsReceiver) {
    Component::WindowTitleControl bar(&makePanel(false), 24, L"色設定", nullptr, false);
    std::vector<std::uint32_t> picked;
    bar.colorReceiver = [&](const std::uint8_t* rgb) {
        picked.push_back((std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2]);
    };
    // A press on the picker itself cancels: the receiver hears nothing.
    at(Message::MouseMove, 150, 12);
    dispatcher->beginColorPick(&bar);
    at(Message::LButtonDown, 150, 12, Ui::MouseLeft);
    at(Message::LButtonUp, 150, 12);
    EXPECT_EQ(dispatcher->colorPickObject(), nullptr);
    EXPECT_TRUE(picked.empty());
    // A picked colour reaches the receiver as it came.
    const std::uint8_t rgb[3] = {0x12, 0x34, 0x56};
    bar.procColorPick(rgb);
    EXPECT_EQ(picked, (std::vector<std::uint32_t>{0x123456}));
    // Elsewhere the dispatcher ends the pick with the screen's pixel where it can read it; either way
    // the receiver hears at most once.
    dispatcher->beginColorPick(&bar);
    at(Message::MouseMove, 150, 150);
    at(Message::LButtonDown, 150, 150, Ui::MouseLeft);
    at(Message::LButtonUp, 150, 150);
    EXPECT_EQ(dispatcher->colorPickObject(), nullptr);
    EXPECT_LE(picked.size(), 2u);
}

// A bar of no height (an odd style.conf value for the owner's row height) shows nothing: with its
// height taken as "to the bottom" it would lie over the whole panel and take every press there.
TEST_F(WindowTitleControlTest, ABarOfNoHeightLeavesThePanelFree) {
    for (const bool floating : {false, true}) {
        Component::WindowTitleControl bar(&makePanel(floating), 0, L"色設定", nullptr, true);
        int clicks = 0;
        bar.titleClick = [&](Component::WindowTitleControl&) { ++clicks; };
        bar.addIconButton(&Control::IconShape::Plus)->clickCallback = [&](Control::ButtonControl&) { ++clicks; };
        const Ui::Rect start = Ui::windowRect(window);
        for (const auto& [x, y] : {std::pair{150, 150}, std::pair{12, 100}, std::pair{316, 100}}) {
            at(Message::MouseMove, x, y);
            at(Message::LButtonDown, x, y, Ui::MouseLeft);
            at(Message::MouseMove, x + 20, y + 5, Ui::MouseLeft);
            at(Message::LButtonUp, x + 20, y + 5);
        }
        EXPECT_EQ(clicks, 0) << floating;
        EXPECT_TRUE(shownMenus.empty()) << floating;
        EXPECT_EQ(Ui::windowRect(window).x, start.x) << floating;
        EXPECT_EQ(Ui::windowRect(window).y, start.y) << floating;
    }
}

// With a language active the base title and the owner's text show through the Menu table, in the bar and
// in the floating window's caption.
TEST_F(WindowTitleControlTest, TitlesShowTranslatedInTheBarAndTheCaption) {
    ::Test::TestLanguage language("[Menu]\n色設定=Colour\nレイヤー 3=Layer 3\n");
    ASSERT_TRUE(Translate::translationActive);
    Component::WindowTitleControl bar(&makePanel(true), 24, L"色設定", nullptr, true);
    ASSERT_NE(panel->floatingWindow(), nullptr);
    bar.updateTitle();
    EXPECT_EQ(bar.titleText.text, L"Colour");
    EXPECT_EQ(Ui::windowText(panel->floatingWindow()->window()), L"Colour");
    bar.setTitle(L"レイヤー 3");
    EXPECT_EQ(bar.titleText.text, L"Layer 3");
    EXPECT_EQ(Ui::windowText(panel->floatingWindow()->window()), L"Layer 3");
}

}  // namespace
