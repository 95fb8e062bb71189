/*
 * Drives the window service through real windows, a real message loop and synthetic input, and
 * checks what can be seen from outside: window state, message boxes, log entries, configuration
 * values and the calls a test object receives. The fixture builds the services in dependency order
 * and tears them down in reverse, and a test creates the window service itself once its
 * configuration keys are set. Most tests queue their work first (posted commands, a signal, a set
 * event, a quit) and then call processMessage(), which must come back on its own. Native windows,
 * the message queue, the event commands and several flags are process-wide, so whatever a test
 * leaves behind would reach the next one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/ApplicationFlags.h"
#include "system/Clipboard.h"
#include "system/Config.h"
#include "system/EventCommandType.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Singleton.h"
#include "system/SyncEvent.h"
#include "system/SyncTimer.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ListBox.h"
#include "window/WindowMouse.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

using Window::WindowService;
namespace T = Platform::Ui::Testing;

// An input object in the main window that notes the operations it gets.
class Probe : public Window::WindowMouse {
public:
    Probe(Window::WindowHandle window, int x, int y, int w, int h) : WindowMouse(window, rect, 1), rect{x, y, w, h} {}
    void procMouseEnter() override { log.push_back("Enter"); }
    void procMouseLeave() override { log.push_back("Leave"); }
    void procMouseMove(int, int) override { log.push_back("Move"); }
    void procLeftDown(int, int) override { log.push_back("LeftDown"); }
    void procRightDown(int, int) override { log.push_back("RightDown"); }
    bool procKeyDown(std::uint32_t key) override {
        // The key is written in decimal, so a test that sends 0x41 would find "KeyDown 65" here.
        log.push_back("KeyDown " + std::to_string(key));
        return true;
    }
    bool procChar(std::uint16_t unit) override {
        // Text committed by an input method arrives here as character units: U+3042 is logged as
        // "Char 12354", its value in decimal.
        log.push_back("Char " + std::to_string(unit));
        return true;
    }
    // Accepts the input method without a log entry, because the tests compare the log as an exact
    // list and an extra entry would break them.
    bool procFocusIme(Window::ImeAttachment*) override { return true; }

    std::int32_t rect[4];
    // Entries stay in order of arrival until a test clears them. Releases have no override here,
    // so a press followed by a release adds only the press.
    std::vector<std::string> log;
};

// The services the window service lives among: a configuration document and the event service.
class WindowServiceTest : public ::testing::Test {
protected:
    // The document comes before the event service and the dispatcher because the window service
    // made later uses all of them. ASSERT_TRUE leaves SetUp at once when there is no application,
    // and the test body is then skipped while TearDown still runs, so TearDown has to cope with
    // empty optionals and a zero guard.
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        // Clears the hooks' recorded state before anything is built, so that message boxes or
        // input from an earlier test are not counted in this one.
        Platform::Ui::Testing::reset();
        document.emplace();
        events.emplace();
        dispatcher.emplace();
        // Ends a loop that would otherwise wait for ever.
        guard = Platform::Ui::setThreadTimer(0, 5000, [](std::uintptr_t) { Platform::Ui::postQuitMessage(-1); });
    }
    // Undoes SetUp in reverse. The guard timer goes first so that it cannot post its quit into the
    // draining below, and the probe goes before the service because it lives in that service's
    // main window.
    void TearDown() override {
        Platform::Ui::killThreadTimer(guard);
        probe.reset();
        service.reset();
        dispatcher.reset();
        events.reset();
        document.reset();
        // The main window's destruction posted a quit; take it.
        Platform::Ui::processPendingMessages();
        // Posting one more quit makes sure runMessageLoop() has something to end on, even when no
        // main window was destroyed. After it returns, no quit is left in the queue to end the
        // next test's loop early.
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
        Platform::Ui::Testing::reset();
    }

    // Writes into the live configuration document, creating the key if it is missing. Call it
    // before create(): the tests rely on the window taking its place and size from these values
    // when it is built.
    void setWindowKey(const char* key, const char* value) {
        System::Config::document->findOrAddValue("Window", key).text = value;
    }
    // Builds the service inside its singleton holder and hands out the instance. The reference is
    // good only until service.reset() or another create(), since emplace() destroys a service that
    // is still held before it makes the new one.
    WindowService& create() {
        service.emplace();
        return *System::Singleton<WindowService>::instance();
    }

    std::optional<System::Config::DocumentReference> document;
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<Window::WindowMouseService> dispatcher;
    std::optional<System::Singleton<WindowService>> service;
    // Identifier of the timer that ends a hanging loop after five seconds; zero until SetUp has
    // started it.
    std::uintptr_t guard = 0;

    // The service with a probe at (10, 10, 100, 100) of its main window, the pointer resting on the probe.
    Probe& createWithProbe() {
        // The handle is taken by value, so it can be passed on without touching the service again.
        const Window::WindowHandle main = create().mainWindow;
        // Works off the messages left from creating the window before the probe exists, so they
        // cannot add entries to its log.
        Platform::Ui::processPendingMessages();
        probe.emplace(main, 10, 10, 100, 100);
        // The point (20, 20) lies inside the probe, which covers 10 up to 110 on both axes, so the
        // probe starts with the entries "Enter" and "Move". Tests that compare the log exactly
        // either expect these two or clear them first.
        T::sendMouseEvent(main, T::MouseEventKind::Move, 20, 20, T::NoButton, 0);
        return *probe;
    }
    // Declared after the service, so even the implicit destruction of the fixture removes the
    // probe before the window it belongs to.
    std::optional<Probe> probe;
};

TEST_F(WindowServiceTest, MainWindowTakesItsSettingsAndIsTheUserMessageTarget) {
    WindowService& windows = create();
    ASSERT_TRUE(Platform::Ui::isWindow(windows.mainWindow));
    EXPECT_EQ(Platform::Ui::mainWindow(), windows.mainWindow);
    EXPECT_EQ(WindowService::mainWindowHandle(), windows.mainWindow);
    EXPECT_TRUE(Platform::Ui::isWindowVisible(windows.mainWindow));
    EXPECT_EQ(Platform::Ui::windowText(windows.mainWindow), L"Mobrix Tavlek2");
    EXPECT_EQ(windows.mainThreadId, std::this_thread::get_id());
    const Platform::Ui::Rect rect = Platform::Ui::windowRect(windows.mainWindow);
    // No size key was set in this test, so 1280 x 720 is the size the service falls back to.
    EXPECT_EQ(rect.width, 1280);
    EXPECT_EQ(rect.height, 720);

    windows.setTitle(L"project.mbp2 - Mobrix Tavlek2");
    EXPECT_EQ(Platform::Ui::windowText(windows.mainWindow), L"project.mbp2 - Mobrix Tavlek2");
    // An empty title does not blank the caption: the service puts the default title back, both in
    // its own field and on the window.
    windows.setTitle(L"");
    EXPECT_EQ(windows.title, L"Mobrix Tavlek2");
    EXPECT_EQ(Platform::Ui::windowText(windows.mainWindow), L"Mobrix Tavlek2");
}

TEST_F(WindowServiceTest, TheCaptionShowsTheTitleTextAsItStands) {
    WindowService& windows = create();
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(T::shownWindowTitle(windows.mainWindow), L"Mobrix Tavlek2");
    // File names are the title: the marks a toolkit may read in a caption are shown as they are typed.
    const std::wstring longName = std::wstring(300, L'\u3042') + L".mbp2*";
    // The texts cover a placeholder in brackets, alone, doubled and cut short, an ampersand, a
    // percent sequence that would need an argument if the title were used as a format, and a title
    // of 306 characters (300 plus the six of ".mbp2*") that must not be cut.
    for (const std::wstring& text : {std::wstring(L"take[*]1.mbp2*"), std::wstring(L"[*][*]"), std::wstring(L"[*"),
                                     std::wstring(L"a&b [*] %s.mbp2"), longName}) {
        windows.setTitle(text.c_str());
        EXPECT_EQ(Platform::Ui::windowText(windows.mainWindow), text);
        EXPECT_EQ(T::shownWindowTitle(windows.mainWindow), text);
    }
}

TEST_F(WindowServiceTest, SizeAndStateAreKeptAndWrittenBack) {
    setWindowKey("x", "30");
    setWindowKey("y", "40");
    setWindowKey("w", "800");
    setWindowKey("h", "600");
    WindowService& windows = create();
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(windows.x, 30);
    EXPECT_EQ(windows.w, 800);
    Platform::Ui::resizeWindow(windows.mainWindow, 700, 500);
    // The new size reaches the service's fields through window messages, so the queue has to be
    // worked off before they are read. The same holds after the other changes below.
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(windows.w, 700);
    EXPECT_EQ(windows.h, 500);
    EXPECT_EQ(windows.zoom, 0);

    // The window cannot be made smaller than 256 x 256.
    Platform::Ui::resizeWindow(windows.mainWindow, 100, 50);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(windows.w, 256);
    EXPECT_EQ(windows.h, 256);
    // Goes back to a size that differs from the 256 x 256 minimum, so the later checks for 700 x
    // 500 can tell the kept normal size from the clamped one.
    Platform::Ui::resizeWindow(windows.mainWindow, 700, 500);
    Platform::Ui::processPendingMessages();

    // Minimising changes nothing; maximising sets zoom and keeps the normal size.
    Platform::Ui::showWindow(windows.mainWindow, Platform::Ui::ShowCommand::Minimized);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(windows.zoom, 0);
    EXPECT_EQ(windows.w, 700);
    Platform::Ui::showWindow(windows.mainWindow, Platform::Ui::ShowCommand::Maximized);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(windows.zoom, 1);
    EXPECT_EQ(windows.w, 700);
    EXPECT_EQ(windows.h, 500);

    // Releasing the service is what writes the window's place, size and zoom into the document.
    // The width saved is the normal 700, not the maximised width, which lets a later start restore
    // both states.
    service.reset();
    EXPECT_EQ(System::Config::document->findOrAddValue("Window", "w").toInt(), 700);
    EXPECT_EQ(System::Config::document->findOrAddValue("Window", "h").toInt(), 500);
    EXPECT_EQ(System::Config::document->findOrAddValue("Window", "zoom").toInt(), 1);
    EXPECT_EQ(System::Config::document->findOrAddValue("Window", "x").toInt(), 30);

    // The next start opens maximised.
    EXPECT_TRUE(Platform::Ui::isMaximized(create().mainWindow));
}

TEST_F(WindowServiceTest, WindowWhollyOffTheScreenIsMovedBackPartlyVisibleStays) {
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    ASSERT_GT(screen.width, 0);
    struct Case {
        int x, y;
        int expectedX, expectedY;
    };
    // With a screen of 1920 x 1080 at (0, 0) and a 300 x 300 window, the first case asks for
    // (2420, 1580) and gets (1620, 780), flush with the far corner. The second asks for (-5000,
    // 10) and gets (0, 10), so only the axis that was off the screen changes. The third, at x =
    // 1820, still shows 100 pixels and stays. Working from the screen's own origin keeps the cases
    // right on desktops that do not start at zero.
    const Case cases[] = {
        {screen.x + screen.width + 500, screen.y + screen.height + 500, screen.x + screen.width - 300,
         screen.y + screen.height - 300},
        {screen.x - 5000, screen.y + 10, screen.x, screen.y + 10},
        {screen.x + screen.width - 100, screen.y + 20, screen.x + screen.width - 100, screen.y + 20},  // partly
    };
    for (const Case& c : cases) {
        setWindowKey("x", std::to_string(c.x).c_str());
        setWindowKey("y", std::to_string(c.y).c_str());
        setWindowKey("w", "300");
        setWindowKey("h", "300");
        WindowService& windows = create();
        const Platform::Ui::Rect rect = Platform::Ui::windowRect(windows.mainWindow);
        EXPECT_EQ(rect.x, c.expectedX) << c.x;
        EXPECT_EQ(rect.y, c.expectedY) << c.y;
        // Released inside the loop so that the next round's keys overwrite what this release
        // writes back, and the next window is built from those keys.
        service.reset();
    }
}

TEST_F(WindowServiceTest, UserMessagesRunEventCommandsOnTheMainThread) {
    WindowService& windows = create();
    ::Test::LogCapture log;
    // An error posted from a worker, with a percent sign that must not be formatted again.
    std::thread([] { EXPECT_TRUE(Event::postErrorCommand(L"100% done? %s")); }).join();
    Event::postEventCommand(99);
    // Posted after both commands: the loop handles what was queued before the quit and then
    // returns by itself.
    Platform::Ui::postQuitMessage(0);
    windows.processMessage();

    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, L"100% done? %s");
    EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
    EXPECT_EQ(boxes[0].request.owner, windows.mainWindow);
    // One warning in total is expected from the two commands together, so a change that logs more,
    // or less, for either of them shows up here.
    EXPECT_EQ(log.count("WARN"), 1u);
}

TEST_F(WindowServiceTest, WorkerExceptionLeavesTheLoop) {
    WindowService& windows = create();
    // The exception object lives only on the worker's stack, so the command has to carry it over
    // to the main thread. Joining first makes sure it is queued before the loop starts.
    std::thread([] {
        Event::postExceptionCommand(Event::EventCommandType::WorkerException, std::runtime_error("worker failed"));
    }).join();
    try {
        windows.processMessage();
        FAIL() << "the loop returned normally";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "worker failed");
    }
}

TEST_F(WindowServiceTest, WaitHandlesRunTheirCallbacks) {
    WindowService& windows = create();
    Sync::Timer timer;
    Sync::Timer other;
    int ticks = 0;
    int otherTicks = 0;
    // The first tick only counts. The second removes this timer, registers the other one and
    // starts it; that one's single tick then removes itself and posts the quit, which gives ticks
    // == 2, otherTicks == 1 and an empty handle list.
    windows.registerWaitHandle(timer.handle(), [&] {
        if (++ticks == 2) {
            // Registering from a callback takes effect on a following pass; unregistering itself is safe.
            windows.unregisterWaitHandle(timer.handle());
            windows.registerWaitHandle(other.handle(), [&] {
                ++otherTicks;
                windows.unregisterWaitHandle(other.handle());
                Platform::Ui::postQuitMessage(0);
            });
            other.setInterval(10);
        }
    });
    windows.registerWaitHandle(timer.handle(), [] { ADD_FAILURE() << "the second registration replaced the first"; });
    // Started only after both registrations, so the first tick already meets the final state of
    // the handle list.
    timer.setInterval(10);
    windows.processMessage();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(otherTicks, 1);
    EXPECT_TRUE(windows.waitHandles.empty());
    windows.unregisterWaitHandle(timer.handle());  // not registered: ignored
}

TEST_F(WindowServiceTest, AQuitEndsTheLoopWhileAHandleStaysSignalled) {
    WindowService& windows = create();
    // An event left signalled fires on every pass; the quit must still be seen between its calls.
    Sync::Event event;
    int calls = 0;
    windows.registerWaitHandle(event.handle(), [&] {
        if (++calls == 3) Platform::Ui::postQuitMessage(7);
    });
    event.set();
    windows.processMessage();
    // Ended by that quit, a few passes on, not by the test's five-second guard after countless calls.
    EXPECT_GE(calls, 3);
    EXPECT_LT(calls, 100);
    EXPECT_EQ(windows.waitHandles.size(), 1u) << "the handle stays registered";
    // The event is a local and is destroyed before TearDown releases the service, so its handle
    // must be taken out of the list first.
    windows.unregisterWaitHandle(event.handle());
}

// What a wait callback throws leaves the loop for the application's guard; a handle registered without a
// function throws the standard bad-function-call error the same way.
TEST_F(WindowServiceTest, AWaitCallbacksExceptionLeavesTheLoop) {
    WindowService& windows = create();
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no function" : "a throwing function");
        Sync::Event event;
        std::function<void()> callback;
        // In the second round the function stays empty, and calling an empty std::function throws
        // std::bad_function_call. Since that type does not derive from std::runtime_error, the two
        // handlers below tell the rounds apart.
        if (!empty) callback = [] { throw std::runtime_error("callback failed"); };
        windows.registerWaitHandle(event.handle(), callback);
        event.set();
        bool left = false;
        try {
            windows.processMessage();
        } catch (const std::bad_function_call&) {
            // Setting the result from the round, not simply to true, makes the wrong kind of
            // exception fail the test.
            left = empty;
        } catch (const std::runtime_error& e) {
            left = !empty && std::string(e.what()) == "callback failed";
        }
        EXPECT_TRUE(left);
        // The event is still set and is about to go out of scope. Left registered, its handle
        // would remain in the list for the next round's loop.
        windows.unregisterWaitHandle(event.handle());
    }
}

TEST_F(WindowServiceTest, AHandleThatCannotBeWaitedOnEndsTheLoopWithTheWaitsError) {
    WindowService& windows = create();
    for (const bool closedDescriptor : {false, true}) {
        SCOPED_TRACE(closedDescriptor ? "a closed descriptor" : "no descriptor");
        int handle = -1;
        if (closedDescriptor) {
            // Opening and closing a real file gives a descriptor number that was valid once, as
            // opposed to -1, which can never be one.
            handle = ::open("/dev/null", O_RDONLY);
            ASSERT_GE(handle, 0);
            ::close(handle);
        }
        bool called = false;
        windows.registerWaitHandle(handle, [&] { called = true; });
        try {
            windows.processMessage();
            ADD_FAILURE() << "the loop returned normally";
        } catch (const std::exception& e) {
            // The error has to name both the wait call that failed and the method it failed in, so
            // the log points to the place.
            EXPECT_NE(std::string(e.what()).find("MsgWaitForMultipleObjects"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Window::WindowService::processMessage"), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(called);
        // Without this the bad handle of the first round would make the second round fail for the
        // wrong reason.
        windows.unregisterWaitHandle(handle);
    }
    // Taken back before the loop waits: nothing failed.
    windows.registerWaitHandle(-1, [] {});
    windows.unregisterWaitHandle(-1);
    Platform::Ui::postQuitMessage(0);
    EXPECT_NO_THROW(windows.processMessage());
}

TEST_F(WindowServiceTest, ClosingTheMainWindowEndsTheLoop) {
    WindowService& windows = create();
    // Copied beforehand so that the check after the loop asks about the very window that was
    // closed.
    const Window::WindowHandle main = windows.mainWindow;
    Platform::Ui::postMessage(main, Platform::Ui::Message::Close, 0, 0);
    windows.processMessage();
    EXPECT_FALSE(Platform::Ui::isWindow(main));
}

TEST_F(WindowServiceTest, ReleaseLeavesTheWindowAfterAnAbnormalExitOrForARestart) {
    for (std::atomic<bool>* flag : {&System::ApplicationFlags::abnormalExit, &System::ApplicationFlags::restart}) {
        const Window::WindowHandle main = create().mainWindow;
        // The flag is read while the service is being released, so it is set just before and
        // cleared right after; it is global and would otherwise change how later releases behave.
        flag->store(true);
        service.reset();
        flag->store(false);
        EXPECT_TRUE(Platform::Ui::isWindow(main));
        EXPECT_EQ(Platform::Ui::mainWindow(), 0u) << "no longer the target of user messages";
        // The release left this window alone, so the test has to destroy it itself before the next
        // round creates another.
        Platform::Ui::destroyWindow(main);
    }
    // Normally the release destroys it.
    const Window::WindowHandle main = create().mainWindow;
    service.reset();
    EXPECT_FALSE(Platform::Ui::isWindow(main));
}

TEST_F(WindowServiceTest, TheCloseQueryDecidesAndTellsATerminationFromTheUser) {
    WindowService& windows = create();
    const Window::WindowHandle main = windows.mainWindow;
    std::vector<bool> asked;
    bool answer = false;
    windows.setCloseQuery([&](bool termination) {
        asked.push_back(termination);
        return answer;
    });
    Platform::Ui::sendMessage(main, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
    EXPECT_TRUE(Platform::Ui::isWindow(main)) << "refused: the window stays";
    // The refused signal's close lets the next signal ask again; this one is let through.
    std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
    // Changed after the signal was raised, yet it still decides: the question is put from the
    // loop, not at the moment the signal arrives. The list asked therefore ends as false for the
    // user's close and true for the termination.
    answer = true;
    windows.processMessage();
    EXPECT_FALSE(Platform::Ui::isWindow(main));
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
}

TEST_F(WindowServiceTest, TheLanguageInstalledBoxIsModalToTheMainWindow) {
    ::Test::TempDir dir;
    System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()),
                                             System::utf8ToWide((dir.path() / "data").string()));
    // A minimal language file: one section with one translated entry.
    const std::filesystem::path file = dir.write("English.mbl2", "[Menu]\n開く=Open\n");
    {
        // Created before the window service, as in the program.
        System::Singleton<Translate::TranslateService> translateGuard;
        Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
        const Window::WindowHandle main = create().mainWindow;
        translate.registerLanguageFile(System::utf8ToWide(file.string()));
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, L"言語ファイルを設定しました");
        EXPECT_EQ(boxes[0].request.owner, main);
        EXPECT_FALSE(boxes[0].ownerEnabled) << "the main window takes no input while the box is open";
        EXPECT_TRUE(Platform::Ui::isWindowEnabled(main));
        service.reset();
        // Without the window service the box runs as it is.
        translate.registerLanguageFile(System::utf8ToWide(file.string()));
        EXPECT_EQ(Platform::Ui::Testing::takeMessageBoxes().size(), 1u);
    }
    // Registering the file switched a program-wide flag that outlives the service, so it is reset
    // here, as is the variable list, to keep later tests untranslated.
    Translate::translationActive = false;
    System::FileName::clearVariableList();
}

TEST_F(WindowServiceTest, AFailedClipboardCopyShowsItsDialogBeforeItReturns) {
    create();
    Platform::Ui::Testing::holdClipboard(true);
    ::Test::LogCapture log;
    EXPECT_FALSE(System::Clipboard::setText(L"text"));
    // The boxes are collected without running the message queue in between, which proves the
    // dialog came up inside setText() and not from a posted command.
    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2 [2.0beta38] : Application Exception");
    EXPECT_NE(boxes[0].request.text.find(L"OpenClipboard"), std::wstring::npos);
    Platform::Ui::Testing::holdClipboard(false);
}

TEST_F(WindowServiceTest, SigtermClosesTheMainWindowAndTheLoopReturns) {
    WindowService& windows = create();
    const Window::WindowHandle main = windows.mainWindow;
    std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
    windows.processMessage();
    EXPECT_FALSE(Platform::Ui::isWindow(main));
}

TEST_F(WindowServiceTest, TheInputLockDropsInputAndCloseWhilePaintingSizingUserMessagesAndLeavingGoOn) {
    Probe& probe = createWithProbe();
    WindowService& windows = *System::Singleton<WindowService>::instance();
    const Window::WindowHandle main = windows.mainWindow;
    ASSERT_EQ(probe.log, (std::vector<std::string>{"Enter", "Move"}));
    // Gives the probe the keyboard focus, so that a key or character that slipped past the lock
    // would show up in its log.
    Window::WindowMouseService::instance()->setKeyboardFocus(&probe);
    probe.log.clear();

    std::vector<Platform::Ui::Message> filtered;
    windows.setInputEnabled(false,
                            [&](Window::WindowHandle, Platform::Ui::Message message, std::uintptr_t, std::intptr_t) {
                                filtered.push_back(message);
                                return false;
                            });
    // Locking again while locked keeps the first filter.
    windows.setInputEnabled(false, [](Window::WindowHandle, Platform::Ui::Message, std::uintptr_t, std::intptr_t) {
        ADD_FAILURE() << "a second lock replaced the filter";
        return true;
    });
    // Nothing is checked on the probe straight after this input. The exact comparison further
    // down, where "Leave" is the only entry, shows that none of it arrived.
    T::sendMouseEvent(main, T::MouseEventKind::Move, 40, 40, T::NoButton, 0);
    T::sendMouseEvent(main, T::MouseEventKind::Press, 40, 40, T::LeftButton, 0);
    T::sendMouseEvent(main, T::MouseEventKind::Release, 40, 40, T::LeftButton, 0);
    T::sendKeyEvent(main, true, 0x41, 0, L"a", false);
    T::sendInputMethodEvent(main, L"", L"\u3042");
    Platform::Ui::processPendingMessages();
    Platform::Ui::sendMessage(main, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
    EXPECT_TRUE(Platform::Ui::isWindow(main)) << "closing is ignored";
    EXPECT_NE(std::find(filtered.begin(), filtered.end(), Platform::Ui::Message::KeyDown), filtered.end())
        << "the filter sees the messages first";

    // Painting, sizing and the event commands of other threads go on.
    const int paints = T::paintRecord(main).procPaints;
    Platform::Ui::invalidateWindow(main);
    Platform::Ui::processPendingMessages();
    EXPECT_GT(T::paintRecord(main).procPaints, paints);
    const std::int32_t dockedWidth = windows.dockedWidth;
    Platform::Ui::resizeWindow(main, 900, 600);
    Platform::Ui::processPendingMessages();
    // The docked area follows the window's width by the difference: going from 1280 to 900 takes
    // 380 off it.
    EXPECT_EQ(windows.dockedWidth, dockedWidth - 1280 + 900);
    std::thread([] { EXPECT_TRUE(Event::postErrorCommand(L"during the run")); }).join();
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(T::takeMessageBoxes().size(), 1u);

    // The pointer leaving the window still ends the hover of what it was over.
    T::sendLeaveEvent(main);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Leave"}));

    windows.setInputEnabled(true, {});
    // (The message box took the keyboard focus meanwhile.)
    Window::WindowMouseService::instance()->setKeyboardFocus(&probe);
    T::sendInputMethodEvent(main, L"", L"\u3042");
    T::sendMouseEvent(main, T::MouseEventKind::Move, 40, 40, T::NoButton, 0);
    T::sendMouseEvent(main, T::MouseEventKind::Press, 40, 40, T::LeftButton, 0);
    T::sendMouseEvent(main, T::MouseEventKind::Release, 40, 40, T::LeftButton, 0);
    // The log was not cleared after unlocking, so "Leave" is still the entry from the locked
    // phase. Because that leave ended the hover, the first move afterwards gives "Enter" again
    // before "Move".
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Leave", "Char 12354", "Enter", "Move", "LeftDown"}));
}

TEST_F(WindowServiceTest, WhileThePopupListIsOpenPressesInTheMainWindowDoNotReachItsObjects) {
    Probe& probe = createWithProbe();
    const Window::WindowHandle main = WindowService::mainWindowHandle();
    int chosen = 0;
    {
        Window::ListBox box;
        // The ListBox object goes out of scope before the static show() opens the list, so the
        // item has to outlive it. The counter is declared outside that block because the item's
        // callback refers to it.
        box.addItem(L"項目", [&] { ++chosen; });
    }
    // The list opens at (200, 200), away from the presses at (20, 20), which fall on the probe and
    // would reach it if the open list did not hold them back.
    Window::ListBox::show(main, 200, 200, 100, 18, &probe);
    ASSERT_TRUE(Window::ListBox::isOpen());
    probe.log.clear();

    T::sendMouseEvent(main, T::MouseEventKind::Press, 20, 20, T::RightButton, 0);
    EXPECT_TRUE(Window::ListBox::isOpen()) << "a right press leaves the list open";
    T::sendMouseEvent(main, T::MouseEventKind::Press, 20, 20, T::LeftButton, 0);
    EXPECT_FALSE(Window::ListBox::isOpen()) << "a left press in the main window closes it";
    // Closing the list by pressing elsewhere must not count as choosing the item.
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(std::find(probe.log.begin(), probe.log.end(), "RightDown") == probe.log.end());
    EXPECT_TRUE(std::find(probe.log.begin(), probe.log.end(), "LeftDown") == probe.log.end());
    // Ends the press that closed the list, so that the next one starts as a fresh press.
    T::sendMouseEvent(main, T::MouseEventKind::Release, 20, 20, T::LeftButton, 0);

    // With the list closed, the next press is the object's.
    T::sendMouseEvent(main, T::MouseEventKind::Press, 20, 20, T::LeftButton, 0);
    T::sendMouseEvent(main, T::MouseEventKind::Release, 20, 20, T::LeftButton, 0);
    EXPECT_NE(std::find(probe.log.begin(), probe.log.end(), "LeftDown"), probe.log.end());
}

}  // namespace
