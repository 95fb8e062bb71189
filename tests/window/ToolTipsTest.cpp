// The tracking tooltip: its three kinds of time against a stepped timer, the mouse-move rule, text cut,
// the right screen edge, the tip under a field, and the notification icon without a notification area.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ToolTipWindow.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/Window.h"
#include "support/TestLanguage.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/TrayBalloon.h"

namespace {

using Window::ToolTips;

// A timer that fires only when the test says time has passed.
class SteppedTimer : public Window::OneShotTimer {
public:
    // Kept apart from the timer and shared with it, because the timer object is handed over to the
    // code under test while the test still has to move the time.
    struct Clock {
        std::uint32_t now = 0;
        std::uint32_t due = 0;
        bool running = false;
        std::function<void()> callback;
        // Moves the time in one jump and fires at most once, as soon as the due time is reached.
        // After start(2000) at time 0, advancing by 1999 does nothing and 1 more fires.
        void advance(std::uint32_t milliseconds) {
            now += milliseconds;
            if (running && now >= due) {
                // The timer is marked as stopped and its callback moved out before the call, so
                // the callback may itself call stop() or start() without destroying the function
                // that is running or having its new start undone.
                running = false;
                auto fire = std::move(callback);
                if (fire) fire();
            }
        }
    };
    explicit SteppedTimer(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
    // There is one due time and one callback, so a new start replaces a pending one. The time
    // counts from the clock's present value, which is not reset between steps.
    void start(std::uint32_t milliseconds, std::function<void()> callback) override {
        clock_->due = clock_->now + milliseconds;
        clock_->running = true;
        clock_->callback = std::move(callback);
    }
    void stop() override {
        clock_->running = false;
        // Dropping the callback also releases whatever it captured.
        clock_->callback = nullptr;
    }

private:
    std::shared_ptr<Clock> clock_;
};

// The tooltip is reached through static functions and its state is shared by the whole program, so
// each test puts in a timer on its own clock and takes it out again at the end.
class Tips : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        ToolTips::setTimer(std::make_unique<SteppedTimer>(clock));
    }
    void TearDown() override {
        // The tip is hidden while the stepped timer is still in place.
        ToolTips::hide();
        // A null timer brings back the program's own thread timers.
        ToolTips::setTimer(nullptr);
    }
    // The test keeps this reference, so the clock stays valid whatever becomes of the timer.
    std::shared_ptr<SteppedTimer::Clock> clock = std::make_shared<SteppedTimer::Clock>();
};

// One step of a timing case: show with a time, move the mouse, or let time pass; then whether it shows.
struct Step {
    enum Kind { Show, Move, Wait } kind;
    int value;  // the time to show with, the x to move to, or the milliseconds to wait
    bool visibleAfter;
};

TEST_F(Tips, TimingRules) {
    // In the restart case the second show comes at 1500 and sets the end to 3500: the tip is still
    // there at 3000, past the first end of 2000, and goes at 3500. The cases with a negative time
    // first move the mouse to 10, so that a second move to 10 is no new position and only the one
    // to 11 hides the tip.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"a positive time hides it",
         {{Step::Show, 2000, true}, {Step::Wait, 1999, true}, {Step::Move, 50, true}, {Step::Wait, 1, false}}},
        {"time 0 after 2000 ms keeps it", {{Step::Show, 2000, true}, {Step::Show, 0, true}, {Step::Wait, 5000, true}}},
        {"a new positive time restarts the timer",
         {{Step::Show, 2000, true},
          {Step::Wait, 1500, true},
          {Step::Show, 2000, true},
          {Step::Wait, 1500, true},
          {Step::Wait, 500, false}}},
        {"a negative time hides at a move to a new position",
         {{Step::Move, 10, false},
          {Step::Show, -1, true},
          {Step::Move, 10, true},
          {Step::Wait, 60000, true},
          {Step::Move, 11, false}}},
        {"a negative time after 2000 ms is not hidden by the earlier timer",
         {{Step::Move, 10, false},
          {Step::Show, 2000, true},
          {Step::Show, -1, true},
          {Step::Wait, 5000, true},
          {Step::Move, 11, false}}},
        {"a move does not hide a timed or lasting tip",
         {{Step::Show, 0, true}, {Step::Move, 20, true}, {Step::Move, 21, true}}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        // Only the tip is reset between cases. The clock runs on and the last mouse position
        // stays, so a case may not rely on either starting at 0.
        ToolTips::hide();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            switch (step.kind) {
                case Step::Show:
                    ToolTips::show(100, 100, L"ヒント", step.value);
                    break;
                case Step::Move:
                    // The y stays at 0, so a step is a new position only when its x differs from
                    // the last one.
                    ToolTips::mouseMoved(step.value, 0);
                    break;
                case Step::Wait:
                    clock->advance(static_cast<std::uint32_t>(step.value));
                    break;
            }
            EXPECT_EQ(ToolTips::isVisible(), step.visibleAfter) << "step " << i;
            // The tip's own state and the platform window are checked separately, as either could
            // change without the other.
            EXPECT_EQ(Platform::Ui::isToolTipWindowVisible(), step.visibleAfter) << "step " << i;
        }
    }
}

TEST_F(Tips, TextIsCutAndTheTipStaysOnScreenHorizontally) {
    // The 1500 characters exceed the limit of 1023, and both the stored text and the window's text
    // must show the cut.
    ToolTips::show(10, 10, std::wstring(1500, L'x'), 0);
    EXPECT_EQ(ToolTips::text().size(), 1023u);
    EXPECT_EQ(Platform::Ui::toolTipWindowText().size(), 1023u);

    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    ASSERT_GT(screen.width, 0);
    // The tip is asked for 5 pixels before the right edge and 3 above the bottom, where two lines
    // cannot fit. Only x is corrected, until the tip ends exactly at the edge; y stays even though
    // the tip runs off the bottom.
    ToolTips::show(screen.x + screen.width - 5, screen.y + screen.height - 3, L"右端の\n二行", 0);
    const Platform::Ui::Rect tip = Platform::Ui::toolTipWindowRect();
    EXPECT_EQ(tip.x + tip.width, screen.x + screen.width) << "moved left to end at the edge";
    EXPECT_EQ(tip.y, screen.y + screen.height - 3) << "no vertical correction";
}

// The tip is as large as its text: a line or a column of lines nearly as large as the screen is shown
// whole, and a line wider than the screen ends at the screen's right edge.
TEST_F(Tips, ALargeTextIsShownWholeAndNotClipped) {
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    ASSERT_GT(screen.width, 0);
    // Sizes are taken from the real tip window, since they depend on the font in use.
    const auto size = [](const std::wstring& text) {
        ToolTips::show(0, 0, text, 0);
        return Platform::Ui::toolTipWindowRect();
    };
    const auto line = [](int n) { return std::wstring(static_cast<std::size_t>(n), L'x'); };
    // n lines are joined by n - 1 breaks, with none at the end.
    const auto lines = [](int n) {
        std::wstring text = L"x";
        for (int i = 1; i < n; ++i) text += L"\nx";
        return text;
    };

    // Per character and per line, measured on short texts.
    const int w10 = size(line(10)).width;
    // The difference between 20 and 10 characters cancels the margins, which leaves the width of
    // 10 characters. The result is a fraction, since a pixel count divided by 10 need not be
    // whole.
    const double advance = (size(line(20)).width - w10) / 10.0;
    ASSERT_GT(advance, 0.0);
    const int h2 = size(lines(2)).height;
    // Four lines less two leave the height of two lines without the margins, so heights below are
    // counted in pairs.
    const int twoLines = size(lines(4)).height - h2;
    ASSERT_GT(twoLines, 0);

    // About nine tenths of the screen's width. With a width of 1920 and 8 pixels per character
    // this is 216 - 10 = 206 characters, expected to be 196 * 8 pixels wider than the line of 10.
    const int chars = static_cast<int>(screen.width * 0.9 / advance) - 10;
    const int expectedWidth = static_cast<int>(w10 + (chars - 10) * advance);
    const int wide = size(line(chars)).width;
    // A few pixels are allowed because the expected width multiplies a measured fraction by a
    // large count.
    EXPECT_NEAR(wide, expectedWidth, 4) << "a line of " << chars << " characters";
    // Makes sure that the line really was nearly as wide as the screen, so that the comparison
    // above covers the large case.
    EXPECT_GT(wide, screen.width * 3 / 4);

    // With a height of 1080 and 32 pixels per pair this gives 30 pairs, or 60 lines, which must be
    // exactly 29 * 32 pixels taller than two lines.
    const int pairs = static_cast<int>(screen.height * 0.9 / twoLines);
    const int tall = size(lines(pairs * 2)).height;
    EXPECT_EQ(tall, h2 + (pairs - 1) * twoLines) << pairs * 2 << " lines";
    EXPECT_GT(tall, screen.height * 3 / 4);

    // Twice the earlier line is well over the screen's width. The tip is neither wrapped nor
    // narrowed, so when its right end meets the screen's edge, its left end lies outside.
    ToolTips::show(screen.x + 10, screen.y + 10, line(chars * 2), 0);
    const Platform::Ui::Rect tip = Platform::Ui::toolTipWindowRect();
    EXPECT_GT(tip.width, screen.width);
    EXPECT_EQ(tip.x + tip.width, screen.x + screen.width) << "moved left by the overflow";
}

TEST_F(Tips, UnderAFieldForThreeSecondsAndBesideAControl) {
    // The field ends at y = 100 + 20, and the tip starts one pixel below it at 121, in line with
    // the field's left side. The note and the value are joined by one blank.
    ToolTips::showUnder(Platform::Ui::Rect{200, 100, 80, 20}, L"数値を入力してください", L"abc");
    EXPECT_EQ(ToolTips::text(), L"数値を入力してください abc");
    EXPECT_EQ(ToolTips::time(), 3000);
    const Platform::Ui::Rect tip = Platform::Ui::toolTipWindowRect();
    EXPECT_EQ(tip.x, 200);
    EXPECT_EQ(tip.y, 121);
    // Exactly the tip's time, so this also proves that it was not merely stored but started the
    // timer.
    clock->advance(3000);
    EXPECT_FALSE(ToolTips::isVisible());

    Platform::Ui::WindowOptions options;
    options.rect = {50, 60, 300, 200};
    const Platform::Ui::WindowHandle window = Platform::Ui::createWindow(options, {});
    // Left, top, width and height, relative to the window. The tip is placed to the right of the
    // control with 2 pixels between them, at 10 + 30 + 2 = 42 from the window's left, and level
    // with its top at 20.
    const std::int32_t control[4] = {10, 20, 30, 15};
    ToolTips::showBelow(window, control, L"説明");
    // The window's real position is asked for, so the result does not depend on where the platform
    // put it.
    const Platform::Ui::Rect client = Platform::Ui::windowRect(window);
    EXPECT_EQ(Platform::Ui::toolTipWindowRect().x, client.x + 10 + 30 + 2);
    EXPECT_EQ(Platform::Ui::toolTipWindowRect().y, client.y + 20);
    EXPECT_EQ(ToolTips::time(), 0);
    Platform::Ui::destroyWindow(window);
}

TEST_F(Tips, TextsAreTranslatedAndAtTheCursorTheTipSitsBelowThePointer) {
    {
        ::Test::TestLanguage language("[Message]\nヒント=Hint\n数値を入力してください=Enter a number\n");
        // Without an active translation the checks below would compare against untranslated text
        // and fail for an unrelated reason.
        ASSERT_TRUE(Translate::translationActive);
        ToolTips::show(10, 10, L"ヒント", 0);
        EXPECT_EQ(Platform::Ui::toolTipWindowText(), L"Hint");
        // The user's value after the note stays as typed, even where it reads like a translated text.
        ToolTips::showUnder(Platform::Ui::Rect{0, 0, 10, 10}, L"数値を入力してください", L"ヒント");
        EXPECT_EQ(Platform::Ui::toolTipWindowText(), L"Enter a number ヒント");
    }

    int x = 0, y = 0;
    // The position is read back instead of assumed, since the checks compare with where the
    // pointer really is. A platform that cannot place or read it skips the rest.
    if (!Platform::Ui::setCursorPos(300, 200) || !Platform::Ui::cursorPos(x, y)) GTEST_SKIP() << "no pointer here";
    ToolTips::showAtCursor(L"ヒント", -1);
    const Platform::Ui::Rect tip = Platform::Ui::toolTipWindowRect();
    EXPECT_EQ(tip.x, x);
    EXPECT_EQ(tip.y, y + Platform::Ui::cursorHeight());
    EXPECT_EQ(ToolTips::time(), -1);
}

TEST_F(Tips, ApplicationEndHidesTheTip) {
    System::Singleton<Event::EventService> guard;
    Event::EventService& events = *System::Singleton<Event::EventService>::instance();
    ToolTips::show(1, 1, L"終了前", 0);
    // The tip hides in answer to the end handlers alone. The event service has to exist before
    // show(), and the test never calls hide() itself before the check.
    events.callListeners(events.applicationEndHandlers);
    EXPECT_FALSE(ToolTips::isVisible());
    EXPECT_FALSE(Platform::Ui::isToolTipWindowVisible());
}

TEST(TrayBalloonOffscreen, WithoutANotificationAreaNothingIsShownAndItIsSaidOnce) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    ASSERT_FALSE(Platform::Ui::trayAvailable()) << "the offscreen platform has no notification area";
    std::vector<std::string> lines;
    // Collects the platform's log lines in a local vector, so the sink must be taken out again
    // before the vector goes out of scope.
    Platform::Ui::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Both calls return normally without an icon, and only one line is logged for the two.
    Window::TrayBalloon::show();
    Window::TrayBalloon::show();
    Platform::Ui::setLogSink({});
    EXPECT_FALSE(Window::TrayBalloon::isShown());
    EXPECT_FALSE(Platform::Ui::isTrayIconShown());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("notification area"), std::string::npos);
}

TEST(TrayBalloon, ASecondOutputWithinFiveSecondsReplacesTheIconWithAFreshFiveSeconds) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    // Has to come before the first show(), which otherwise finds no notification area and shows
    // nothing.
    Platform::Ui::Testing::simulateNotificationArea(true);
    auto clock = std::make_shared<SteppedTimer::Clock>();
    Window::TrayBalloon::setTimer(std::make_unique<SteppedTimer>(clock));

    // The first balloon would end at 5000. The second comes at 3000 and moves the end to 8000, so
    // the icon is still there at 6000 and goes at 8000.
    Window::TrayBalloon::show();
    EXPECT_TRUE(Window::TrayBalloon::isShown());
    EXPECT_TRUE(Platform::Ui::isTrayIconShown());
    clock->advance(3000);
    Window::TrayBalloon::show();
    clock->advance(3000);
    EXPECT_TRUE(Platform::Ui::isTrayIconShown()) << "the second balloon has its own five seconds";
    clock->advance(2000);
    EXPECT_FALSE(Window::TrayBalloon::isShown());
    EXPECT_FALSE(Platform::Ui::isTrayIconShown());

    // Taking the balloons also empties the list, so the next take returns only those shown since.
    const auto balloons = Platform::Ui::Testing::takeTrayBalloons();
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(balloons[0].title, L"Mobrix Tavlek2");
    EXPECT_EQ(balloons[0].text, L"ファイル出力が完了しました");
    EXPECT_EQ(balloons[0].milliseconds, 5000);

    // The text is translated, and a translation longer than the balloon's field is cut to 255 characters.
    {
        ::Test::TestLanguage language("[Message]\nファイル出力が完了しました=" + std::string(300, 'd') + "\n");
        ASSERT_TRUE(Translate::translationActive);
        Window::TrayBalloon::show();
        const auto translated = Platform::Ui::Testing::takeTrayBalloons();
        ASSERT_EQ(translated.size(), 1u);
        EXPECT_EQ(translated[0].text, std::wstring(255, L'd'));
        EXPECT_EQ(translated[0].title, L"Mobrix Tavlek2");
        // Ends this balloon by hand, so that the next block starts without an icon.
        Window::TrayBalloon::remove();
    }

    // The application's end removes an icon that is still shown.
    {
        System::Singleton<Event::EventService> guard;
        Event::EventService& events = *System::Singleton<Event::EventService>::instance();
        // The clock is not advanced after this, so only the end handlers can have removed the
        // icon.
        Window::TrayBalloon::show();
        events.callListeners(events.applicationEndHandlers);
        EXPECT_FALSE(Platform::Ui::isTrayIconShown());
    }
    // The timer and the simulated area are shared by the whole program and would carry over into
    // later tests.
    Window::TrayBalloon::setTimer(nullptr);
    Platform::Ui::Testing::simulateNotificationArea(false);
}

// With the program's own thread timers (no stepped clock): a timed tip hides itself while the loop runs, a
// lasting one shown over it stays, and the icon goes once its five seconds are over.
TEST(TipsAndIconOnTheProgramsTimers, TheyEndWhileTheMessageLoopRuns) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    ToolTips::setTimer(nullptr);
    Window::TrayBalloon::setTimer(nullptr);
    // Runs the loop until the condition holds or the bound (only there to tell a hang) has passed.
    const auto runUntil = [](const std::function<bool()>& done, std::chrono::milliseconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done() && std::chrono::steady_clock::now() < end) {
            // The timers call back through the message loop, so without this nothing would ever be
            // hidden, however long the wait.
            Platform::Ui::processPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asks once more, so a condition that came true in the last round counts even if the bound
        // has passed.
        return done();
    };

    // Taken before show(), so the measured time covers the whole of the tip's time and cannot come
    // out shorter than it.
    const auto shown = std::chrono::steady_clock::now();
    ToolTips::show(100, 100, L"ヒント", 150);
    EXPECT_TRUE(runUntil([] { return !ToolTips::isVisible(); }, std::chrono::seconds(20)));
    EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(150));
    EXPECT_FALSE(Platform::Ui::isToolTipWindowVisible());

    ToolTips::show(100, 100, L"ヒント", 150);
    ToolTips::show(100, 100, L"ヒント", 0);
    // The condition is never true, so the loop runs for the full 600 ms, four times the 150 ms
    // after which the earlier timer would have hidden the tip.
    runUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_TRUE(ToolTips::isVisible()) << "the earlier timer no longer hides it";
    ToolTips::hide();

    Platform::Ui::Testing::simulateNotificationArea(true);
    const auto balloon = std::chrono::steady_clock::now();
    Window::TrayBalloon::show();
    ASSERT_TRUE(Platform::Ui::isTrayIconShown());
    // The bound is far above the five seconds expected; the lower limit is checked separately
    // below.
    EXPECT_TRUE(runUntil([] { return !Platform::Ui::isTrayIconShown(); }, std::chrono::seconds(60)));
    EXPECT_GE(std::chrono::steady_clock::now() - balloon, std::chrono::milliseconds(5000));
    EXPECT_FALSE(Window::TrayBalloon::isShown());
    Platform::Ui::Testing::simulateNotificationArea(false);
}

// Off the main thread the pointer cannot be read: the failure says so instead of "completed successfully".
TEST(TipFailure, TheCursorOffTheMainThreadIsReportedAsAccessDenied) {
    ASSERT_TRUE(Platform::Ui::ensureApplication());
    // Stays in place if nothing is thrown, so the failed checks then say so.
    std::string text = "no exception";
    std::thread worker([&text] {
        // Each thread has its own errno; clearing it leaves no earlier error code for the message
        // to pick up.
        errno = 0;
        // The exception has to be caught inside the thread, because one that leaves the thread's
        // function ends the whole program.
        try {
            ToolTips::showAtCursor(L"ヒント", 0);
        } catch (const System::Exception::Error& error) {
            text = error.what();
        }
    });
    // The text is written by the worker, so it may be read only after the join.
    worker.join();
    EXPECT_NE(text.find("GetCursorPos() failed."), std::string::npos) << text;
    // 0x80070005 is the HRESULT for access denied; the message must hold both the number and its
    // description.
    EXPECT_NE(text.find("HRESULT: 0x80070005\nAccess is denied."), std::string::npos) << text;
    EXPECT_NE(text.find("[Place]\nWindow::ToolTips::showAtCursor()"), std::string::npos) << text;
}

}  // namespace
