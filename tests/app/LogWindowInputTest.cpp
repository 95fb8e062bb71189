// The log window as the program installs it, driven through the main window's dispatcher: the wheel
// anywhere over it and a right-button drag over the text scroll it, a right click without a drag opens its
// menu (copy, clear, settings), and its timer follows lines logged from any thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PanelProgramFixture.h"
#include "component/info/LogComponent.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/DialogWindow.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "system/Clipboard.h"
#include "system/Log.h"
#include "system/Logger.h"
#include "system/Utf8.h"
#include "window/WindowFloating.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;
using Message = Ui::Message;

class LogWindowInputTest : public PanelTest::PanelProgram<Component::LogComponent> {
protected:
    // Right-clicks the view and chooses the entry of that text from its menu.
    void chooseFromViewMenu(const wchar_t* text) {
        Window::PopupMenu::setTracker([text](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == text) return entry.id;
            return 0;
        });
        rightClickAt(centreX(panel->view), centreY(panel->view));
        Window::PopupMenu::setTracker({});
    }
    // Lets the view's timer run, 20 ms at a time, while `busy` holds (at most `tries` times).
    template <class Busy>
    static void waitWhile(Busy busy, int tries = 50) {
        for (int i = 0; i < tries && busy(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Ui::processPendingMessages();
        }
    }
    // Logs lines until the view has many more than it shows, and lets its timer bring them in.
    void fillLog() {
        for (int i = 0; i < 150; ++i) System::Log::info("LogWindowInputTest", "%s", "row " + std::to_string(i));
        waitWhile([&] { return panel->view.totalLines < 150; }, 200);
    }
};

TEST_F(LogWindowInputTest, AViewShownAgainKeepsItsPlaceUntilANewLineArrives) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        fillLog();
        const int newestTop = log.view.topLine;
        const int x = centreX(log.view), y = centreY(log.view);
        for (int notch = 0; notch < 3; ++notch) wheelAt(x, y, 120, false);
        ASSERT_EQ(log.view.topLine, newestTop - 9);

        // Hidden and shown again through the window service, as the window menu does: nothing new was
        // logged, so the ticks after it leave the lines the user scrolled to.
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        windows.toggleClient(&log);
        ASSERT_TRUE(log.isHidden());
        windows.toggleClient(&log);
        ASSERT_FALSE(log.isHidden());
        ASSERT_TRUE(log.view.timer.running());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Ui::processPendingMessages();
        EXPECT_EQ(log.view.topLine, newestTop - 9);

        // A new line brings the newest back at the next tick.
        System::Log::info("LogWindowInputTest", "%s", "one more");
        waitWhile([&] { return log.view.topLine == newestTop - 9; });
        EXPECT_EQ(log.view.topLine, log.view.totalLines - log.view.visibleRows);
        EXPECT_GT(log.view.topLine, newestTop - 9);
    });
}

TEST_F(LogWindowInputTest, LinesFromOtherThreadsAreFollowedAndCopiedNewestFirst) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        System::Log::Logger& logger = *System::Singleton<System::Log::Logger>::instance();
        const int kept = logger.maxViewLine.value();
        ASSERT_GT(kept, log.view.visibleRows);
        std::atomic<int> running{4};
        std::int32_t before = log.view.totalLines;
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w) {
            writers.emplace_back([w, kept, &running] {
                // Slowly enough that the view's timer ticks and paints while they write.
                for (int i = 0; i < kept; ++i) {
                    System::Log::info("LogWindowInputTest", "%s",
                                      "writer " + std::to_string(w) + " line " + std::to_string(i));
                    if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(3));
                }
                --running;
            });
        }
        int ticks = 0;
        while (running.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Ui::processPendingMessages();
            ticks += log.view.totalLines != before ? 1 : 0;
            before = log.view.totalLines;
        }
        for (std::thread& writer : writers) writer.join();
        EXPECT_GT(ticks, 0) << "the view followed the lines while they were written";
        System::Log::info("LogWindowInputTest", "%s", "the last line");
        const auto lastShown = [&] {
            const auto lines = log.view.visibleLines();
            return !lines.empty() && lines.front().text.find("the last line") != std::string::npos;
        };
        waitWhile([&] { return !lastShown(); });
        EXPECT_EQ(log.view.totalLines, kept);
        EXPECT_EQ(log.view.topLine, kept - log.view.visibleRows);
        const auto shown = log.view.visibleLines();
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(log.view.visibleRows));
        EXPECT_NE(shown.front().text.find("the last line"), std::string::npos);

        // "ログをコピー" from the menu: every kept line, newest first, each ending in CR LF.
        chooseFromViewMenu(L"ログをコピー");
        std::wstring copied;
        ASSERT_TRUE(System::Clipboard::getText(copied));
        std::vector<std::wstring> lines;
        for (std::size_t at = 0, end; (end = copied.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
            lines.push_back(copied.substr(at, end - at));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kept));
        EXPECT_EQ(copied.size(), copied.rfind(L"\r\n") + 2);
        EXPECT_NE(lines.front().find(L"the last line"), std::wstring::npos);
        EXPECT_EQ(lines[1].find(L"the last line"), std::wstring::npos);
    });
}

TEST_F(LogWindowInputTest, ClearingFromTheMenuEmptiesTheViewAtOnceAndTheNextLineComesBack) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        fillLog();
        const std::uint32_t counter = System::Singleton<System::Log::Logger>::instance()->lineCount.load();
        chooseFromViewMenu(L"ログをクリア");
        EXPECT_TRUE(log.view.visibleLines().empty());
        EXPECT_EQ(System::Singleton<System::Log::Logger>::instance()->lineCount.load(), counter);
        EXPECT_EQ(log.verticalBar.minimum, -1);
        EXPECT_EQ(log.verticalBar.maximum, 0);

        System::Log::info("LogWindowInputTest", "%s", "after the clear");
        waitWhile([&] { return log.view.totalLines != 1; });
        const auto shown = log.view.visibleLines();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("after the clear"), std::string::npos);
        EXPECT_EQ(log.view.topLine, 1 - log.view.visibleRows);
    });
}

TEST_F(LogWindowInputTest, TheWheelOverTheHeaderOrEitherBarScrollsTheLines) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        fillLog();
        ASSERT_GT(log.view.totalLines, log.view.visibleRows + 20);
        const Control::ScrollBarControl& across = log.horizontalBar;
        const Control::ScrollBarControl& down = log.verticalBar;
        const struct {
            const char* where;
            int x, y;
        } places[] = {
            {"horizontal bar", centreX(across), centreY(across)},
            {"header", centreX(log.header), centreY(log.header)},
            {"vertical bar", centreX(down), centreY(down)},
        };
        for (const auto& place : places) {
            const int top = log.view.topLine;
            wheelAt(place.x, place.y, 120, false);
            EXPECT_EQ(log.view.topLine, top - 3) << place.where;
            EXPECT_EQ(log.view.horizontalOffset, 0) << place.where;
            wheelAt(place.x, place.y, -120, false);
            EXPECT_EQ(log.view.topLine, top) << place.where;
        }
    });
}

TEST_F(LogWindowInputTest, WheelAndRightDragOverTheTextScrollItAndARightClickOpensTheMenu) {
    std::wstring dialogTitle;
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        fillLog();
        ASSERT_GT(log.view.totalLines, log.view.visibleRows + 10);
        const int newestTop = log.view.topLine;
        ASSERT_EQ(newestTop, log.view.totalLines - log.view.visibleRows);
        const int x = centreX(log.view), y = centreY(log.view);

        // A notch away from the user: three lines back.
        wheelAt(x, y, 120, false);
        EXPECT_EQ(log.view.topLine, newestTop - 3);

        // Down by two rows and a bit, and 30 pixels to the left: two lines back, the text 30 pixels further on.
        const int start = log.view.topLine;
        const int dy = 2 * log.view.lineHeight + 1;
        send(Message::MouseMove, x, y);
        send(Message::RButtonDown, x, y, Ui::MouseRight);
        for (int d = 1; d <= dy; ++d) send(Message::MouseMove, x - d * 30 / dy, y + d, Ui::MouseRight);
        send(Message::RButtonUp, x - 30, y + dy);
        EXPECT_EQ(log.view.topLine, start - 2);
        EXPECT_EQ(log.view.horizontalOffset, 30);
        EXPECT_EQ(log.verticalBar.first, start - 2);

        // Up and 40 pixels to the right: forward again, the offset stops at 0.
        send(Message::MouseMove, x, y);
        send(Message::RButtonDown, x, y, Ui::MouseRight);
        for (int d = 1; d <= dy; ++d) send(Message::MouseMove, x + d * 40 / dy, y - d, Ui::MouseRight);
        send(Message::RButtonUp, x + 40, y - dy);
        EXPECT_EQ(log.view.topLine, start);
        EXPECT_EQ(log.view.horizontalOffset, 0);

        // A press on the vertical bar above its thumb: a page back, the last row of the page now at the bottom.
        const Control::ScrollBarControl& bar = log.verticalBar;
        clickAt(centreX(bar), bar.controlRect.top + bar.controlRect.width + 2, true);
        EXPECT_EQ(log.view.topLine, start - (log.view.visibleRows - 1));

        // A right click without a drag: the menu, whose options open the log settings.
        std::vector<std::wstring> texts;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            std::uint32_t settings = 0;
            for (const Window::MenuEntry& entry : menu.model().entries) {
                texts.push_back(entry.text);
                if (entry.text == L"オプション" && entry.subMenu && !entry.subMenu->entries.empty() &&
                    entry.subMenu->entries[0].text == L"ログの設定")
                    settings = entry.subMenu->entries[0].id;
            }
            return settings;
        });
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            dialogTitle = Ui::dialogTitle(dialog);
            Ui::Testing::closeDialog(dialog);
        });
        rightClickAt(x, y);
        Window::PopupMenu::setTracker({});
        ASSERT_GE(texts.size(), 4u);
        EXPECT_EQ(texts[0], L"ログをコピー");
        EXPECT_EQ(texts[1], L"ログをクリア");
        EXPECT_EQ(texts[3], L"オプション");
    });
    EXPECT_EQ(dialogTitle, L"ログの設定");
}

// "ログウィンドウの最大行数" lowered in the log settings opened from the window's own menu: the lines
// kept stay until the next line is logged, which leaves only the newest that many, and the view follows.
TEST_F(LogWindowInputTest, LoweringTheKeptLinesInItsSettingsShortensTheViewAtTheNextLine) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        fillLog();
        ASSERT_GE(log.view.totalLines, 150);
        Window::PopupMenu::setTracker([](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == L"オプション" && entry.subMenu && !entry.subMenu->entries.empty())
                    return entry.subMenu->entries[0].id;
            return 0;
        });
        bool confirmed = false;
        Ui::Testing::scriptDialogAnswer([&confirmed](Ui::ControlHandle dialog) {
            std::vector<Ui::ControlHandle> edits;
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
            if (!edits.empty()) {
                // The first number of the dialog is the window's line count.
                Ui::setControlFocus(edits[0]);
                Ui::Testing::pressKey('A', false, true);
                Ui::Testing::pressKey(Ui::VirtualKey::Back);
                Ui::Testing::typeText(L"20");
            }
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
            confirmed = !Ui::isControlVisible(dialog);
            if (!confirmed) Ui::Testing::closeDialog(dialog);
        });
        rightClickAt(centreX(log.view), centreY(log.view));
        Window::PopupMenu::setTracker({});
        ASSERT_TRUE(confirmed);
        System::Log::Logger& logger = *System::Singleton<System::Log::Logger>::instance();
        EXPECT_EQ(logger.maxViewLine.value(), 20);
        {
            std::lock_guard lock(logger.mutex);
            EXPECT_GE(logger.viewLines.size(), 150u) << "nothing is dropped before the next line";
        }

        System::Log::info("LogWindowInputTest", "%s", "after lowering");
        waitWhile([&] { return log.view.totalLines != 20; }, 500);
        EXPECT_EQ(log.view.totalLines, 20);
        EXPECT_EQ(log.view.topLine, 20 - log.view.visibleRows);
        const auto shown = log.view.visibleLines();
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown.front().text.find("after lowering"), std::string::npos) << shown.front().text;
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(std::min(20, log.view.visibleRows)));
    });
}

// Three lines in a view with room for more: drawn in their types' colours in the bottom three rows, the
// oldest on top, nothing above them; the horizontal offset moves the text left.
TEST_F(LogWindowInputTest, FewLinesSitInTheBottomRowsInTheirColoursOldestOnTop) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        log.clearLog();
        System::Log::info("LogWindowInputTest", "%s", "oldest");
        System::Log::warn("LogWindowInputTest", "%s", "middle");
        System::Log::error("LogWindowInputTest", "%s", "newest");
        waitWhile([&] { return log.view.totalLines != 3; });
        ASSERT_EQ(log.view.totalLines, 3);
        ASSERT_GT(log.view.visibleRows, 4);
        const Window::WindowControl& view = log.view;
        const int line = log.view.lineHeight;
        const int bottom = view.controlRect.top + view.controlRect.height;
        // The rows (from the bottom) where each colour shows, and the leftmost text pixel.
        const auto scan = [&](std::map<std::uint32_t, std::set<int>>& rows, int& leftmost) {
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = grab(width, height);
            leftmost = INT32_MAX;
            for (int y = view.controlRect.top; y < bottom; ++y)
                for (int x = view.controlRect.left; x < view.controlRect.left + view.controlRect.width; ++x) {
                    const std::uint32_t c = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
                    if (c == 0xFFFFFF || c == 0xFFFF7F || c == 0xFF7F7F) {
                        rows[c].insert((bottom - 1 - y) / line);
                        leftmost = std::min(leftmost, x);
                    }
                }
        };
        std::map<std::uint32_t, std::set<int>> rows;
        int leftmost = 0;
        scan(rows, leftmost);
        EXPECT_EQ(rows[0xFF7F7F], std::set<int>{0});
        EXPECT_EQ(rows[0xFFFF7F], std::set<int>{1});
        EXPECT_EQ(rows[0xFFFFFF], std::set<int>{2});

        log.view.horizontalOffset = 7;
        std::map<std::uint32_t, std::set<int>> shifted;
        int shiftedLeftmost = 0;
        scan(shifted, shiftedLeftmost);
        EXPECT_EQ(shiftedLeftmost, leftmost - 7);
    });
}

// Floated and docked again from its own menu, the window is built anew each time: shown, its timer
// running, and at its first tick it shows the newest lines that were logged before.
TEST_F(LogWindowInputTest, AWindowFloatedAndDockedFromItsMenuIsRebuiltFollowingTheNewestLines) {
    runWithPanel([&] {
        fillLog();
        for (const wchar_t* label : {L"ウィンドウを分離", L"ウィンドウを統合"}) {
            bool offered = false;
            Window::PopupMenu::setTracker([label, &offered](const Window::PopupMenu& menu,
                                                            Window::MenuPoint) -> std::uint32_t {
                const std::function<std::uint32_t(const Window::MenuModel&)> find = [&](const Window::MenuModel& m) {
                    for (const Window::MenuEntry& entry : m.entries) {
                        if (entry.text == label) return entry.id;
                        if (entry.subMenu)
                            if (const std::uint32_t id = find(*entry.subMenu)) return id;
                    }
                    return std::uint32_t{0};
                };
                const std::uint32_t id = find(menu.model());
                offered = id != 0;
                return id;
            });
            // Floating, the window has a window of its own: the click goes there.
            const Ui::WindowHandle window = panel->window();
            const int x = centreX(panel->view), y = centreY(panel->view);
            Ui::sendMessage(window, Message::MouseMove, 0, Ui::packPoint(x, y));
            Ui::sendMessage(window, Message::RButtonDown, Ui::MouseRight, Ui::packPoint(x, y));
            Ui::sendMessage(window, Message::RButtonUp, 0, Ui::packPoint(x, y));
            Window::PopupMenu::setTracker({});
            ASSERT_TRUE(offered) << label;
            panel = System::Singleton<Component::LogComponent>::instance();
            ASSERT_NE(panel, nullptr);
            Component::LogComponent& log = *panel;
            EXPECT_EQ(log.isFloating(), std::wstring(label) == L"ウィンドウを分離");
            EXPECT_FALSE(log.isHidden());
            Ui::processPendingMessages();
            EXPECT_TRUE(log.view.timer.running());
            waitWhile([&] { return log.view.totalLines < 150; });
            EXPECT_GE(log.view.totalLines, 150);
            EXPECT_EQ(log.view.topLine, log.view.totalLines - log.view.visibleRows);
            const auto shown = log.view.visibleLines();
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown.front().text.find("row 149"), std::string::npos) << shown.front().text;
        }
    });
}

// Floated from its own menu, the window's caption carries the title: no header band is left above the
// text, whose empty rows reach the window's top edge in the view's colour, and the vertical bar starts
// there too.
TEST_F(LogWindowInputTest, AFloatingWindowsTextStartsAtItsTopEdge) {
    runWithPanel([&] {
        Component::LogComponent& docked = *panel;
        docked.clearLog();
        System::Log::info("LogWindowInputTest", "%s", "only line");
        Window::PopupMenu::setTracker([](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            const std::function<std::uint32_t(const Window::MenuModel&)> find = [&](const Window::MenuModel& m) {
                for (const Window::MenuEntry& entry : m.entries) {
                    if (entry.text == L"ウィンドウを分離") return entry.id;
                    if (entry.subMenu)
                        if (const std::uint32_t id = find(*entry.subMenu)) return id;
                }
                return std::uint32_t{0};
            };
            return find(menu.model());
        });
        rightClickAt(centreX(docked.view), centreY(docked.view));
        Window::PopupMenu::setTracker({});
        panel = System::Singleton<Component::LogComponent>::instance();
        ASSERT_NE(panel, nullptr);
        Component::LogComponent& log = *panel;
        ASSERT_TRUE(log.isFloating());
        ASSERT_NE(log.floatingWindow(), nullptr);
        waitWhile([&] { return log.view.totalLines != 1; });
        ASSERT_EQ(log.view.totalLines, 1);
        ASSERT_GT(log.view.visibleRows, 3);
        EXPECT_FALSE(log.header.visible);
        EXPECT_EQ(log.view.controlRect.top, 0);
        EXPECT_EQ(log.verticalBar.controlRect.top, 0);

        const Ui::WindowHandle window = log.floatingWindow()->window();
        System::Singleton<Window::WindowService>::instance()->redraw();
        Ui::processPendingMessages();
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = Ui::Testing::grabWindow(window, &width, &height);
        ASSERT_GE(width, log.view.controlRect.width);
        ASSERT_GT(height, Control::TitleHeaderControl::barHeight() + log.view.lineHeight);
        const auto at = [&](int x, int y) {
            return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
        };
        // An empty row of the view, the same before and after the change, gives the view's colour; the
        // one line sits at the bottom.
        const std::uint32_t empty = at(2, Control::TitleHeaderControl::barHeight() + 2);
        int other = 0;
        for (int y = 0; y < Control::TitleHeaderControl::barHeight(); y += 3)
            for (int x = 0; x < log.view.controlRect.width; ++x) other += at(x, y) != empty;
        EXPECT_EQ(other, 0);
        log.setFloating(false);
    });
}

// The log window starts hidden: until it is shown, its text style's format is not made, however many lines
// are logged; shown as the window menu shows it, it takes the format and counts its rows in the format's
// line height.
TEST_F(LogWindowInputTest, AHiddenWindowMakesNoTextFormatUntilItIsShown) {
    bool ran = false;
    const int result = ProgramTest::runProgramWith([&] {
        mainWindow = Window::WindowService::mainWindowHandle();
        panel = System::Singleton<Component::LogComponent>::instance();
        ASSERT_NE(panel, nullptr);
        Component::LogComponent& log = *panel;
        Resource::TextFormat& format = Resource::ResourceService::instance()->textFormats[9];
        ASSERT_TRUE(log.isHidden()) << "the shipped layout hides the log window";
        for (int i = 0; i < 30; ++i) System::Log::info("LogWindowInputTest", "%s", "row " + std::to_string(i));
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Ui::processPendingMessages();
        }
        EXPECT_FALSE(format.isCreated());

        System::Singleton<Window::WindowService>::instance()->toggleClient(&log);
        ASSERT_FALSE(log.isHidden());
        Ui::processPendingMessages();
        ASSERT_TRUE(format.isCreated());
        const int height = static_cast<int>(std::ceil(format.get()->lineHeight()));
        ASSERT_GT(height, 1);
        EXPECT_EQ(log.view.lineHeight, height);
        EXPECT_EQ(log.view.visibleRows, log.view.fullRect.height / height + 1);
        // The rows logged while hidden come in, and a wheel notch over them scrolls by whole lines.
        fillLog();
        const int newestTop = log.view.topLine;
        ASSERT_GE(newestTop, 3);
        wheelAt(centreX(log.view), centreY(log.view), 120, false);
        EXPECT_EQ(log.view.topLine, newestTop - 3);
        ran = true;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ran);
    panel = nullptr;
}

// The horizontal bar moves the text: its arrow by a pixel a press, its track by a page (the window's
// width); the line is drawn that far to the left, and nothing of it reaches the panel left of the view.
TEST_F(LogWindowInputTest, TheHorizontalBarMovesTheTextWithinTheView) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        log.clearLog();
        std::string wide;
        for (int i = 0; i < 60; ++i) wide += "column " + std::to_string(i) + " ";
        System::Log::info("LogWindowInputTest", "%s", wide);
        waitWhile([&] { return log.view.totalLines != 1; });
        ASSERT_EQ(log.view.totalLines, 1);
        const Window::WindowControl& view = log.view;
        const Control::ScrollBarControl& bar = log.horizontalBar;
        ASSERT_GT(view.controlRect.left, 0) << "a panel lies left of the log window";
        const int width = log.rect[2];
        EXPECT_EQ(bar.minimum, 0);
        EXPECT_EQ(bar.maximum, width + 4096);
        EXPECT_EQ(bar.first, 0);
        EXPECT_EQ(bar.last, width);

        const auto frame = [&] {
            int w = 0, h = 0;
            std::vector<std::uint32_t> pixels = grab(w, h);
            for (std::uint32_t& p : pixels) p &= 0xFFFFFFu;
            return std::make_pair(w, pixels);
        };
        const auto start = frame();
        const int w = start.first;
        const std::vector<std::uint32_t>& atStart = start.second;
        // Pixels of the view whose neighbour `shift` columns to the right at the start differs from them.
        const auto shiftedBy = [&](const std::vector<std::uint32_t>& pixels, int shift) {
            int differing = 0, inked = 0;
            for (int y = view.controlRect.top; y < view.controlRect.top + view.controlRect.height; ++y)
                for (int x = view.controlRect.left; x + shift < view.controlRect.left + view.controlRect.width; ++x) {
                    const std::size_t row = std::size_t(y) * std::size_t(w);
                    differing += pixels[row + std::size_t(x)] != atStart[row + std::size_t(x + shift)];
                    inked += atStart[row + std::size_t(x)] != atStart[row + std::size_t(view.controlRect.left)];
                }
            return std::make_pair(differing, inked);
        };
        ASSERT_GT(shiftedBy(atStart, 0).second, 100) << "the line is drawn";

        const Window::WindowControl& arrow = bar.incrementArrow;
        for (int press = 0; press < 5; ++press) clickAt(centreX(arrow), centreY(arrow), true);
        EXPECT_EQ(log.view.horizontalOffset, 5);
        EXPECT_EQ(bar.first, 5);
        const auto [w2, moved] = frame();
        ASSERT_EQ(w2, w);
        EXPECT_EQ(shiftedBy(moved, 5).first, 0) << "the text moved five pixels to the left";
        EXPECT_GT(shiftedBy(moved, 0).first, 0);

        // A press on the track right of the thumb: a page on.
        clickAt(arrow.controlRect.left - 3, centreY(bar), true);
        EXPECT_EQ(log.view.horizontalOffset, 5 + width);
        EXPECT_EQ(bar.first, 5 + width);
        EXPECT_EQ(log.view.topLine, 1 - log.view.visibleRows) << "the line stays in its row";
        const auto [w3, paged] = frame();
        ASSERT_EQ(w3, w);
        int changedBeside = 0, changedInside = 0;
        for (int y = view.controlRect.top; y < view.controlRect.top + view.controlRect.height; ++y)
            for (int x = 0; x < view.controlRect.left + view.controlRect.width; ++x) {
                const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
                (x < view.controlRect.left ? changedBeside : changedInside) += atStart[at] != paged[at];
            }
        EXPECT_EQ(changedBeside, 0);
        EXPECT_GT(changedInside, 0);
    });
}

// While the player plays the scene the view stands still, however many lines arrive from other threads;
// they come in at the first tick after the stop.
TEST_F(LogWindowInputTest, LinesLoggedDuringPlaybackComeInAfterTheStop) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        log.clearLog();
        System::Log::info("LogWindowInputTest", "%s", "before playing");
        waitWhile([&] { return log.view.totalLines != 1; });
        ASSERT_EQ(log.view.totalLines, 1);

        Edit::Scene& scene = *edit->getCurrentScene();
        scene.width = 16;
        scene.height = 16;
        scene.length = 100000;
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        player.play(Render::kTaskPlayerEdit, true);
        ASSERT_TRUE(player.isPlaying());
        std::thread writer([] {
            for (int i = 0; i < 5; ++i) System::Log::info("LogWindowInputTest", "%s", "played " + std::to_string(i));
        });
        writer.join();
        // Several ticks go by while it plays.
        for (int i = 0; i < 30; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Ui::processPendingMessages();
        }
        ASSERT_TRUE(player.isPlaying());
        EXPECT_EQ(log.view.totalLines, 1);
        EXPECT_EQ(log.view.topLine, 1 - log.view.visibleRows);
        EXPECT_EQ(log.verticalBar.maximum, 0);

        // The stop logs lines of its own: the view takes every line the logger keeps, newest at the bottom.
        player.stop(false);
        System::Log::Logger& logger = *System::Singleton<System::Log::Logger>::instance();
        std::int32_t kept = 0;
        {
            std::lock_guard lock(logger.mutex);
            kept = static_cast<std::int32_t>(logger.viewLines.size());
        }
        ASSERT_GE(kept, 6);
        waitWhile([&] { return log.view.totalLines != kept; });
        EXPECT_EQ(log.view.totalLines, kept);
        EXPECT_EQ(log.view.topLine, kept - log.view.visibleRows);
        EXPECT_EQ(log.verticalBar.maximum, kept - 1);
        std::string texts;
        for (const auto& line : log.view.visibleLines()) texts = line.text + "\n" + texts;
        for (int i = 0; i < 5; ++i) EXPECT_NE(texts.find("played " + std::to_string(i)), std::string::npos) << texts;
        EXPECT_LT(texts.find("before playing"), texts.find("played 0")) << texts;
    });
}

// A place that ends in a compiler-made lambda name and its call operator is copied with "<lambda>" for
// both, each name on its own; the line as kept by the logger is not changed.
TEST_F(LogWindowInputTest, CopiedLinesShowCompilerLambdaNamesShortened) {
    runWithPanel([&] {
        Component::LogComponent& log = *panel;
        log.clearLog();
        System::Log::info("Edit::EditService::<lambda_7f3a>::operator ()::<lambda_11>::operator ()", "%s", "saved");
        waitWhile([&] { return log.view.totalLines != 1; });
        ASSERT_EQ(log.view.totalLines, 1);
        chooseFromViewMenu(L"ログをコピー");
        std::wstring copied;
        ASSERT_TRUE(System::Clipboard::getText(copied));
        EXPECT_NE(copied.find(L"[Edit::EditService::<lambda>::<lambda>] saved\r\n"), std::wstring::npos)
            << System::wideToUtf8(copied);
        EXPECT_EQ(copied.find(L"operator"), std::wstring::npos);
        EXPECT_NE(log.view.visibleLines().at(0).text.find("<lambda_7f3a>::operator ()"), std::string::npos);
    });
}

}  // namespace
