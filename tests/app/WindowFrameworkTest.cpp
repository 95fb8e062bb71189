// The window framework as the program installs it: the real service table runs and the tests drive the
// main window and floating windows through the real dispatcher. Small redraws present only what changed,
// dialogs stop playback, floating panels land on and fill the right rectangles, stored window sizes are
// limited to the screen, the docked areas give and take their shares, the dispatcher's press, menu and
// tab-strip paths behave, and every panel that can float floats and docks again through its own menu, round
// after round.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/ProgramRun.h"
#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/LayerSettingComponent.h"
#include "component/ObjectListComponent.h"
#include "component/SceneListComponent.h"
#include "component/TimelineOnly.h"
#include "component/info/HistogramComponent.h"
#include "component/info/LogComponent.h"
#include "component/info/SystemInfoComponent.h"
#include "component/preview/PreviewEditComponent.h"
#include "component/preview/ScenePreviewComponent.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectTextSettingComponent.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingHeader.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/ObjectCommands.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupList.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ToolTipWindow.h"
#include "platform/ui/Window.h"
#include "render/RenderService.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/ApplicationFlags.h"
#include "system/Color.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Logger.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/ListBox.h"
#include "window/ModalDisabler.h"
#include "window/ToolTips.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowFloating.h"
#include "window/WindowGroupTab.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/EditControl.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;
using Ui::Message;

class BlinkingField : public Control::EditControl {
public:
    using EditControl::EditControl;
    // The caret timer's body.
    void blink() {
        caretVisible = !caretVisible;
        drawCursor(caretVisible);
    }
};

// A panel of the test's own with a text field; docked or floating as its section says.
class ProbePanel : public Window::ControlPanel {
public:
    ProbePanel(const wchar_t* title, const char* id, const Window::WindowPlacement& placement, std::uint32_t flags)
        : ControlPanel(title, id, placement, flags), field(&container, 10, 10, 120, 24), fill(&container, 0, 0, 0, 0) {}
    void recreateClient() override {}
    BlinkingField field;
    BlinkingField fill;  // covers the whole panel
};

const Window::WindowPlacement kLeftTop{0.0f, 0.0f, 0.2f, 0.5f, Window::DockArea::kLeft};

class WindowFrameworkTest : public ::testing::Test {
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
            steps();
            panels.clear();
            ran = true;
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(ran);
    }
    // A probe panel; a floating one gets its section's "floating" first, as a panel that floated before.
    ProbePanel& addPanel(const char* id, bool floating, std::uint32_t flags = Window::kCanFloat,
                         const Window::WindowPlacement& placement = kLeftTop) {
        System::Config::document->findOrAddValue(id, "floating").text = floating ? "1" : "0";
        System::Config::document->findOrAddValue(id, "hide").text = "0";
        TimelineTest::hideExplorers();
        panels.push_back(std::make_unique<ProbePanel>(L"検査", id, placement, flags));
        windows->updateLayout();
        settle();
        return *panels.back();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) Ui::processPendingMessages();
    }
    void send(Ui::WindowHandle window, Message message, int x, int y, std::uintptr_t flags = 0) {
        Ui::sendMessage(window, message, flags, Ui::packPoint(x, y));
    }
    // A client point of the main window in screen coordinates, from the window's geometry and its bar.
    Ui::Rect expectedScreen(int x, int y) const {
        const Ui::Rect window = Ui::windowRect(mainWindow);
        return Ui::Rect{window.x + x, window.y + Ui::menuBarHeight(mainWindow) + y, 0, 0};
    }

    ::Test::TempDir dir;
    Ui::WindowHandle mainWindow = 0;
    Window::WindowService* windows = nullptr;
    std::vector<std::unique_ptr<ProbePanel>> panels;
};

TEST_F(WindowFrameworkTest, ACaretBlinkAndTheTimelineCursorRedrawNoWholeWindow) {
    run([this] {
        ProbePanel& panel = addPanel("Window.test.caret", false);
        panel.field.setActive(true);
        settle();
        const Ui::Testing::PaintRecord before = Ui::Testing::paintRecord(mainWindow);
        for (int i = 0; i < 4; ++i) {
            panel.field.blink();
            settle();
        }
        const Ui::Testing::PaintRecord blinked = Ui::Testing::paintRecord(mainWindow);
        EXPECT_EQ(blinked.procPaints, before.procPaints);
        EXPECT_GE(blinked.paints, before.paints + 4);
        EXPECT_EQ(blinked.lastArea.width, 1) << "only the caret's strip is shown again";
        EXPECT_LT(blinked.lastArea.height, panel.field.controlRect.height);

        auto* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        Edit::Scene* scene = timeline->scene();
        ASSERT_NE(scene, nullptr);
        scene->length = std::max(scene->length, 100);
        for (int frame = 1; frame <= 3; ++frame) {
            timeline->setViewAndCursor(scene->displayLayer, scene->displayFrame, frame, -1);
            settle();
        }
        const Ui::Testing::PaintRecord swept = Ui::Testing::paintRecord(mainWindow);
        EXPECT_EQ(swept.procPaints, before.procPaints);
        EXPECT_GT(swept.paints, blinked.paints);
        EXPECT_LT(swept.lastArea.width, Ui::clientRect(mainWindow).width);

        // A relayout still draws the whole window; the grab shows the caret where the field has it.
        windows->updateLayout();
        settle();
        int w = 0, h = 0;
        EXPECT_FALSE(Ui::Testing::grabWindow(mainWindow, &w, &h).empty());
        EXPECT_GT(Ui::Testing::paintRecord(mainWindow).procPaints, before.procPaints);
    });
}

TEST_F(WindowFrameworkTest, AMessageBoxOpenedDuringPlaybackStopsThePlayer) {
    run([this] {
        Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
        ASSERT_NE(render, nullptr);
        Ui::Testing::takeMessageBoxes();  // those of the start-up
        render->player().play(Render::kTaskPlayerEdit, false);
        ASSERT_TRUE(render->player().isPlaying());
        // The main window shows that a playback runs, and the arrow again once it stops.
        const Window::WindowMouseService::MouseCursor& cursor = Window::WindowMouseService::instance()->cursor;
        EXPECT_EQ(cursor.appliedCursor, &Window::CursorResource::appStarting);
        Dialog::showError(L"%s", L"検査");
        EXPECT_FALSE(render->player().isPlaying());
        EXPECT_EQ(cursor.appliedCursor, &Window::CursorResource::arrow);
        const std::vector<Ui::Testing::MessageBoxRecord> boxes = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].ownerEnabled) << "the main window is disabled while the box is open";
        EXPECT_TRUE(Ui::isWindowEnabled(mainWindow));

        // The floating windows are disabled with the main window, and only what was enabled comes back.
        ProbePanel& floating = addPanel("Window.test.modal", true);
        const Ui::WindowHandle window = floating.floatingWindow()->window();
        {
            Window::ModalDisabler outer;
            EXPECT_FALSE(Ui::isWindowEnabled(window));
            EXPECT_FALSE(Ui::isWindowEnabled(mainWindow));
            { Window::ModalDisabler inner; }
            EXPECT_FALSE(Ui::isWindowEnabled(window)) << "the inner one re-enables nothing";
        }
        EXPECT_TRUE(Ui::isWindowEnabled(window));
        EXPECT_TRUE(Ui::isWindowEnabled(mainWindow));
    });
}

TEST_F(WindowFrameworkTest, AFloatingWindowCannotBeMadeSmallerThan128Pixels) {
    run([this] {
        for (const std::uint32_t flags : {Window::kCanFloat, Window::kFloatWithoutTitle}) {
            SCOPED_TRACE(flags);
            ProbePanel& floating =
                addPanel(flags == Window::kCanFloat ? "Window.test.small" : "Window.test.smallbare", true, flags);
            ASSERT_NE(floating.floatingWindow(), nullptr);
            const Ui::WindowHandle window = floating.floatingWindow()->window();
            Ui::resizeWindow(window, 40, 300);
            settle();
            EXPECT_EQ(Ui::windowRect(window).width, 128);
            EXPECT_EQ(Ui::windowRect(window).height, 300);
            Ui::resizeWindow(window, 200, 10);
            settle();
            EXPECT_EQ(Ui::windowRect(window).width, 200);
            EXPECT_EQ(Ui::windowRect(window).height, 128);
        }
    });
}

// An input object over the whole of a floating window that notes its presses and keys.
struct InputNotes : Window::WindowMouse {
    explicit InputNotes(Ui::WindowHandle window) : WindowMouse(window, rect, 100000) {}
    void procLeftDown(int, int) override { notes.push_back("LeftDown"); }
    bool procKeyDown(std::uint32_t key) override {
        notes.push_back("KeyDown " + std::to_string(key));
        return true;
    }
    std::int32_t rect[4] = {0, 0, 100, 100};
    std::vector<std::string> notes;
};

// While a file output locks the input, a floating window takes no press, key or close, as the main window
// does; it takes them again once the lock ends.
TEST_F(WindowFrameworkTest, TheInputLockHoldsForAFloatingWindowToo) {
    run([this] {
        ProbePanel& floating = addPanel("Window.test.locked", true);
        ASSERT_NE(floating.floatingWindow(), nullptr);
        const Ui::WindowHandle window = floating.floatingWindow()->window();
        InputNotes notes(window);
        const auto pressAndType = [&] {
            Ui::Testing::sendMouseEvent(window, Ui::Testing::MouseEventKind::Press, 20, 20, Ui::Testing::LeftButton, 0);
            Ui::Testing::sendMouseEvent(window, Ui::Testing::MouseEventKind::Release, 20, 20, Ui::Testing::LeftButton,
                                        0);
            Window::WindowMouseService::instance()->setKeyboardFocus(&notes);
            Ui::Testing::sendKeyEvent(window, true, 0x41, 0, L"a", false);
            Ui::Testing::sendKeyEvent(window, false, 0x41, 0, L"", false);
            settle();
        };
        windows->setInputEnabled(false, {});
        pressAndType();
        Ui::sendMessage(window, Message::Close, Ui::CloseByUser, 0);
        settle();
        EXPECT_TRUE(Ui::isWindow(window)) << "closing is ignored";
        EXPECT_TRUE(notes.notes.empty());
        windows->setInputEnabled(true, {});
        pressAndType();
        EXPECT_EQ(notes.notes, (std::vector<std::string>{"LeftDown", "KeyDown 65"}));
    });
}

// A window spread wider than the largest back buffer (many screens side by side) is drawn as far as the
// buffer reaches and the program goes on; it was a failed resize that ended the program.
TEST_F(WindowFrameworkTest, AWindowWiderThanTheLargestBackBufferIsDrawnAndTheProgramGoesOn) {
    run([this] {
        ProbePanel& floating = addPanel("Window.test.huge", true);
        ASSERT_NE(floating.floatingWindow(), nullptr);
        struct Case {
            Ui::WindowHandle window;
            Media::RenderTargetWindow* target;
        };
        for (const Case& c : {Case{mainWindow, windows},
                              Case{floating.floatingWindow()->window(), &floating.floatingWindow()->renderTarget}}) {
            SCOPED_TRACE(c.window == mainWindow ? "main window" : "floating window");
            const Ui::Testing::PaintRecord before = Ui::Testing::paintRecord(c.window);
            Ui::resizeWindow(c.window, 20000, 300);
            settle();
            const Ui::Rect client = Ui::clientRect(c.window);
            ASSERT_EQ(client.width, 20000);
            EXPECT_EQ(c.target->rect.width, 20000) << "the panels lay out over the whole window";
            const Platform::Draw2d::Bitmap& buffer = *c.target->windowTarget()->target();
            EXPECT_EQ(buffer.width(), 16384u);
            EXPECT_EQ(buffer.height(), static_cast<std::uint32_t>(client.height));
            windows->updateLayout();
            settle();
            EXPECT_GT(Ui::Testing::paintRecord(c.window).procPaints, before.procPaints);
            int w = 0, h = 0;
            const std::vector<std::uint32_t> shown = Ui::Testing::grabWindow(c.window, &w, &h);
            ASSERT_EQ(w, 20000);
            ASSERT_GT(h, 10);
            const auto* row = reinterpret_cast<const std::uint32_t*>(buffer.pixels() + 10 * buffer.stride());
            int wrong = 0;
            for (int x = 0; x < 16384; x += 97) wrong += shown[10 * static_cast<std::size_t>(w) + x] != row[x];
            EXPECT_EQ(wrong, 0) << "what the buffer holds is shown";

            Ui::resizeWindow(c.window, 640, 300);
            settle();
            EXPECT_EQ(c.target->windowTarget()->target()->width(), 640u);
        }
    });
}

TEST_F(WindowFrameworkTest, FloatingPanelsHaveTheirOwnerAndLandOnTheRightRectangles) {
    run([this] {
        // Floating a docked panel opens its window where the panel was on the screen: below the bar.
        ProbePanel& docked = addPanel("Window.test.dock", false);
        ASSERT_GT(docked.rect[2], 0);
        const Ui::Rect expected = expectedScreen(docked.rect[0], docked.rect[1]);
        docked.setFloating(true);
        EXPECT_EQ(docked.layout.x.value(), expected.x);
        EXPECT_EQ(docked.layout.y.value(), expected.y);

        // A floating panel maximised lays its controls out over the whole client area.
        ProbePanel& floating = addPanel("Window.test.float", true);
        ASSERT_NE(floating.floatingWindow(), nullptr);
        const Ui::WindowHandle window = floating.floatingWindow()->window();
        EXPECT_EQ(Ui::windowOwner(window), mainWindow);
        EXPECT_FALSE(Ui::isFrameless(window));
        const Ui::Rect normal = Ui::windowRect(window);
        Ui::showWindow(window, Ui::ShowCommand::Maximized);
        settle();
        ASSERT_TRUE(Ui::isMaximized(window));
        // The window system's own rectangle of the maximised window: the screen less its frame.
        const Ui::Rect screen = Ui::virtualScreenRect();
        const Ui::Rect maximised = Ui::Testing::currentClientGeometry(window);
        ASSERT_GT(maximised.width, normal.width);
        EXPECT_GE(maximised.width, screen.width - 16);
        EXPECT_GE(maximised.height, screen.height - 48);
        EXPECT_EQ(floating.rect[0], 0);
        EXPECT_EQ(floating.rect[1], 0);
        EXPECT_EQ(floating.rect[2], maximised.width);
        EXPECT_EQ(floating.rect[3], maximised.height);
        EXPECT_EQ(floating.fill.controlRect.width, maximised.width);
        EXPECT_EQ(floating.fill.controlRect.height, maximised.height);
        EXPECT_EQ(floating.layout.zoom.value(), 1);

        // A panel without caption floats in a frameless window of the same owner.
        ProbePanel& bare = addPanel("Window.test.bare", true, Window::kFloatWithoutTitle);
        ASSERT_NE(bare.floatingWindow(), nullptr);
        EXPECT_TRUE(Ui::isFrameless(bare.floatingWindow()->window()));
        EXPECT_EQ(Ui::windowOwner(bare.floatingWindow()->window()), mainWindow);
    });
}

TEST_F(WindowFrameworkTest, TooltipsAndTheListBoxOpenAtScreenPointsBelowTheMenuBar) {
    run([this] {
        ASSERT_GT(Ui::menuBarHeight(mainWindow), 0);
        const std::int32_t control[4] = {40, 60, 100, 20};
        Window::ToolTips::showBelow(mainWindow, control, L"検査");
        const Ui::Rect tip = Ui::toolTipWindowRect();
        const Ui::Rect tipAt = expectedScreen(control[0] + control[2] + 2, control[1]);
        EXPECT_EQ(tip.x, tipAt.x);
        EXPECT_EQ(tip.y, tipAt.y);
        Window::ToolTips::hide();

        Window::ListBox list;
        list.addItem(L"一", [] {});
        list.addItem(L"二", [] {});
        Window::ListBox::show(mainWindow, 40, 60, 100, 20, this);
        const Ui::Rect shown = Ui::popupListRect();
        const Ui::Rect listAt = expectedScreen(40, 60 + 20);
        EXPECT_EQ(shown.x, listAt.x);
        EXPECT_EQ(shown.y, listAt.y);
        Window::ListBox::close();
    });
}

TEST_F(WindowFrameworkTest, StoredWindowSizesAreLimitedToTheScreenWithAWarning) {
    dir.write("data/mobrix2.ini",
              "[Window]\r\nx=10\r\ny=10\r\nw=100000\r\nh=40000\r\n[Window.test.huge]\r\nfloating=1\r\nhide=0\r\n"
              "x=0\r\ny=0\r\nw=20000\r\nh=90\r\n");
    run([this] {
        // The screen, or the default size where the screen is smaller (the desktop fits that one).
        const Ui::Rect screen = Ui::virtualScreenRect();
        const Ui::Rect main = Ui::windowRect(mainWindow);
        EXPECT_EQ(main.width, std::max(screen.width, 1280));
        EXPECT_EQ(main.height, std::max(screen.height, 720));
        EXPECT_EQ(windows->w.value(), main.width);

        panels.push_back(std::make_unique<ProbePanel>(L"検査", "Window.test.huge", kLeftTop, Window::kCanFloat));
        ProbePanel& huge = *panels.back();
        ASSERT_NE(huge.floatingWindow(), nullptr);
        const Ui::Rect floating = Ui::windowRect(huge.floatingWindow()->window());
        EXPECT_EQ(floating.width, screen.width);
        EXPECT_EQ(floating.height, Window::WindowFloating::kMinimumSize);

        int warnings = 0;
        for (const std::string& line : ::Test::loggedLines())
            if (line.find("is outside") != std::string::npos) ++warnings;
        EXPECT_EQ(warnings, 4) << "w and h of each window";
    });
}

// A probe of the dispatcher's key watch.
struct KeyWatcher : Window::WindowMouse {
    explicit KeyWatcher(Ui::WindowHandle window) : WindowMouse(window, rect, 1) {}
    void procKeyRelease() override { ++released; }
    std::int32_t rect[4] = {0, 0, 0, 0};
    int released = 0;
};

TEST_F(WindowFrameworkTest, ATipShownUntilTheMouseMovesHidesAtTheFirstMoveToAnotherPoint) {
    run([this] {
        // The pointer's moves as the desktop delivers them, where the pointer position the desktop reports
        // need not follow them.
        namespace T = Platform::Ui::Testing;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 200, 200, T::NoButton, 0);
        Window::ToolTips::show(500, 500, L"検査", -1);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 200, 200, T::NoButton, 0);
        EXPECT_TRUE(Window::ToolTips::isVisible()) << "a move that repeats the position keeps it";
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 230, 210, T::NoButton, 0);
        EXPECT_FALSE(Window::ToolTips::isVisible());

        // A lasting tip stays at a move.
        Window::ToolTips::show(500, 500, L"検査", 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 240, 220, T::NoButton, 0);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        Window::ToolTips::hide();
    });
}

// A drop ends any tip, a lasting one too; a drag passing over the window leaves it.
TEST_F(WindowFrameworkTest, AFileDropHidesEvenALastingTip) {
    run([this] {
        const std::vector<std::wstring> urls = {L"file:///nowhere/missing-clip.txt"};
        auto* lane = System::Singleton<Component::EditComponent>::instance()->getLane();
        const int x = lane->controlRect.left + 20, y = lane->controlRect.top + 10;
        Window::ToolTips::show(500, 500, L"検査", 0);
        Platform::Ui::Testing::dragEnter(mainWindow, urls, x, y);
        Platform::Ui::Testing::dragMove(mainWindow, urls, x + 5, y);
        EXPECT_TRUE(Window::ToolTips::isVisible()) << "a drag over the window keeps it";
        Platform::Ui::Testing::dragDrop(mainWindow, urls, x + 5, y);
        EXPECT_FALSE(Window::ToolTips::isVisible());
        Platform::Ui::processPendingMessages();
    });
}

TEST_F(WindowFrameworkTest, ThePressTheMenuAndTheTabStripReachWhatTheyShould) {
    run([this] {
        // A press where the pointer already was hides a tip shown until the mouse moves.
        send(mainWindow, Message::MouseMove, 300, 300);
        Window::ToolTips::show(500, 500, L"検査", -1);
        ASSERT_TRUE(Window::ToolTips::isVisible());
        send(mainWindow, Message::MouseMove, 300, 300);
        ASSERT_TRUE(Window::ToolTips::isVisible());
        send(mainWindow, Message::LButtonDown, 300, 300, Ui::MouseLeft);
        send(mainWindow, Message::LButtonUp, 300, 300);
        EXPECT_FALSE(Window::ToolTips::isVisible());

        // Ctrl held as the menu opened and let go while the menu had the keyboard: the watch reports the
        // release once the menu has closed, through the installed menu and dispatcher.
        {
            constexpr int kQtKeyControl = 0x01000021;
            constexpr int kQtKeyEscape = 0x01000000;
            KeyWatcher held(mainWindow);
            Ui::Testing::sendKeyEvent(mainWindow, true, kQtKeyControl, Ui::Testing::ControlModifier, {}, false);
            settle();
            ASSERT_TRUE(Ui::isKeyDown(Ui::VirtualKey::Control));
            Window::WindowMouseService::instance()->watchKeyRelease(&held, Ui::VirtualKey::Control);
            Ui::Testing::scriptPopupMenuInput([] {
                EXPECT_TRUE(Ui::Testing::sendPopupMenuKeyRelease(kQtKeyControl));
                EXPECT_TRUE(Ui::Testing::sendPopupMenuKey(kQtKeyEscape));
            });
            Window::PopupMenu menu;
            menu.insertItem(L"項目", [] {});
            EXPECT_EQ(menu.show(), 0u);
            EXPECT_EQ(held.released, 1);
            EXPECT_EQ(Window::WindowMouseService::instance()->keyWatch(), nullptr);
        }

        // A popup menu dismissed without a choice still reports the watched key's release.
        KeyWatcher watcher(mainWindow);
        Window::WindowMouseService::instance()->watchKeyRelease(&watcher, Ui::VirtualKey::Control);
        std::vector<std::vector<std::wstring>> shown;
        Window::PopupMenu::setTracker([&shown](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            std::vector<std::wstring> texts;
            for (const Window::MenuEntry& entry : menu.model().entries) texts.push_back(entry.text);
            shown.push_back(texts);
            return 0;
        });
        {
            Window::PopupMenu menu;
            menu.insertItem(L"項目", [] {});
            menu.show();
        }
        EXPECT_EQ(watcher.released, 1);

        // Two grouped panels of one area: a right click on the tab strip offers the tab's menu.
        ProbePanel& first = addPanel("Window.test.tab1", false);
        ProbePanel& second = addPanel("Window.test.tab2", false);
        windows->setClientGroup(&first, true);
        windows->setClientGroup(&second, true);
        windows->updateLayout();
        settle();
        ProbePanel& owner = first.isHidden() ? second : first;
        ASSERT_NE(owner.groupTab(), nullptr);
        const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(owner);
        ASSERT_GT(strip.height, 0);
        shown.clear();
        const int x = strip.left + strip.width / 4, y = strip.top + strip.height / 2;
        send(mainWindow, Message::MouseMove, x, y);
        send(mainWindow, Message::RButtonDown, x, y, Ui::MouseRight);
        send(mainWindow, Message::RButtonUp, x, y);
        ASSERT_EQ(shown.size(), 1u);
        const std::vector<std::wstring>& items = shown[0];
        for (const wchar_t* expected : {L"左側エリア", L"中央エリア", L"ウィンドウの移動", L"ウィンドウのグループ化"})
            EXPECT_NE(std::find(items.begin(), items.end(), expected), items.end()) << System::wideToUtf8(expected);
        // Carrying the shown member's tab along the strip shows the sideways move cursor; the release
        // brings the arrow back.
        const std::vector<Window::WindowClient*> members = owner.groupTab()->refreshMembers();
        const auto at = std::find(members.begin(), members.end(), &owner);
        ASSERT_NE(at, members.end());
        const int n = static_cast<int>(members.size());
        const int tab = static_cast<int>(at - members.begin());
        const int tabX = strip.left + (2 * tab + 1) * strip.width / (2 * n);
        Window::WindowMouseService::MouseCursor& cursor = Window::WindowMouseService::instance()->cursor;
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Move, tabX, y, 0, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Press, tabX, y, Ui::Testing::LeftButton,
                                    0);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::moveHorizontal);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Move, tabX + 2, y, Ui::Testing::LeftButton,
                                    0);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::moveHorizontal);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Release, tabX + 2, y,
                                    Ui::Testing::LeftButton, 0);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::arrow);

        // Off the strip the background offers nothing.
        shown.clear();
        send(mainWindow, Message::RButtonDown, 2, Ui::clientRect(mainWindow).height - 2, Ui::MouseRight);
        send(mainWindow, Message::RButtonUp, 2, Ui::clientRect(mainWindow).height - 2);
        EXPECT_TRUE(shown.empty());
    });
}

TEST_F(WindowFrameworkTest, TheMainWindowShowsTheProgramIcon) {
    run([this] {
        int w = 32, h = 0;
        const std::vector<std::uint32_t> icon = Ui::Testing::windowIcon(mainWindow, &w, &h);
        ASSERT_EQ(w, 32);
        ASSERT_EQ(h, 32);
        // The tile's blue at an edge, the play mark's gold in the middle.
        EXPECT_EQ(icon[static_cast<std::size_t>(16) * 32 + 2] & 0xffffffu, 0x5096e6u);
        EXPECT_EQ(icon[static_cast<std::size_t>(16) * 32 + 15] & 0xffffffu, 0xe8bc40u);
    });
}

// The separator between the two shipped panels of the left area, dragged with the window system's own
// mouse events: the size cursor over it, the edges following the pointer and the held panels framed, the
// swap cursor once the upper panel is at its minimum, and past the upper panel's top the two change
// places. No separator of the area lies at the moved panel's new top, so that ends the drag.
TEST_F(WindowFrameworkTest, DraggingTheSeparatorOfTwoStackedPanelsResizesThemAndSwapsThem) {
    run([this] {
        Window::WindowClient* upper = windows->findClient(L"メディアエクスプローラー:1");
        Window::WindowClient* lower = windows->findClient(L"シーンリスト");
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        ASSERT_FALSE(upper->isHidden() || lower->isHidden() || upper->isFloating() || lower->isFloating());
        ASSERT_EQ(upper->layout.area, lower->layout.area);
        ASSERT_FLOAT_EQ(upper->layout.bottom, lower->layout.top);
        const auto fractions = [](const Window::WindowClient* c) {
            return std::array<float, 4>{c->layout.left, c->layout.top, c->layout.right, c->layout.bottom};
        };
        const std::array<float, 4> upperStart = fractions(upper), lowerStart = fractions(lower);
        const double height = windows->dockedHeight;
        const auto focusFrames = [this] {
            int count = 0;
            for (const Window::DockLayout::DrawOp& op : windows->drawSeparators())
                if (op.kind == Window::DockLayout::DrawOp::Kind::kFrame && std::string(op.color) == "BorderFocus")
                    ++count;
            return count;
        };
        Window::WindowMouseService::MouseCursor& cursor = Window::WindowMouseService::instance()->cursor;
        using Kind = Ui::Testing::MouseEventKind;
        const auto mouse = [this](Kind kind, int x, int y, int buttons) {
            ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, buttons, 0));
        };

        const int x = lower->rect[0] + lower->rect[2] / 2;
        const int y = upper->rect[1] + upper->rect[3] + 2;  // in the strip between the two
        mouse(Kind::Move, x, y, 0);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::sizeNS);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        EXPECT_EQ(windows->separatorClients, (std::vector<Window::WindowClient*>{upper, lower}));
        EXPECT_EQ(focusFrames(), 2);

        // The shared edge follows the pointer.
        mouse(Kind::Move, x, y - 40, Ui::Testing::LeftButton);
        const float moved = lower->layout.top;
        EXPECT_NEAR(moved, lowerStart[1] - 40.0 / height, 1e-5);
        EXPECT_EQ(upper->layout.bottom, moved);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::sizeNS);

        // 10 pixels from the upper panel's top: too small, the swap cursor shows and nothing moves.
        const int toTop = static_cast<int>(lowerStart[1] * height);
        mouse(Kind::Move, x, y - toTop + 10, Ui::Testing::LeftButton);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::moveVertical);
        EXPECT_EQ(lower->layout.top, moved);
        EXPECT_EQ(upper->layout.bottom, moved);

        // Past its top: the panels change places with the fractions of the press, and the drag ends.
        mouse(Kind::Move, x, y - toTop - 10, Ui::Testing::LeftButton);
        EXPECT_EQ(fractions(lower), upperStart);
        EXPECT_EQ(fractions(upper), lowerStart);
        EXPECT_TRUE(windows->separatorClients.empty());
        EXPECT_EQ(focusFrames(), 0);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::arrow);
        mouse(Kind::Move, x, y - 80, Ui::Testing::LeftButton);
        mouse(Kind::Release, x, y - 80, Ui::Testing::LeftButton);
        EXPECT_EQ(fractions(upper), lowerStart);
        EXPECT_LT(lower->rect[1] + lower->rect[3], upper->rect[1]);  // laid out in their new places
    });
}

// A swap that ends the drag while a playback runs gives the pointer back to the busy arrow of the playback,
// not to the plain arrow.
TEST_F(WindowFrameworkTest, ASwapThatEndsTheDragDuringPlaybackReturnsToTheBusyCursor) {
    run([this] {
        Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
        ASSERT_NE(render, nullptr);
        Window::WindowClient* upper = windows->findClient(L"メディアエクスプローラー:1");
        Window::WindowClient* lower = windows->findClient(L"シーンリスト");
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        ASSERT_EQ(upper->layout.area, lower->layout.area);
        const Window::WindowMouseService::MouseCursor& cursor = Window::WindowMouseService::instance()->cursor;
        using Kind = Ui::Testing::MouseEventKind;
        const auto mouse = [this](Kind kind, int x, int y, int buttons) {
            ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, buttons, 0));
        };
        render->player().play(Render::kTaskPlayerEdit, false);
        ASSERT_TRUE(render->player().isPlaying());
        ASSERT_EQ(cursor.defaultCursor, &Window::CursorResource::appStarting);

        const int x = lower->rect[0] + lower->rect[2] / 2;
        const int y = upper->rect[1] + upper->rect[3] + 2;
        const int toTop = static_cast<int>(lower->layout.top * windows->dockedHeight);
        mouse(Kind::Move, x, y, 0);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        ASSERT_EQ(windows->separatorClients, (std::vector<Window::WindowClient*>{upper, lower}));
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::sizeNS);
        mouse(Kind::Move, x, y - toTop - 10, Ui::Testing::LeftButton);
        EXPECT_TRUE(windows->separatorClients.empty()) << "the swap ended the drag";
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::appStarting);
        mouse(Kind::Release, x, y - toTop - 10, Ui::Testing::LeftButton);
        render->player().stop(false);
    });
}

// The separator right of the left column, dragged right and then left with the window system's own mouse
// events: the whole line (both panels of the column and the preview and timeline beside it) follows the
// pointer, each side stops 24 pixels short of the fixed edge it is squeezed against, and every step is laid
// out with the separator strip between the two sides.
TEST_F(WindowFrameworkTest, TheLeftColumnsSeparatorDraggedBothWaysStopsEachSideAtItsMinimum) {
    run([this] {
        Window::WindowClient* explorer = windows->findClient(L"メディアエクスプローラー:1");
        Window::WindowClient* scenes = windows->findClient(L"シーンリスト");
        Window::WindowClient* preview = windows->findClient(L"プレビュー編集");
        Window::WindowClient* timeline = windows->findClient(L"レイヤー編集");
        for (const Window::WindowClient* panel : {explorer, scenes, preview, timeline}) {
            ASSERT_NE(panel, nullptr);
            ASSERT_FALSE(panel->isHidden() || panel->isFloating());
        }
        using Kind = Ui::Testing::MouseEventKind;
        const auto mouse = [this](Kind kind, int x, int y, int buttons) {
            ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, buttons, 0));
        };
        const double width = windows->dockedWidth;
        const std::int32_t separator = Setting::WindowSeparatorSize;
        const float start = explorer->layout.right;
        const float previewRight = preview->layout.right;
        // The line as laid out: one edge for the four panels, the strip between the column and the rest.
        const auto expectLine = [&](double edge, const char* what) {
            SCOPED_TRACE(what);
            for (const Window::WindowClient* panel : {explorer, scenes}) {
                EXPECT_NEAR(panel->layout.right, edge, 1e-5);
            }
            for (const Window::WindowClient* panel : {preview, timeline}) {
                EXPECT_NEAR(panel->layout.left, edge, 1e-5);
            }
            EXPECT_EQ(scenes->rect[2], explorer->rect[2]);
            EXPECT_EQ(preview->rect[0], explorer->rect[0] + explorer->rect[2] + separator);
            EXPECT_EQ(timeline->rect[0], preview->rect[0]);
            EXPECT_FLOAT_EQ(preview->layout.right, previewRight) << "the far edge stays";
        };

        const int x = explorer->rect[0] + explorer->rect[2] + 2;
        const int y = explorer->rect[1] + explorer->rect[3] / 2;
        mouse(Kind::Move, x, y, 0);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        ASSERT_EQ(windows->separatorClients.size(), 4u);
        mouse(Kind::Move, x + 60, y, Ui::Testing::LeftButton);
        expectLine(start + 60.0 / width, "60 pixels right");
        mouse(Kind::Move, x + 5000, y, Ui::Testing::LeftButton);
        expectLine(previewRight - 24.0 / width, "as far right as the preview lets it");
        mouse(Kind::Move, x - 5000, y, Ui::Testing::LeftButton);
        expectLine(24.0 / width, "as far left as the column lets it");
        mouse(Kind::Move, x - 30, y, Ui::Testing::LeftButton);
        expectLine(start - 30.0 / width, "30 pixels left of the press");
        mouse(Kind::Release, x - 30, y, Ui::Testing::LeftButton);
        EXPECT_TRUE(windows->separatorClients.empty());
        expectLine(start - 30.0 / width, "kept after the release");
    });
}

// The left column's separator, ended each way a drag can end: a release outside the window and the
// capture taken away (another window activated) both end the drag where the line last was, with every
// frame back in the plain border; a drag back to the press point first gives the press fractions back
// exactly. After the end, moves with the button still down move nothing.
TEST_F(WindowFrameworkTest, ASeparatorDragEndsWhereItWasOnAReleaseOutsideOrALostCapture) {
    run([this] {
        Window::WindowClient* explorer = windows->findClient(L"メディアエクスプローラー:1");
        Window::WindowClient* preview = windows->findClient(L"プレビュー編集");
        ASSERT_NE(explorer, nullptr);
        ASSERT_NE(preview, nullptr);
        using Kind = Ui::Testing::MouseEventKind;
        const auto mouse = [this](Kind kind, int x, int y, int buttons) {
            ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, buttons, 0));
        };
        const auto framesIn = [this](const char* color) {
            int count = 0;
            for (const Window::DockLayout::DrawOp& op : windows->drawSeparators())
                if (op.kind == Window::DockLayout::DrawOp::Kind::kFrame && std::string(op.color) == color) ++count;
            return count;
        };
        Window::WindowMouseService::MouseCursor& cursor = Window::WindowMouseService::instance()->cursor;
        const double width = windows->dockedWidth;
        const int y = explorer->rect[1] + explorer->rect[3] / 2;
        struct End {
            const char* what;
            std::function<void()> run;
        };
        const End ends[] = {
            {"released outside the window", [&] { mouse(Kind::Release, -50, -50, Ui::Testing::LeftButton); }},
            {"capture lost",
             [&] {
                 ASSERT_TRUE(Ui::Testing::sendActivationEvent(mainWindow, false));
                 Ui::Testing::sendActivationEvent(mainWindow, true);
             }},
        };
        for (const End& end : ends) {
            SCOPED_TRACE(end.what);
            const float start = explorer->layout.right;
            const std::array<float, 4> explorerStart{explorer->layout.left, explorer->layout.top,
                                                     explorer->layout.right, explorer->layout.bottom};
            const float previewStart = preview->layout.left;
            const int x = explorer->rect[0] + explorer->rect[2] + 2;
            mouse(Kind::Move, x, y, 0);
            mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
            ASSERT_EQ(windows->separatorClients.size(), 4u);
            EXPECT_EQ(framesIn("BorderFocus"), 4);
            mouse(Kind::Move, x + 70, y, Ui::Testing::LeftButton);
            EXPECT_NEAR(explorer->layout.right, start + 70.0 / width, 1e-5);
            mouse(Kind::Move, x, y, Ui::Testing::LeftButton);
            EXPECT_EQ(explorer->layout.right, explorerStart[2]);
            EXPECT_EQ(preview->layout.left, previewStart);
            mouse(Kind::Move, x - 40, y, Ui::Testing::LeftButton);
            const float kept = explorer->layout.right;
            EXPECT_NEAR(kept, start - 40.0 / width, 1e-5);

            end.run();
            EXPECT_TRUE(windows->separatorClients.empty());
            EXPECT_EQ(framesIn("BorderFocus"), 0);
            EXPECT_GT(framesIn("WindowBorder"), 0);
            EXPECT_EQ(explorer->layout.right, kept);
            EXPECT_EQ(preview->layout.left, kept);
            EXPECT_EQ(preview->rect[0], explorer->rect[0] + explorer->rect[2] + Setting::WindowSeparatorSize);
            mouse(Kind::Move, x + 100, y, Ui::Testing::LeftButton);
            EXPECT_EQ(explorer->layout.right, kept);
            mouse(Kind::Release, x + 100, y, Ui::Testing::LeftButton);
            mouse(Kind::Move, 5, Ui::clientRect(mainWindow).height - 5, 0);
            EXPECT_EQ(explorer->layout.right, kept);
            EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::arrow);
        }
    });
}

// What the window shows, not only what the layout would draw: the press frames the panels on the line in
// the focus colour at once, a drag step keeps them framed at their new places, and the release shows every
// frame in the plain border again, without waiting for some later paint.
TEST_F(WindowFrameworkTest, TheWindowShowsTheFocusFramesOfAHeldSeparatorUntilTheRelease) {
    run([this] {
        Window::WindowClient* explorer = windows->findClient(L"メディアエクスプローラー:1");
        Window::WindowClient* preview = windows->findClient(L"プレビュー編集");
        ASSERT_NE(explorer, nullptr);
        ASSERT_NE(preview, nullptr);
        const auto rgb = [this](const char* key) {
            const Platform::Draw2d::SolidColorBrush* brush = nullptr;
            using Set = Media::RenderTargetWindow::BrushSet;
            for (std::size_t i = 0; i < Set::memberCount; ++i)
                if (Set::members[i].index <= 0 && std::string(Set::members[i].key) == key)
                    brush = dynamic_cast<const Platform::Draw2d::SolidColorBrush*>(&windows->brushSet.brush(i));
            EXPECT_NE(brush, nullptr);
            const Platform::Draw2d::Color c = brush ? brush->color() : Platform::Draw2d::Color{};
            const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
            return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        };
        const std::uint32_t focus = rgb("BorderFocus"), border = rgb("WindowBorder");
        ASSERT_NE(focus, border);
        using Kind = Ui::Testing::MouseEventKind;
        const auto mouse = [this](Kind kind, int x, int y, int buttons) {
            ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, buttons, 0));
            settle();
        };
        const int y = explorer->rect[1] + explorer->rect[3] / 2;
        // The frames' left columns (one pixel left of each panel) and the explorer's right one, as shown.
        const auto frames = [&] {
            int w = 0, h = 0;
            const std::vector<std::uint32_t> shown = Ui::Testing::shownWindowImage(mainWindow, &w, &h);
            EXPECT_GT(h, y);
            const auto at = [&](int x) {
                return x >= 0 && x < w && y < h ? shown[std::size_t(y) * std::size_t(w) + std::size_t(x)] & 0xFFFFFFu
                                                : 0u;
            };
            return std::array<std::uint32_t, 3>{at(explorer->rect[0] - 1), at(explorer->rect[0] + explorer->rect[2]),
                                                at(preview->rect[0] - 1)};
        };
        using Frames = std::array<std::uint32_t, 3>;
        const int x = explorer->rect[0] + explorer->rect[2] + 2;
        mouse(Kind::Move, x, y, 0);
        EXPECT_EQ(frames(), (Frames{border, border, border}));
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        ASSERT_EQ(windows->separatorClients.size(), 4u);
        EXPECT_EQ(frames(), (Frames{focus, focus, focus}));
        mouse(Kind::Move, x + 30, y, Ui::Testing::LeftButton);
        EXPECT_EQ(frames(), (Frames{focus, focus, focus}));
        mouse(Kind::Release, x + 30, y, Ui::Testing::LeftButton);
        EXPECT_TRUE(windows->separatorClients.empty());
        EXPECT_EQ(frames(), (Frames{border, border, border}));
    });
}

// Over the background the pointer shows the size cursor on a separator and the program's default cursor
// elsewhere: the busy arrow while a playback runs, not the plain arrow.
TEST_F(WindowFrameworkTest, TheBackgroundOffTheSeparatorsKeepsTheDefaultCursor) {
    run([this] {
        Window::WindowClient* explorer = windows->findClient(L"メディアエクスプローラー:1");
        ASSERT_NE(explorer, nullptr);
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        Window::WindowMouseService::MouseCursor& cursor = dispatcher->cursor;
        using Kind = Ui::Testing::MouseEventKind;
        const int y = explorer->rect[1] + explorer->rect[3] / 2;
        const int onSeparator = explorer->rect[0] + explorer->rect[2] + 2;
        const int offSeparator = explorer->rect[0] - 1;  // the background's first column, beside the panel
        ASSERT_GE(offSeparator, 0);
        for (Window::CursorResource* standing :
             {&Window::CursorResource::arrow, &Window::CursorResource::appStarting}) {
            dispatcher->setDefaultCursor(standing);
            Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, onSeparator, y, 0, 0);
            EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::sizeWE);
            Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, offSeparator, y, 0, 0);
            EXPECT_EQ(cursor.requestedCursor, standing);
        }
        dispatcher->setDefaultCursor(&Window::CursorResource::arrow);
    });
}

// Two grouped panels share one place: the hidden member keeps the place of the shown one. A separator
// line that runs past that place moves the shown member's edge with the rest of the line, whichever of
// the two comes first in the docked list.
TEST_F(WindowFrameworkTest, ASeparatorLineMovesTheShownMemberOfAGroupOnIt) {
    run([this] {
        ProbePanel& first = addPanel("Window.test.tab1", false);
        ProbePanel& second = addPanel("Window.test.tab2", false);
        windows->setClientGroup(&first, true);
        windows->setClientGroup(&second, true);
        // Each shown once: the hidden one is left in exactly the shown one's place.
        for (ProbePanel* shown : {&first, &second}) {
            if (shown->isHidden()) windows->toggleClient(shown);
            settle();
        }
        ASSERT_FALSE(second.isHidden());
        ASSERT_TRUE(first.isHidden());
        ASSERT_EQ(first.layout.fractions(), second.layout.fractions());
        // The panel below the group in the left column, and the line right of the column.
        Window::WindowClient* below = nullptr;
        for (Window::WindowClient* c : windows->dockedClients)
            if (c != &second && !c->isHidden() && !c->isFloating() && c->layout.area == second.layout.area &&
                c->layout.top == second.layout.bottom)
                below = c;
        ASSERT_NE(below, nullptr);
        ASSERT_EQ(below->layout.right, second.layout.right);
        using Kind = Ui::Testing::MouseEventKind;
        const auto mouse = [this](Kind kind, int x, int y, int buttons) {
            ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, buttons, 0));
        };
        const double width = windows->dockedWidth;
        const float start = below->layout.right;
        const int x = below->rect[0] + below->rect[2] + 2;
        const int y = below->rect[1] + below->rect[3] - 20;  // low in the column: the walk goes up to the group
        mouse(Kind::Move, x, y, 0);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        ASSERT_FALSE(windows->separatorClients.empty());
        mouse(Kind::Move, x + 40, y, Ui::Testing::LeftButton);
        EXPECT_NEAR(below->layout.right, start + 40.0 / width, 1e-5);
        EXPECT_EQ(second.layout.right, below->layout.right);
        EXPECT_EQ(second.rect[2], below->rect[2]);
        mouse(Kind::Release, x + 40, y, Ui::Testing::LeftButton);
        // Shown again, the other member takes the group's place as it is now.
        windows->toggleClient(&first);
        settle();
        EXPECT_EQ(first.layout.right, below->layout.right);
    });
}

// Three panels stacked in the left area: dragging the upper separator down past the middle panel's bottom
// carries the middle panel past the lowest one, and the drag goes on with the separator between those two
// under the pointer.
TEST_F(WindowFrameworkTest, ASwapAmongThreeStackedPanelsGoesOnWithTheNextSeparator) {
    run([this] {
        System::Config::document->findOrAddValue("Window.test.third", "floating").text = "0";
        panels.push_back(std::make_unique<ProbePanel>(
            L"検査", "Window.test.third", Window::WindowPlacement{0.0f, 0.7f, 0.2f, 1.0f, Window::DockArea::kLeft},
            Window::kCanFloat));
        windows->updateLayout();
        settle();
        const std::vector<Window::WindowClient*> stack = windows->getSortedAreaClients(Window::DockArea::kLeft);
        ASSERT_EQ(stack.size(), 3u);
        Window::WindowClient* upper = stack[0];
        Window::WindowClient* middle = stack[1];
        Window::WindowClient* lowest = stack[2];
        const float middleTop = middle->layout.top, lowestTop = lowest->layout.top;
        const float lowestBottom = lowest->layout.bottom;
        const double height = windows->dockedHeight;
        using Kind = Ui::Testing::MouseEventKind;
        const auto mouse = [this](Kind kind, int x, int y, int buttons) {
            ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, buttons, 0));
        };

        const int x = middle->rect[0] + middle->rect[2] / 2;
        const int y = upper->rect[1] + upper->rect[3] + 2;
        mouse(Kind::Move, x, y, 0);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        ASSERT_EQ(windows->separatorClients, (std::vector<Window::WindowClient*>{upper, middle}));
        const int pastMiddle = static_cast<int>(lowestTop * height) + 10;
        mouse(Kind::Move, x, y + (pastMiddle - static_cast<int>(middleTop * height)), Ui::Testing::LeftButton);
        // The middle panel now lies lowest, the lowest one in its old place, and the pair under the pointer
        // is the one held.
        EXPECT_EQ(windows->getSortedAreaClients(Window::DockArea::kLeft),
                  (std::vector<Window::WindowClient*>{upper, lowest, middle}));
        EXPECT_EQ(upper->layout.bottom, middleTop);
        EXPECT_EQ(lowest->layout.top, middleTop);
        EXPECT_EQ(middle->layout.bottom, lowestBottom);
        ASSERT_EQ(windows->separatorClients, (std::vector<Window::WindowClient*>{lowest, middle}));

        // The following offsets count from the new separator: it follows the pointer from where it is.
        const int target = pastMiddle + 30;
        mouse(Kind::Move, x, target, Ui::Testing::LeftButton);
        EXPECT_NEAR(middle->layout.top * height, target, Setting::WindowSeparatorSize + 1);
        EXPECT_EQ(lowest->layout.bottom, middle->layout.top);
        EXPECT_EQ(upper->layout.bottom, middleTop);
        mouse(Kind::Release, x, target, Ui::Testing::LeftButton);
        EXPECT_TRUE(windows->separatorClients.empty());

        // A swap hands the running drag on to the new separator: the very next move, however short and
        // however soon after the press, drags it (here back up past the panel that was just carried down,
        // which swaps the two back).
        const std::vector<Window::WindowClient*> order = windows->getSortedAreaClients(Window::DockArea::kLeft);
        ASSERT_EQ(order, (std::vector<Window::WindowClient*>{upper, lowest, middle}));
        const int y1 = upper->rect[1] + upper->rect[3] + 2;
        mouse(Kind::Move, x, y1, 0);
        mouse(Kind::Press, x, y1, Ui::Testing::LeftButton);
        ASSERT_EQ(windows->separatorClients, (std::vector<Window::WindowClient*>{upper, lowest}));
        const int pastLowest = static_cast<int>(lowest->layout.bottom * height) + 10;
        mouse(Kind::Move, x, y1 + (pastLowest - static_cast<int>(lowest->layout.top * height)),
              Ui::Testing::LeftButton);
        ASSERT_EQ(windows->getSortedAreaClients(Window::DockArea::kLeft),
                  (std::vector<Window::WindowClient*>{upper, middle, lowest}));
        ASSERT_EQ(windows->separatorClients, (std::vector<Window::WindowClient*>{middle, lowest}));
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        const std::array<std::int32_t, 2> threshold{dispatcher->dragHeight, dispatcher->doubleClickTime};
        dispatcher->dragHeight = 100000;
        dispatcher->doubleClickTime = 100000000;
        mouse(Kind::Move, x, y1 - 20, Ui::Testing::LeftButton);
        EXPECT_EQ(windows->getSortedAreaClients(Window::DockArea::kLeft),
                  (std::vector<Window::WindowClient*>{upper, lowest, middle}));
        dispatcher->dragHeight = threshold[0];
        dispatcher->doubleClickTime = threshold[1];
        mouse(Kind::Release, x, y1 - 20, Ui::Testing::LeftButton);
    });
}

// The left column through the installed panels: hidden, its share goes to the other areas at the next
// layout; shown again, the panel takes its old width at the left and everything else is squeezed to the
// right by it. With no docked panel left the window shows the background in its frame and no strips.
TEST_F(WindowFrameworkTest, TheLeftColumnGivesItsShareAwayAndTakesItBackAndAnEmptyWindowShowsTheBackground) {
    run([this] {
        const auto laidOut = [this](std::int32_t area) {
            std::vector<Window::WindowClient*> found;
            for (Window::WindowClient* c : windows->dockedClients)
                if (!c->isHidden() && !c->isFloating() && c->layout.area == area) found.push_back(c);
            return found;
        };
        const std::vector<Window::WindowClient*> left = laidOut(Window::DockArea::kLeft);
        ASSERT_FALSE(left.empty());
        ASSERT_FALSE(laidOut(Window::DockArea::kRight).empty());
        const float width = left.front()->layout.right - left.front()->layout.left;
        ASSERT_GT(width, 0.01f);
        const auto leftmostOfOthers = [&] {
            float edge = 1.0f;
            for (Window::WindowClient* c : windows->dockedClients)
                if (!c->isHidden() && !c->isFloating() && c->layout.area != Window::DockArea::kLeft)
                    edge = std::min<float>(edge, c->layout.left);
            return edge;
        };

        for (Window::WindowClient* c : left) windows->toggleClient(c);
        settle();
        EXPECT_TRUE(laidOut(Window::DockArea::kLeft).empty());
        EXPECT_EQ(leftmostOfOthers(), 0.0f);
        for (Window::WindowClient* c : laidOut(Window::DockArea::kRight)) {
            EXPECT_EQ(c->layout.right, 1.0f);
        }

        Window::WindowClient* back = left.front();
        windows->toggleClient(back);
        settle();
        EXPECT_EQ(back->layout.left, 0.0f);
        EXPECT_NEAR(back->layout.right, width, 1e-5);
        EXPECT_EQ(back->layout.top, 0.0f);
        EXPECT_EQ(back->layout.bottom, 1.0f);
        EXPECT_NEAR(leftmostOfOthers(), width, 1e-5);
        EXPECT_EQ(back->rect[0], 1);

        for (Window::WindowClient* c : std::vector<Window::WindowClient*>(windows->dockedClients))
            if (!c->isHidden() && !c->isFloating()) windows->toggleClient(c);
        settle();
        ASSERT_TRUE(laidOut(Window::DockArea::kCenter).empty());
        const std::vector<Window::DockLayout::DrawOp> strips = windows->drawSeparators();
        EXPECT_TRUE(strips.empty());

        const auto rgb = [this](const char* key) {
            const Platform::Draw2d::SolidColorBrush* brush = nullptr;
            using Set = Media::RenderTargetWindow::BrushSet;
            for (std::size_t i = 0; i < Set::memberCount; ++i)
                if (Set::members[i].index <= 0 && std::string(Set::members[i].key) == key)
                    brush = dynamic_cast<const Platform::Draw2d::SolidColorBrush*>(&windows->brushSet.brush(i));
            EXPECT_NE(brush, nullptr);
            const Platform::Draw2d::Color c = brush ? brush->color() : Platform::Draw2d::Color{};
            const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
            return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        };
        const std::uint32_t background = rgb("Background"), border = rgb("WindowBorder"), footer = rgb("Footer");
        ASSERT_NE(background, border);
        ASSERT_NE(footer, border);
        windows->redraw();
        settle();
        int w = 0, h = 0;
        const std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(mainWindow, &w, &h);
        const std::int32_t s = windows->dockedMetrics().separator;
        const int right = windows->dockedWidth - s + 1, bottom = windows->dockedHeight - s;
        ASSERT_GE(w, right + 1);
        ASSERT_GE(h, bottom + 1);
        const auto at = [&](int x, int y) {
            return pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] & 0xFFFFFFu;
        };
        EXPECT_EQ(at(right / 2, bottom / 2), background);
        EXPECT_EQ(at(right - 1, bottom - 1), background);
        EXPECT_EQ(at(0, bottom / 2), border);
        EXPECT_EQ(at(right, bottom / 2), border);
        // The frame's bottom line is the footer's first row, and the footer goes over it.
        ASSERT_GE(h, bottom + Setting::FooterHeight);
        EXPECT_EQ(at(right / 2, bottom), footer);
        EXPECT_EQ(at(0, bottom), footer);
    });
}

// Every panel that can float, floated and docked again through the window system's own mouse events where
// the user finds the commands: the icon button of a setting window's bar (in its window without caption
// while it floats), the context menu of every other panel. The chosen command rebuilds the panel, and with
// it the bar or control that was clicked; docking also destroys the floating window whose event handler is
// still running, which the toolkit deletes once the handler is over. The panel goes on working after each
// step, and a docked size that no floating window may have opens the window at its smallest, unwarned.
class FloatingPanelsTest : public WindowFrameworkTest {
protected:
    // A click well after the last one: two at one point are never taken for a double click.
    void click(Ui::WindowHandle window, int x, int y, int button) {
        using Kind = Ui::Testing::MouseEventKind;
        if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance()) {
            now += 5000;
            dispatcher->tickCount = [this] { return now; };
        }
        Ui::Testing::sendMouseEvent(window, Kind::Move, x, y, 0, 0);
        Ui::Testing::sendMouseEvent(window, Kind::Press, x, y, button, 0);
        Ui::Testing::sendMouseEvent(window, Kind::Release, x, y, button, 0);
    }
    static std::uint32_t findItem(const Ui::MenuItems& items, const std::wstring& text) {
        for (const Ui::MenuItem& item : items) {
            if (item.kind == Ui::MenuItem::Kind::SubMenu) {
                if (const std::uint32_t id = findItem(item.children, text)) return id;
            } else if (item.kind == Ui::MenuItem::Kind::Command && item.enabled && item.text == text) {
                return item.id;
            }
        }
        return 0;
    }
    // Opens the panel's menu in the window that shows it, as the user would, and chooses the item there.
    template <typename Panel>
    void choose(Panel& panel, Ui::WindowHandle window, const wchar_t* text) {
        bool offered = false;
        int menus = 0;
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& shown) -> std::uint32_t {
            ++menus;
            const std::uint32_t id = findItem(shown, text);
            offered = id != 0;
            return id;
        });
        if constexpr (requires { panel.title.iconButton; }) {
            const Window::ControlRect& r = panel.title.iconButton.controlRect;
            click(window, r.left + r.width / 2, r.top + r.height / 2, Ui::Testing::LeftButton);
        } else if constexpr (std::is_same_v<Panel, Component::SettingComponent>) {
            // Without an object the blocks' area has no menu: the header's holds the window's items.
            const Window::ControlRect& r = panel.header->gauge.controlRect;
            click(window, r.left + r.width / 2, r.top + r.height / 2, Ui::Testing::RightButton);
        } else {
            click(window, panel.rect[0] + panel.rect[2] / 2, panel.rect[1] + panel.rect[3] / 2,
                  Ui::Testing::RightButton);
        }
        // The deferred deletes of the rebuild run here.
        settle();
        EXPECT_EQ(menus, 1) << "one menu opened";
        EXPECT_TRUE(offered) << System::wideToUtf8(text) << " is offered";
    }
    std::uint64_t now = 1000000;

    static int extentWarnings() {
        int warnings = 0;
        for (const std::string& line : ::Test::loggedLines())
            if (line.find("limitWindowExtent") != std::string::npos) ++warnings;
        return warnings;
    }

    // Floats the panel from its own menu and docks it again from the floating window's, rounds times; check
    // runs on the rebuilt panel after each step.
    template <typename Panel>
    void floatAndDock(int rounds, std::uint32_t flags, const std::function<void(Panel&)>& check = {}) {
        SCOPED_TRACE(System::wideToUtf8(Panel::kTitle));
        TimelineTest::hideExplorers();
        Panel* panel = System::Singleton<Panel>::instance();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->flags(), flags);
        if (panel->isFloating()) panel->setFloating(false);
        panel = System::Singleton<Panel>::instance();
        if (panel->isHidden()) windows->toggleClient(panel);
        windows->updateLayout();
        settle();
        const int warnings = extentWarnings();
        // Docking makes room at the stored fractions: round after round the panel comes back to the same
        // place, neither shrinking nor growing at its neighbours' cost.
        const std::array<std::int32_t, 4> place{panel->rect[0], panel->rect[1], panel->rect[2], panel->rect[3]};
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(round);
            panel = System::Singleton<Panel>::instance();
            ASSERT_FALSE(panel->isHidden());
            ASSERT_FALSE(panel->isFloating());
            EXPECT_EQ((std::array<std::int32_t, 4>{panel->rect[0], panel->rect[1], panel->rect[2], panel->rect[3]}),
                      place);
            choose(*panel, mainWindow, L"ウィンドウを分離");

            panel = System::Singleton<Panel>::instance();
            ASSERT_TRUE(panel->isFloating());
            ASSERT_NE(panel->floatingWindow(), nullptr);
            const Ui::WindowHandle window = panel->floatingWindow()->window();
            EXPECT_FALSE(Ui::windowText(window).empty());
            // A captioned window names its panel (the scene preview names its scene instead; the tool windows
            // show their target).
            if (flags == Window::kCanFloat && !std::is_same_v<Panel, Component::ScenePreviewComponent>) {
                EXPECT_EQ(Ui::windowText(window), std::wstring(panel->getTitle()));
            }
            // Without a caption of the desktop's, the panel's own bar is the one title.
            EXPECT_EQ(Ui::isFrameless(window), flags == Window::kFloatWithoutTitle);
            if constexpr (requires { panel->title.iconButton; }) {
                EXPECT_TRUE(panel->title.visible);
            }
            const Window::WindowClient::LayoutConfig& placed = panel->Window::WindowClient::layout;
            EXPECT_GE(placed.w.value(), Window::WindowFloating::kMinimumSize);
            EXPECT_GE(placed.h.value(), Window::WindowFloating::kMinimumSize);
            if (check) check(*panel);
            choose(*panel, window, L"ウィンドウを統合");

            panel = System::Singleton<Panel>::instance();
            EXPECT_FALSE(panel->isFloating());
            EXPECT_EQ(panel->floatingWindow(), nullptr);
            EXPECT_FALSE(Ui::isWindow(window));
            EXPECT_GT(panel->rect[2], 0) << "docked again, with room of its own";
            if (check) check(*panel);
        }
        EXPECT_EQ(extentWarnings(), warnings) << "no floating size warning";
    }
};

TEST_F(FloatingPanelsTest, EveryPanelOfAFreshInstallationHasItsSectionPlaceAndFlags) {
    struct Expected {
        const char* section;
        Window::WindowPlacement place;
        std::uint32_t flags;
    };
    using Window::DockArea;
    const Window::WindowPlacement hiddenInTheCentre{0.0f, 0.7f, 1.0f, 1.0f, DockArea::kCenter, false};
    const Window::WindowPlacement toolWindow{0.5f, 0.7f, 0.8f, 1.0f, DockArea::kBottom, false};
    const std::map<std::wstring, Expected> expected{
        {L"メディアエクスプローラー:1", {"Window.explorer:1", {0.0f, 0.0f, 0.2f, 0.7f, DockArea::kLeft, true}, 0}},
        {L"シーンリスト", {"Window.scene.list", {0.0f, 0.7f, 0.2f, 1.0f, DockArea::kLeft, true}, 1}},
        {L"オブジェクトリスト", {"Window.object.list", {0.8f, 0.0f, 1.0f, 0.3f, DockArea::kRight, true}, 1}},
        {L"オブジェクト設定", {"Window.setting", {0.8f, 0.3f, 1.0f, 0.7f, DockArea::kRight, true}, 1}},
        {L"色設定", {"Window.setting.color", {0.8f, 0.7f, 1.0f, 1.0f, DockArea::kRight, false}, 2}},
        {L"プレビュー編集", {"Window.preview", {0.2f, 0.0f, 0.8f, 0.7f, DockArea::kTop, true}, 1}},
        {L"レイヤー編集", {"Window.edit", {0.2f, 0.7f, 0.5f, 1.0f, DockArea::kBottom, true}, 1}},
        {L"時間制御編集", {"Window.setting.time", toolWindow, 2}},
        {L"テキスト編集", {"Window.setting.text", toolWindow, 2}},
        {L"レイヤー設定", {"Window.layer.setting", toolWindow, 2}},
        {L"ログ表示", {"Window.log", hiddenInTheCentre, 1}},
        {L"ヒストグラム", {"Window.graph.histogram", hiddenInTheCentre, 1}},
        {L"シーン再生", {"Window.scene.preview", hiddenInTheCentre, 1}},
        {L"システム情報", {"Window.system.info", hiddenInTheCentre, 1}},
    };
    run([&] {
        std::size_t seen = 0;
        for (const Window::WindowService::WindowClientReference* reference : windows->clientReferences()) {
            const Window::WindowClient* panel = reference->client;
            ASSERT_NE(panel, nullptr);
            SCOPED_TRACE(System::wideToUtf8(reference->title));
            Expected want{};
            if (const auto found = expected.find(reference->title); found != expected.end()) {
                want = found->second;
                ++seen;
            } else {
                // Further explorers are numbered on and start hidden.
                const std::wstring title = reference->title;
                ASSERT_TRUE(title.starts_with(L"メディアエクスプローラー:")) << "a panel of no known kind";
                const std::string number = System::wideToUtf8(title.substr(title.find(L':') + 1));
                want = {nullptr, {0.0f, 0.0f, 0.2f, 0.7f, DockArea::kLeft, false}, 0};
                EXPECT_STREQ(panel->layout.config.name, ("Window.explorer:" + number).c_str());
            }
            if (want.section) {
                EXPECT_STREQ(panel->layout.config.name, want.section);
            }
            EXPECT_EQ(panel->flags(), want.flags);
            const Window::WindowClient::LayoutConfig& layout = panel->layout;
            EXPECT_FLOAT_EQ(layout.left.defaultValue, want.place.left);
            EXPECT_FLOAT_EQ(layout.top.defaultValue, want.place.top);
            EXPECT_FLOAT_EQ(layout.right.defaultValue, want.place.right);
            EXPECT_FLOAT_EQ(layout.bottom.defaultValue, want.place.bottom);
            EXPECT_EQ(layout.area.value(), want.place.area);
            EXPECT_EQ(panel->isHidden(), !want.place.visible);
            EXPECT_FALSE(panel->isFloating());
        }
        EXPECT_EQ(seen, expected.size()) << "every shipped panel is there";
    });
}

TEST_F(FloatingPanelsTest, ATimelineStoredWithNoRoomOpensAtItsDefaultPlace) {
    // A damaged section: the timeline's box has no width; the layout would give it no height either.
    dir.write("data/mobrix2.ini", "[Window.edit]\nleft=0.5\nright=0.5\n");
    run([&] {
        const Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        EXPECT_FALSE(timeline->isHidden());
        EXPECT_GT(timeline->rect[2], 100);
        EXPECT_GT(timeline->rect[3], 100);
        EXPECT_GT(timeline->rect[1], Ui::clientRect(mainWindow).height / 2) << "at the bottom of the window";
    });
}

TEST_F(FloatingPanelsTest, APreviewStoredReachingBelowTheWindowTakesItsTallerShareAndNothingElseIsLost) {
    // A hand edit: the preview's bottom beyond the docked area, beside settings of other kinds.
    dir.write("data/mobrix2.ini", "[Window.preview]\nbottom=1.2\n[Edit]\nEditResume=1\n[Someone.elses]\nkept=yes\n");
    float bottom = 0.0f;
    run([&] {
        const Component::PreviewEditComponent* preview = System::Singleton<Component::PreviewEditComponent>::instance();
        const Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(timeline, nullptr);
        // Its box is taken as reaching to the bottom: against the timeline's 0.3 of the height the top area
        // takes 1 / 1.3 of it, more than the shipped 0.7.
        bottom = preview->layout.bottom;
        EXPECT_NEAR(bottom, 1.0 / 1.3, 1e-5);
        EXPECT_FLOAT_EQ(timeline->layout.top, bottom);
        EXPECT_GT(timeline->rect[1], preview->rect[1] + preview->rect[3]);
        EXPECT_GT(timeline->rect[3], 100);
    });
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    EXPECT_NE(ini.find("bottom=" + std::to_string(static_cast<double>(bottom))), std::string::npos) << ini;
    EXPECT_NE(ini.find("EditResume=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Someone.elses]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("kept=yes"), std::string::npos) << ini;
}

TEST_F(FloatingPanelsTest, EachSettingWindowFloatsWithoutCaptionAndDocksFromItsOwnBarKeepingItsTarget) {
    run([this] {
        auto* edit = System::Singleton<Edit::EditService>::instance();
        const std::shared_ptr<Edit::Object> text = Edit::ObjectCommands::createObject(L"テキスト", 0, 0);
        ASSERT_NE(text, nullptr);
        // The layer panel keeps its target layer through every rebuild.
        floatAndDock<Component::LayerSettingComponent>(
            10, Window::kFloatWithoutTitle, [edit](Component::LayerSettingComponent& panel) {
                EXPECT_EQ(panel.targetIndex(), 0);
                EXPECT_EQ(panel.targetLayer(), edit->currentScene->getLayerLane(0).layer);
            });

        // The colour window keeps the text's colour item: a click on a palette cell of the floating window
        // colours the text, not only the window's swatch.
        auto* color = System::Singleton<Component::EffectColorSettingComponent>::instance();
        Effect::EffectItem* colorItem = nullptr;
        for (Effect::EffectItem* item : text->effects.front()->items)
            if (!colorItem && item->type == Effect::EffectItemColor::kType) colorItem = item;
        ASSERT_NE(colorItem, nullptr);
        // As the text's colour row opens it.
        Component::openColorSetting(text, &colorItem->to<Effect::EffectItemColor>(), false);
        ASSERT_EQ(color->target.item, colorItem);
        int painted = 0;
        floatAndDock<Component::EffectColorSettingComponent>(
            10, Window::kFloatWithoutTitle, [&](Component::EffectColorSettingComponent& panel) {
                EXPECT_EQ(panel.target.item, colorItem);
                EXPECT_EQ(panel.target.object, text);
                // The floating window's caption names the target as the docked bar does.
                if (panel.isFloating() && panel.floatingWindow()) {
                    EXPECT_EQ(Ui::windowText(panel.floatingWindow()->window()), L"テキスト [文字色]");
                }
                if (!panel.isFloating() || !panel.palette.palette) return;
                auto& item = colorItem->to<Effect::EffectItemColor>();
                const Window::ControlRect& r = panel.palette.controlRect;
                for (std::int32_t cell = 0; cell < 64; ++cell) {
                    if (static_cast<std::size_t>(cell) >= panel.palette.palette->colors.size()) break;
                    const auto& c = panel.palette.palette->colors[static_cast<std::size_t>(cell)].color;
                    const System::Color::Bytes b = System::Color::toBytes(c[0], c[1], c[2]);
                    if (b.red == item.red && b.green == item.green && b.blue == item.blue) continue;
                    const int x = r.left + (2 * (cell % 8) + 1) * r.width / 16;
                    const int y = r.top + (2 * (cell / 8) + 1) * r.height / 16;
                    click(panel.floatingWindow()->window(), x, y, Ui::Testing::LeftButton);
                    EXPECT_EQ(item.red, b.red);
                    EXPECT_EQ(item.green, b.green);
                    EXPECT_EQ(item.blue, b.blue);
                    ++painted;
                    break;
                }
            });
        EXPECT_EQ(painted, 10);

        floatAndDock<Component::EffectTextSettingComponent>(
            10, Window::kFloatWithoutTitle,
            [&](Component::EffectTextSettingComponent& panel) { EXPECT_EQ(panel.editor.target.object, text); });

        // The time window keeps its curve's item.
        auto& size = text->effects.front()->findItem(L"サイズ")->to<Effect::EffectItemNumber>();
        size.chooseMovement(*Effect::EffectService::instance()->linearSpeed->movement, text->getObjectFrames());
        auto* time = System::Singleton<Component::EffectTimeSettingComponent>::instance();
        time->openTarget(text, &size);
        ASSERT_EQ(time->curve.item(), &size);
        const std::wstring titled = time->titleText;
        floatAndDock<Component::EffectTimeSettingComponent>(
            10, Window::kFloatWithoutTitle, [&](Component::EffectTimeSettingComponent& panel) {
                EXPECT_EQ(panel.curve.item(), &size);
                EXPECT_EQ(panel.titleText, titled);
                if (panel.isFloating() && panel.floatingWindow()) {
                    EXPECT_EQ(Ui::windowText(panel.floatingWindow()->window()), titled);
                }
            });
    });
}

TEST_F(FloatingPanelsTest, EveryOtherPanelDocksAgainFromTheMenuOfItsFloatingWindow) {
    run([this] {
        floatAndDock<Component::ScenePreviewComponent>(10, Window::kCanFloat);
        floatAndDock<Component::EditComponent>(10, Window::kCanFloat);
        floatAndDock<Component::SettingComponent>(10, Window::kCanFloat);
        floatAndDock<Component::PreviewEditComponent>(10, Window::kCanFloat);
        floatAndDock<Component::SceneListComponent>(10, Window::kCanFloat);
        floatAndDock<Component::ObjectListComponent>(10, Window::kCanFloat);
        floatAndDock<Component::LogComponent>(10, Window::kCanFloat);
        floatAndDock<Component::SystemInfoComponent>(10, Window::kCanFloat);
        floatAndDock<Component::HistogramComponent>(10, Window::kCanFloat);
    });
}

// What the user arranged through the panels' own menus is what the next run opens with: each panel writes
// its section back as it goes, and the next run's panels read it before the first layout.
// The timeline, grouped and alone in the left column (so it spans the window's height there), moved to the
// empty centre through its menu: it opens with a height of its own and the preview above keeps a share.
TEST_F(FloatingPanelsTest, AGroupedPanelMovedIntoAnEmptyAreaLeavesTheShownPanelsTheirRoom) {
    run([&] {
        TimelineTest::hideExplorers();
        windows->updateLayout();
        settle();
        choose(*System::Singleton<Component::SceneListComponent>::instance(), mainWindow, L"ウィンドウを閉じる");
        choose(*System::Singleton<Component::EditComponent>::instance(), mainWindow, L"ウィンドウのグループ化");
        choose(*System::Singleton<Component::EditComponent>::instance(), mainWindow, L"左側エリア");
        const auto* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_EQ(timeline->layout.area.value(), Window::DockArea::kLeft);
        ASSERT_FLOAT_EQ(timeline->layout.bottom - timeline->layout.top, 1.0f) << "alone in its column";

        choose(*System::Singleton<Component::EditComponent>::instance(), mainWindow, L"中央エリア");
        timeline = System::Singleton<Component::EditComponent>::instance();
        const auto* preview = System::Singleton<Component::PreviewEditComponent>::instance();
        EXPECT_EQ(timeline->layout.area.value(), Window::DockArea::kCenter);
        EXPECT_FALSE(timeline->isHidden());
        EXPECT_FALSE(preview->isHidden());
        const std::int32_t height = windows->dockedHeight;
        EXPECT_GT(timeline->rect[3], height / 2) << "the timeline has the larger share";
        EXPECT_GT(preview->rect[3], height / 5) << "the preview keeps room of its own";
        EXPECT_LE(preview->rect[1] + preview->rect[3], timeline->rect[1] - timeline->groupTabHeight());
        // Through its menu, the timeline goes on to behave as a panel with a place.
        choose(*System::Singleton<Component::EditComponent>::instance(), mainWindow, L"下側エリア");
        EXPECT_EQ(System::Singleton<Component::EditComponent>::instance()->layout.area.value(),
                  Window::DockArea::kBottom);
    });
}

TEST_F(FloatingPanelsTest, APlacementChosenThroughTheMenusComesBackInTheNextRun) {
    using Placed = std::array<std::int32_t, 4>;
    Placed timelineRect{}, previewPlace{};
    run([&] {
        TimelineTest::hideExplorers();
        windows->updateLayout();
        settle();
        choose(*System::Singleton<Component::EditComponent>::instance(), mainWindow, L"右側エリア");
        choose(*System::Singleton<Component::SceneListComponent>::instance(), mainWindow, L"ウィンドウのグループ化");
        choose(*System::Singleton<Component::ObjectListComponent>::instance(), mainWindow, L"ウィンドウを閉じる");
        choose(*System::Singleton<Component::PreviewEditComponent>::instance(), mainWindow, L"ウィンドウを分離");
        const auto* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_EQ(timeline->layout.area.value(), Window::DockArea::kRight);
        timelineRect = {timeline->rect[0], timeline->rect[1], timeline->rect[2], timeline->rect[3]};
        const auto& preview =
            System::Singleton<Component::PreviewEditComponent>::instance()->Window::WindowClient::layout;
        previewPlace = {preview.x, preview.y, preview.w, preview.h};
    });
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    EXPECT_NE(ini.find("[Window.edit]"), std::string::npos) << ini;

    run([&] {
        settle();
        const auto* timeline = System::Singleton<Component::EditComponent>::instance();
        EXPECT_EQ(timeline->layout.area.value(), Window::DockArea::kRight);
        EXPECT_FALSE(timeline->isHidden());
        EXPECT_EQ((Placed{timeline->rect[0], timeline->rect[1], timeline->rect[2], timeline->rect[3]}), timelineRect);

        const auto* objects = System::Singleton<Component::ObjectListComponent>::instance();
        EXPECT_TRUE(objects->isHidden());
        EXPECT_EQ((Placed{objects->rect[0], objects->rect[1], objects->rect[2], objects->rect[3]}),
                  (Placed{Window::WindowClient::kHiddenPosition, Window::WindowClient::kHiddenPosition, 0, 0}));

        const auto* list = System::Singleton<Component::SceneListComponent>::instance();
        EXPECT_TRUE(list->isGrouped());
        EXPECT_NE(list->groupTab(), nullptr) << "the group's tab strip is back";

        auto* preview = System::Singleton<Component::PreviewEditComponent>::instance();
        ASSERT_TRUE(preview->isFloating());
        ASSERT_NE(preview->floatingWindow(), nullptr);
        EXPECT_TRUE(Ui::isWindowVisible(preview->floatingWindow()->window()));
        const auto& placed = preview->Window::WindowClient::layout;
        EXPECT_EQ((Placed{placed.x, placed.y, placed.w, placed.h}), previewPlace);
        EXPECT_EQ(preview->controlWindow(), preview->floatingWindow()->window());
    });
}

}  // namespace

// Two panels side by side in the bottom area, their vertical separator dragged with the window system's own
// mouse events: the sideways size cursor, the scroll cursor 32653 once a panel is at its minimum with the
// line kept where it last was, no swap past the right panel (no panel of the area follows it), the press
// fractions back exactly at the press point, and past the left panel's left edge the two change places.
TEST_F(WindowFrameworkTest, AVerticalSeparatorOfTwoPanelsOfOneAreaSwapsOnlyTowardsTheFirst) {
    run([this] {
        System::Config::document->findOrAddValue("Window.test.beside", "floating").text = "0";
        panels.push_back(std::make_unique<ProbePanel>(
            L"検査", "Window.test.beside", Window::WindowPlacement{0.5f, 0.7f, 0.8f, 1.0f, Window::DockArea::kBottom},
            Window::kCanFloat));
        windows->updateLayout();
        settle();
        Window::WindowClient* left = windows->findClient(L"レイヤー編集");
        Window::WindowClient* right = panels.back().get();
        ASSERT_NE(left, nullptr);
        ASSERT_EQ(left->layout.area, right->layout.area);
        const auto fractions = [](const Window::WindowClient* c) {
            return std::array<float, 4>{c->layout.left, c->layout.top, c->layout.right, c->layout.bottom};
        };
        const std::array<float, 4> leftStart = fractions(left), rightStart = fractions(right);
        Window::WindowMouseService::MouseCursor& cursor = Window::WindowMouseService::instance()->cursor;
        using Kind = Ui::Testing::MouseEventKind;
        const auto mouse = [this](Kind kind, int x, int y, int buttons) {
            ASSERT_TRUE(Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, buttons, 0));
        };
        const double width = windows->dockedWidth;
        const int x = left->rect[0] + left->rect[2] + 2;
        const int y = left->rect[1] + left->rect[3] / 2;
        mouse(Kind::Move, x, y, 0);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::sizeWE);
        mouse(Kind::Press, x, y, Ui::Testing::LeftButton);
        ASSERT_EQ(windows->separatorClients, (std::vector<Window::WindowClient*>{left, right}));
        EXPECT_FALSE(windows->separatorHorizontal);
        mouse(Kind::Move, x + 40, y, Ui::Testing::LeftButton);
        EXPECT_NEAR(left->layout.right, leftStart[2] + 40.0 / width, 1e-5);
        EXPECT_EQ(right->layout.left, left->layout.right);
        const float moved = left->layout.right;
        // 10 pixels short of the right panel's right edge: too small, the line stays where it was.
        const int toRight = static_cast<int>((rightStart[2] - rightStart[0]) * width);
        mouse(Kind::Move, x + toRight - 10, y, Ui::Testing::LeftButton);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::moveHorizontal);
        EXPECT_EQ(cursor.requestedCursor->id, 32653);
        EXPECT_EQ(left->layout.right, moved);
        mouse(Kind::Move, x + 3, y, Ui::Testing::LeftButton);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::sizeWE);
        mouse(Kind::Move, x, y, Ui::Testing::LeftButton);
        EXPECT_EQ(fractions(left), leftStart);
        EXPECT_EQ(fractions(right), rightStart);
        // Past the right panel's right edge nothing follows it in the area: still no swap.
        mouse(Kind::Move, x + toRight + 10, y, Ui::Testing::LeftButton);
        EXPECT_EQ(fractions(left), leftStart);
        EXPECT_EQ(fractions(right), rightStart);
        EXPECT_EQ(windows->separatorClients.size(), 2u);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::moveHorizontal);
        // 10 pixels short of the left panel's left edge: the scroll cursor again, nothing moves.
        const int toLeft = static_cast<int>((leftStart[2] - leftStart[0]) * width);
        mouse(Kind::Move, x - toLeft + 10, y, Ui::Testing::LeftButton);
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::moveHorizontal);
        EXPECT_EQ(fractions(left), leftStart);
        // Past the left panel's left edge: the right panel takes the left one's place; no separator of the
        // area lies at its new left edge, so the drag ends.
        mouse(Kind::Move, x - toLeft - 10, y, Ui::Testing::LeftButton);
        EXPECT_EQ(fractions(left), rightStart);
        EXPECT_EQ(fractions(right), leftStart);
        EXPECT_TRUE(windows->separatorClients.empty());
        EXPECT_EQ(cursor.requestedCursor, &Window::CursorResource::arrow);
        mouse(Kind::Release, x - toLeft - 10, y, Ui::Testing::LeftButton);
        // Inside a panel no separator is hit.
        mouse(Kind::Move, left->rect[0] + left->rect[2] / 2, y, 0);
        EXPECT_NE(cursor.requestedCursor, &Window::CursorResource::sizeWE);
    });
}
