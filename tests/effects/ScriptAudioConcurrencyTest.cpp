// A script filter that waits for the scene's mix of its frame (obj.getaudio "audiobuffer") while the
// audio walk that fills the mix runs a movement script: the wait gives the script lock up, so both
// complete, on both engines, and the script reads the mixed samples. The waiting run keeps its state: the
// walk's runs take another one, so a global the walk sets is not seen by the waiting script.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "ScriptApiFixture.h"
#include "edit/UpdateSection.h"
#include "effects/AudioOutput.h"
#include "effects/ScriptLock.h"
#include "effects/ScriptMovement.h"
#include "script/LuaBase.h"
#include "script/LuaInstance.h"
#include "support/LogCapture.h"
#include "tests/render/AudioTestEffects.h"

namespace {

using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptAudioConcurrencyTest : public ScriptRun {};

TEST_P(ScriptAudioConcurrencyTest, TheMixIsFilledWhileTheScriptWaits) {
    scene().audioRate = 48000;
    // The audio object: its input evaluates a movement script on the walk thread for every block.
    auto movement = std::make_shared<Effect::ScriptMovement>(L"Walk");
    movement->source.text = "mark = 'walk'\nreturn 2";
    movement->makeScriptParams(nullptr, GetParam().c_str());
    std::vector<Effect::EffectItem*> items;
    auto item = std::make_shared<Effect::EffectItemNumber>(items, L"v", 0, 0, 10, 1);
    std::atomic<int> movementRuns{0};
    auto ramp = std::make_shared<AudioTest::RampInput>();
    ramp->onPreInput = [&](Render::RenderSection& section) {
        if (movement->getValue(*item, section.sectionTime, section) == 2) ++movementRuns;
    };
    auto audio = scene().createEmptyObject(1, 0, 99);
    audio->effects.push_back(ramp);
    audio->effects.push_back(make(L"音声再生"));
    refreshLanes();
    addScript(
        "mark = 'filter'\n"
        "local n, rate, t = obj.getaudio(nil, 'audiobuffer', 'pcm')\n"
        "print(n, rate, t[1], t[2], mark)\n");
    const Lines lines = printed();
    // 1600 samples of frame 0; the ramp's left and right cancel out in (left + right).
    EXPECT_EQ(lines, Lines{"1600 48000 0 0 filter"});
    EXPECT_GT(movementRuns.load(), 0);
}

// A script waits for the frame's mix while the audio walk is still busy with a player request; an edit
// then asks for the edit lock, which waits for the frame. The mix is filled all the same (under the
// frame's own hold), so the frame ends and the edit runs after it, instead of all three waiting for good.
TEST_P(ScriptAudioConcurrencyTest, AnEditWaitingBehindAScriptWaitingForTheMix) {
    scene().audioRate = 48000;
    auto ramp = std::make_shared<AudioTest::RampInput>();
    std::promise<void> playerBusy, letPlayerGo;
    std::shared_future<void> released = letPlayerGo.get_future().share();
    std::atomic<bool> first{true};
    ramp->onPreInput = [&](Render::RenderSection&) {
        if (!first.exchange(false)) return;
        playerBusy.set_value();
        released.wait_for(std::chrono::seconds(20));
    };
    auto audio = scene().createEmptyObject(1, 0, 99);
    audio->effects = {ramp, make(L"音声再生")};
    addScript("local n, rate = obj.getaudio(nil, 'audiobuffer', 'pcm')\nprint(n, rate)\n");
    std::promise<void> played;
    render->audio().requestRenderingAudio(Render::kTaskPlayerEdit, scene().id, 5,
                                          [&](std::int32_t, Media::AudioBuffer&) { played.set_value(); });
    playerBusy.get_future().wait();
    auto frame = std::async(std::launch::async, [&] { return printed(); });
    // Time for the script to reach its wait, then for the edit to queue for the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto edited = std::async(std::launch::async, [&] { Edit::UpdateSection section = edit().beginUpdateSection(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    letPlayerGo.set_value();
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    if (frame.wait_until(bound) != std::future_status::ready || edited.wait_until(bound) != std::future_status::ready) {
        ADD_FAILURE() << "the frame or the edit hangs";
        std::_Exit(1);
    }
    EXPECT_EQ(played.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The run read the mix (a run cut short for the edit is run again when the frame is drawn again).
    const Lines lines = frame.get();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "1600 48000");
}

// The waits the way obj.getaudio waits (the lock given up): A waits, B takes a state on another thread
// and waits, A ends and its thread runs again while B still waits. No two of the three share a state.
TEST_P(ScriptAudioConcurrencyTest, RunsWaitingWithTheLockGivenUpKeepTheirStates) {
    auto engine = std::static_pointer_cast<Plugin::LuaBase>(Plugin::ScriptPlugin::find(GetParam().c_str()));
    static const Plugin::ScriptSourceRecord source;
    auto open = [&] {
        auto run = engine->createEffectInstance(source, nullptr, nullptr, false);
        return std::unique_ptr<Plugin::LuaInstance>(static_cast<Plugin::LuaInstance*>(run.release()));
    };
    std::promise<void> aWaits, bWaits, aDone;
    Lua::lua_State* a = nullptr;
    Lua::lua_State* b = nullptr;
    Lua::lua_State* third = nullptr;
    std::string bRan;
    std::thread threadA([&] {
        {
            auto run = open();
            a = run->luaState();
            Plugin::ScriptLockRelease release;
            aWaits.set_value();
            bWaits.get_future().wait();
        }
        auto next = open();
        third = next->luaState();
        next->executeEffect("mark = 'third'");
        next.reset();
        aDone.set_value();
    });
    std::thread threadB([&] {
        aWaits.get_future().wait();
        auto run = open();
        b = run->luaState();
        run->executeEffect("mark = 'b'");
        {
            Plugin::ScriptLockRelease release;
            bWaits.set_value();
            aDone.get_future().wait();
        }
        const Plugin::LuaModule& m = run->module();
        m.getglobal(run->luaState(), "mark");
        const char* text = m.lua_tolstring(run->luaState(), -1, nullptr);
        bRan = text ? text : "<nil>";
        m.pop(run->luaState(), 1);
        EXPECT_EQ(run->luaState(), b);
    });
    threadA.join();
    threadB.join();
    EXPECT_NE(a, b);
    EXPECT_NE(third, b) << "the third run took the state of a run still waiting";
    EXPECT_EQ(bRan, "b");
    Plugin::ScriptLockHold hold;
    EXPECT_EQ(engine->statesInUse(), 0);
    EXPECT_EQ(engine->depth(), 0);
}

// A movement script on the 音量 of 音声再生 runs on the audio object thread, where the mix it asks for
// would be made: it gets no mix, and the frame is still mixed, at the volume the script returns.
TEST_P(ScriptAudioConcurrencyTest, AnAudioItemsScriptAskingForTheMixGetsNoneAndTheFrameIsMixed) {
    scene().audioRate = 48000;
    auto movement = std::make_shared<Effect::ScriptMovement>(L"Volume");
    movement->source.text = "local n = obj.getaudio(nil, 'audiobuffer', 'pcm')\nprint(tostring(n))\nreturn 50";
    movement->makeScriptParams(nullptr, GetParam().c_str());
    auto sound = scene().createEmptyObject(0, 0, 99);
    sound->effects.push_back(std::make_shared<AudioTest::RampInput>());
    auto output = std::make_shared<Effect::AudioOutput>();
    output->volume.assignMovement(*movement);
    sound->effects.push_back(output);
    refreshLanes();
    ::Test::LogCapture log;
    std::promise<std::pair<float, float>> mixed;
    render->audio().requestRenderingAudio(Render::kTaskPlayerEdit, scene().id, 2,
                                          [&](std::int32_t, Media::AudioBuffer& b) {
                                              mixed.set_value({b.getChannel(0)[3], b.getChannel(1)[3]});
                                          });
    auto result = mixed.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the audio worker hangs";
    const auto [left, right] = result.get();
    EXPECT_FLOAT_EQ(left, 0.5f * (2 * 1600 + 3));
    EXPECT_FLOAT_EQ(right, -0.5f * (2 * 1600 + 3));
    std::vector<std::string> lines;
    for (const auto& entry : log.ofType("SCRIPT")) lines.push_back(entry.message);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line, "nil");
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptAudioConcurrencyTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
