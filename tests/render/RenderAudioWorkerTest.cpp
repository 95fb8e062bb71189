// The audio walk: sample-exact frame ranges, layer volume and balance, the group-audio stack, time
// control, the filter chain, the one-second scene blocks and the requests, through the render service
// with the real edit service.

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>

#include "AudioTestEffects.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/undo/UndoService.h"
#include "effects/AudioFadeFilter.h"
#include "effects/AudioMonoFilter.h"
#include "effects/AudioOutput.h"
#include "effects/AudioVolume.h"
#include "effects/FilterObject.h"
#include "effects/FixedMovement.h"
#include "effects/GroupAudioControl.h"
#include "effects/MovieOutput.h"
#include "render/RenderService.h"
#include "support/LogCapture.h"
#include "system/EventService.h"
#include "system/Singleton.h"

namespace {

using namespace AudioTest;
using Render::RenderAudioWorker;

void setAll(Effect::EffectItemNumber& item, double value) {
    for (std::size_t k = 0; k < item.values().size(); ++k) item.setValue(value, static_cast<std::int32_t>(k));
}

TEST(AudioSampleRangeTest, FramesTileTheSampleLineAtEveryRate) {
    struct Case {
        std::uint32_t audioRate;
        std::int32_t videoRate, videoScale;
        std::int64_t first[6];
    };
    const Case cases[] = {
        {48000, 30, 1, {0, 1600, 3200, 4800, 6400, 8000}}, {48000, 30000, 1001, {0, 1602, 3203, 4805, 6406, 8008}},
        {44100, 30, 1, {0, 1470, 2940, 4410, 5880, 7350}}, {44100, 30000, 1001, {0, 1471, 2943, 4414, 5886, 7357}},
        {44100, 60, 1, {0, 735, 1470, 2205, 2940, 3675}},  {48000, 60, 1, {0, 800, 1600, 2400, 3200, 4000}},
    };
    for (const Case& c : cases) {
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(Render::firstSampleOfFrame(c.audioRate, c.videoRate, c.videoScale, f), c.first[f])
                << c.audioRate << " Hz " << c.videoRate << "/" << c.videoScale << " frame " << f;
    }
    // An hour in: the products leave a double's exact range, the integers do not round off.
    EXPECT_EQ(Render::firstSampleOfFrame(48000, 30000, 1001, 107892), 172799827);
    // Halves round away from zero: 22050 × 1 / 4 = 5512.5.
    EXPECT_EQ(Render::firstSampleOfFrame(22050, 4, 1, 1), 5513);
    // The far end of the frame axis at the highest sample rate, and at a 1 fps rate written as 2e9/2e9:
    // the products pass 64 bits, the samples do not.
    EXPECT_EQ(Render::firstSampleOfFrame(3072000, 30000, 1001, 2147483647), 220122227778253);
    EXPECT_EQ(Render::firstSampleOfFrame(3072000, 30000, 1001, 2147483648) -
                  Render::firstSampleOfFrame(3072000, 30000, 1001, 2147483647),
              102502);
    EXPECT_EQ(Render::firstSampleOfFrame(48000, 2000000000, 2000000000, 2147483646), 103079215008000);
}

class RenderAudioWorkerTest : public ::testing::Test {
protected:
    RenderAudioWorkerTest() {
        Render::RenderVideoWorker::Settings settings;
        settings.temporaryImageBudget = 1 << 16;
        render = std::make_unique<Render::RenderService>(edit(), settings);
        scene().audioRate = 48000;
        scene().videoRate = 30;
        scene().videoScale = 1;
    }
    ~RenderAudioWorkerTest() override {
        render.reset();
        scene().clear();
    }

    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *edit().currentScene; }
    RenderAudioWorker& audio() { return render->audio(); }

    // The walk at frame on this thread (the model stays still: nothing edits meanwhile).
    Media::AudioBuffer walk(std::int32_t frame) {
        scene().updateLayerLanes();
        Media::AudioBuffer block;
        audio().renderScene(scene(), frame, block);
        audio().objectThread().flush();
        return block;
    }

    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
    std::unique_ptr<Render::RenderService> render;
    Recorder recorder;
};

TEST_F(RenderAudioWorkerTest, AnObjectGetsExactlyItsSamplesOfTheFrame) {
    scene().videoRate = 30000;
    scene().videoScale = 1001;
    addAudioObject(scene(), 0, 10, 100, &recorder);
    // Frame 12 of an object that starts at frame 10: first(12) - first(10) = 19219 - 16016.
    const Media::AudioBuffer block = walk(12);
    const auto seen = recorder.take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].range.firstSample, 19219);
    EXPECT_EQ(seen[0].range.sampleCount, 1602u);
    EXPECT_EQ(seen[0].range.objectOffset, 19219 - 16016);
    EXPECT_EQ(seen[0].range.sampleRate, 48000u);
    ASSERT_EQ(block.samples, 1602u);
    ASSERT_EQ(block.channels, 2u);
    EXPECT_EQ(block.getChannel(0)[0], 3203.0f);
    EXPECT_EQ(block.getChannel(0)[1601], 3203.0f + 1601);
    EXPECT_EQ(block.getChannel(1)[1601], -(3203.0f + 1601));
    // Frames outside the object mix silence of the frame's own length.
    const Media::AudioBuffer before = walk(9);
    EXPECT_EQ(before.samples, 16016u - 14414u);
    EXPECT_EQ(before.getChannel(0)[0], 0.0f);
}

// A frame of 48000 Hz at 1/89479 fps holds 4294992000 samples, past 32 bits (24704 once wrapped); one of
// 3072000 Hz at 1/1000 fps fits the count but its planes pass 4 GB. Neither mixes a block, nor gives its
// objects a count, that the frame does not have; a long frame that fits is mixed whole.
TEST_F(RenderAudioWorkerTest, AFrameTooLongForABlockMixesNothing) {
    struct Case {
        std::int32_t audioRate, videoScale;
        std::uint32_t objectCount, mixed;
    };
    const Case cases[] = {{48000, 89479, 0, 0}, {3072000, 1000, 3072000000u, 0}, {1000, 1000, 1000000, 1000000}};
    for (const Case& c : cases) {
        scene().audioRate = c.audioRate;
        scene().videoRate = 1;
        scene().videoScale = c.videoScale;
        addAudioObject(scene(), 0, 0, 1, &recorder);
        const Media::AudioBuffer block = walk(0);
        EXPECT_EQ(block.samples, c.mixed) << c.audioRate << " Hz 1/" << c.videoScale;
        const auto seen = recorder.take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].range.sampleCount, c.objectCount) << c.audioRate << " Hz 1/" << c.videoScale;
        scene().clear();
    }
}

TEST_F(RenderAudioWorkerTest, LayerVolumeAndBalanceScaleTheMix) {
    struct Case {
        float volume, balance, left, right;
        bool record;
    };
    const Case cases[] = {
        {50, -50, 0.5f, 0.25f, true},
        {100, 0, 1.0f, 1.0f, false},
        {100, 100, 0.0f, 1.0f, true},
        {100, -100, 1.0f, 0.0f, true},
        {200, 50, 1.0f, 2.0f, true},
        // Past the ends, as a project file may hold them: nothing is inverted.
        {100, 500, 0.0f, 1.0f, true},
        {100, -300, 1.0f, 0.0f, true},
        {-50, 0, 0.0f, 0.0f, true},
    };
    addAudioObject(scene(), 0, 0, 100, &recorder);
    for (const Case& c : cases) {
        scene().findLayerLane(0)->layer->volume = c.volume;
        scene().findLayerLane(0)->layer->balance = c.balance;
        const Media::AudioBuffer block = walk(3);
        const auto seen = recorder.take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].volume != nullptr, c.record) << c.volume << " " << c.balance;
        const float v = static_cast<float>(3 * 1600 + 5);
        EXPECT_FLOAT_EQ(block.getChannel(0)[5], v * c.left) << c.volume << " " << c.balance;
        EXPECT_FLOAT_EQ(block.getChannel(1)[5], -v * c.right) << c.volume << " " << c.balance;
    }
}

TEST_F(RenderAudioWorkerTest, NestedGroupAudioControlsCoverTheirLayers) {
    const wchar_t* group = Render::EffectNames::kGroupAudioControl;
    auto outer = scene().createEmptyObject(0, 0, 100);
    outer->effects.push_back(std::make_shared<TestControl>(group, 4));  // layers 1 to 4
    auto inner = scene().createEmptyObject(1, 0, 100);
    inner->effects.push_back(std::make_shared<TestControl>(group, 1));  // layer 2
    addAudioObject(scene(), 2, 0, 100, &recorder);
    addAudioObject(scene(), 3, 0, 100, &recorder)->groupControl = 0;
    addAudioObject(scene(), 4, 0, 100, &recorder);
    addAudioObject(scene(), 6, 0, 100, &recorder);
    walk(0);
    const auto seen = recorder.take();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].group, inner);
    EXPECT_EQ(seen[1].group, nullptr);  // group.control off
    EXPECT_EQ(seen[2].group, outer);    // the inner range ended, the outer one still holds
    EXPECT_EQ(seen[3].group, nullptr);  // past both

    // A layer count at the top of its type, as a file may hold it, reaches every layer below.
    scene().clear();
    auto wide = scene().createEmptyObject(1, 0, 100);
    wide->effects.push_back(std::make_shared<TestControl>(group, 2147483647));
    addAudioObject(scene(), 3, 0, 100, &recorder);
    walk(0);
    const auto under = recorder.take();
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0].group, wide);
}

TEST_F(RenderAudioWorkerTest, TimeControlMovesTheLayersOfItsRangeOnly) {
    auto control = std::make_shared<TestControl>(Render::EffectNames::kTimeControl, 1);
    control->onPreInput = [](Render::RenderSection& section) {
        section.frame = 40;
        section.time = 40;
        section.sampleRange = Render::RenderSection::getAudioSampleRange(section);
    };
    auto object = scene().createEmptyObject(0, 0, 100);
    object->effects.push_back(control);
    object->controlsLayers = 1;
    addAudioObject(scene(), 1, 20, 100, &recorder);
    addAudioObject(scene(), 2, 0, 100, &recorder);
    const Media::AudioBuffer block = walk(5);
    const auto seen = recorder.take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frame, 40);
    EXPECT_EQ(seen[0].range.firstSample, 40 * 1600);
    EXPECT_EQ(seen[0].range.objectOffset, 20 * 1600);
    EXPECT_EQ(seen[1].frame, 5);  // after the range: the top frame and its samples again
    EXPECT_EQ(seen[1].range.firstSample, 5 * 1600);
    EXPECT_EQ(seen[1].range.objectOffset, 5 * 1600);
    // Both land in the frame's block, the frame's own length.
    ASSERT_EQ(block.samples, 1600u);
    EXPECT_EQ(block.getChannel(0)[0], 20 * 1600.0f + 5 * 1600.0f);
}

TEST_F(RenderAudioWorkerTest, TheRealAudioFiltersRunInOrderAndFilterObjectsJoin) {
    auto volume = std::make_shared<Effect::AudioVolume>();
    setAll(volume->volume, 50);
    auto mono = std::make_shared<Effect::AudioMonoFilter>();
    setAll(mono->ratio, -100);  // the left channel on both
    addAudioObject(scene(), 0, 0, 100, nullptr, {mono, volume});
    const Media::AudioBuffer plain = walk(1);
    EXPECT_FLOAT_EQ(plain.getChannel(0)[2], 0.5f * 1602);
    EXPECT_FLOAT_EQ(plain.getChannel(1)[2], 0.5f * 1602);
    // A filter object on the layer below halves once more; a disabled filter does nothing.
    auto below = scene().createEmptyObject(1, 0, 100);
    auto more = std::make_shared<Effect::AudioVolume>();
    setAll(more->volume, 50);
    below->effects.push_back(more);
    auto off = std::make_shared<Effect::AudioVolume>();
    setAll(off->volume, 0);
    off->disable = 1;
    below->effects.push_back(off);
    const Media::AudioBuffer filtered = walk(1);
    EXPECT_FLOAT_EQ(filtered.getChannel(0)[2], 0.25f * 1602);
    EXPECT_FLOAT_EQ(filtered.getChannel(1)[2], 0.25f * 1602);
}

// 音量フェード through the walk: the object's own frames and the scene's rate give each frame's block its
// ramp, from silence at the object's first sample and back to silence after the last block before its end.
TEST_F(RenderAudioWorkerTest, TheFadeRampsEachBlockFromTheObjectsOwnFrames) {
    auto fade = std::make_shared<Effect::AudioFadeFilter>();
    setAll(fade->fadeIn, 0.5);   // 15 frames
    setAll(fade->fadeOut, 0.2);  // 6 frames
    addAudioObject(scene(), 0, 10, 40, nullptr, {fade});
    struct Case {
        std::int32_t frame;
        float first, afterLast;  // the gain at the block's first sample and after its last
    };
    for (const Case& c : {Case{10, 0, 1 / 15.0f}, Case{17, 7 / 15.0f, 8 / 15.0f}, Case{30, 1, 1},
                          Case{36, 4 / 6.0f, 3 / 6.0f}, Case{39, 1 / 6.0f, 0}}) {
        SCOPED_TRACE(c.frame);
        const Media::AudioBuffer block = walk(c.frame);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i : {0u, 800u, 1599u}) {
            const float v = static_cast<float>((c.frame - 10) * 1600 + i);
            const float gain = c.first + (c.afterLast - c.first) * static_cast<float>(i) / 1600;
            EXPECT_NEAR(block.getChannel(0)[i], v * gain, 1e-4 * v) << "sample " << i;
            EXPECT_NEAR(block.getChannel(1)[i], -v * gain, 1e-4 * v) << "sample " << i;
        }
    }
}

// A script may move the sound items to any number: no number acts as 0 and an infinite one as the nearer
// end, so the mix holds no NaN or infinity; a volume below 0, a balance or a ratio past its range would
// turn a channel upside down and is held at its end, while a volume past 1000 amplifies as asked. The
// same holds for 音量調整, the output 音声再生 and グループ制御(音声).
TEST_F(RenderAudioWorkerTest, SoundValuesMovedPastTheirRangesActAsTheNearerEnd) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    enum Where { kVolumeFilter, kMonoFilter, kOutput, kGroup };
    struct Case {
        const char* what;
        Where where;
        const wchar_t* item;
        double moved;
        float left, right;  // of the ramp v on the left and -v on the right
    };
    const Case cases[] = {
        {"音量 no number", kVolumeFilter, L"音量", nan, 0, 0},
        {"音量 +inf", kVolumeFilter, L"音量", inf, 10, 10},
        {"音量 -inf", kVolumeFilter, L"音量", -inf, 0, 0},
        {"音量 below 0", kVolumeFilter, L"音量", -50, 0, 0},
        {"音量 past 1000 stays", kVolumeFilter, L"音量", 5000, 50, 50},
        {"左右 +inf", kVolumeFilter, L"左右", inf, 0, 1},
        {"左右 past +100", kVolumeFilter, L"左右", 250, 0, 1},
        {"左右 past -100", kVolumeFilter, L"左右", -250, 1, 0},
        {"比率 +inf", kMonoFilter, L"比率", inf, -1, 1},        // the right channel on both
        {"比率 past -100", kMonoFilter, L"比率", -300, 1, -1},  // the left channel on both
        {"比率 -inf", kMonoFilter, L"比率", -inf, 1, -1},
        {"output 音量 no number", kOutput, L"音量", nan, 0, 0},
        {"output 音量 +inf", kOutput, L"音量", inf, 10, 10},
        {"output 左右 past +100", kOutput, L"左右", 250, 0, 1},
        {"group 音量 no number", kGroup, L"音量", nan, 0, 0},
        {"group 音量 below 0", kGroup, L"音量", -50, 0, 0},
        {"group 左右 -inf", kGroup, L"左右", -inf, 1, 0},
        // Past any float the gain would be infinite (and silence times it no number): held as +inf is.
        {"音量 past any float", kVolumeFilter, L"音量", 1e300, 10, 10},
        {"output 音量 past any float", kOutput, L"音量", 1e300, 10, 10},
        {"group 音量 past any float", kGroup, L"音量", 1e300, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        const FilterTest::FixedMovement movement(c.moved);  // outlives the effect that points to it
        std::shared_ptr<Effect::EffectBase> moved;
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        std::int32_t layer = 0;
        if (c.where == kMonoFilter) filters.push_back(moved = std::make_shared<Effect::AudioMonoFilter>());
        if (c.where == kVolumeFilter) filters.push_back(moved = std::make_shared<Effect::AudioVolume>());
        if (c.where == kGroup) {
            moved = std::make_shared<Effect::GroupAudioControl>();
            scene().createEmptyObject(layer++, 0, 100)->effects.push_back(moved);
        }
        auto object = addAudioObject(scene(), layer, 0, 100, nullptr, filters);
        if (c.where == kOutput) moved = object->effects.back();
        auto* item = dynamic_cast<Effect::EffectItemNumber*>(moved->findItem(c.item));
        ASSERT_NE(item, nullptr);
        item->assignMovement(movement);
        const Media::AudioBuffer block = walk(2);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i : {0u, 1599u}) {
            const float v = static_cast<float>(2 * 1600 + i);
            EXPECT_FLOAT_EQ(block.getChannel(0)[i], v * c.left) << "sample " << i;
            EXPECT_FLOAT_EQ(block.getChannel(1)[i], -v * c.right) << "sample " << i;
        }
        scene().clear();
    }
}

// Each gain on the way to the mix may be a script's amplification far past its range and still a float,
// while their product passes any float: the product is held at the largest float, so that the silent first
// sample of the ramp stays silent and the rest loud, where the infinite gain made silence no number. A
// filter object below mixes the whole mix at the gains its own 音量調整 leave, two of them past any float
// together.
TEST_F(RenderAudioWorkerTest, GainsWhoseProductPassesAnyFloatKeepTheMixANumber) {
    struct Case {
        const char* what;
        bool filter, output, group;  // moved to 1e30 by a script
        float layerVolume;           // as a project file may hold it
        bool filterObject = false;   // two 音量調整 at 1e30 on a filter object below
    };
    const Case cases[] = {
        {"the output and its group", false, true, true, 100},
        {"音量調整 and the output", true, true, false, 100},
        {"the group and the layer", false, false, true, 1e30f},
        {"the output and the layer", false, true, false, 1e30f},
        {"two 音量調整 on a filter object", false, false, false, 100, true},
    };
    const FilterTest::FixedMovement huge(1e30);  // outlives the effects that point to it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        std::int32_t layer = 0;
        if (c.group) {
            auto group = std::make_shared<Effect::GroupAudioControl>();
            group->volume.assignMovement(huge);
            scene().createEmptyObject(layer++, 0, 100)->effects.push_back(group);
        }
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        if (c.filter) {
            auto volume = std::make_shared<Effect::AudioVolume>();
            volume->volume.assignMovement(huge);
            filters.push_back(volume);
        }
        auto object = addAudioObject(scene(), layer, 0, 100, nullptr, filters);
        if (c.output) dynamic_cast<Effect::AudioOutput&>(*object->effects.back()).volume.assignMovement(huge);
        if (c.filterObject) {
            auto below = scene().createEmptyObject(layer + 1, 0, 100);
            below->effects.push_back(std::make_shared<Effect::FilterObject>());
            for (int k = 0; k < 2; ++k) {
                auto volume = std::make_shared<Effect::AudioVolume>();
                volume->volume.assignMovement(huge);
                below->effects.push_back(volume);
            }
        }
        scene().updateLayerLanes();
        scene().findLayerLane(layer)->layer->volume = c.layerVolume;
        const Media::AudioBuffer block = walk(0);
        ASSERT_EQ(block.samples, 1600u);
        std::size_t nans = 0;
        for (std::uint32_t ch = 0; ch < 2; ++ch)
            for (std::uint32_t i = 0; i < block.samples; ++i) nans += std::isnan(block.getChannel(ch)[i]) ? 1 : 0;
        EXPECT_EQ(nans, 0u);
        EXPECT_EQ(block.getChannel(0)[0], 0.0f);
        EXPECT_EQ(block.getChannel(1)[0], 0.0f);
        EXPECT_GT(block.getChannel(0)[1], 1e30f);
        EXPECT_LT(block.getChannel(1)[1], -1e30f);
        scene().clear();
    }
}

TEST_F(RenderAudioWorkerTest, ASwitchedOffSoundDoesNotCutOffTheFilterObjectsBelowIt) {
    addAudioObject(scene(), 0, 0, 100);
    addAudioObject(scene(), 1, 0, 100)->effects.front()->disable = 1;
    auto below = scene().createEmptyObject(2, 0, 100);
    auto half = std::make_shared<Effect::AudioVolume>();
    setAll(half->volume, 50);
    below->effects.push_back(half);
    const Media::AudioBuffer block = walk(1);
    // The ramp of the object on layer 0 alone, halved by the filter object two layers down.
    EXPECT_FLOAT_EQ(block.getChannel(0)[2], 0.5f * 1602);
    EXPECT_FLOAT_EQ(block.getChannel(1)[2], -0.5f * 1602);
}

// The program's outputs mix with everything in force: the gains of the object's 音量調整, their own 音量
// and 左右, the enclosing audio groups with the 音量調整 on their own filter lists (an outer group's too,
// around an inner group) and the layer's volume and balance.
TEST_F(RenderAudioWorkerTest, TheOutputsMixWithTheFiltersGroupsAndLayerVolume) {
    struct Case {
        const char* what;
        bool movie;           // 映像再生 instead of 音声再生
        double filterVolume;  // 音量調整, 100 = none
        double volume, pan;   // the output's items
        double groupVolume;   // 0 = no group
        double groupPan;
        double outerVolume;  // 0 = no enclosing group
        float layerVolume, layerBalance;
        float left, right;
        double groupFilter = 100;  // 音量調整 on the group's filter list, 100 = none
        double outerFilter = 100;  // and on the enclosing group's
    };
    const Case cases[] = {
        {"音量調整 0", false, 0, 100, 0, 0, 0, 0, 100, 0, 0, 0},
        {"the output at 音量 0", false, 100, 0, 0, 0, 0, 0, 100, 0, 0, 0},
        {"the output at 左右 -50", false, 100, 100, -50, 0, 0, 0, 100, 0, 1, 0.5f},
        {"layer at 50 %", false, 100, 100, 0, 0, 0, 0, 50, 0, 0.5f, 0.5f},
        {"filter, output and layer", false, 50, 200, 50, 0, 0, 0, 50, -50, 0.25f, 0.25f},
        {"movie output", true, 100, 300, -50, 0, 0, 0, 50, 50, 0.75f, 0.75f},
        {"audio group", false, 100, 100, 0, 50, 50, 0, 100, 0, 0.25f, 0.5f},
        {"nested audio groups", true, 100, 100, 0, 50, -50, 50, 100, 0, 0.25f, 0.125f},
        {"the group's 音量調整", false, 100, 100, 0, 100, 0, 0, 100, 0, 0.5f, 0.5f, 50},
        {"an outer group's 音量調整 around an inner group", false, 100, 100, 0, 100, 0, 100, 100, 0, 0.5f, 0.5f, 100,
         50},
        {"both groups' 音量調整", true, 100, 100, 0, 50, 0, 100, 100, 0, 0.125f, 0.125f, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        std::int32_t layer = 0;
        const auto addGroup = [&](double volume, double pan, double filterVolume) {
            auto group = std::make_shared<Effect::GroupAudioControl>();
            setAll(group->volume, volume);
            setAll(group->balance, pan);
            auto object = scene().createEmptyObject(layer++, 0, 100);
            object->effects.push_back(group);
            if (filterVolume == 100) return;
            auto filter = std::make_shared<Effect::AudioVolume>();
            setAll(filter->volume, filterVolume);
            object->effects.push_back(filter);
        };
        if (c.outerVolume != 0) addGroup(c.outerVolume, 0, c.outerFilter);
        if (c.groupVolume != 0) addGroup(c.groupVolume, c.groupPan, c.groupFilter);
        auto object = scene().createEmptyObject(layer, 0, 100);
        object->effects.push_back(std::make_shared<RampInput>());
        if (c.filterVolume != 100) {
            auto filter = std::make_shared<Effect::AudioVolume>();
            setAll(filter->volume, c.filterVolume);
            object->effects.push_back(filter);
        }
        if (c.movie) {
            auto output = std::make_shared<Effect::MovieOutput>();
            setAll(output->volume, c.volume);
            setAll(output->pan, c.pan);
            object->effects.push_back(output);
        } else {
            auto output = std::make_shared<Effect::AudioOutput>();
            setAll(output->volume, c.volume);
            setAll(output->pan, c.pan);
            object->effects.push_back(output);
        }
        scene().updateLayerLanes();
        scene().findLayerLane(layer)->layer->volume = c.layerVolume;
        scene().findLayerLane(layer)->layer->balance = c.layerBalance;
        const Media::AudioBuffer block = walk(2);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i : {0u, 7u, 1599u}) {
            const float v = static_cast<float>(2 * 1600 + i);
            EXPECT_FLOAT_EQ(block.getChannel(0)[i], v * c.left) << "sample " << i;
            EXPECT_FLOAT_EQ(block.getChannel(1)[i], -v * c.right) << "sample " << i;
        }
    }
}

TEST_F(RenderAudioWorkerTest, ARecursiveWalkWarnsAndLeavesTheOuterKey) {
    ::Test::LogCapture log;
    bool outerKeyKept = false;
    auto object = addAudioObject(scene(), 0, 0, 100, &recorder);
    auto& input = static_cast<RampInput&>(*object->effects.front());
    bool entered = false;
    input.onPreInput = [&](Render::RenderSection&) {
        if (std::exchange(entered, true)) return;
        Media::AudioBuffer nested;
        audio().renderScene(scene(), 0, nested);
        audio().objectThread().flush();  // its block-clear task refers to the block on this stack
        outerKeyKept = audio().sceneKeys.count(scene().id) == 1;
    };
    walk(0);
    EXPECT_TRUE(outerKeyKept);
    EXPECT_TRUE(audio().sceneKeys.empty());
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_NE(log.ofType("WARN")[0].message.find("recursive scene."), std::string::npos);
}

TEST_F(RenderAudioWorkerTest, SceneBlocksCopyTheFramesOfTheirSecond) {
    addAudioObject(scene(), 0, 0, 100);  // the scene ends at frame 100
    scene().updateLayerLanes();
    struct Case {
        std::int32_t index;
        std::int32_t videoRate, videoScale;
    };
    for (const Case& c : {Case{2, 30, 1}, Case{1, 30000, 1001}}) {
        scene().videoRate = c.videoRate;
        scene().videoScale = c.videoScale;
        std::promise<std::shared_ptr<Media::AudioBlockBuffer>> done;
        audio().createSceneAudioBlock(
            scene(), c.index, [&](std::shared_ptr<Media::AudioBlockBuffer> b) { done.set_value(std::move(b)); });
        const auto block = done.get_future().get();
        ASSERT_EQ(block->samples, 48000u);
        const float start = 48000.0f * c.index;
        for (std::uint32_t i : {0u, 1u, 1601u, 1602u, 30000u, 47999u})
            EXPECT_EQ(block->getChannel(0)[i], start + i) << "block " << c.index << " sample " << i;
    }
    // The last second of a 1 fps scene written as 2e9/2e9 at the far end of the frame axis.
    scene().clear();
    scene().videoRate = 2000000000;
    scene().videoScale = 2000000000;
    addAudioObject(scene(), 0, 2147483640, 2147483647);
    scene().updateLayerLanes();
    {
        std::promise<std::shared_ptr<Media::AudioBlockBuffer>> done;
        audio().createSceneAudioBlock(
            scene(), 2147483646, [&](std::shared_ptr<Media::AudioBlockBuffer> b) { done.set_value(std::move(b)); });
        const auto block = done.get_future().get();
        ASSERT_EQ(block->samples, 48000u);
        for (std::uint32_t i : {0u, 47999u}) EXPECT_EQ(block->getChannel(0)[i], 6 * 48000.0f + i) << "sample " << i;
    }
    scene().clear();
    addAudioObject(scene(), 0, 0, 100);
    scene().updateLayerLanes();
    scene().videoRate = 30;
    scene().videoScale = 1;
    // A block past the scene's end keeps its zeros.
    std::promise<std::shared_ptr<Media::AudioBlockBuffer>> late;
    audio().createSceneAudioBlock(scene(), 4, [&](std::shared_ptr<Media::AudioBlockBuffer> b) { late.set_value(b); });
    const auto block = late.get_future().get();
    EXPECT_EQ(block->getChannel(0)[0], 0.0f);
}

TEST_F(RenderAudioWorkerTest, RequestsDeliverTheMixAndEditPreviewsReplaceEachOther) {
    addAudioObject(scene(), 0, 0, 100);
    scene().updateLayerLanes();
    // Hold the walk thread so that the following requests queue up behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    audio().requestRenderingAudio(Render::kTaskOther, scene().id, 0,
                                  [released](std::int32_t, Media::AudioBuffer&) { released.wait(); });
    std::mutex mutex;
    std::vector<std::pair<int, std::int32_t>> got;  // (tag, frame)
    auto note = [&](int tag) {
        return [&, tag](std::int32_t frame, Media::AudioBuffer& block) {
            EXPECT_EQ(block.samples, 1600u);
            EXPECT_EQ(block.getChannel(0)[0], frame * 1600.0f);
            std::lock_guard<std::mutex> lock(mutex);
            got.emplace_back(tag, frame);
        };
    };
    audio().requestRenderingAudio(Render::kTaskEditPreview, scene().id, 1, note(1));
    audio().requestRenderingAudio(Render::kTaskEditPreview, scene().id, 2, note(1));
    audio().requestRenderingAudio(Render::kTaskScenePreview, scene().id, 3, note(2));
    audio().requestRenderingAudio(Render::kTaskScenePreview, scene().id, 4, note(2));
    audio().requestRenderingAudio(Render::kTaskPlayerEdit, 999999, 5, note(3));  // unknown scene
    release.set_value();
    audio().flush();
    const std::vector<std::pair<int, std::int32_t>> expected = {{1, 2}, {2, 3}, {2, 4}};
    EXPECT_EQ(got, expected);
}

}  // namespace

namespace {

// Scene sound cached for the scene preview is dropped by an edit-preview request only while that panel
// shows another scene than the edited one.
TEST_F(RenderAudioWorkerTest, EditPreviewDropsSceneSoundOnlyWhileTheScenePreviewShowsAnotherScene) {
    bool shown = false;
    int clears = 0;
    audio().isScenePreviewShown = [&] { return shown; };
    audio().clearSceneAudio = [&] { ++clears; };
    const auto request = [&](Render::RenderTaskType tag) {
        bool called = false;
        audio().requestRenderingAudio(tag, scene().id, 0, [&](std::int32_t, Media::AudioBuffer&) { called = true; });
        audio().flush();
        EXPECT_TRUE(called);
    };
    edit().project.previewSceneId = scene().id + 1;
    request(Render::kTaskEditPreview);
    EXPECT_EQ(clears, 0) << "scene preview hidden";
    shown = true;
    request(Render::kTaskEditPreview);
    EXPECT_EQ(clears, 1) << "another scene is previewed";
    request(Render::kTaskScenePreview);
    request(Render::kTaskPlayerEdit);
    EXPECT_EQ(clears, 1) << "only edit-preview requests";
    edit().project.previewSceneId = scene().id;
    request(Render::kTaskEditPreview);
    EXPECT_EQ(clears, 1) << "the previewed scene is the edited one";
}

}  // namespace
