// Output plug-ins through the program's own service table: the fixture writer copied into %Plugin% beside
// a module.ini that trusts it (and an image writer registered by a common plug-in), listed by the
// installed output service, exported to from the File menu's path (the save dialog answered), pulling the
// renderer's frames and sound.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "platform/os/SharedLibrary.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/TestHooks.h"
#include "plugin/ExternalOutputPlugin.h"
#include "plugin/InstalledProgramFixture.h"
#include "plugin/OutputService.h"
#include "plugin/PluginText.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderSection.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "support/LogCapture.h"
#include "support/Sanitizers.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

namespace fs = std::filesystem;

// The fixture's FIXTURE_OUTPUT.
struct FixtureOutput {
    int mode;
    std::uint32_t videoFormat;
    std::int32_t framesToPull;
    std::int32_t audioStart, audioLength;
    std::uint32_t audioFormat;
    int runs, configCalls;
    OUTPUT_INFO info;
    char16_t saveFile[256];
    std::uint32_t checksum;
    std::int32_t framesPulled;
    std::int32_t samplesRead;
    int lateVideoNull, lateAudioZero, lateCancelled;
    WINDOW_HANDLE configWindow;
    MODULE_INSTANCE configModule;
    std::uint32_t secondAudioFormat;
    std::int32_t secondSamplesRead;
    int videoTwice;
    std::uint32_t secondVideoFormat;
    std::uint32_t secondChecksum;
    std::int32_t videoFrom;
    int setPreload;
    std::int32_t preloadVideo, preloadAudio;
};

constexpr std::int32_t kFrames = 90;  // 144,000 samples at 48 kHz and 30 fps
constexpr std::uint32_t kYuy2 = 0x32595559u;

// A changing picture and a tone that follows the object's own sample numbers.
class Source : public Effect::EffectBase {
public:
    Source() {
        kind = kInput;
        media = kVideoAudio;
        subMedia = kVideoAudio;
        name = L"test source";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override {
        auto image = Media::ImageBuffer::makeShared(87, 6, 4);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 24; ++x) image->row(y)[x] = std::uint8_t(x * 9 + y * 40 + section.frame * 3);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 6; ++x) image->row(y)[x * 4 + 3] = 255;
        out = std::make_unique<Media::ResourceBuffer>(*image, Media::ConvertOptions{});
    }
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override {
        const Render::AudioSampleRange range = Render::RenderSection::getAudioSampleRange(section);
        out = std::make_unique<Media::AudioBuffer>();
        out->allocate(range.sampleCount, 2);
        for (std::uint32_t i = 0; i < range.sampleCount; ++i) {
            out->getChannel(0)[i] = 0.25f * std::sin(static_cast<float>(range.objectOffset + i) * 0.0654f);
            out->getChannel(1)[i] = -out->getChannel(0)[i];
        }
    }
};

class ExternalOutputPluginTest : public PluginTesting::InstalledProgramTest {
protected:
    void start() {
        startServices();
        output = System::Singleton<Plugin::OutputService>::instance();
        ASSERT_NE(output, nullptr);
        output->ui.postEnd = {};
        output->ui.showError = {};
        output->ui.showBalloon = [this](const std::wstring&) { ++balloons; };
        makeScene();
    }
    // The fixture's late caller ends before the writer's library can go.
    void stop() override {
        if (controlOpen("fixture_output.mbo2")) control<void (*)()>("fixture_join_late")();
        InstalledProgramTest::stop();
    }
    template <typename F>
    F control(const char* name, const std::string& file = "fixture_output.mbo2") {
        return InstalledProgramTest::control<F>(name, file);
    }
    FixtureOutput& fixture(const std::string& file = "fixture_output.mbo2") {
        return *control<FixtureOutput* (*)()>("fixture_output", file)();
    }
    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *edit().getCurrentScene(); }
    Render::RenderService& render() { return *System::Singleton<Render::RenderService>::instance(); }
    void makeScene() {
        Effect::EffectService* registry = Effect::EffectService::instance();
        scene().width = 64;
        scene().height = 36;
        scene().videoRate = 30;
        scene().videoScale = 1;
        scene().audioRate = 48000;
        scene().outputAudio = 1;
        scene().length = kFrames - 1;
        auto picture = scene().createEmptyObject(0, 0, kFrames - 1);
        picture->effects.push_back(std::make_shared<Source>());
        picture->effects.push_back(registry->createEffect(L"標準描画"));
        auto sound = scene().createEmptyObject(1, 0, kFrames - 1);
        sound->effects.push_back(std::make_shared<Source>());
        sound->effects.push_back(registry->createEffect(L"音声再生"));
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
    }
    std::int32_t writerIndex(const std::wstring& name) {
        for (std::size_t i = 0; i < output->writers().size(); ++i)
            if (output->writers()[i]->name == name) return static_cast<std::int32_t>(i);
        return -1;
    }
    // An export with the writer from the File menu, the save dialog answered with the path.
    void exportWith(const std::wstring& name, const std::wstring& file = L"/out.fxo") {
        const std::int32_t index = writerIndex(name);
        ASSERT_GE(index, 0);
        Platform::Ui::Testing::scriptFileDialogAnswer(
            {Platform::Ui::FileDialogStatus::Chosen, dir.path().wstring() + file});
        output->outputFile(index);
        ASSERT_TRUE(output->isOutputting());
        output->flushWorker();
        output->outputFileEnd();
    }
    // The scene's sound over the whole range as stereo 16-bit PCM (format 1) or float (3), as the audio
    // worker mixes it.
    std::vector<std::uint8_t> renderedSound(std::uint16_t format = 1) {
        std::vector<std::uint8_t> bytes;
        for (std::int32_t f = 0; f < kFrames; ++f) {
            render().audio().requestRenderingAudio(
                Render::kTaskOther, scene().id, f, [&](std::int32_t, Media::AudioBuffer& block) {
                    Media::RawAudioBuffer raw;
                    raw.channels = 2;
                    raw.formatTag = format;
                    raw.bits = format == 1 ? 16 : 32;
                    raw.blockAlign = format == 1 ? 4 : 8;
                    block.convertTo(raw);
                    bytes.insert(bytes.end(), raw.data.data(),
                                 raw.data.data() + std::size_t(raw.frames) * raw.blockAlign);
                });
            render().audio().flush();
        }
        return bytes;
    }
    // The checksum of the renderer's frames as the writers read them, in a format at the output size.
    std::uint32_t renderedChecksum(std::uint32_t format, std::int32_t frames) {
        std::vector<std::int32_t> sceneFrames;
        for (std::int32_t f = 0; f < frames; ++f) sceneFrames.push_back(f);
        return renderedChecksum(format, sceneFrames);
    }
    // The same over these frames of the scene, in this order.
    std::uint32_t renderedChecksum(std::uint32_t format, const std::vector<std::int32_t>& sceneFrames) {
        const auto w = static_cast<std::uint32_t>(scene().width), h = static_cast<std::uint32_t>(scene().height);
        std::uint32_t hash = 2166136261u;
        for (const std::int32_t f : sceneFrames) {
            std::shared_ptr<Media::ImageBuffer> image;
            render().video().requestRenderingFrame(Render::kTaskOther, scene().id, f,
                                                   [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                                       image = buffer.copyToImageFormat(format, true);
                                                   });
            render().video().flush();
            Media::BitmapInfoHeader header;
            Media::ImageBuffer::getBitmapInfoHeader(header, format, w, h);
            std::vector<std::uint8_t> dib(header.biSizeImage);
            image->convertTo(header, dib.data(), dib.size());
            // Chained as the fixture chains: FNV over the frames one after the other.
            for (std::uint8_t byte : dib) hash = (hash ^ byte) * 16777619u;
        }
        return hash;
    }

    Plugin::OutputService* output = nullptr;
    int balloons = 0;
};

using PluginTesting::logged;

TEST_F(ExternalOutputPluginTest, TheWriterPullsTheRenderersFramesAndSoundFromTheFileMenu) {
    install("fixture_output.mbo2");
    start();
    EXPECT_TRUE(logged("register output plugin [Fixture output]"));
    const std::int32_t index = writerIndex(L"Fixture output");
    ASSERT_GE(index, 0);
    const Plugin::OutputPlugin& writer = *output->writers()[static_cast<std::size_t>(index)];
    EXPECT_EQ(writer.flags, 7u);  // video, audio, settings
    EXPECT_EQ(writer.getSettingText(), L"Fixture settings: fast");

    FixtureOutput& f = fixture();
    f.videoFormat = 0;
    f.audioStart = 0;
    f.audioLength = 100000;
    f.audioFormat = 1;
    (void)Platform::Ui::Testing::takeFileDialogs();
    exportWith(L"Fixture output");
    ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
    // The save dialog is the writer's: its name as the title, its filter, and its settings panel.
    const std::vector<Platform::Ui::Testing::FileDialogRecord> dialogs = Platform::Ui::Testing::takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.kind, Platform::Ui::FileDialogKind::Save);
    EXPECT_EQ(dialogs[0].request.title, L"Fixture output");
    ASSERT_FALSE(dialogs[0].request.filters.empty());
    EXPECT_EQ(dialogs[0].request.filters[0].description, L"Fixture movie");
    EXPECT_EQ(dialogs[0].request.filters[0].patterns, std::vector<std::wstring>{L"*.fxo"});
    EXPECT_NE(dialogs[0].request.panel, nullptr);
    EXPECT_EQ(balloons, 1);
    EXPECT_TRUE(logged("export file complete"));
    EXPECT_EQ(f.runs, 1);
    EXPECT_EQ(Plugin::fromUtf16(f.saveFile), dir.path().wstring() + L"/out.fxo");
    EXPECT_EQ(f.info.flag, 3);
    EXPECT_EQ(f.info.width, 64);
    EXPECT_EQ(f.info.height, 36);
    EXPECT_EQ(f.info.rate, 30);
    EXPECT_EQ(f.info.scale, 1);
    EXPECT_EQ(f.info.frame_count, kFrames);
    EXPECT_EQ(f.info.audio_rate, 48000);
    EXPECT_EQ(f.info.audio_channels, 2);
    EXPECT_EQ(f.info.audio_samples, kFrames * 1600);
    EXPECT_EQ(f.framesPulled, kFrames);
    EXPECT_EQ(f.checksum, renderedChecksum(88, kFrames));
    // 100,000 stereo 16-bit samples across 63 frames: the renderer's own sound, byte for byte.
    ASSERT_EQ(f.samplesRead, 100000);
    const std::vector<std::uint8_t> sound = renderedSound();
    ASSERT_GE(sound.size(), 400000u);
    const unsigned char* pulled = control<unsigned char* (*)()>("fixture_audio_bytes")();
    EXPECT_EQ(std::memcmp(pulled, sound.data(), 400000), 0);

    // YUY2 blocks and a request past the end of the range (only what is left comes).
    f.videoFormat = kYuy2;
    f.framesToPull = 5;
    f.audioStart = kFrames * 1600 - 4000;
    f.audioLength = 10000;
    exportWith(L"Fixture output");
    ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
    EXPECT_EQ(f.checksum, renderedChecksum(107, 5));
    EXPECT_EQ(f.samplesRead, 4000);
    EXPECT_EQ(std::memcmp(pulled, sound.data() + (kFrames * 1600 - 4000) * 4, 16000), 0);

    // A code without a layout: a zeroed block of 8 bytes a pixel, so any reading of it stays inside.
    f.videoFormat = 0x44434241u;
    f.framesToPull = 1;
    f.audioLength = 0;
    exportWith(L"Fixture output");
    std::vector<std::uint8_t> zeros(64 * 36 * 8, 0);
    std::uint32_t hash = 2166136261u;
    for (std::uint8_t byte : zeros) hash = (hash ^ byte) * 16777619u;
    EXPECT_EQ(f.checksum, hash);
    EXPECT_TRUE(logged("invalid video format."));

    // Sound in a layout other than 16-bit PCM or float: none, and the run still ends as it should.
    f.framesToPull = 0;
    f.audioStart = 0;
    f.audioLength = 1600;
    f.audioFormat = 2;
    exportWith(L"Fixture output");
    ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
    EXPECT_EQ(f.samplesRead, 0);
    EXPECT_TRUE(logged("invalid audio format."));
}

// Every layout a writer may ask for, at a size whose rows need padding: the fixture reads each block by
// its own row arithmetic (rows padded to 4 bytes), so a block of another size or layout shows. Each is
// asked after a frame of 8 bytes a pixel in the same run, so that bytes left in the block from that frame
// would show in the padding.
TEST_F(ExternalOutputPluginTest, EachFrameLayoutIsTheRenderersFrameWithZeroedRowPadding) {
    install("fixture_output.mbo2");
    start();
    // The source's picture covers most of so small a frame, so the earlier frame leaves bytes that are not 0.
    scene().width = 7;
    scene().height = 5;
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
    }
    FixtureOutput& f = fixture();
    f.audioLength = 0;
    f.framesToPull = 2;
    f.videoTwice = 1;
    constexpr std::uint32_t kPa64 = 0x34364150u;
    struct Case {
        std::uint32_t code, format;
    };
    for (const Case& c :
         {Case{0, 88}, Case{kYuy2, 107}, Case{kPa64, 11}, Case{0x34364648u, 10}, Case{0x38344359u, 13}}) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        f.videoFormat = kPa64;
        f.secondVideoFormat = c.code;
        exportWith(L"Fixture output");
        ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
        EXPECT_EQ(f.info.width, 7);
        EXPECT_EQ(f.info.height, 5);
        EXPECT_EQ(f.checksum, renderedChecksum(11, 2));
        EXPECT_EQ(f.secondChecksum, renderedChecksum(c.format, 2));
    }
}

TEST_F(ExternalOutputPluginTest, AFalseResultIsAFailedExportAndACancelledOneIsNotASuccess) {
    install("fixture_output.mbo2");
    start();
    fixture().mode = 1;
    exportWith(L"Fixture output");
    EXPECT_FALSE(output->lastResult().finished);
    EXPECT_THAT(output->lastResult().error, testing::HasSubstr("Fixture output"));
    EXPECT_TRUE(logged("export file failed"));
    EXPECT_FALSE(logged("export file complete"));
    EXPECT_EQ(balloons, 0);

    // Cancelled while it runs: the plug-in sees the flag, stops with false, and the run is a cancel.
    fixture().mode = 2;
    output->ui.confirmCancel = [] { return true; };
    Platform::Ui::Testing::scriptFileDialogAnswer(
        {Platform::Ui::FileDialogStatus::Chosen, dir.path().wstring() + L"/c.fxo"});
    output->outputFile(writerIndex(L"Fixture output"));
    output->requestCancel();
    output->flushWorker();
    output->outputFileEnd();
    EXPECT_TRUE(output->lastResult().cancelled);
    EXPECT_TRUE(output->lastResult().error.empty()) << output->lastResult().error;
    EXPECT_TRUE(logged("export file cancel"));
    EXPECT_EQ(balloons, 0);
}

// A library without the table function is refused with the registration dialog and not listed; a fault
// inside the writer's run ends that export as a failure that names the call, and the next export works.
TEST_F(ExternalOutputPluginTest, ARefusedLibraryIsNotListedAndAFaultingRunFails) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_output.mbo2");
    // A common plug-in's library under a writer's name: it has no GetOutputPluginTable.
    fs::copy_file(PluginTesting::fixtureFile("fixture_output_common.mbx2"),
                  dir.path() / "data" / "Plugin" / "bare.mbo2");
    trust += "[bare.mbo2]\r\ntrust=1\r\n";
    dir.write("data/module.ini", trust);
    (void)Platform::Ui::Testing::takeMessageBoxes();
    start();
    std::vector<std::wstring> refusals;
    for (const auto& box : Platform::Ui::Testing::takeMessageBoxes())
        if (box.request.text.find(L"failed to register output plugin.") != std::wstring::npos)
            refusals.push_back(box.request.text);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].rfind(L"failed to register output plugin. [class Plugin::ExternalOutputPlugin]\n\n", 0), 0u)
        << System::wideToUtf8(refusals[0]);
    EXPECT_NE(refusals[0].find(L"GetProcAddress"), std::wstring::npos) << System::wideToUtf8(refusals[0]);
    EXPECT_TRUE(logged("LoadLibrary: " + (dir.path() / "data" / "Plugin" / "bare.mbo2").string()));
    EXPECT_EQ(writerIndex(L"Fixture common output"), -1);
    EXPECT_GE(writerIndex(L"Fixture output"), 0);

    fixture().mode = 4;
    exportWith(L"Fixture output");
    EXPECT_FALSE(output->lastResult().finished);
    EXPECT_THAT(output->lastResult().error, testing::HasSubstr("table.func_output"));
    // The report names the plug-in by its information text.
    EXPECT_THAT(output->lastResult().error, testing::HasSubstr("Fixture output information"));
    EXPECT_EQ(balloons, 0);
    fixture().mode = 0;
    fixture().framesToPull = 1;
    exportWith(L"Fixture output");
    EXPECT_TRUE(output->lastResult().finished) << output->lastResult().error;
}

// A table a common plug-in hands over that is missing or cannot be read is refused with the registration
// dialog, the writer is not listed, and the program goes on with the writers it has.
TEST_F(ExternalOutputPluginTest, AMissingOrUnreadableRegisteredTableIsRefused) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_output.mbo2");
    start();
    const std::size_t listed = output->writers().size();
    (void)Platform::Ui::Testing::takeMessageBoxes();
    OUTPUT_PLUGIN_TABLE unreadable{
        3, reinterpret_cast<const char16_t*>(std::uintptr_t(16)), u"Any\0*.*\0", u"", nullptr, nullptr, nullptr};
    output->registerPlugin(nullptr, nullptr);
    output->registerPlugin(&unreadable, nullptr);
    std::vector<std::wstring> refusals;
    for (const auto& box : Platform::Ui::Testing::takeMessageBoxes())
        if (box.request.text.rfind(L"failed to register output plugin. [class Plugin::ExternalOutputPlugin]\n\n", 0) ==
            0)
            refusals.push_back(box.request.text);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_NE(refusals[1].find(L"memcpy"), std::wstring::npos) << System::wideToUtf8(refusals[1]);
    EXPECT_EQ(output->writers().size(), listed);
    fixture().framesToPull = 1;
    exportWith(L"Fixture output");
    EXPECT_TRUE(output->lastResult().finished) << output->lastResult().error;
}

// A frame the renderer cannot deliver (its scene is gone) is a zeroed block of the asked layout and size,
// logged, and the run goes on to its end.
TEST_F(ExternalOutputPluginTest, AFrameThatCannotBeRenderedIsAZeroedBlock) {
    install("fixture_output.mbo2");
    start();
    Edit::Scene gone(4000, 0);
    gone.width = 61;
    gone.height = 35;
    gone.videoRate = 30;
    gone.videoScale = 1;
    gone.length = 9;
    FixtureOutput& f = fixture();
    f.audioLength = 0;
    f.framesToPull = 2;
    const auto& writer = dynamic_cast<const Plugin::ExternalOutputPlugin&>(
        *output->writers()[static_cast<std::size_t>(writerIndex(L"Fixture output"))]);
    for (const auto& [code, bytes] : {std::pair{0u, 184u * 35}, std::pair{kYuy2, 124u * 35}}) {
        SCOPED_TRACE(code);
        f.videoFormat = code;
        Plugin::ExternalOutputFile run(dir.path().wstring() + L"/gone.fxo", gone, writer, output);
        EXPECT_TRUE(run.save());
        EXPECT_EQ(f.framesPulled, 2);
        std::vector<std::uint8_t> zeros(std::size_t(bytes) * 2, 0);
        EXPECT_EQ(f.checksum, control<std::uint32_t (*)(const unsigned char*, std::uint32_t)>("fixture_checksum")(
                                  zeros.data(), static_cast<std::uint32_t>(zeros.size())));
    }
    EXPECT_TRUE(logged("getVideo() failed."));
}

// A run of several frames with sound pre-loads four of each; a writer may set its own counts, where 0 (or
// less) is one; a one-frame run without sound pre-loads nothing ahead.
TEST_F(ExternalOutputPluginTest, PreloadCountsFollowTheRangeAndTheWriter) {
    install("fixture_output.mbo2");
    start();
    FixtureOutput& f = fixture();
    f.framesToPull = 1;
    f.audioLength = 0;
    struct Case {
        int set;
        std::int32_t video, audio;
        bool oneSilentFrame;
        std::uint64_t videoCount, audioCount;
    };
    for (const Case& c : {Case{0, 0, 0, false, 4, 4}, Case{1, 0, 6, false, 1, 6}, Case{1, -3, 10, false, 1, 10},
                          Case{0, 0, 0, true, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.video << ", " << c.audio << (c.oneSilentFrame ? " one frame" : ""));
        scene().outputAudio = c.oneSilentFrame ? 0 : 1;
        scene().selectFrameStart = c.oneSilentFrame ? 5 : -1;
        scene().selectFrameEnd = c.oneSilentFrame ? 5 : -1;
        f.setPreload = c.set;
        f.preloadVideo = c.video;
        f.preloadAudio = c.audio;
        exportWith(L"Fixture output");
        ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
        EXPECT_EQ(output->frameCache().limitBytes(), c.videoCount << 20);
        EXPECT_EQ(output->audioCache().limitBytes(), c.audioCount << 20);
    }
}

TEST_F(ExternalOutputPluginTest, ACallbackAfterTheRunFindsNoRun) {
    install("fixture_output.mbo2");
    start();
    fixture().mode = 3;
    exportWith(L"Fixture output");
    EXPECT_EQ(Plugin::ExternalOutputFile::current(), nullptr);
    control<void (*)()>("fixture_join_late")();
    EXPECT_EQ(fixture().lateVideoNull, 1);
    EXPECT_EQ(fixture().lateAudioZero, 1);
    EXPECT_EQ(fixture().lateCancelled, 1);
}

TEST_F(ExternalOutputPluginTest, AMissingAudioBlockIsSilenceAndTheCopyGoesOn) {
    install("fixture_output.mbo2");
    start();
    const std::vector<std::uint8_t> sound = renderedSound();
    // The renderer gives no sound for frame 2.
    Plugin::OutputService::AudioRenderer installed = output->audioRenderer;
    output->audioRenderer = [installed](std::uint32_t sceneId, std::int32_t frame) {
        return frame == 2 ? nullptr : installed(sceneId, frame);
    };
    FixtureOutput& f = fixture();
    f.framesToPull = 0;
    f.audioStart = 0;
    f.audioLength = 8000;
    f.audioFormat = 1;
    exportWith(L"Fixture output");
    output->audioRenderer = installed;
    ASSERT_EQ(f.samplesRead, 8000);
    const unsigned char* pulled = control<unsigned char* (*)()>("fixture_audio_bytes")();
    EXPECT_EQ(std::memcmp(pulled, sound.data(), 3200 * 4), 0);
    for (std::size_t i = 3200 * 4; i < 4800 * 4; ++i) ASSERT_EQ(pulled[i], 0) << i;
    EXPECT_EQ(std::memcmp(pulled + 4800 * 4, sound.data() + 4800 * 4, 3200 * 4), 0);
}

// With a stretch of the scene selected, frames and sound counted from its start reach past either end of
// it: frames are held to the scene, and sound runs from the scene's first sample to its last frame's end.
TEST_F(ExternalOutputPluginTest, CallbacksReachPastTheSelectedRangeAsFarAsTheScene) {
    install("fixture_output.mbo2");
    start();
    scene().selectFrameStart = 30;  // the range's sound starts at sample 48,000
    scene().selectFrameEnd = 39;
    const std::vector<std::uint8_t> sound = renderedSound();
    FixtureOutput& f = fixture();
    f.videoFormat = 0;
    f.audioFormat = 1;
    struct Case {
        std::int32_t videoFrom, frames;
        std::vector<std::int32_t> sceneFrames;
        std::int32_t audioStart, audioLength, samples;
    };
    for (const Case& c : {
             Case{8, 4, {38, 39, 40, 41}, 15000, 4000, 4000},  // over the range's end
             Case{-32, 4, {0, 0, 0, 1}, -1000, 2000, 2000},    // before the range (and the scene)
             Case{58, 3, {88, 89, 89}, 95000, 3000, 1000},     // past the scene's last frame
             Case{0, 1, {30}, -48001, 10, 0},                  // sound before the scene's first sample
         }) {
        SCOPED_TRACE(testing::Message() << "frames from " << c.videoFrom << ", sound from " << c.audioStart);
        f.videoFrom = c.videoFrom;
        f.framesToPull = c.frames;
        f.audioStart = c.audioStart;
        f.audioLength = c.audioLength;
        exportWith(L"Fixture output");
        ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
        EXPECT_EQ(f.info.frame_count, 10);
        EXPECT_EQ(f.info.audio_samples, 16000);
        EXPECT_EQ(f.checksum, renderedChecksum(88, c.sceneFrames));
        ASSERT_EQ(f.samplesRead, c.samples);
        if (c.samples == 0) continue;
        const unsigned char* pulled = control<unsigned char* (*)()>("fixture_audio_bytes")();
        const std::size_t from = std::size_t(48000 + c.audioStart) * 4;
        EXPECT_EQ(std::memcmp(pulled, sound.data() + from, std::size_t(c.samples) * 4), 0);
    }
}

// A scene that ends at the highest frame number still has its sound for a writer: the end of the scene's
// sound is counted past that frame without running over.
TEST_F(ExternalOutputPluginTest, ASceneEndingAtTheHighestFrameStillGivesTheWriterItsSound) {
    install("fixture_output.mbo2");
    start();
    scene().length = INT32_MAX;
    scene().selectFrameStart = 30;
    scene().selectFrameEnd = 39;
    const std::vector<std::uint8_t> sound = renderedSound();
    FixtureOutput& f = fixture();
    f.videoFormat = 0;
    f.audioFormat = 1;
    f.videoFrom = 0;
    f.framesToPull = 1;
    f.audioStart = 0;
    f.audioLength = 4000;
    exportWith(L"Fixture output");
    ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
    EXPECT_EQ(f.info.frame_count, 10);
    ASSERT_EQ(f.samplesRead, 4000);
    const unsigned char* pulled = control<unsigned char* (*)()>("fixture_audio_bytes")();
    EXPECT_EQ(std::memcmp(pulled, sound.data() + std::size_t(48000) * 4, std::size_t(4000) * 4), 0);
}

// A writer asking for the same stretch of sound as 16-bit PCM and then as float in one run (or the other
// way round) gets the renderer's sound in each: frames held for one layout are not handed out for the other.
TEST_F(ExternalOutputPluginTest, SoundAskedInBothLayoutsInOneRunIsTheRenderersInEach) {
    install("fixture_output.mbo2");
    start();
    FixtureOutput& f = fixture();
    f.framesToPull = 0;
    const std::vector<std::uint8_t> pcm = renderedSound(1), floats = renderedSound(3);
    struct Case {
        std::int32_t start, length;
        std::uint32_t first, second;
    };
    // One frame's sound, and two frames' from the middle of the range.
    for (const Case& c : {Case{0, 1600, 1, 3}, Case{0, 1600, 3, 1}, Case{4800, 3200, 1, 3}, Case{4800, 3200, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.length << " as " << c.first << " then " << c.second);
        f.audioStart = c.start;
        f.audioLength = c.length;
        f.audioFormat = c.first;
        f.secondAudioFormat = c.second;
        exportWith(L"Fixture output");
        ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
        ASSERT_EQ(f.samplesRead, c.length);
        ASSERT_EQ(f.secondSamplesRead, c.length);
        const unsigned char* one = control<unsigned char* (*)()>("fixture_audio_bytes")();
        const unsigned char* two = control<unsigned char* (*)()>("fixture_second_audio_bytes")();
        const unsigned char* pcmPulled = c.first == 1 ? one : two;
        const unsigned char* floatPulled = c.first == 1 ? two : one;
        EXPECT_EQ(std::memcmp(pcmPulled, pcm.data() + std::size_t(c.start) * 4, std::size_t(c.length) * 4), 0);
        EXPECT_EQ(std::memcmp(floatPulled, floats.data() + std::size_t(c.start) * 8, std::size_t(c.length) * 8), 0);
    }
}

// The same for frames: BGR and YUY2 blocks of the same frames in one run are each the renderer's.
TEST_F(ExternalOutputPluginTest, FramesAskedInTwoFormatsInOneRunAreTheRenderersInEach) {
    install("fixture_output.mbo2");
    start();
    FixtureOutput& f = fixture();
    f.audioLength = 0;
    const std::uint32_t bgr = 0, yuy2 = kYuy2;
    for (const std::int32_t frames : {1, 3})
        for (const auto& [first, second] : {std::pair{bgr, yuy2}, std::pair{yuy2, bgr}}) {
            SCOPED_TRACE(testing::Message() << frames << " frames, " << first << " then " << second);
            f.framesToPull = frames;
            f.videoFormat = first;
            f.videoTwice = 1;
            f.secondVideoFormat = second;
            exportWith(L"Fixture output");
            ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
            EXPECT_EQ(f.checksum, renderedChecksum(first == bgr ? 88 : 107, frames));
            EXPECT_EQ(f.secondChecksum, renderedChecksum(second == bgr ? 88 : 107, frames));
        }
}

TEST_F(ExternalOutputPluginTest, FlagsDecideWhatIsExportedAndTheSettingsReachThePlugin) {
    install("fixture_output.mbo2");
    install("fixture_output_common.mbx2");
    start();
    // Flag 4 from a common plug-in: the cursor frame only, no sound, no balloon.
    const std::string common = "fixture_output_common.mbx2";
    const std::int32_t image = writerIndex(L"Fixture common output");
    ASSERT_GE(image, 0);
    EXPECT_EQ(output->writers()[static_cast<std::size_t>(image)]->flags, Plugin::OutputPlugin::kCurrentFrameOnly);
    EXPECT_EQ(output->writers()[static_cast<std::size_t>(image)]->getSettingText(), L"");
    scene().cursorFrame = 7;
    fixture(common).framesToPull = 1;
    exportWith(L"Fixture common output", L"/still.fxp");
    ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
    // Its frame 0 is the cursor frame.
    EXPECT_EQ(fixture(common).framesPulled, 1);
    EXPECT_EQ(fixture(common).checksum, renderedChecksum(88, std::vector<std::int32_t>{7}));
    EXPECT_EQ(fixture(common).info.frame_count, 1);
    EXPECT_EQ(fixture(common).info.audio_samples, 0);
    EXPECT_EQ(fixture(common).info.flag, 1);
    EXPECT_EQ(balloons, 0);

    // Flag 0 is video and audio; tables in the test's memory, registered as a common plug-in's are.
    OUTPUT_PLUGIN_TABLE zero{0, u"Zero writer", u"Any\0*.*\0", u"", nullptr, nullptr, nullptr};
    output->registerPlugin(&zero, nullptr);
    ASSERT_GE(writerIndex(L"Zero writer"), 0);
    EXPECT_EQ(output->writers()[static_cast<std::size_t>(writerIndex(L"Zero writer"))]->flags, 3u);
    // The same name again: a second item, on the first one's settings section.
    output->registerPlugin(&zero, nullptr);
    std::vector<std::string> sections;
    for (const auto& listed : output->writers())
        if (listed->name == L"Zero writer") sections.push_back(listed->sectionName);
    EXPECT_EQ(sections, (std::vector<std::string>{"Output.Zero writer", "Output.Zero writer"}));
    // A video-only writer still hears of the run's sound: the info's flag follows the run, not the table.
    static OUTPUT_INFO seen{};
    OUTPUT_PLUGIN_TABLE videoOnly{OUTPUT_PLUGIN_FLAG_VIDEO,
                                  u"Video writer",
                                  u"Any\0*.*\0",
                                  u"",
                                  [](OUTPUT_INFO* info) {
                                      seen = *info;
                                      return true;
                                  },
                                  nullptr,
                                  nullptr};
    output->registerPlugin(&videoOnly, nullptr);
    ASSERT_GE(writerIndex(L"Video writer"), 0);
    EXPECT_EQ(output->writers()[static_cast<std::size_t>(writerIndex(L"Video writer"))]->flags, 1u);
    exportWith(L"Video writer", L"/video.any");
    ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
    EXPECT_EQ(seen.flag, 3);
    EXPECT_EQ(seen.frame_count, kFrames);
    EXPECT_EQ(seen.audio_samples, kFrames * 1600);
    // Without func_config the settings button does nothing.
    output->writers()[static_cast<std::size_t>(image)]->showSetting();
    EXPECT_EQ(fixture(common).configCalls, 0);

    // The settings button: the plug-in's dialog with the module it came from.
    Plugin::OutputPlugin& writer = *output->writers()[static_cast<std::size_t>(writerIndex(L"Fixture output"))];
    writer.showSetting();
    EXPECT_EQ(fixture().configCalls, 1);
    Platform::Os::SharedLibrary same;
    ASSERT_TRUE(same.open((dir.path() / "data" / "Plugin" / "fixture_output.mbo2").string()));
    EXPECT_EQ(fixture().configModule, same.handle());
}

// A writer that takes the run's whole sound in one request gets all of it, also past 2^24 samples (here
// 90 seconds at 192 kHz), byte for byte the renderer's.
std::vector<std::uint8_t> gWholeSound;
std::int32_t gWholeSoundRead = -1;

TEST_F(ExternalOutputPluginTest, TheWholeSoundInOneRequestComesWhole) {
    install("fixture_output.mbo2");
    start();
    scene().videoRate = 1;
    scene().audioRate = 192000;
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
    }
    OUTPUT_PLUGIN_TABLE whole{OUTPUT_PLUGIN_FLAG_AUDIO,
                              u"Whole sound writer",
                              u"Any\0*.*\0",
                              u"",
                              [](OUTPUT_INFO* info) {
                                  const auto* samples = static_cast<const std::uint8_t*>(
                                      info->func_get_audio(0, info->audio_samples, &gWholeSoundRead, 1));
                                  if (samples && gWholeSoundRead > 0)
                                      gWholeSound.assign(samples, samples + std::size_t(gWholeSoundRead) * 4);
                                  return true;
                              },
                              nullptr,
                              nullptr};
    output->registerPlugin(&whole, nullptr);
    exportWith(L"Whole sound writer", L"/whole.any");
    ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
    constexpr std::int32_t kSamples = kFrames * 192000;
    static_assert(kSamples > (1 << 24));
    ASSERT_EQ(gWholeSoundRead, kSamples);
    const std::vector<std::uint8_t> sound = renderedSound();
    ASSERT_EQ(sound.size(), std::size_t(kSamples) * 4);
    EXPECT_TRUE(gWholeSound == sound);
    gWholeSound = {};
}

// A range late in a scene whose rate and scale are the largest the scene takes: the frame its sound starts
// in is counted past 64 bits (48,000 x 90,000 x (2^31 - 1) is beyond 2^63), so the sound comes from that
// frame and no frame before it is rendered on the way.
std::vector<std::uint8_t> gLateSound;
std::int32_t gLateSoundRead = -1;

TEST_F(ExternalOutputPluginTest, SoundLateInASceneOfTheLargestRateComesFromItsOwnFrames) {
    install("fixture_output.mbo2");
    start();
    scene().videoRate = INT32_MAX;  // one frame a second
    scene().videoScale = INT32_MAX;
    scene().length = 90010;
    auto late = scene().createEmptyObject(2, 89990, 90010);
    late->effects.push_back(std::make_shared<Source>());
    late->effects.push_back(Effect::EffectService::instance()->createEffect(L"音声再生"));
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
    }
    scene().selectFrameStart = 90000;
    scene().selectFrameEnd = 90003;
    std::vector<std::uint8_t> expected;
    render().audio().requestRenderingAudio(Render::kTaskOther, scene().id, 90000,
                                           [&](std::int32_t, Media::AudioBuffer& block) {
                                               Media::RawAudioBuffer raw;
                                               raw.channels = 2;
                                               raw.formatTag = 1;
                                               raw.bits = 16;
                                               raw.blockAlign = 4;
                                               block.convertTo(raw);
                                               expected.assign(raw.data.data(), raw.data.data() + 4000);
                                           });
    render().audio().flush();
    ASSERT_EQ(expected.size(), 4000u);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 0), 4000);
    // Frames before the range give no sound here, so that a walk through them ends soon, but each is counted.
    std::vector<std::int32_t> asked;
    Plugin::OutputService::AudioRenderer installed = output->audioRenderer;
    output->audioRenderer = [&asked, installed](std::uint32_t sceneId, std::int32_t frame) {
        asked.push_back(frame);
        return frame < 90000 ? nullptr : installed(sceneId, frame);
    };
    OUTPUT_PLUGIN_TABLE table{
        OUTPUT_PLUGIN_FLAG_AUDIO,
        u"Late sound writer",
        u"Any\0*.*\0",
        u"",
        [](OUTPUT_INFO* info) {
            const auto* samples = static_cast<const std::uint8_t*>(info->func_get_audio(0, 1000, &gLateSoundRead, 1));
            if (samples && gLateSoundRead > 0) gLateSound.assign(samples, samples + std::size_t(gLateSoundRead) * 4);
            return true;
        },
        nullptr,
        nullptr};
    output->registerPlugin(&table, nullptr);
    exportWith(L"Late sound writer", L"/late.any");
    output->audioRenderer = installed;
    ASSERT_TRUE(output->lastResult().finished) << output->lastResult().error;
    ASSERT_EQ(gLateSoundRead, 1000);
    EXPECT_TRUE(gLateSound == expected);
    // The frame the sound is in and the pre-load window after it, nothing else.
    EXPECT_THAT(asked, testing::Contains(90000));
    EXPECT_THAT(asked, testing::Each(testing::AllOf(testing::Ge(90000), testing::Le(90002)))) << asked.size();
    gLateSound = {};
}

// The writers in the order the program registers them: the four built-ins, the trusted ".mbo2" files of
// %Plugin%, then those of its folders; an untrusted file is left out, and a file that is no writer is
// reported with the writer class's name while the start-up goes on.
TEST_F(ExternalOutputPluginTest, WritersAreTheBuiltInsThenTheTrustedFilesOfThePluginFolderAndItsFolders) {
    install("fixture_output.mbo2", "sub");
    install("fixture_output.mbo2");
    fs::copy_file(PluginTesting::fixtureFile("fixture_output.mbo2"), dir.path() / "data" / "Plugin" / "untrusted.mbo2");
    dir.write("data/Plugin/broken.mbo2", "not a library");
    trust += "[broken.mbo2]\r\ntrust=1\r\n";
    dir.write("data/module.ini", trust);
    Platform::Ui::Testing::takeMessageBoxes();
    start();
    std::vector<std::wstring> names;
    for (const auto& writer : output->writers()) names.push_back(writer->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"AVIファイル出力", L"PNGファイル出力", L"JPEGファイル出力",
                                                L"連番ファイル出力", L"Fixture output", L"Fixture output"}));
    // The first of the two is the copy directly in %Plugin%: its settings reach that copy.
    output->writers()[4]->showSetting();
    EXPECT_EQ(fixture().configCalls, 1);
    EXPECT_EQ(fixture("sub/fixture_output.mbo2").configCalls, 0);
    // The registration index is each writer's default menu order.
    for (std::size_t i = 0; i < output->writers().size(); ++i)
        EXPECT_EQ(output->writers()[i]->order.defaultValue, static_cast<std::int32_t>(i));
    std::size_t failures = 0;
    for (const Platform::Ui::Testing::MessageBoxRecord& box : Platform::Ui::Testing::takeMessageBoxes())
        if (box.request.text.rfind(L"failed to register output plugin. [class Plugin::ExternalOutputPlugin]\n\n", 0) ==
            0)
            ++failures;
    EXPECT_EQ(failures, 1u);
}

}  // namespace
