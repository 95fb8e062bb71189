/*
 * Checks how messages travel from any thread through the queue to a window procedure on the main
 * thread, and how the loop ends. Tests create a window with a recording or purpose-made procedure,
 * post or send to it, then either run the loop until a quit code comes back or pump what is
 * pending. User messages find their target through the registered main window, so setMainWindow
 * has to come before postUserMessage and sendUserMessage. Window lifetime, size messages and the
 * packing of sizes are covered as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"

namespace {

using Platform::Ui::Message;
using Platform::Ui::WindowHandle;

// A user message together with the thread that handled it, so a test can prove that delivery took
// place on the main thread.
struct Received {
    std::thread::id thread;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

class MessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Platform::Ui::ensureApplication()); }
    // The window is destroyed before the pump. Its procedure may refer to locals of the test body
    // that are gone by now, so a user message still queued has to be dropped, not delivered.
    void TearDown() override {
        if (Platform::Ui::isWindow(window)) Platform::Ui::destroyWindow(window);
        Platform::Ui::setMainWindow(0);
        Platform::Ui::processPendingMessages();
    }

    // A window that records its user messages and quits on (wParam == quitCode).
    WindowHandle makeRecordingWindow(std::vector<Received>& received, std::uintptr_t quitCode) {
        window = Platform::Ui::createWindow(
            {}, [&received, quitCode](WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
                if (m != Message::User) return Platform::Ui::defaultWindowProc(w, m, wp, lp);
                received.push_back({std::this_thread::get_id(), wp, lp});
                if (wp == quitCode) Platform::Ui::postQuitMessage(7);
                // The answer is derived from the input so that a sender can tell a real reply from
                // a default: 21 gives 42.
                return static_cast<std::intptr_t>(wp * 2);
            });
        return window;
    }

    // Remembers the one window that TearDown destroys; a second window made by the same test would
    // replace it here.
    WindowHandle window = 0;
};

TEST_F(MessageLoopTest, PostsFromSeveralThreadsArriveInOrderOnTheMainThread) {
    std::vector<Received> received;
    makeRecordingWindow(received, 999);
    Platform::Ui::setMainWindow(window);

    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Sender t uses t + 1 as its wParam, giving 1 to 4, and counts up from 0 in lParam.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) EXPECT_TRUE(Platform::Ui::postUserMessage(std::uintptr_t(t + 1), i));
        });
    }
    for (auto& thread : threads) thread.join();
    // Posted after all senders were joined, so it is the last message in the queue and the loop
    // handles everything else before it quits.
    ASSERT_TRUE(Platform::Ui::postUserMessage(999, 0));
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 7);

    ASSERT_EQ(received.size(), std::size_t(kThreads * kEach + 1));
    // Holds the lParam expected next from each sender, indexed by wParam, so slot 0 stays unused.
    // Order is checked within a sender, not between senders.
    std::vector<std::intptr_t> next(kThreads + 1, 0);
    for (const Received& r : received) {
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        // The quit message belongs to no sender, and 999 would index far outside the vector.
        if (r.wParam == 999) continue;
        // Each sender's messages keep their order.
        EXPECT_EQ(r.lParam, next[r.wParam]) << "sender " << r.wParam;
        next[r.wParam] = r.lParam + 1;
    }
    EXPECT_EQ(received.back().wParam, 999u);
}

TEST_F(MessageLoopTest, SendFromAnotherThreadWaitsForTheAnswer) {
    std::vector<Received> received;
    makeRecordingWindow(received, 999);
    Platform::Ui::setMainWindow(window);

    // Starts at a value that neither a handled nor a dropped message returns.
    std::atomic<std::intptr_t> answer{-1};
    std::thread sender([&] {
        // Blocks until the main thread's loop has run the procedure. The quit message is posted
        // after that, so the loop cannot end before the answer is given.
        answer = Platform::Ui::sendUserMessage(21, 5);
        Platform::Ui::postUserMessage(999, 0);
    });
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 7);
    sender.join();
    EXPECT_EQ(answer.load(), 42);
    ASSERT_GE(received.size(), 1u);
    EXPECT_EQ(received[0].wParam, 21u);
    EXPECT_EQ(received[0].thread, std::this_thread::get_id());
}

TEST_F(MessageLoopTest, MessagesToAWindowThatIsGoneAreDroppedAndReleaseTheirSender) {
    std::vector<Received> received;
    const WindowHandle gone = makeRecordingWindow(received, 999);
    ASSERT_TRUE(Platform::Ui::postMessage(gone, Message::User, 1, 0));
    std::atomic<std::intptr_t> answer{-1};
    std::atomic<bool> queued{false};
    std::thread sender([&] {
        queued = true;
        answer = Platform::Ui::sendMessage(gone, Message::User, 2, 0);
    });
    while (!queued) std::this_thread::yield();
    // The flag shows that the sender is about to send, not that its message is queued. The pause
    // gives it time to get there, so that the window is destroyed with a sender waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Platform::Ui::destroyWindow(gone));
    EXPECT_FALSE(Platform::Ui::destroyWindow(gone));
    // Drops both the posted and the sent message. The blocked sender is let go with the answer 0;
    // without that the join below would hang.
    Platform::Ui::processPendingMessages();
    sender.join();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(Platform::Ui::postUserMessage(1, 0)) << "no main window registered";
}

// What a user message owns is released by its sender's function only when the message reaches no window.
TEST_F(MessageLoopTest, UserMessageThatReachesNoWindowRunsItsRelease) {
    std::vector<Received> received;
    std::vector<int> released;
    // Builds a release function that notes its number, so the vector shows which releases ran and
    // in what order.
    const auto release = [&released](int which) { return [&released, which] { released.push_back(which); }; };
    Platform::Ui::setMainWindow(makeRecordingWindow(received, 999));
    ASSERT_TRUE(Platform::Ui::postUserMessage(1, 10, release(1)));
    Platform::Ui::processPendingMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(released.empty()) << "handled by the window: nothing to release";
    ASSERT_TRUE(Platform::Ui::postUserMessage(2, 20, release(2)));
    ASSERT_TRUE(Platform::Ui::postUserMessage(3, 30, release(3)));
    // Messages 2 and 3 are still queued when their window goes, so their releases have to run, in
    // posting order.
    ASSERT_TRUE(Platform::Ui::destroyWindow(window));
    // A refused post does not run the release, which is why 4 is missing from the expected list:
    // the caller would otherwise free its payload twice.
    EXPECT_FALSE(Platform::Ui::postUserMessage(4, 40, release(4))) << "refused: the caller keeps its payload";
    Platform::Ui::processPendingMessages();
    // A second pump shows that no release runs again.
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(released, (std::vector<int>{2, 3}));
}

TEST_F(MessageLoopTest, QuitPostedBeforeTheLoopEndsItAtOnceAndOnlyOnce) {
    // The quit code is kept until a loop starts, which then returns it without waiting for another
    // message.
    Platform::Ui::postQuitMessage(3);
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 3);
    // The stale quit event still queued must not end the next loop.
    std::uintptr_t timer =
        Platform::Ui::setThreadTimer(0, 30, [](std::uintptr_t) { Platform::Ui::postQuitMessage(4); });
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 4);
    // The timer is still registered after it has fired. Left alive, it would post quit code 4 into
    // the loop of a later test.
    EXPECT_TRUE(Platform::Ui::killThreadTimer(timer));
}

TEST_F(MessageLoopTest, HandlerExceptionLeavesTheLoop) {
    window = Platform::Ui::createWindow(
        {}, [](WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
            if (m == Message::User) throw std::runtime_error("handler failed");
            return Platform::Ui::defaultWindowProc(w, m, wp, lp);
        });
    ASSERT_TRUE(Platform::Ui::postMessage(window, Message::User, 0, 0));
    // The exception has to pass from the window procedure through runMessageLoop to its caller.
    // The inner catch checks the text and rethrows, so that EXPECT_THROW can check the type.
    EXPECT_THROW(
        {
            try {
                Platform::Ui::runMessageLoop();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "handler failed");
                throw;
            }
        },
        std::runtime_error);
    // The loop is usable again afterwards.
    Platform::Ui::postQuitMessage(0);
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
}

TEST_F(MessageLoopTest, CloseDestroysByDefaultAndAProcedureMayRefuse) {
    int destroys = 0;
    bool refuse = true;
    window = Platform::Ui::createWindow(
        {L"title", {10, 20, 300, 200}, 0, 0},
        [&](WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
            if (m == Message::Destroy) {
                ++destroys;
                EXPECT_TRUE(Platform::Ui::isWindow(w)) << "alive during Destroy";
                // The handle is still valid while Destroy is handled, but a further destroyWindow
                // from there is refused. Otherwise Destroy would be sent again from within itself.
                EXPECT_FALSE(Platform::Ui::destroyWindow(w)) << "no nested destroy";
            }
            // Returning without calling defaultWindowProc is what refuses the close, since the
            // default handling of Close destroys the window.
            if (m == Message::Close && refuse) return 0;
            return Platform::Ui::defaultWindowProc(w, m, wp, lp);
        });
    Platform::Ui::setMainWindow(window);
    EXPECT_EQ(Platform::Ui::windowText(window), L"title");
    Platform::Ui::sendMessage(window, Message::Close, 0, 0);
    EXPECT_TRUE(Platform::Ui::isWindow(window));
    refuse = false;
    Platform::Ui::sendMessage(window, Message::Close, 0, 0);
    EXPECT_FALSE(Platform::Ui::isWindow(window));
    EXPECT_EQ(destroys, 1);
    EXPECT_EQ(Platform::Ui::mainWindow(), 0u) << "a destroyed main window is no longer the target";
}

TEST_F(MessageLoopTest, SizeAndPositionMessagesFollowTheWindow) {
    std::vector<Platform::Ui::WindowPos> positions;
    std::vector<std::pair<int, int>> sizes;
    window = Platform::Ui::createWindow(
        {L"", {50, 60, 400, 300}, 256, 256},
        [&](WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
            if (m == Message::WindowPosChanged)
                positions.push_back(*reinterpret_cast<const Platform::Ui::WindowPos*>(lp));
            if (m == Message::Size) sizes.emplace_back(Platform::Ui::sizeWidth(lp), Platform::Ui::sizeHeight(lp));
            return Platform::Ui::defaultWindowProc(w, m, wp, lp);
        });
    Platform::Ui::showWindow(window, Platform::Ui::ShowCommand::Normal);
    Platform::Ui::processPendingMessages();
    // Showing the window produces messages of its own. They are cleared so that the checks below
    // see the effect of the resize.
    positions.clear();
    sizes.clear();
    Platform::Ui::resizeWindow(window, 500, 350);
    Platform::Ui::processPendingMessages();
    ASSERT_FALSE(sizes.empty());
    // Looks at the last message, because intermediate sizes may be reported before the final one.
    EXPECT_EQ(sizes.back(), std::make_pair(500, 350));
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(positions.back().sized);
    EXPECT_EQ(positions.back().rect.width, 500);

    // The minimum size holds.
    Platform::Ui::resizeWindow(window, 100, 100);
    Platform::Ui::processPendingMessages();
    // The requested 100 by 100 is raised to the minimum of 256 given at creation.
    EXPECT_EQ(Platform::Ui::windowRect(window).width, 256);
    EXPECT_EQ(Platform::Ui::windowRect(window).height, 256);
}

TEST(PackSize, KeepsBothHalves) {
    // 70000 and 90000 do not fit into 16 bits, so each half of the packed value needs more room
    // than that.
    for (auto [w, h] : {std::pair{0, 0}, {1920, 1080}, {65535, 1}, {70000, 90000}}) {
        const std::intptr_t packed = Platform::Ui::packSize(w, h);
        EXPECT_EQ(Platform::Ui::sizeWidth(packed), w);
        EXPECT_EQ(Platform::Ui::sizeHeight(packed), h);
    }
}

}  // namespace
