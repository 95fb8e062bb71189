// 音声波形表示's passes on tiny images: a known signal drawn as a waveform with the cells and gaps of the
// layout, the spectrum bars, the preset rows, and the constants the items give.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "DrawingFixture.h"
#include "edit/UpdateSection.h"
#include "effects/InputMovieEffect.h"
#include "effects/WaveImageInput.h"
#include "media/AudioBuffer.h"
#include "media/ShaderSetFixture.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"

namespace {

using namespace ShaderTest;
using Effect::WaveImageInput;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

// Stereo, the same value on both sides (the waveform draws their sum).
Media::AudioBuffer sound(const std::vector<float>& values) {
    Media::AudioBuffer b;
    b.allocate(static_cast<std::uint32_t>(values.size()), 2);
    for (std::size_t i = 0; i < values.size(); ++i) b.getChannel(0)[i] = b.getChannel(1)[i] = values[i];
    return b;
}

// An image from rows of coverage (premultiplied white times the value).
Image coverage(const std::vector<std::vector<float>>& rows) {
    const auto h = static_cast<std::uint32_t>(rows.size()), w = static_cast<std::uint32_t>(rows[0].size());
    std::vector<Px> pixels;
    for (const auto& row : rows)
        for (float a : row) pixels.push_back({a, a, a, a});
    return makeImage(w, h, pixels);
}

Image draw(const WaveImageInput::Layout& layout, const Media::AudioBuffer& samples) {
    MediaTest::direct3D();
    const auto resources = WaveImageInput::makeCommonResource();
    auto image = WaveImageInput::drawSound(*resources, layout, samples);
    EXPECT_NE(image, nullptr);
    return image ? MediaTest::readImage(*image) : Image{};
}

// 0, 1, 0, -1 on both sides at 音量 100: rows 4, 8, 4, 0 of 8; each column joins its row to the next
// one's, and the neighbours' segments fade in towards it.
const std::vector<std::vector<float>> kSignalRows = {
    {0, 0, 1, 1}, {0, 0.2f, 1, 1}, {0, 0.4f, 1, 1}, {0, 0.6f, 1, 1},
    {1, 1, 1, 1}, {1, 1, 1, 1},    {1, 1, 0.6f, 0}, {1, 1, 0.4f, 0},
};

TEST(WaveImageInputTest, WaveformCellsOnAKnownSignal) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const Media::AudioBuffer silence = sound(std::vector<float>(8, 0));
    const Media::AudioBuffer signal = sound({0, 1, 0, -1});
    auto doubled = [](const std::vector<std::vector<float>>& rows) {
        std::vector<std::vector<float>> out;
        for (const auto& row : rows) {
            std::vector<float> wide;
            for (float a : row) wide.insert(wide.end(), {a, a});
            out.push_back(wide);
        }
        return out;
    };
    struct Case {
        const char* name;
        WaveImageInput::Layout layout;
        const Media::AudioBuffer* samples;
        Image expected;
    };
    const std::vector<float> none(8, 0), full(8, 1);
    const std::vector<float> halfColumns = {0, 1, 1, 0, 0, 1, 1, 0};
    const Case cases[] = {
        {"silence is a line two rows thick at the middle",
         {.width = 8, .height = 6},
         &silence,
         coverage({none, none, none, full, full, none})},
        {"the signal", {.width = 4, .height = 8}, &signal, coverage(kSignalRows)},
        {"twice the volume on half the signal", {.width = 4, .height = 8, .volume = 200}, nullptr, {}},
        {"more pixels than samples: as many columns as samples",
         {.width = 8, .height = 8, .columns = 100},
         &signal,
         coverage(doubled(kSignalRows))},
        {"a gap of 50 draws each column at half width",
         {.width = 8, .height = 6, .columns = 2, .columnSpace = 50},
         &silence,
         coverage({none, none, none, halfColumns, halfColumns, none})},
        {"a gap of 100 draws nothing",
         {.width = 8, .height = 6, .columnSpace = 100},
         &silence,
         coverage({none, none, none, none, none, none})},
    };
    const Media::AudioBuffer halfSignal = sound({0, 0.5f, 0, -0.5f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image got = c.samples ? draw(c.layout, *c.samples) : draw(c.layout, halfSignal);
        EXPECT_TRUE(imagesMatch(got, c.samples ? c.expected : coverage(kSignalRows), kHalfRelative));
    }
    // The colour item colours the line.
    const Image red = draw({.width = 2, .height = 2, .color = 0xff0000}, sound({0, 0}));
    EXPECT_TRUE(
        imagesMatch(red, makeImage(2, 2, {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}}), kHalfRelative));
}

// A file or a movement may give values that no row can hold: NaN samples and a NaN 音量 draw as silence, and
// samples or gains beyond any float draw as values just beyond the image do, never as a wrapped row.
TEST(WaveImageInputTest, ValuesBeyondAnyRowDrawLikeValuesJustBeyondIt) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    const WaveImageInput::Layout small{.width = 4, .height = 8};
    struct Case {
        const char* name;
        WaveImageInput::Layout layout;
        std::vector<float> samples;
        WaveImageInput::Layout referenceLayout;
        std::vector<float> reference;
    } cases[] = {
        {"NaN samples are silence", small, {nan, nan, nan, nan}, small, {0, 0, 0, 0}},
        {"a NaN sample among others is a silent one", small, {0, nan, 0, -1}, small, {0, 0, 0, -1}},
        {"a NaN volume is no gain", {.width = 4, .height = 8, .volume = dnan}, {0, 1, 0, -1}, small, {0, 0, 0, 0}},
        {"an endless volume on silence", {.width = 4, .height = 8, .volume = 1e300}, {0, 0, 0, 0}, small, {0, 0, 0, 0}},
        {"infinite samples", small, {0, inf, 0, -inf}, small, {0, 1e6f, 0, -1e6f}},
        {"samples beyond the row range", small, {0, 1e30f, 0, -1e30f}, small, {0, 1e6f, 0, -1e6f}},
        {"a volume beyond the row range",
         {.width = 4, .height = 8, .volume = 1e30},
         {0, 1, 0, -1},
         small,
         {0, 1e6f, 0, -1e6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image expected = draw(c.referenceLayout, sound(c.reference));
        EXPECT_TRUE(imagesMatch(draw(c.layout, sound(c.samples)), expected, kHalfRelative));
    }
    // The spectrum: one NaN sample would spoil every band; a NaN gain lights nothing.
    std::vector<float> tone(2048);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 4) % 2 ? 0.5f : -0.5f;
    std::vector<float> spoiled = tone;
    spoiled[100] = nan;
    std::vector<float> mended = tone;
    mended[100] = 0;
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "mirror" : "spectrum");
        const WaveImageInput::Layout layout{.width = 8, .height = 8, .spectrum = true, .mirror = mirror};
        EXPECT_TRUE(imagesMatch(draw(layout, sound(spoiled)), draw(layout, sound(mended)), kHalfRelative));
        WaveImageInput::Layout noGain = layout, nanGain = layout, hugeGain = layout, bigGain = layout;
        noGain.volume = 0;
        nanGain.volume = dnan;
        hugeGain.volume = 1e300;
        bigGain.volume = 1e9;
        EXPECT_TRUE(imagesMatch(draw(nanGain, sound(tone)), draw(noGain, sound(tone)), kHalfRelative));
        EXPECT_TRUE(imagesMatch(draw(hugeGain, sound(tone)), draw(bigGain, sound(tone)), kHalfRelative));
    }
}

bool lit(const Image& image, std::uint32_t x, std::uint32_t y) { return image.at(x, y)[3] > 0.5f; }

TEST(WaveImageInputTest, SpectrumBarsGrowFromTheBottomOrTheMiddle) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    std::vector<float> tone(2048);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 4) % 2 ? 0.5f : -0.5f;
    const Image nothing = makeImage(8, 8, {{0, 0, 0, 0}});
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "mirror" : "spectrum");
        const WaveImageInput::Layout layout{.width = 8, .height = 8, .spectrum = true, .mirror = mirror};
        EXPECT_TRUE(imagesMatch(draw(layout, sound(std::vector<float>(2048, 0))), nothing, kHalfRelative));
        const Image bars = draw(layout, sound(tone));
        ASSERT_EQ(bars.width, 8u);
        bool any = false;
        for (std::uint32_t x = 0; x < 8; ++x) {
            for (std::uint32_t y = 0; y < 8; ++y) {
                any = any || lit(bars, x, y);
                if (mirror) {
                    EXPECT_EQ(lit(bars, x, y), lit(bars, x, 7 - y)) << x << "," << y;
                    // Lit from the middle outwards without holes.
                    if (y < 3 && lit(bars, x, y)) {
                        EXPECT_TRUE(lit(bars, x, y + 1)) << x << "," << y;
                    }
                } else if (y < 7 && lit(bars, x, y)) {
                    EXPECT_TRUE(lit(bars, x, y + 1)) << "a bar stands on the bottom: " << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(any) << "a loud tone shows";
    }
}

TEST(WaveImageInputTest, ConstantsFollowTheItems) {
    std::uint32_t w = 0, h = 0;
    // 横解像度 0 is one column a pixel; 縦解像度 out of range is one row a pixel.
    auto c = WaveImageInput::constantsFor({.width = 100.5, .height = 40, .rows = 50}, 8000, w, h);
    EXPECT_EQ(w, 101u);
    EXPECT_EQ(c.res[0], 101);
    EXPECT_EQ(c.res[1], 40);
    EXPECT_EQ(WaveImageInput::constantsFor({.width = 100}, 10, w, h).res[0], 100);
    EXPECT_FLOAT_EQ(c.vol, 0.25f);
    c = WaveImageInput::constantsFor({.width = 100, .height = 40, .columns = 30, .rowSpace = 20}, 10, w, h);
    EXPECT_EQ(c.res[0], 10);
    EXPECT_FLOAT_EQ(c.pad[0], 0.5f);
    EXPECT_FLOAT_EQ(c.pad[1], 0.4f);
    // A stored file may hold any gap: the extremes give the formula's value, not a wrapped integer.
    const std::int32_t least = std::numeric_limits<std::int32_t>::min();
    c = WaveImageInput::constantsFor({.columnSpace = least, .rowSpace = least}, 10, w, h);
    EXPECT_FLOAT_EQ(c.pad[0], float((100.0 - least) * 0.005));
    EXPECT_FLOAT_EQ(c.pad[1], float((100.0 - least) * 0.005));
    c = WaveImageInput::constantsFor({.width = 100, .height = 40, .volume = 50, .spectrum = true}, 100, w, h);
    EXPECT_EQ(c.res[0], 100);
    EXPECT_FLOAT_EQ(c.vol, float(0.5 * 0.00012207031));
    // At most 8000 samples reach the pass.
    EXPECT_EQ(WaveImageInput::valuesFor({}, sound(std::vector<float>(9000, 0.25f))).size(), 8000u);
    EXPECT_EQ(WaveImageInput::valuesFor({}, sound({0.25f}))[0], 0.5f);
    // A mono sound is summed as both sides: it draws as high as the same sound in stereo.
    Media::AudioBuffer mono;
    mono.allocate(1, 1);
    mono.getChannel(0)[0] = 0.25f;
    EXPECT_EQ(WaveImageInput::valuesFor({}, mono)[0], 0.5f);
}

// The pass's constants live in the class's shared resource, made once with its shaders: every draw
// rewrites the same buffer, so that no frame makes a GPU buffer of its own.
TEST(WaveImageInputTest, EveryDrawRewritesTheClassesOneConstantBuffer) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const auto resources = WaveImageInput::makeCommonResource();
    ASSERT_NE(resources, nullptr);
    const Platform::Gpu::Buffer* made = resources->constant0.buffer.get();
    ASSERT_NE(made, nullptr);
    const WaveImageInput::Layout layouts[] = {
        {.width = 8, .height = 6, .volume = 50, .color = 0x00ff00},
        {.width = 4, .height = 8, .spectrum = true, .rows = 3},
    };
    for (const WaveImageInput::Layout& layout : layouts) {
        const Media::AudioBuffer samples = sound(std::vector<float>(64, 0.25f));
        std::uint32_t w = 0, h = 0;
        const std::size_t texels = WaveImageInput::valuesFor(layout, samples).size();
        const WaveImageInput::Constants expected =
            WaveImageInput::constantsFor(layout, static_cast<std::uint32_t>(texels), w, h);
        const auto image = WaveImageInput::drawSound(*resources, layout, samples);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, w);
        EXPECT_EQ(resources->constant0.buffer.get(), made);
        EXPECT_EQ(std::memcmp(&resources->constant0.data, &expected, sizeof(expected)), 0);
    }
}

// A movement may give the size items any number: the image stays between 1 pixel and the largest image,
// and the spectrum's automatic band count follows that width.
TEST(WaveImageInputTest, SizesFromAnyNumberStayImageSizes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        std::uint32_t side;
    } cases[] = {{nan, 1}, {-inf, 1}, {-5, 1}, {0.4, 1}, {9.5, 10}, {1e10, 16384}, {inf, 16384}, {3e9, 16384}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::uint32_t w = 0, h = 0;
        const auto k = WaveImageInput::constantsFor({.width = c.value, .height = c.value}, 8000, w, h);
        EXPECT_EQ(w, c.side);
        EXPECT_EQ(h, c.side);
        EXPECT_EQ(k.size[0], std::int32_t(c.side));
        EXPECT_EQ(k.size[1], std::int32_t(c.side));
        EXPECT_EQ(k.res[1], std::int32_t(c.side));
        const auto bands = WaveImageInput::valuesFor({.width = c.value, .spectrum = true}, sound({0.5f}));
        EXPECT_EQ(bands.size(), std::min<std::size_t>(c.side, 1024));
    }
}

TEST(WaveImageInputTest, PresetsSetTheLayoutRows) {
    WaveImageInput effect;
    ASSERT_EQ(WaveImageInput::presets().size(), 5u);
    effect.applyPreset(WaveImageInput::presets()[4]);
    EXPECT_EQ(effect.columns.value, 40);
    EXPECT_EQ(effect.rows.value, 40);
    EXPECT_EQ(effect.columnSpace.value, 80);
    EXPECT_EQ(effect.rowSpace.value, 0);
    EXPECT_EQ(effect.spectrum.value, 1);
    EXPECT_EQ(effect.mirror.value, 1);
    effect.applyPreset(WaveImageInput::presets()[1]);
    EXPECT_EQ(effect.columns.value, 200);
    EXPECT_EQ(effect.spectrum.value, 0);
    EXPECT_EQ(effect.mirror.value, 0);
}

// The timeline names the object by its file's name, split at either separator like the other inputs.
TEST(WaveImageInputTest, TheDisplayNameIsTheFilesName) {
    WaveImageInput effect;
    const std::wstring plain = effect.getDisplayName();
    EXPECT_FALSE(plain.empty());
    const struct {
        const wchar_t* path;
        std::wstring name;
    } cases[] = {
        {L"C:\\sound\\voice.wav", L"voice.wav"},
        {L"/home/user/sound/voice.wav", L"voice.wav"},
        {L"sound\\a/b.wav", L"b.wav"},
        {L"voice.wav", L"voice.wav"},
        {L"", plain},
    };
    for (const auto& c : cases) {
        effect.file.setFilePath(c.path);
        EXPECT_EQ(effect.getDisplayName(), c.name);
    }
}

}  // namespace

// Through the render service and the audio cache: a file whose first second is silent and whose second is
// at 0.5 on both sides.
namespace {

using namespace DrawTest;

class TwoSecondFile : public Cache::MediaFile {
public:
    TwoSecondFile() {
        sampleRate = 48000;
        audioSampleCount = 96000;
    }
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t) override { return nullptr; }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t block) override {
        if (block > 1) return nullptr;
        auto buffer = std::make_shared<Media::AudioBlockBuffer>();
        buffer->allocate(sampleRate, 2);
        for (std::uint32_t i = 0; i < sampleRate; ++i)
            buffer->getChannel(0)[i] = buffer->getChannel(1)[i] = block == 0 ? 0.0f : 0.5f;
        return buffer;
    }
    std::int32_t timeToFrame(double) override { return 0; }
};

class TwoSecondLookup : public Effect::InputFileLookup {
public:
    bool findInputFile(const std::wstring& path, std::uint32_t, Effect::InputFileFacts& out) const override {
        if (path != L"two.wav") return false;
        out.audio = true;
        out.sampleCount = 96000;
        out.sampleRate = 48000;
        return true;
    }
};

class WaveImageInputRender : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        caches.emplace();
        Cache::CacheHooks::instance().setOpenFile([](const std::wstring& name, std::uint32_t) {
            return name == L"two.wav" ? std::shared_ptr<Cache::MediaFile>(std::make_shared<TwoSecondFile>()) : nullptr;
        });
        Effect::InputFileLookup::install(std::make_shared<TwoSecondLookup>());
    }
    void TearDown() override {
        Effect::InputFileLookup::install(nullptr);
        Cache::CacheHooks::instance().reset();
        render.reset();
        caches.reset();
        Drawing::TearDown();
    }
    std::optional<System::Singleton<Cache::CacheService>> caches;
};

TEST_F(WaveImageInputRender, AFilePlaysForwardsAndBackwards) {
    auto object = scene().createEmptyObject(0, 0, 99);
    object->effects.push_back(make(L"音声波形表示"));
    object->effects.push_back(make(L"標準描画"));
    refreshLanes();
    auto& wave = dynamic_cast<WaveImageInput&>(*object->effects[0]);
    wave.file.setPath(L"two.wav");
    setNumber(*object, L"横幅", 10, 0);  // the smallest image
    setNumber(*object, L"高さ", 10, 0);
    const std::vector<float> o(10, 0), l(10, 1);
    const Image silent = coverage({o, o, o, o, o, l, l, o, o, o});
    // 0.5 + 0.5 lies two rows lower; the first column fades in from the silence left of the image.
    std::vector<float> third(10, 0);
    third[0] = 1.0f / 3;
    const Image loud = coverage({o, o, o, o, o, o, third, l, l, o});
    struct Case {
        double speed;
        std::int32_t frame;
        const Image* expected;
    };
    const Case cases[] = {
        {100, 0, &silent},
        {100, 45, &loud},
        // Backwards from the end of the file: the loud second first, then the silent one.
        {-100, 0, &loud},
        {-100, 45, &silent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " frame " << c.frame);
        setNumber(*object, L"再生速度", c.speed, 0);
        EXPECT_TRUE(
            imagesMatch(renderFrame(c.frame), placedOver(backgroundImage(), *c.expected, 27, 13), kHalfRelative));
    }
    // Past the end of the file: no image at all.
    setNumber(*object, L"再生速度", 100, 0);
    EXPECT_TRUE(imagesMatch(renderFrame(70), backgroundImage(), kHalfRelative));
}

// 横解像度 0 draws one column a pixel even where the image is wider than the frame has samples (1600 at
// 30 fps): the frame's middle shows columns past the last sample, which lie at the middle as silence, and
// not the loud sound stretched over the whole width.
TEST_F(WaveImageInputRender, AutomaticColumnsAreOneAPixelPastTheFramesSamples) {
    auto object = scene().createEmptyObject(0, 0, 99);
    object->effects.push_back(make(L"音声波形表示"));
    object->effects.push_back(make(L"標準描画"));
    refreshLanes();
    auto& wave = dynamic_cast<WaveImageInput&>(*object->effects[0]);
    wave.file.setPath(L"two.wav");
    setNumber(*object, L"横幅", 4000, 0);
    setNumber(*object, L"高さ", 10, 0);
    const std::vector<float> o(kWidth, 0), l(kWidth, 1);
    const Image middle = coverage({o, o, o, o, o, l, l, o, o, o});
    // Frame 45 plays the loud second; the frame shows image columns 1968 to 2031.
    EXPECT_TRUE(imagesMatch(renderFrame(45), placedOver(backgroundImage(), middle, 0, 13), kHalfRelative));
}

TEST_F(WaveImageInputRender, FileCommandsFitTheObjectToTheSound) {
    auto object = scene().createEmptyObject(0, 0, 99);
    object->effects.push_back(make(L"音声波形表示"));
    object->effects.push_back(make(L"標準描画"));
    refreshLanes();
    auto& wave = dynamic_cast<WaveImageInput&>(*object->effects[0]);
    auto send = [&](std::uint32_t kind, Effect::EffectItem* item, const std::wstring& path = {}) {
        Effect::ItemCommandRequest request;
        request.kind = kind;
        request.object = object;
        request.effect = object->effects[0];
        request.item = item;
        request.path = path;
        Edit::UpdateSection section = edit().beginUpdateSection();
        request.section = &section;
        return wave.itemCommand(request);
    };
    EXPECT_TRUE(wave.canDropFile({L"two.wav"}));
    EXPECT_FALSE(wave.canDropFile({L"other.wav"}));
    // The dropped two seconds at 30 fps; at 200 % one second.
    EXPECT_TRUE(send(Effect::ItemCommandRequest::FileDropped, nullptr, L"two.wav"));
    EXPECT_EQ(wave.file.path(), L"two.wav");
    EXPECT_EQ(object->end - object->start + 1, 60);
    wave.speed.setValue(200, 0);
    EXPECT_TRUE(send(Effect::ItemCommandRequest::ItemChanged, &wave.speed));
    EXPECT_EQ(object->end - object->start + 1, 30);
    // A file that no reader opens is taken back out.
    wave.file.setPath(L"other.wav");
    EXPECT_FALSE(send(Effect::ItemCommandRequest::ItemChanged, &wave.file));
    EXPECT_EQ(wave.file.path(), L"");
    EXPECT_EQ(object->end - object->start + 1, 30);
}

// A sound of 0.5 on both sides for the whole object.
class SteadySound : public Effect::EffectBase {
public:
    SteadySound() {
        kind = kInput;
        media = kAudio;
        name = L"test steady";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override {
        out = std::make_unique<Media::AudioBuffer>();
        out->allocate(section.sampleRange.sampleCount, 2);
        for (std::uint32_t i = 0; i < out->samples; ++i) out->getChannel(0)[i] = out->getChannel(1)[i] = 0.5f;
    }
};

TEST_F(WaveImageInputRender, WithoutAFileTheScenesOwnMixIsDrawn) {
    auto wave = scene().createEmptyObject(1, 0, 99);
    wave->effects.push_back(make(L"音声波形表示"));
    wave->effects.push_back(make(L"標準描画"));
    setNumber(*wave, L"横幅", 10, 0);
    setNumber(*wave, L"高さ", 10, 0);
    // The steady sound plays over frames 10 to 19 through the program's 音声再生.
    auto sound = scene().createEmptyObject(0, 10, 19);
    sound->effects.push_back(std::make_shared<SteadySound>());
    sound->effects.push_back(make(L"音声再生"));
    refreshLanes();
    const std::vector<float> o(10, 0), l(10, 1);
    std::vector<float> third(10, 0);
    third[0] = 1.0f / 3;
    const Image silent = coverage({o, o, o, o, o, l, l, o, o, o});
    const Image loud = coverage({o, o, o, o, o, o, third, l, l, o});
    for (const auto& [frame, expected] : {std::pair{5, &silent}, std::pair{15, &loud}, std::pair{25, &silent}}) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(imagesMatch(renderFrame(frame), placedOver(backgroundImage(), *expected, 27, 13), kHalfRelative));
    }
}

// A filter that stores its own pre-input (the motion blur's sub-frames) leaves the scene's mix to the
// input: the still wave shows as it is, on the blur's first frame and when its trail fades in the next.
TEST_F(WaveImageInputRender, UnderAMotionBlurTheScenesMixIsStillDrawn) {
    auto wave = scene().createEmptyObject(1, 0, 99);
    wave->effects.push_back(make(L"音声波形表示"));
    wave->effects.push_back(make(L"標準描画"));
    wave->effects.push_back(make(L"モーションブラー"));
    setNumber(*wave, L"横幅", 10, 0);
    setNumber(*wave, L"高さ", 10, 0);
    auto sound = scene().createEmptyObject(0, 10, 19);
    sound->effects.push_back(std::make_shared<SteadySound>());
    sound->effects.push_back(make(L"音声再生"));
    refreshLanes();
    const std::vector<float> o(10, 0), l(10, 1);
    std::vector<float> third(10, 0);
    third[0] = 1.0f / 3;
    const Image loud = placedOver(backgroundImage(), coverage({o, o, o, o, o, o, third, l, l, o}), 27, 13);
    for (const std::int32_t frame : {15, 16}) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(imagesMatch(renderFrame(frame), loud, kHalfRelative));
    }
}

}  // namespace
