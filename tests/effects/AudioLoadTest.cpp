// 音声ファイル in the audio walk: a WAV written by the test read through the program's input service and
// audio cache, its samples landing at the frame of the object's time forwards, backwards and at half
// speed; a file without sound or without a file gives silence. The timeline's waveform of the file comes
// from the waveform cache, with the entry that plays at an object time.

#include "MediaFileFixture.h"
#include "effects/AudioLoad.h"
#include "plugin/Fixtures.h"
#include "render/AudioTestEffects.h"
#include "render/RenderSection.h"

namespace {

using namespace DrawTest;
using Effect::ItemCommandRequest;

constexpr std::uint32_t kRate = 48000;

// One second of 16-bit mono at the scene's rate; sample n holds n − 24000.
std::string rampWave() {
    std::string data;
    for (std::uint32_t n = 0; n < kRate; ++n) Fixture::put16(data, std::uint32_t(std::int32_t(n) - 24000) & 0xFFFF);
    return Fixture::wave(Fixture::waveFormat(1, 1, kRate, 16), data);
}

float sampleValue(double n) { return float((n - 24000) / 32768.0); }

class AudioLoadTest : public MediaFileDrawing {
protected:
    void SetUp() override {
        MediaFileDrawing::SetUp();
        scene().audioRate = kRate;
        scene().videoRate = 30;
        scene().videoScale = 1;
    }

    std::shared_ptr<Effect::AudioLoad> addSound(const std::wstring& path) {
        object = scene().createEmptyObject(0, 0, 99);
        auto sound = std::dynamic_pointer_cast<Effect::AudioLoad>(make(L"音声ファイル"));
        object->effects.push_back(sound);
        object->effects.push_back(make(L"音声再生"));
        refreshLanes();
        if (!path.empty()) {
            EXPECT_TRUE(command(sound, ItemCommandRequest::FileDropped, object, nullptr, path));
        }
        refreshLanes();
        return sound;
    }

    Media::AudioBuffer walk(std::int32_t frame) {
        Media::AudioBuffer block;
        render->audio().renderScene(scene(), frame, block);
        render->audio().objectThread().flush();
        return block;
    }
};

TEST_F(AudioLoadTest, TheFramesSamplesComeFromTheSourceTimeOfTheFrame) {
    const std::wstring path = writeFile("ramp.wav", rampWave());
    auto sound = addSound(path);
    // Fitted to the second of sound.
    EXPECT_EQ(object->end - object->start + 1, 30);
    EXPECT_EQ(sound->getDisplayName(), L"ramp.wav");

    const struct {
        const char* what;
        double speed;
        std::int32_t frame;
        double first, step;  // source sample of the frame's first sample, source samples per sample
    } cases[] = {
        {"forwards", 100, 3, 4800, 1},
        {"backwards from the last sample", -100, 3, kRate - 1 - 4800, -1},
        {"half speed", 50, 6, 4800, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sound->speed.setValue(c.speed, 0);
        const Media::AudioBuffer block = walk(c.frame);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i : {0u, 1u, 2u, 1599u}) {
            EXPECT_NEAR(block.getChannel(0)[i], sampleValue(c.first + c.step * i), 1e-6) << "sample " << i;
            EXPECT_EQ(block.getChannel(1)[i], block.getChannel(0)[i]) << "sample " << i;
        }
    }
}

TEST_F(AudioLoadTest, NoFileOrAnUnreadableOneIsSilent) {
    for (const std::wstring& path : {std::wstring(), writeFile("broken.wav", "RIFF....WAVE")}) {
        SCOPED_TRACE(System::wideToUtf8(path));
        addSound(path);
        const Media::AudioBuffer block = walk(1);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i = 0; i < block.samples; ++i) ASSERT_EQ(block.getChannel(0)[i], 0.0f);
        scene().detachObject(*object);
        refreshLanes();
    }
}

TEST_F(AudioLoadTest, TheWaveformOfTheFileAndWhereAnObjectTimePlaysInIt) {
    const std::wstring path = writeFile("ramp.wav", rampWave());
    auto sound = addSound(path);
    std::shared_ptr<const std::vector<std::uint16_t>> waveform;
    sound->getWaveformBuffer(waveform);
    // The first request starts the build in the background; once it is done the entries are there, 128 for
    // the second, each the maximum level over the minimum (128 is silence). The ramp rises from -0.73 to
    // 0.73: the first column lies below silence, the last above it.
    Cache::CacheService::instance()->waveform.store.flush();
    sound->getWaveformBuffer(waveform);
    ASSERT_NE(waveform, nullptr);
    ASSERT_EQ(waveform->size(), 128u);
    EXPECT_EQ(waveform->front(), (128 << 8) | 34);
    EXPECT_EQ(waveform->back(), (221 << 8) | 128);
    std::shared_ptr<const std::vector<std::uint16_t>> again;
    sound->getWaveformBuffer(again);
    EXPECT_EQ(again, waveform) << "the entries are made once";

    const struct {
        double speed;
        std::int32_t frame;
        float entry;
    } cases[] = {
        {100, 15, 64},
        {50, 15, 32},
        {-100, 0, 128 - 128.0f / 48000},  // backwards from the end of the sound
        {100, 31, 256},                   // beyond the sound: past the last entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " frame " << c.frame);
        sound->speed.setValue(c.speed, 0);
        Render::RenderSection section;
        section.scene = &scene();
        section.frame = c.frame;
        section.time = c.frame;
        section.setCurrentObject(object);
        EXPECT_NEAR(sound->getWaveformPosition(section), c.entry, 1e-3);
    }

    // Without a file there is no waveform.
    addSound(L"");
    auto none = std::dynamic_pointer_cast<Effect::AudioLoad>(object->effects[0]);
    none->getWaveformBuffer(waveform);
    EXPECT_EQ(waveform, nullptr);
}

}  // namespace
