// The titled setting panels as the program installs them, floated and docked again through the menu of
// their own title bar, clicked through the real dispatcher: the chosen command rebuilds the panel, and
// with it the bar whose button was clicked, and the panel goes on working afterwards, round after round.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/ProgramRun.h"
#include "component/LayerSettingComponent.h"
#include "component/TimelineOnly.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectTextSettingComponent.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Scene.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;
using Ui::Message;

class TitleMenuFloatingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        ::Test::resetProgramState();
        ::Test::makeProgramFolder(dir.path());
    }
    void TearDown() override {
        Window::PopupMenu::setTracker({});
        ::Test::endProgramRun(mainWindow);
    }

    void run(const std::function<void()>& steps) {
        bool ran = false;
        const int result = ProgramTest::runProgramWith([&] {
            mainWindow = Window::WindowService::mainWindowHandle();
            windows = System::Singleton<Window::WindowService>::instance();
            ASSERT_NE(windows, nullptr);
            // The menu as the user sees it; the item named by choose is picked.
            Window::PopupMenu::setTracker([this](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                ++menus;
                for (const Window::MenuEntry& entry : menu.model().entries)
                    if (entry.text == choose) return entry.id;
                return 0;
            });
            steps();
            ran = true;
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(ran);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) Ui::processPendingMessages();
    }
    // A click on the bar's icon button in the window that shows the panel, choosing the item.
    void chooseFromTitle(Component::WindowTitleControl& bar, Ui::WindowHandle window, const wchar_t* item) {
        choose = item;
        const int before = menus;
        const Window::ControlRect& r = bar.iconButton.controlRect;
        const int x = r.left + r.width / 2, y = r.top + r.height / 2;
        Ui::sendMessage(window, Message::MouseMove, 0, Ui::packPoint(x, y));
        Ui::sendMessage(window, Message::LButtonDown, Ui::MouseLeft, Ui::packPoint(x, y));
        Ui::sendMessage(window, Message::LButtonUp, 0, Ui::packPoint(x, y));
        EXPECT_EQ(menus, before + 1) << "the title's menu opened";
        settle();
    }

    // Floats the panel from its docked bar and docks it again, rounds times. The text panel hides its bar
    // while it floats: it docks through its window's caption menu instead. check runs on the rebuilt
    // panel after each step.
    template <typename Panel>
    void floatAndDock(int rounds, const std::function<void(Panel&)>& check = {}) {
        SCOPED_TRACE(System::wideToUtf8(Panel::kTitle));
        TimelineTest::hideExplorers();
        Panel* panel = System::Singleton<Panel>::instance();
        ASSERT_NE(panel, nullptr);
        if (panel->isFloating()) panel->setFloating(false);
        panel = System::Singleton<Panel>::instance();
        if (panel->isHidden()) windows->toggleClient(panel);
        windows->updateLayout();
        settle();
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(round);
            panel = System::Singleton<Panel>::instance();
            ASSERT_FALSE(panel->isHidden());
            ASSERT_FALSE(panel->isFloating());
            ASSERT_TRUE(panel->title.visible);
            chooseFromTitle(panel->title, mainWindow, L"ウィンドウを分離");

            panel = System::Singleton<Panel>::instance();
            ASSERT_TRUE(panel->isFloating());
            ASSERT_NE(panel->floatingWindow(), nullptr);
            const Ui::WindowHandle window = panel->floatingWindow()->window();
            EXPECT_FALSE(Ui::windowText(window).empty());
            if (check) check(*panel);
            if (panel->title.visible) {
                chooseFromTitle(panel->title, window, L"ウィンドウを統合");
            } else {
                const auto items = panel->floatingWindow()->systemMenuItems();
                ASSERT_FALSE(items.empty());
                ASSERT_EQ(items.front().text, L"ウィンドウを統合");
                panel->floatingWindow()->runSystemCommand(items.front().id);
                settle();
            }

            panel = System::Singleton<Panel>::instance();
            EXPECT_FALSE(panel->isFloating());
            EXPECT_EQ(panel->floatingWindow(), nullptr);
            EXPECT_FALSE(Ui::isWindow(window));
            EXPECT_GT(panel->rect[2], 0) << "docked again, with room of its own";
            if (check) check(*panel);
        }
    }

    ::Test::TempDir dir;
    Ui::WindowHandle mainWindow = 0;
    Window::WindowService* windows = nullptr;
    std::wstring choose;
    int menus = 0;
};

TEST_F(TitleMenuFloatingTest, EachTitledPanelFloatsAndDocksFromItsOwnBarAndGoesOnWorking) {
    run([this] {
        // The layer panel keeps its target layer through every rebuild.
        floatAndDock<Component::LayerSettingComponent>(10, [](Component::LayerSettingComponent& panel) {
            auto* edit = System::Singleton<Edit::EditService>::instance();
            EXPECT_EQ(panel.targetIndex(), 0);
            EXPECT_EQ(panel.targetLayer(), edit->currentScene->getLayerLane(0).layer);
        });
        floatAndDock<Component::EffectColorSettingComponent>(2);
        floatAndDock<Component::EffectTextSettingComponent>(2);
        floatAndDock<Component::EffectTimeSettingComponent>(2);
    });
}

}  // namespace
