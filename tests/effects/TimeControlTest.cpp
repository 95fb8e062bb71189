// 時間制御(オブジェクト) in the program's walks: the layers of its range are looked up and timed at the
// moment its 位置 shows, repeated by 繰り返し and stepped by コマ落ち; the audio walk reads the sound from
// that moment without the stepping, also from a sound file.

#include "FixedMovement.h"
#include "MediaFileFixture.h"
#include "effect/EffectItemInteger.h"
#include "effects/TimeControl.h"
#include "plugin/Fixtures.h"
#include "render/AudioTestEffects.h"
#include "system/IniFile.h"

namespace {

using namespace DrawTest;

class TimeControlTest : public MediaFileDrawing {
protected:
    void SetUp() override {
        MediaFileDrawing::SetUp();
        scene().audioRate = 48000;
        scene().videoRate = 30;
        scene().videoScale = 1;
    }
    // A time control over frames 100 to 199 and every following layer.
    Effect::TimeControl& addTimeControl(std::int32_t repeat, std::int32_t skip) {
        auto object = scene().createEmptyObject(0, 100, 199);
        control_ = object;
        object->effects.push_back(make(L"時間制御(オブジェクト)"));
        // As the program marks an object whose first effect controls the layers below.
        object->controlsLayers = 1;
        auto& control = dynamic_cast<Effect::TimeControl&>(*object->effects[0]);
        control.repeat.value = repeat;
        control.frameSkip.value = skip;
        refreshLanes();
        return control;
    }
    void removeTimeControl() {
        scene().detachObject(*control_);
        refreshLanes();
    }
    std::shared_ptr<Edit::Object> control_;
    // The frame the object below is drawn at when the scene shows `frame`.
    std::int32_t shownFrame(std::int32_t frame) {
        std::int32_t seen = -1;
        inputs.front()->onInput = [&](Render::RenderSection& section) {
            seen = section.frame;
            return MediaTest::makeBuffer(columns());
        };
        renderFrame(frame);
        return seen;
    }
};

TEST_F(TimeControlTest, MapsTheFramesOfItsRange) {
    struct Case {
        const char* name;
        std::int32_t repeat, skip;
        double from, to;                                  // 位置 at the object's start and end
        std::vector<std::array<std::int32_t, 2>> frames;  // scene frame, shown frame
    };
    const Case cases[] = {
        {"identity", 1, 1, 0, 100, {{100, 100}, {150, 150}, {199, 199}}},
        {"繰り返し 2 plays the range twice", 2, 1, 0, 100, {{120, 140}, {150, 100}, {160, 120}}},
        {"コマ落ち 3 holds frames", 1, 3, 0, 100, {{148, 148}, {149, 148}, {150, 148}, {151, 151}}},
        {"falling 位置 plays backwards", 1, 1, 100, 0, {{100, 199}, {150, 149}, {199, 100}}},
        {"constant 位置 freezes", 1, 1, 50, 50, {{100, 149}, {180, 149}}},
    };
    auto below = addObject(1, columns());
    below->end = 299;
    refreshLanes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect::TimeControl& control = addTimeControl(c.repeat, c.skip);
        control.position.setValue(c.from, 0);
        control.position.setValue(c.to, 1);
        for (const auto& [frame, shown] : c.frames) EXPECT_EQ(shownFrame(frame), shown) << "frame " << frame;
        removeTimeControl();
    }
}

// At normal speed every frame of the range shows itself, whatever the object's length: the percentage of
// 位置 is not exact in binary, and its rounding must not step a frame back (351 frames into a 1001-frame
// object showed frame 350). Played twice as fast, the even offsets come round again.
TEST_F(TimeControlTest, EveryFrameOfALongRangeMapsExactly) {
    auto below = addObject(1, columns());
    below->end = 3000;
    refreshLanes();
    for (const std::int32_t length : {1001, 2000}) {
        SCOPED_TRACE(length);
        for (const std::int32_t repeat : {1, 2}) {
            addTimeControl(repeat, 1);
            control_->end = 100 + length - 1;
            refreshLanes();
            std::size_t wrong = 0;
            for (std::int32_t f = 100; f < 100 + length; ++f) {
                const std::int32_t expected = 100 + (repeat * (f - 100)) % length;
                if (shownFrame(f) != expected && ++wrong <= 3) ADD_FAILURE() << "repeat " << repeat << " frame " << f;
            }
            EXPECT_EQ(wrong, 0u) << "repeat " << repeat;
            removeTimeControl();
        }
    }
}

// 位置 from a script movement: a moment past the object's end is shown as it stands, one that is no number
// shows the object's first frame, and one far past the timeline shows nothing and ends no frame.
TEST_F(TimeControlTest, AScriptPositionBeyondTheRangeOrNoNumberStillMapsToAFrame) {
    auto below = addObject(1, columns());
    below->end = 299;
    refreshLanes();
    struct Case {
        const char* name;
        double position;
        std::int32_t shown;  // -1: nothing of the layer below is drawn
    };
    const Case cases[] = {{"past the end", 150, 248},
                          {"no number", std::nan(""), 100},
                          {"far past the timeline", 1e12, -1},
                          {"far before it", -HUGE_VAL, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.position);
        addTimeControl(1, 1).position.assignMovement(script);
        EXPECT_EQ(shownFrame(150), c.shown);
        Media::AudioBuffer block;
        render->audio().renderScene(scene(), 150, block);
        render->audio().objectThread().flush();
        EXPECT_EQ(block.samples, 1600u);
        removeTimeControl();
    }
}

TEST_F(TimeControlTest, AudioIsReadFromTheMappedMomentWithoutStepping) {
    addTimeControl(2, 3);
    auto ramp = scene().createEmptyObject(1, 0, 299);
    ramp->effects.push_back(std::make_shared<AudioTest::RampInput>());
    ramp->effects.push_back(make(L"音声再生"));
    refreshLanes();
    for (const auto& [frame, shown] : std::vector<std::array<std::int32_t, 2>>{{120, 140}, {121, 142}, {150, 100}}) {
        Media::AudioBuffer block;
        render->audio().renderScene(scene(), frame, block);
        render->audio().objectThread().flush();
        ASSERT_EQ(block.samples, 1600u);
        // The ramp counts its own samples: the frame shown starts at 1600 × shown.
        EXPECT_FLOAT_EQ(block.getChannel(0)[0], 1600.0f * static_cast<float>(shown)) << "frame " << frame;
    }
}

// A project file may hold a count below the item's range: such a control times no layer but its own,
// on the first layer too, in the picture and in the sound.
TEST_F(TimeControlTest, ACountBelowZeroFromAFileOnTheFirstLayerTimesNoOtherLayer) {
    Effect::TimeControl& control = addTimeControl(2, 1);
    System::IniFile file;
    file.loadMemory("[effect]\r\neffect.name=時間制御(オブジェクト)\r\n対象レイヤー数=-1\r\n");
    control.loadIniSectionParameter(file.getSection("effect"));
    ASSERT_EQ(control.getLayerRange()->value, -1);
    auto below = addObject(1, columns());
    below->end = 299;
    auto ramp = scene().createEmptyObject(2, 0, 299);
    ramp->effects.push_back(std::make_shared<AudioTest::RampInput>());
    ramp->effects.push_back(make(L"音声再生"));
    refreshLanes();
    // Under the control, 繰り返し 2 would show frame 140 at 120.
    EXPECT_EQ(shownFrame(120), 120);
    Media::AudioBuffer block;
    render->audio().renderScene(scene(), 120, block);
    render->audio().objectThread().flush();
    ASSERT_EQ(block.samples, 1600u);
    EXPECT_FLOAT_EQ(block.getChannel(0)[0], 1600.0f * 120.0f);
}

// A 音声ファイル under the control: each frame's block starts at the source sample of the remapped moment,
// also when that moment falls between two frames, and plays on at normal speed.
TEST_F(TimeControlTest, ASoundFileIsReadFromTheMappedMoment) {
    // Eight seconds of 16-bit mono whose sample n holds n mod 32768.
    std::string data;
    for (std::uint32_t n = 0; n < 48000 * 8; ++n) Fixture::put16(data, n & 0x7FFF);
    const std::wstring path = writeFile("count.wav", Fixture::wave(Fixture::waveFormat(1, 1, 48000, 16), data));
    auto sound = scene().createEmptyObject(1, 0, 299);
    sound->effects.push_back(make(L"音声ファイル"));
    sound->effects.push_back(make(L"音声再生"));
    refreshLanes();
    ASSERT_TRUE(command(sound->effects[0], Effect::ItemCommandRequest::FileDropped, sound, nullptr, path));
    refreshLanes();
    struct Case {
        const char* name;
        std::int32_t repeat, skip;
        double from, to;
        std::int32_t frame;
        double moment;  // the remapped moment, in frames
    };
    const Case cases[] = {
        {"繰り返し 2 and コマ落ち 3", 2, 3, 0, 100, 121, 142},
        {"held between two frames", 1, 1, 50, 50, 120, 149.5},
        {"half speed", 1, 1, 0, 50, 103, 101.5},
        {"backwards between frames", 1, 1, 100, 50, 101, 198.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect::TimeControl& control = addTimeControl(c.repeat, c.skip);
        control.position.setValue(c.from, 0);
        control.position.setValue(c.to, 1);
        Media::AudioBuffer block;
        render->audio().renderScene(scene(), c.frame, block);
        render->audio().objectThread().flush();
        ASSERT_EQ(block.samples, 1600u);
        const auto first = static_cast<std::uint32_t>(std::lround(c.moment * 1600));
        for (std::uint32_t i : {0u, 1u, 1599u})
            EXPECT_FLOAT_EQ(block.getChannel(0)[i], float((first + i) & 0x7FFF) / 32768.0f) << "sample " << i;
        removeTimeControl();
    }
}

}  // namespace
