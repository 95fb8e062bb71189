// The title bar of the time window as the program installs it, in a main window made narrow: a long title
// ends before the buttons at the right end of the bar instead of running on under them. With
// MOBRIX_SCREENSHOT_DIR set, the drawn main window is written there as time-title.png
// (scripts/setting-screenshot.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PanelProgramFixture.h"
#include "component/WindowTitleControl.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "platform/ui/Window.h"

namespace {

namespace Ui = Platform::Ui;

class SettingTitleBarTest : public PanelTest::PanelProgram<Component::EffectTimeSettingComponent> {};

TEST_F(SettingTitleBarTest, ALongTitleEndsBeforeTheButtonsOfTheBar) {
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
                if (Effect::EffectItem* found = effect->findItem(L"サイズ")) size = &found->to<Effect::EffectItemNumber>();
        ASSERT_NE(size, nullptr);
        size->chooseMovement(*Effect::EffectService::instance()->linearSpeed->movement, text->getObjectFrames());
        panel->openTarget(text, size);
        ASSERT_FALSE(panel->isHidden());
        ASSERT_EQ(panel->titleText, L"テキスト [サイズ] 直線移動(時間制御)");

        // The docked window shares a narrow main window's width, far less than the title needs.
        ASSERT_TRUE(Ui::resizeWindow(mainWindow, 760, 560));
        Ui::processPendingMessages();

        const Component::WindowTitleControl& bar = panel->title;
        std::vector<const Window::WindowControl*> buttons;
        for (const auto& button : bar.bitmapButtons) buttons.push_back(button.get());
        for (const auto& button : bar.iconButtons) buttons.push_back(button.get());
        ASSERT_EQ(buttons.size(), 2u);  // the presets' gear and the close button
        std::int32_t firstButton = bar.controlRect.left + bar.controlRect.width;
        for (const Window::WindowControl* button : buttons) {
            ASSERT_GT(button->controlRect.width, 0);
            firstButton = std::min(firstButton, button->controlRect.left);
        }
        const Window::ControlRect& title = bar.titleText.controlRect;
        ASSERT_GT(title.width, 0);
        EXPECT_LE(title.left + title.width, firstButton);

        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = grab(width, height);
        ASSERT_GT(width, 0);
        PanelTest::writeScreenshot(pixels, width, height, "time-title.png");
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
        // The bar's own colour: its top row left of the title, where nothing is drawn over it.
        const std::uint32_t background = at(title.left - 1, bar.controlRect.top);
        const int top = bar.controlRect.top, bottom = bar.controlRect.top + bar.controlRect.height;
        ASSERT_LE(bottom, height);
        // The title does reach the buttons: text is drawn in the 40 pixels before the first one.
        int titleInk = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = firstButton - 40; x < firstButton; ++x)
                titleInk += at(x, y) != background;
        EXPECT_GT(titleInk, 0);
        // From the first button on only the buttons draw; between and around them the bar keeps its colour.
        int leaked = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = firstButton; x < bar.controlRect.left + bar.controlRect.width; ++x)
                if (!inButton(x, y)) leaked += at(x, y) != background;
        EXPECT_EQ(leaked, 0);
    });
}

}  // namespace
