// A script filter that waits for the scene's mix of its frame (obj.getaudio "audiobuffer") while the
// audio walk that fills the mix runs a movement script: the wait gives the script lock up, so both
// complete, on both engines, and the script reads the mixed samples.

#include "ScriptApiFixture.h"
#include "effects/ScriptMovement.h"
#include "tests/render/AudioTestEffects.h"

namespace {

using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptAudioConcurrencyTest : public ScriptRun {};

TEST_P(ScriptAudioConcurrencyTest, TheMixIsFilledWhileTheScriptWaits) {
    scene().audioRate = 48000;
    // The audio object: its input evaluates a movement script on the walk thread for every block.
    auto movement = std::make_shared<Effect::ScriptMovement>(L"Walk");
    movement->source.text = "return 2";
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
        "local n, rate, t = obj.getaudio(nil, 'audiobuffer', 'pcm')\n"
        "print(n, rate, t[1], t[2])\n");
    const Lines lines = printed();
    // 1600 samples of frame 0; the ramp's left and right cancel out in (left + right).
    EXPECT_EQ(lines, Lines{"1600 48000 0 0"});
    EXPECT_GT(movementRuns.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptAudioConcurrencyTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
