// The list panels' title bar on a real panel: its layout and drawing, each button through the
// dispatcher, and the bar of a panel made while floating.

#include <gtest/gtest.h>

#include <utility>

#include "PanelFixture.h"
#include "system/SettingService.h"
#include "window/IconShape.h"
#include "window/control/TitleHeaderControl.h"

namespace {

using namespace ControlTest;

class TitleHeaderControlTest : public PanelFixture {};

TEST_F(TitleHeaderControlTest, ButtonsSitAtTheirEdgesAndTheBarDrawsBandStripAndTitle) {
    Control::TitleHeaderControl bar(&makePanel(false), L"ログ表示");
    ASSERT_EQ(Control::TitleHeaderControl::barHeight(), 24);
    Control::IconButtonControl* first = bar.addIconButton(&Control::IconShape::Plus);
    Control::IconButtonControl* second = bar.addIconButton(&Control::IconShape::Plus);
    EXPECT_EQ(bar.fullRect, (Window::ControlRect{0, 0, 320, 24}));
    EXPECT_EQ(bar.menuButton.fullRect, (Window::ControlRect{2, 2, 20, 20}));
    EXPECT_EQ(bar.closeButton.fullRect, (Window::ControlRect{296, 2, 20, 20}));
    // The extra buttons fill the 48 pixels left of the close button, the first one added at the left.
    EXPECT_EQ(bar.buttonArea.fullRect, (Window::ControlRect{248, 2, 48, 20}));
    EXPECT_EQ(first->fullRect, (Window::ControlRect{248, 2, 20, 20}));
    EXPECT_EQ(second->fullRect, (Window::ControlRect{272, 2, 20, 20}));

    bar.procPaint();
    EXPECT_EQ(pixel(200, 5), kTitleHeader);
    EXPECT_EQ(pixel(200, 22), kBackground);  // the strip under the 22-pixel band
    EXPECT_EQ(pixel(200, 23), kBackground);
    EXPECT_GT(maxGreen(26, 0, 200, 22), 0xa0u);  // the title in the text colour, right of the menu button
    EXPECT_FALSE(anyPixel(0, 0, 26, 22, kBackground));
    // Buttons in the band's colour with their icons in the text colour.
    EXPECT_EQ(pixel(297, 3), kTitleHeader);
    EXPECT_TRUE(anyPixel(296, 2, 316, 22, kText));
    EXPECT_TRUE(anyPixel(248, 2, 268, 22, kText));
    EXPECT_TRUE(anyPixel(2, 2, 22, 22, kText));
}

TEST_F(TitleHeaderControlTest, TheBarTakesNoInputButEachButtonRunsItsAction) {
    Control::TitleHeaderControl bar(&makePanel(false), L"ログ表示");
    EXPECT_EQ(dispatcher->hitTest(window, 150, 10), nullptr);

    std::vector<int> clicks;
    for (int i = 0; i < 2; ++i) {
        Control::IconButtonControl* button = bar.addIconButton(&Control::IconShape::Plus);
        button->clickCallback = [&clicks, i](Control::ButtonControl&) { clicks.push_back(i); };
    }
    click(282, 12);
    click(258, 12);
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));

    // The menu: the panel's group items, then the owner's, the chosen one run.
    int filled = 0;
    bar.menuFiller = [&](Window::BaseMenu& menu) { menu.insertItem(L"一覧を更新", [&] { ++filled; }); };
    choose = L"一覧を更新";
    click(12, 12);
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_EQ(shownMenus[0],
              (std::vector<std::wstring>{L"ウィンドウを分離", L"ウィンドウのグループ化", L"一覧を更新"}));
    EXPECT_EQ(filled, 1);

    // Close hides the panel; on a hidden panel it does nothing (a toggle would show it again).
    ASSERT_FALSE(panel->isHidden());
    click(306, 12);
    EXPECT_TRUE(panel->isHidden());
    click(306, 12);
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(TitleHeaderControlTest, APanelMadeWhileFloatingHasNoBar) {
    Control::TitleHeaderControl bar(&makePanel(true), L"ログ表示");
    ASSERT_TRUE(panel->isFloating());
    EXPECT_FALSE(bar.visible);
    int clicks = 0;
    Control::IconButtonControl* extra = bar.addIconButton(&Control::IconShape::Plus);
    extra->clickCallback = [&](Control::ButtonControl&) { ++clicks; };
    bar.procPaint();
    EXPECT_FALSE(anyPixel(0, 0, 320, 24, kTitleHeader));
    click(12, 12);
    click(306, 12);
    click(282, 12);
    EXPECT_TRUE(shownMenus.empty());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(clicks, 0);
}

// A style.conf band too low to hold a button: the buttons would otherwise stretch over the whole panel
// and take its presses. A band with room for one pixel keeps them.
TEST_F(TitleHeaderControlTest, ABandTooLowForButtonsShowsNoneAndLeavesThePanelFree) {
    const std::int32_t saved = Setting::TitleHeaderHeight;
    const struct {
        std::int32_t band;
        bool buttons;
    } cases[] = {{0, false}, {2, false}, {3, true}};
    for (const auto& c : cases) {
        Setting::TitleHeaderHeight = c.band;
        Control::TitleHeaderControl bar(&makePanel(false), L"ログ表示");
        int clicks = 0;
        bar.addIconButton(&Control::IconShape::Plus)->clickCallback = [&](Control::ButtonControl&) { ++clicks; };
        for (const auto& [x, y] : {std::pair{150, 150}, std::pair{2, 100}, std::pair{316, 100}}) {
            click(x, y);
        }
        EXPECT_EQ(clicks, 0) << c.band;
        EXPECT_TRUE(shownMenus.empty()) << c.band;
        EXPECT_FALSE(panel->isHidden()) << c.band;
        EXPECT_EQ(bar.menuButton.visible, c.buttons) << c.band;
        if (c.buttons) {
            EXPECT_EQ(bar.menuButton.fullRect, (Window::ControlRect{2, 2, 1, 1}));
        }
    }
    Setting::TitleHeaderHeight = saved;
}

}  // namespace
