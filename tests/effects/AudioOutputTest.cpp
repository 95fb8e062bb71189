// 音声再生 and 映像再生: 音量 and the one-sided linear pan 左右 as gains on top of those the object's
// audio filters left, then the object's block mixed into the scene's block.

#include <gtest/gtest.h>

#include <vector>

#include "edit/Object.h"
#include "effects/AudioOutput.h"
#include "effects/GroupAudioControl.h"
#include "effects/MovieOutput.h"
#include "media/AudioBuffer.h"
#include "render/RenderSection.h"

namespace {

using Effect::AudioGains;

TEST(AudioOutputTest, VolumeAndPanGains) {
    struct Case {
        AudioGains before;
        double volume, pan;
        float left, right;
    };
    const Case cases[] = {
        {{1, 1}, 100, 0, 1, 1},      {{1, 1}, 200, 0, 2, 2},         {{1, 1}, 0, 0, 0, 0},
        {{1, 1}, 100, -50, 1, 0.5f}, {{1, 1}, 100, 50, 0.5f, 1},     {{1, 1}, 100, 100, 0, 1},
        {{1, 1}, 100, -100, 1, 0},   {{0.5f, 2}, 50, 50, 0.125f, 1}, {{0.5f, 2}, 300, -25, 1.5f, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        const AudioGains g = Effect::applyVolumeAndPan(c.before, c.volume, c.pan);
        EXPECT_FLOAT_EQ(g.left, c.left);
        EXPECT_FLOAT_EQ(g.right, c.right);
    }
}

// group: the gains of an enclosing audio group control, or none.
template <typename Output>
void expectMixed(double volume, double pan, float left, float right, const AudioGains* group = nullptr) {
    Output output;
    output.volume.setValue(volume, 0);
    output.pan.setValue(pan, 0);
    Render::RenderSection section;
    // Without a group, section.groupAudioObject stays null and the output's own gains must apply
    // alone.
    if (group) {
        auto control = std::make_shared<Effect::GroupAudioControl>();
        control->leftGain = group->left;
        control->rightGain = group->right;
        section.groupAudioObject = std::make_shared<Edit::Object>();
        section.groupAudioObject->effects.push_back(control);
    }
    Media::AudioBuffer scene;
    scene.allocate(3, 2);
    // The checks below take every scene sample but the one set next to start at 0.
    scene.clear();
    scene.getChannel(0)[0] = 0.25f;  // what was mixed before stays and is added to
    auto object = std::make_unique<Media::AudioBuffer>();
    object->allocate(3, 2);
    for (std::uint32_t i = 0; i < 3; ++i) object->getChannel(0)[i] = object->getChannel(1)[i] = 0.5f;
    // The object's block is moved in, so only the scene may be read afterwards.
    output.outputAudio(section, scene, std::move(object));
    // Sample 0 tells adding from overwriting: with a left gain of 2 it must be 0.25 + 1 = 1.25,
    // not 1. Sample 2 shows that the mix reaches the block's end.
    EXPECT_FLOAT_EQ(scene.getChannel(0)[0], 0.25f + 0.5f * left);
    EXPECT_FLOAT_EQ(scene.getChannel(0)[2], 0.5f * left);
    EXPECT_FLOAT_EQ(scene.getChannel(1)[2], 0.5f * right);
}

TEST(AudioOutputTest, BothOutputsMixTheirBlockWithTheirGains) {
    expectMixed<Effect::AudioOutput>(200, -50, 2, 1);
    expectMixed<Effect::MovieOutput>(200, -50, 2, 1);
    expectMixed<Effect::AudioOutput>(0, 0, 0, 0);
    expectMixed<Effect::MovieOutput>(100, 100, 0, 1);
}

TEST(AudioOutputTest, AnEnclosingAudioGroupMultipliesTheOutputsOwnGains) {
    // Unequal sides would show swapped channels: the output's own {2, 1} becomes {2 * 0.5, 1 * 3}
    // = {1, 3}, and {0.5, 1} becomes {0.25, 3}.
    const AudioGains group{0.5f, 3};
    expectMixed<Effect::MovieOutput>(200, -50, 1, 3, &group);
    expectMixed<Effect::AudioOutput>(100, 50, 0.25f, 3, &group);
}

}  // namespace
