// 音声ファイル in the audio walk: a WAV written by the test read through the program's input service and
// audio cache, its samples landing at the frame of the object's time forwards, backwards and at half
// speed; a file without sound or without a file gives silence. The timeline's waveform of the file comes
// from the waveform cache, with the entry that plays at an object time.

#include <future>
#include <limits>

#include "MediaFileFixture.h"
#include "effects/AudioLoad.h"
#include "plugin/AviFixture.h"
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

// A player request on a scene of files: a 音声ファイル in an audio group with its layer's balance, a 動画ファイル
// with sound through 映像再生 at double volume, and the same movie through 標準描画, which has no sound.
// The frame's block is the sum of exactly the sounds that play, each at its own gains.
TEST_F(AudioLoadTest, APlayerRequestMixesTheFilesOfTheSceneAtTheirGains) {
    Fixture::AviStreams movie;
    movie.videoFormat = Fixture::bitmapHeader(4, 4, 32, 0);
    movie.rate = 30;
    movie.frames.assign(30, std::string(4 * 4 * 4, '\x40'));
    movie.audioFormat = Fixture::waveFormat(1, 1, kRate, 16);
    movie.audioRate = kRate;
    movie.audioSampleSize = 2;
    movie.audioLength = kRate;
    for (std::uint32_t n = 0; n < kRate; ++n)
        Fixture::put16(movie.audioChunks.emplace_back(), std::uint32_t(std::int32_t(n) - 24000) & 0xFFFF);
    const std::wstring moviePath = writeFile("ramp.avi", Fixture::avi(movie, Fixture::AviIndex::RelativeIdx1));
    const std::wstring soundPath = writeFile("ramp.wav", rampWave());

    auto group = scene().createEmptyObject(0, 0, 29);
    auto groupEffect = make(L"グループ制御(音声)");
    static_cast<Effect::EffectItemNumber*>(groupEffect->findItem(L"音量"))->setValue(50, 0);
    groupEffect->getLayerRange()->value = 1;
    group->effects.push_back(groupEffect);
    const auto addFile = [&](std::int32_t layer, const wchar_t* input, const wchar_t* output,
                             const std::wstring& path) {
        auto object = scene().createEmptyObject(layer, 0, 29);
        auto effect = make(input);
        object->effects.push_back(effect);
        object->effects.push_back(make(output));
        refreshLanes();
        EXPECT_TRUE(command(effect, ItemCommandRequest::FileDropped, object, nullptr, path));
        refreshLanes();
        return object;
    };
    addFile(1, L"音声ファイル", L"音声再生", soundPath);
    auto loud = addFile(2, L"動画ファイル", L"映像再生", moviePath);
    static_cast<Effect::EffectItemNumber*>(loud->effects[1]->findItem(L"音量"))->setValue(200, 0);
    addFile(3, L"動画ファイル", L"標準描画", moviePath);
    scene().findLayerLane(1)->layer->balance = 50;

    std::promise<Media::AudioBuffer> mixed;
    render->audio().requestRenderingAudio(Render::kTaskPlayerEdit, scene().id, 3,
                                          [&](std::int32_t, Media::AudioBuffer& b) { mixed.set_value(std::move(b)); });
    auto result = mixed.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const Media::AudioBuffer block = result.get();
    ASSERT_EQ(block.samples, 1600u);
    for (std::uint32_t i : {0u, 1u, 800u, 1599u}) {
        const float v = sampleValue(4800 + i);
        // Left: the file at group 0.5 × balance 0.5, the movie at 2; right: the file at 0.5, the movie at 2.
        EXPECT_NEAR(block.getChannel(0)[i], 0.25f * v + 2 * v, 1e-5) << "sample " << i;
        EXPECT_NEAR(block.getChannel(1)[i], 0.5f * v + 2 * v, 1e-5) << "sample " << i;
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

// A float file may hold samples that are no number or infinite: they play as silence, so that the frame's
// mix stays numbers, while the file's finite samples, also those above full scale, play as they are. Mono
// and stereo files alike.
TEST_F(AudioLoadTest, SamplesOfAFloatFileThatAreNoNumberPlayAsSilence) {
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Sample n of channel c: 1.5 + c when n is a multiple of 4, else one of the odd values in turn.
    const auto sampleAt = [&](std::uint32_t n, std::uint32_t c) { return n % 4 == 0 ? 1.5f + c : odd[(n + c) % 3]; };
    for (std::uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE(channels);
        std::string data;
        for (std::uint32_t n = 0; n < kRate / 10; ++n)
            for (std::uint32_t c = 0; c < channels; ++c) {
                const float v = sampleAt(n, c);
                data.append(reinterpret_cast<const char*>(&v), sizeof v);
            }
        addSound(writeFile("odd" + std::to_string(channels) + ".wav",
                           Fixture::wave(Fixture::waveFormat(3, channels, kRate, 32), data)));
        const Media::AudioBuffer block = walk(0);
        ASSERT_EQ(block.samples, 1600u);
        for (std::uint32_t i = 0; i < block.samples; ++i) {
            for (std::uint32_t c = 0; c < 2; ++c) {
                const float expected = i % 4 == 0 ? 1.5f + (channels == 2 ? c : 0) : 0.0f;
                ASSERT_EQ(block.getChannel(c)[i], expected) << "sample " << i << " channel " << c;
            }
        }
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
