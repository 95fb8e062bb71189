#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/ui/Application.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"

namespace {

using Platform::Ui::Message;
using Platform::Ui::WindowHandle;

class TerminationSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        ASSERT_TRUE(Platform::Ui::installTerminationSignals());
        guard = Platform::Ui::setThreadTimer(0, 5000, [](std::uintptr_t) { Platform::Ui::postQuitMessage(-1); });
    }
    void TearDown() override {
        Platform::Ui::killThreadTimer(guard);
        Platform::Ui::removeTerminationSignals();
        if (Platform::Ui::isWindow(window)) Platform::Ui::destroyWindow(window);
        Platform::Ui::processPendingMessages();
    }

    // A main window whose Destroy posts the quit message, as the program's does.
    void makeMainWindow(int& closes, int refuseFirst) {
        window = Platform::Ui::createWindow(
            {},
            [&closes, refuseFirst](WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
                if (m == Message::Close) {
                    ++closes;
                    // A signal that comes while the close is handled is ignored.
                    ::raise(SIGTERM);
                    if (closes <= refuseFirst) return 0;
                }
                if (m == Message::Destroy) Platform::Ui::postQuitMessage(0);
                return Platform::Ui::defaultWindowProc(w, m, wp, lp);
            });
        Platform::Ui::setMainWindow(window);
    }

    WindowHandle window = 0;
    std::uintptr_t guard = 0;
};

TEST_F(TerminationSignalsTest, TheHandlerSetsTheFlagBeforeTheMainThreadSeesTheSignal) {
    // The main thread may be waiting for a thread that only the flag stops: it must not take the loop.
    std::atomic<bool> flag{false};
    Platform::Ui::setTerminationFlag(&flag);
    int closes = 0;
    makeMainWindow(closes, 0);
    ::raise(SIGTERM);  // the handler runs before raise returns
    EXPECT_TRUE(flag.load());
    EXPECT_EQ(closes, 0) << "no message was handled yet";
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    EXPECT_EQ(closes, 1);
    Platform::Ui::setTerminationFlag(nullptr);
}

TEST_F(TerminationSignalsTest, SigtermClosesTheMainWindowAndTheLoopReturns) {
    int closes = 0;
    makeMainWindow(closes, 0);
    std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    EXPECT_FALSE(Platform::Ui::isWindow(window));
    // The signal raised during the close must not have closed anything again.
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(closes, 1);
}

TEST_F(TerminationSignalsTest, AfterARefusedCloseTheNextSignalAsksAgain) {
    int closes = 0;
    makeMainWindow(closes, 1);
    ::raise(SIGINT);
    // The first close is refused; the signal raised inside it was ignored. Ask again a little later.
    const std::uintptr_t again = Platform::Ui::setThreadTimer(0, 50, [](std::uintptr_t) { ::raise(SIGINT); });
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
    Platform::Ui::killThreadTimer(again);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(Platform::Ui::isWindow(window));
}

TEST_F(TerminationSignalsTest, WithoutAMainWindowASignalQuits) {
    Platform::Ui::setMainWindow(0);
    ::raise(SIGTERM);
    EXPECT_EQ(Platform::Ui::runMessageLoop(), 0);
}

}  // namespace
