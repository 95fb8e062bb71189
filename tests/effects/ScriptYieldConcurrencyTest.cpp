// The main thread never waits for a script: while it waits for a frame's walk (an edit's write lock, an
// expression's engine), the walk's running script ends at once, the frame it cut short is never handed
// out nor cached, and it is drawn again after the edit, whole. Both engines.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ScriptApiFixture.h"
#include "edit/ReaderYield.h"
#include "edit/UpdateSection.h"
#include "effects/ScriptLock.h"
#include "effects/TextInput.h"
#include "media/RenderBuffer.h"
#include "script/ScriptLimits.h"

namespace {

using DrawTest::pixelOf;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

Plugin::ScriptService& service() { return *System::Singleton<Plugin::ScriptService>::instance(); }

class ScriptYieldConcurrencyTest : public ScriptApiTest::ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        // Far beyond every wait the test allows: only the yield can end the loop in time.
        service().runTimeLimit = 60;
    }

    static bool holds(const std::vector<::Test::LogEntry>& lines, const std::string& text) {
        for (const auto& line : lines)
            if (line.message.find(text) != std::string::npos) return true;
        return false;
    }
    // Waits until a SCRIPT line holds the text; false after the wait.
    static bool waitForLine(const ::Test::LogCapture& log, const std::string& text, std::chrono::seconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            if (holds(log.ofType("SCRIPT"), text)) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
};

TEST_P(ScriptYieldConcurrencyTest, AnEditEndsTheRunningScriptAndTheFrameIsDrawnAgainWhole) {
    // The first run loops; the run of the frame drawn again finishes (a pooled state keeps its globals).
    addScript(
        "yieldRuns = (yieldRuns or 0) + 1\nprint('run ' .. yieldRuns)\n"
        "if yieldRuns == 1 then while true do end end\n");
    ::Test::LogCapture log;
    std::atomic<int> delivered{0};
    DrawTest::Image image;
    render->video().requestRenderingFrame(Render::kTaskOther, scene().id, 0,
                                          [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                              ++delivered;
                                              image = DrawTest::readBack(buffer);
                                          });
    ASSERT_TRUE(waitForLine(log, "run 1", 30s));
    const auto start = std::chrono::steady_clock::now();
    { Edit::UpdateSection section = edit().beginUpdateSection(); }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("the edit waited %.3f s for the walk\n", seconds);
    EXPECT_LT(seconds, 20.0) << "the edit waited for the script (limit 60 s)";
    render->video().flush();

    EXPECT_EQ(delivered.load(), 1) << "only the frame drawn again is handed out";
    EXPECT_NEAR(pixelOf(image, 31, 17)[0], 1, 0.01) << "the object is drawn in the frame drawn again";
    EXPECT_TRUE(holds(log.ofType("SCRIPT"), "run 2"));
    // The ended run is no script error and logs none; the limit never came.
    EXPECT_FALSE(holds(log.ofType("SCRIPT"), Plugin::ScriptLimits::kYieldMessage));
    EXPECT_FALSE(holds(log.entries(), Plugin::ScriptLimits::kTimeMessage));
}

TEST_P(ScriptYieldConcurrencyTest, AWaitOfTheMainThreadRefusesNewRunsAndCountsThem) {
    Effect::TextInput text;
    text.createResource();
    text.text.text = L"<?mes('ok')?>";
    Render::RenderSection section;
    const std::uint64_t before = Edit::ReaderYield::yieldCount();
    {
        ::Test::LogCapture log;
        const Edit::ReaderYield wait;
        EXPECT_TRUE(Edit::ReaderYield::requested());
        EXPECT_EQ(text.expandText(section), L"") << "no run starts while the main thread waits";
        EXPECT_GT(Edit::ReaderYield::yieldCount(), before);
        EXPECT_EQ(warningsWith(log, Plugin::ScriptLimits::kYieldMessage), 1u);
    }
    EXPECT_FALSE(Edit::ReaderYield::requested());
    EXPECT_EQ(text.expandText(section), L"ok");
}

// A correct script that waited behind another run for the lock still has its whole limit: the clock starts
// when the run has the engine.
TEST_P(ScriptYieldConcurrencyTest, ARunThatWaitedForTheEngineGetsItsWholeLimit) {
    service().runTimeLimit = 2;
    std::atomic<bool> held{false};
    std::thread holder([&held] {
        Plugin::ScriptLockHold hold;
        held = true;
        // Longer than the whole limit.
        std::this_thread::sleep_for(3000ms);
    });
    while (!held) std::this_thread::yield();
    // Well within the limit once it runs (os.clock counts this process's processor time).
    const Lines lines = run("local t = os.clock()\nwhile os.clock() - t < 0.3 do end\nprint('finished')\n");
    holder.join();
    EXPECT_EQ(lines, Lines{"finished"});
    for (const std::string& warning : warnings)
        EXPECT_EQ(warning.find(Plugin::ScriptLimits::kTimeMessage), std::string::npos) << warning;
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptYieldConcurrencyTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
