// オーディオバッファ in the audio walk of a scene: the sound that the layers above mixed into the frame's
// block, taken as the object's sound and mixed back by 音声再生; with オーディオバッファをクリア the block
// is silenced first, so that the object's sound replaces the mix instead of adding to it.

#include "DrawingFixture.h"
#include "effect/EffectItemCheck.h"
#include "effects/AudioBufferLoad.h"
#include "render/AudioTestEffects.h"

namespace {

using namespace DrawTest;

class AudioBufferLoadTest : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        scene().audioRate = 48000;
        scene().videoRate = 30;
        scene().videoScale = 1;
    }

    // The ramp of the test input (its own sample numbers) played by the program's 音声再生.
    std::shared_ptr<Edit::Object> addRamp(std::int32_t layer) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        object->effects.push_back(std::make_shared<AudioTest::RampInput>());
        object->effects.push_back(make(L"音声再生"));
        return object;
    }

    // オーディオバッファ played at 音量 50.
    std::shared_ptr<Edit::Object> addBuffer(std::int32_t layer, bool clear) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        auto buffer = std::dynamic_pointer_cast<Effect::AudioBufferLoad>(make(L"オーディオバッファ"));
        EXPECT_NE(buffer, nullptr);
        if (buffer) buffer->clearBuffer.value = clear;
        object->effects.push_back(buffer);
        object->effects.push_back(make(L"音声再生"));
        setNumber(*object, L"音量", 50);
        return object;
    }

    Media::AudioBuffer walk(std::int32_t frame) {
        refreshLanes();
        Media::AudioBuffer block;
        render->audio().renderScene(scene(), frame, block);
        render->audio().objectThread().flush();
        return block;
    }
};

TEST_F(AudioBufferLoadTest, TakesTheMixSoFarAndClearsItOnRequest) {
    const struct {
        const char* what;
        bool bufferFirst;
        bool clear;
        float gain;  // of the ramp in the frame's block
    } cases[] = {
        {"cleared: the half-level copy replaces the mix", false, true, 0.5f},
        {"kept: the copy adds to the mix", false, false, 1.5f},
        {"before anything was mixed the copy is silence", true, true, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ramp = addRamp(c.bufferFirst ? 1 : 0);
        const auto buffer = addBuffer(c.bufferFirst ? 0 : 1, c.clear);
        const Media::AudioBuffer block = walk(2);
        scene().detachObject(*ramp);
        scene().detachObject(*buffer);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i : {0u, 1u, 800u, 1599u}) {
            const float v = 3200.0f + float(i);
            EXPECT_FLOAT_EQ(block.getChannel(0)[i], c.gain * v) << "sample " << i;
            EXPECT_FLOAT_EQ(block.getChannel(1)[i], -c.gain * v) << "sample " << i;
        }
    }
}

TEST_F(AudioBufferLoadTest, OutsideAnAudioWalkThereIsNoSound) {
    Effect::AudioBufferLoad effect;
    Render::RenderSection section;
    std::unique_ptr<Media::AudioBuffer> out = std::make_unique<Media::AudioBuffer>();
    effect.inputAudio(out, section);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
