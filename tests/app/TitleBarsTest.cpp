// The title bars of the panels as the program installs them, in a main window made narrow: a long title
// ends before the buttons at the right end of its bar instead of running on under them, both in a setting
// window's bar (the time window) and in a list panel's title header (the scene list). With
// MOBRIX_SCREENSHOT_DIR set, the drawn main window is written there as time-title.png
// (scripts/setting-screenshot.sh). The colour window floating without a caption is driven by the window
// system's own mouse events: its bar lights under the pointer, drags the window and clicks only in place.
// A right click on the time window's bar opens that window's menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PanelProgramFixture.h"
#include "component/SceneListComponent.h"
#include "component/WindowTitleControl.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "system/SettingService.h"
#include "window/WindowFloating.h"
#include "window/control/TitleHeaderControl.h"

namespace {

namespace Ui = Platform::Ui;

// The main window narrower than the panels' titles need.
void narrowMainWindow(Ui::WindowHandle mainWindow) {
    ASSERT_TRUE(Ui::resizeWindow(mainWindow, 760, 560));
    Ui::processPendingMessages();
}

// What a grab of a title bar shows: ink of the title just before the first button, and pixels of another
// colour than the bar's right of the first button outside every button.
struct BarPixels {
    int titleInk = 0;
    int leaked = 0;
};

BarPixels readBar(const std::vector<std::uint32_t>& pixels, int width, const Window::ControlRect& bar, int rows,
                  const std::vector<const Window::WindowControl*>& buttons, std::int32_t firstButton) {
    const auto at = [&](int x, int y) {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
    };
    const auto inButton = [&](int x, int y) {
        for (const Window::WindowControl* button : buttons) {
            const Window::ControlRect& r = button->controlRect;
            if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) return true;
        }
        return false;
    };
    // The bar's own colour: its top row just right of the left button, where nothing is drawn over it.
    const std::uint32_t background = at(bar.left + bar.height, bar.top);
    BarPixels seen;
    for (int y = bar.top; y < bar.top + rows; ++y) {
        for (int x = firstButton - 40; x < firstButton; ++x) seen.titleInk += at(x, y) != background;
        for (int x = firstButton; x < bar.left + bar.width; ++x)
            if (!inButton(x, y)) seen.leaked += at(x, y) != background;
    }
    return seen;
}

std::int32_t leftmost(const std::vector<const Window::WindowControl*>& buttons) {
    std::int32_t left = buttons.front()->controlRect.left;
    for (const Window::WindowControl* button : buttons) {
        EXPECT_GT(button->controlRect.width, 0);
        left = std::min(left, button->controlRect.left);
    }
    return left;
}

class TimeWindowTitleTest : public PanelTest::PanelProgram<Component::EffectTimeSettingComponent> {};

TEST_F(TimeWindowTitleTest, ALongTitleEndsBeforeTheButtonsOfTheBar) {
    runWithPanel([&] {
        // A text object whose size runs on a time-controlled movement: the window's title names both.
        std::shared_ptr<Edit::Object> text;
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            text = section.scene->createObject(L"テキスト", 0, 0, 99);
        }
        ASSERT_TRUE(text);
        Effect::EffectItemNumber* size = nullptr;
        for (const auto& effect : text->effects)
            if (std::wstring(effect->name) == L"テキスト")
                if (Effect::EffectItem* found = effect->findItem(L"サイズ"))
                    size = &found->to<Effect::EffectItemNumber>();
        ASSERT_NE(size, nullptr);
        size->chooseMovement(*Effect::EffectService::instance()->linearSpeed->movement, text->getObjectFrames());
        panel->openTarget(text, size);
        ASSERT_FALSE(panel->isHidden());
        ASSERT_EQ(panel->titleText, L"テキスト [サイズ] 直線移動(時間制御)");
        narrowMainWindow(mainWindow);

        const Component::WindowTitleControl& bar = panel->title;
        std::vector<const Window::WindowControl*> buttons;
        for (const auto& button : bar.bitmapButtons) buttons.push_back(button.get());
        for (const auto& button : bar.iconButtons) buttons.push_back(button.get());
        ASSERT_EQ(buttons.size(), 2u);  // the presets' list and the close button
        const std::int32_t firstButton = leftmost(buttons);
        const Window::ControlRect& title = bar.titleText.controlRect;
        ASSERT_GT(title.width, 0);
        EXPECT_LE(title.left + title.width, firstButton);

        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = grab(width, height);
        ASSERT_GT(width, 0);
        ASSERT_LE(bar.controlRect.top + bar.controlRect.height, height);
        PanelTest::writeScreenshot(pixels, width, height, "time-title.png");
        const BarPixels seen = readBar(pixels, width, bar.controlRect, bar.controlRect.height, buttons, firstButton);
        EXPECT_GT(seen.titleInk, 0);  // the title does reach the buttons
        EXPECT_EQ(seen.leaked, 0);
    });
}

// A right click on the time window's title bar opens the window's own menu (the two display options, the
// option sub-menu and the common items); choosing an option there turns it off, and the next menu shows it
// unchecked.
TEST_F(TimeWindowTitleTest, ARightClickOnTheTitleBarOpensTheWindowMenu) {
    runWithPanel([&] {
        ASSERT_NE(panel->displaySectionPosition, 0);
        const Component::WindowTitleControl& bar = panel->title;
        const int x = bar.controlRect.left + 20, y = centreY(bar);
        std::vector<std::wstring> shown;
        bool checkedBefore = false;
        Ui::Testing::takePopupMenus();
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items) shown.push_back(item.text);
            for (const Ui::MenuItem& item : items)
                if (item.text == L"中間点の位置を表示") {
                    checkedBefore = item.checked;
                    return item.id;
                }
            return 0;
        });
        rightClickAt(x, y);
        Ui::processPendingMessages();
        ASSERT_GE(shown.size(), 5u);
        EXPECT_EQ(shown[0], L"中間点の位置を表示");
        EXPECT_EQ(shown[1], L"中間点の時間を表示");
        EXPECT_EQ(shown[2], L"");
        EXPECT_EQ(shown[3], L"オプション");
        EXPECT_TRUE(checkedBefore);
        EXPECT_EQ(panel->displaySectionPosition, 0);

        rightClickAt(x, y);
        Ui::processPendingMessages();
        const std::vector<Ui::MenuItems> menus = Ui::Testing::takePopupMenus();
        ASSERT_FALSE(menus.empty());
        ASSERT_FALSE(menus.back().empty());
        EXPECT_EQ(menus.back()[0].text, L"中間点の位置を表示");
        EXPECT_FALSE(menus.back()[0].checked);
    });
}

class SceneListTitleTest : public PanelTest::PanelProgram<Component::SceneListComponent> {};

TEST_F(SceneListTitleTest, TheTitleEndsBeforeTheHeadersButtons) {
    runWithPanel([&] {
        narrowMainWindow(mainWindow);
        const Control::TitleHeaderControl& header = panel->header;
        std::vector<const Window::WindowControl*> buttons{&header.closeButton};
        for (const auto& button : header.extraButtons) buttons.push_back(button.get());
        ASSERT_EQ(buttons.size(), 3u);  // the close button, + and -
        const std::int32_t firstButton = leftmost(buttons);

        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = grab(width, height);
        ASSERT_GT(width, 0);
        ASSERT_LE(header.controlRect.top + header.controlRect.height, height);
        PanelTest::writeScreenshot(pixels, width, height, "scene-list-title.png");
        // The band of the header (below it, a strip in the panel's background colour).
        const BarPixels seen =
            readBar(pixels, width, header.controlRect, Setting::TitleHeaderHeight, buttons, firstButton);
        EXPECT_GT(seen.titleInk, 0);
        EXPECT_EQ(seen.leaked, 0);
    });
}

using Kind = Ui::Testing::MouseEventKind;

// A mouse event of the window system at a screen point, delivered to the window under it in that
// window's own coordinates (the window may have moved since the last event).
void mouseAtScreen(Ui::WindowHandle window, Kind kind, int sx, int sy, int button) {
    int x = sx, y = sy;
    ASSERT_TRUE(Ui::screenToClient(window, x, y));
    Ui::Testing::sendMouseEvent(window, kind, x, y, button, 0);
    Ui::processPendingMessages();
}

class ColorWindowTitleTest : public PanelTest::PanelProgram<Component::EffectColorSettingComponent> {};

TEST_F(ColorWindowTitleTest, TheFloatingWindowsBarLightsUnderThePointerDragsTheWindowAndClicksOnlyInPlace) {
    runWithPanel([&] {
        panel->setFloating(true);
        panel = System::Singleton<Component::EffectColorSettingComponent>::instance();
        ASSERT_TRUE(panel->isFloating());
        ASSERT_NE(panel->floatingWindow(), nullptr);
        const Ui::WindowHandle window = panel->floatingWindow()->window();
        Component::WindowTitleControl& bar = panel->title;
        ASSERT_TRUE(bar.visible);
        ASSERT_EQ(bar.window(), window);
        int clicks = 0;
        const auto original = bar.titleClick;
        ASSERT_TRUE(original);
        bar.titleClick = [&](Component::WindowTitleControl& control) {
            ++clicks;
            original(control);
        };
        // A point of the bar's own background (bx, by) right of the icon button; the point the pointer
        // presses (x, y), on the screen too.
        const int bx = bar.controlRect.left + bar.controlRect.height + 1;
        const int by = bar.controlRect.top + 1;
        const int x = bar.controlRect.left + bar.controlRect.width / 3,
                  y = bar.controlRect.top + bar.controlRect.height / 2;
        int sx = x, sy = y;
        ASSERT_TRUE(Ui::clientToScreen(window, sx, sy));
        const auto colourAt = [&](int px, int py) {
            System::Singleton<Window::WindowService>::instance()->redraw();
            Ui::processPendingMessages();
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(window, &width, &height);
            if (px >= width || py >= height) return 0xdeadbeefu;
            return pixels[std::size_t(py) * std::size_t(width) + std::size_t(px)] & 0xFFFFFFu;
        };
        const std::uint32_t calm = colourAt(bx, by);
        mouseAtScreen(window, Kind::Move, sx, sy, Ui::Testing::NoButton);
        const std::uint32_t lit = colourAt(bx, by);
        EXPECT_NE(lit, calm);
        Ui::Testing::sendLeaveEvent(window);
        Ui::processPendingMessages();
        EXPECT_EQ(colourAt(bx, by), calm);

        // Press, drag in steps, release elsewhere on the screen: the window follows, no click.
        const Ui::Rect start = Ui::windowRect(window);
        mouseAtScreen(window, Kind::Move, sx, sy, Ui::Testing::NoButton);
        mouseAtScreen(window, Kind::Press, sx, sy, Ui::Testing::LeftButton);
        for (int step = 1; step <= 4; ++step)
            mouseAtScreen(window, Kind::Move, sx + 10 * step, sy + 3 * step, Ui::Testing::LeftButton);
        mouseAtScreen(window, Kind::Release, sx + 40, sy + 12, Ui::Testing::LeftButton);
        const Ui::Rect moved = Ui::windowRect(window);
        EXPECT_EQ(moved.x - start.x, 40);
        EXPECT_EQ(moved.y - start.y, 12);
        EXPECT_EQ(clicks, 0);

        // Pressed and released in place: one click, the window stays.
        mouseAtScreen(window, Kind::Move, sx + 40, sy + 12, Ui::Testing::NoButton);
        mouseAtScreen(window, Kind::Press, sx + 40, sy + 12, Ui::Testing::LeftButton);
        mouseAtScreen(window, Kind::Release, sx + 40, sy + 12, Ui::Testing::LeftButton);
        EXPECT_EQ(clicks, 1);
        // A double click: the second press is a press too.
        mouseAtScreen(window, Kind::Press, sx + 40, sy + 12, Ui::Testing::LeftButton);
        mouseAtScreen(window, Kind::Release, sx + 40, sy + 12, Ui::Testing::LeftButton);
        mouseAtScreen(window, Kind::DoubleClick, sx + 40, sy + 12, Ui::Testing::LeftButton);
        mouseAtScreen(window, Kind::Release, sx + 40, sy + 12, Ui::Testing::LeftButton);
        EXPECT_EQ(clicks, 3);
        EXPECT_EQ(Ui::windowRect(window).x, moved.x);
        EXPECT_EQ(Ui::windowRect(window).y, moved.y);
        panel->setFloating(false);
    });
}

}  // namespace
