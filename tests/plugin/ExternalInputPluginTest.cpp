// Input plug-ins through the program's own service table: the fixture reader copied into %Plugin% beside
// a module.ini that trusts it (and the same table registered by a common plug-in), found by the installed
// input service for its extension, and read as the workers read files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "effects/MovieLoad.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "platform/os/SharedLibrary.h"
#include "platform/ui/TestHooks.h"
#include "plugin/ExternalInputPlugin.h"
#include "plugin/InputService.h"
#include "plugin/InstalledProgramFixture.h"
#include "support/LogCapture.h"
#include "support/Sanitizers.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

namespace fs = std::filesystem;

// The fixture's FIXTURE_INPUT.
struct FixtureInput {
    std::int32_t width, height, frameCount;
    std::uint32_t rate, scale, infoFlag;
    std::uint32_t compression;
    std::uint16_t bitCount;
    std::uint16_t audioTag, audioChannels, audioBits;
    std::uint32_t audioRate;
    std::int32_t audioSamples;
    int refuseAudioTrack;
    int rendezvous;
    int opens, closes, infoCalls, videoReads, audioReads, timeCalls, configCalls, overlap;
    std::int32_t lastFrame, lastStart, lastLength, videoTrack, audioTrack;
    double lastTime;
    WINDOW_HANDLE configWindow;
    MODULE_INSTANCE configModule;
    int refuseInfo, noVideoFormat, noAudioFormat;
};

constexpr std::uint32_t fourCc(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

class ExternalInputPluginTest : public PluginTesting::InstalledProgramTest {
protected:
    void start() {
        startServices();
        input = Plugin::InputService::instance();
        ASSERT_NE(input, nullptr);
    }
    void beforeRelease() override { files.clear(); }
    FixtureInput& fixture(const std::string& file = "fixture_input.mbi2") {
        return *control<FixtureInput* (*)()>("fixture_input", file)();
    }
    void reset(const std::string& file = "fixture_input.mbi2") { control<void (*)()>("fixture_input_reset", file)(); }
    Plugin::InputPlugin* reader(const std::wstring& name) {
        for (const auto& reader : input->readers())
            if (reader->name == name) return reader.get();
        return nullptr;
    }
    // Opens a new file of the fixture's extension through the service; empty when it is refused.
    std::shared_ptr<Plugin::InputFile> open(std::uint32_t kind = Plugin::InputService::kVideo, std::uint32_t track = 0,
                                            const wchar_t* extension = L".fxm") {
        const std::wstring path = dir.path().wstring() + L"/file" + std::to_wstring(++fileCount) + extension;
        std::shared_ptr<Plugin::InputFile> file =
            input->getInputFile(track ? Plugin::InputService::MakeMultiTrackFileName(path, track) : path, kind);
        if (file) files.push_back(file);
        return file;
    }

    Plugin::InputService* input = nullptr;
    std::vector<std::shared_ptr<Plugin::InputFile>> files;
    int fileCount = 0;
};

using PluginTesting::logged;

TEST_F(ExternalInputPluginTest, TheInstalledServiceReadsFramesAndSoundThroughAFileAndATableReader) {
    install("fixture_input.mbi2");
    install("fixture_input_common.mbx2");
    // The log window's list keeps the VERBOSE lines too.
    dir.write("data/mobrix2.ini", "[Logger]\r\nViewLogLevel=1\r\nMaxViewLine=100000\r\n");
    start();
    EXPECT_TRUE(logged("register input plugin [Fixture input]"));
    EXPECT_TRUE(logged("register input plugin [Fixture common input]"));
    EXPECT_TRUE(logged("[Fixture input] INPUT_PLUGIN_TABLE.flag=35 video=1 audio=1"));
    Plugin::InputPlugin* file = reader(L"Fixture input");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(reader(L"Fixture common input"), nullptr);
    // Video, audio and a settings dialog.
    EXPECT_EQ(file->flags, 7u);
    EXPECT_TRUE(input->videoExtensions.contains(L"fxm"));
    EXPECT_TRUE(input->audioExtensions.contains(L"fxc"));
    const auto list = input->getModuleInfoList();
    // Listed as an input plug-in; the built-in readers, which have no information, are not.
    const auto listed = std::find_if(list.begin(), list.end(), [](const Plugin::ModuleListEntry& entry) {
        return entry.name && std::wstring(entry.name) == L"Fixture input";
    });
    ASSERT_NE(listed, list.end());
    EXPECT_EQ(listed->kind, 6);
    ASSERT_NE(listed->kindText, nullptr);
    EXPECT_EQ(std::wstring(listed->kindText), L"入力プラグイン");
    for (const Plugin::ModuleListEntry& entry : list) {
        ASSERT_NE(entry.name, nullptr);
        EXPECT_NE(std::wstring(entry.name), L"AVI/AVI2 File Reader");
    }

    for (const wchar_t* extension : {L".fxm", L".fxc"}) {
        const std::string control =
            std::wstring(extension) == L".fxm" ? "fixture_input.mbi2" : "fixture_input_common.mbx2";
        std::shared_ptr<Plugin::InputFile> media = open(Plugin::InputService::kVideo, 0, extension);
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->width, 8u);
        EXPECT_EQ(media->height, 4u);
        EXPECT_EQ(media->frameCount, 30);
        EXPECT_EQ(media->imageFormat, 87u);
        EXPECT_EQ(media->sampleRate, 48000u);
        EXPECT_EQ(media->channels, 2u);
        EXPECT_EQ(media->audioSampleCount, 96000);
        // A multi-track file names its track counts; the plug-in converts no times.
        EXPECT_TRUE(logged("] INPUT_INFO.flag=3 video=1 audio=3 multitrack=1 time2frame=0"));
        // 32-bit rows come bottom-up: the image's top row is the plug-in's last row.
        const std::shared_ptr<Media::ImageBuffer> image = media->readVideo(-5);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(fixture(control).lastFrame, -5);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 32; ++x)
                ASSERT_EQ(image->row(y)[x], std::uint8_t((3 - y) * 32 + x - 5)) << x << "," << y;
        // One second from sample 48000: the fixture's numbering arrives as planar floats.
        const std::shared_ptr<Media::AudioBlockBuffer> block = media->readAudio(1);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(fixture(control).lastStart, 48000);
        EXPECT_EQ(fixture(control).lastLength, 48000);
        ASSERT_EQ(block->samples, 48000u);
        for (std::uint32_t i = 0; i < 48000; i += 997) {
            EXPECT_FLOAT_EQ(block->getChannel(0)[i], float((48000 + i) % 1000) / 32768.0f) << i;
            EXPECT_FLOAT_EQ(block->getChannel(1)[i], -float((48000 + i) % 1000) / 32768.0f) << i;
        }
    }
    // A file of the common plug-in's reader stays in the service's cache until the program ends: the
    // reader keeps that plug-in loaded until the file is closed.
    ASSERT_NE(input->getInputFile(dir.path().wstring() + L"/cached.fxc", Plugin::InputService::kAudio), nullptr);
}

// The scan takes the plug-in folder's own folders, one level deep.
TEST_F(ExternalInputPluginTest, ReadersInAFolderOfThePluginFolderAreRegisteredAndDeeperOnesAreNot) {
    install("fixture_input.mbi2", "readers");
    install("fixture_input_concurrent.mbi2", "readers/deeper");
    start();
    EXPECT_NE(reader(L"Fixture input"), nullptr);
    EXPECT_EQ(reader(L"Fixture concurrent input"), nullptr);
    EXPECT_TRUE(input->videoExtensions.contains(L"fxm"));
}

TEST_F(ExternalInputPluginTest, TracksAreCountedAndChosenAndARefusedTrackClosesTheFile) {
    install("fixture_input.mbi2");
    start();
    reset();
    std::shared_ptr<Plugin::InputFile> media = open(Plugin::InputService::kVideo, 5);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->videoTrackCount, 1u);
    EXPECT_EQ(media->audioTrackCount, 3u);
    EXPECT_EQ(media->flags & Plugin::InputFile::kTracks, Plugin::InputFile::kTracks);
    EXPECT_EQ(fixture().videoTrack, 0);
    EXPECT_EQ(fixture().audioTrack, 2);
    fixture().refuseAudioTrack = 1;
    const int closes = fixture().closes;
    EXPECT_EQ(open(Plugin::InputService::kVideo, 5), nullptr);
    EXPECT_EQ(fixture().closes, closes + 1);
}

// A movie input over a reader's file of three sound tracks: its トラック row offers them, and a saved track
// beyond them reads the last one.
TEST_F(ExternalInputPluginTest, AMovieInputOffersTheTracksOfAReadersFile) {
    install("fixture_input.mbi2");
    start();
    reset();
    Effect::MovieLoad movie;
    movie.file.setPath(dir.path().wstring() + L"/tracks.fxm");
    movie.updateItemVisibility();
    EXPECT_EQ(movie.track.hasControl, 1);
    EXPECT_EQ(movie.track.maximum, 2);
    EXPECT_EQ(movie.getTrackInfo(1), 3u);
    movie.track.value = 5;
    EXPECT_EQ(movie.chosenTrack(), 2u);
}

// A reader without tracks: the flags come from the table's own bits only, the plug-in is never asked for
// tracks, and the open's line names one stream of each kind.
TEST_F(ExternalInputPluginTest, AReaderWithoutTracksNeverSelectsOne) {
    install("fixture_input.mbi2");
    dir.write("data/mobrix2.ini", "[Logger]\r\nViewLogLevel=1\r\nMaxViewLine=100000\r\n");
    start();
    reset();
    INPUT_PLUGIN_TABLE table = *control<INPUT_PLUGIN_TABLE* (*)()>("GetInputPluginTable", "fixture_input.mbi2")();
    table.flag = INPUT_PLUGIN_FLAG_VIDEO | INPUT_PLUGIN_FLAG_AUDIO | 0x100u;
    table.name = u"Fixture single input";
    const auto plugin = std::make_shared<Plugin::ExternalInputPlugin>(&table, nullptr);
    EXPECT_EQ(plugin->flags, 7u);
    EXPECT_TRUE(logged("[Fixture single input] INPUT_PLUGIN_TABLE.flag=259 video=1 audio=1"));
    std::shared_ptr<Plugin::InputFile> media = plugin->open(dir.path().wstring() + L"/single.fxm", 5);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->flags & Plugin::InputFile::kTracks, 0u);
    EXPECT_EQ(media->videoTrackCount, 0u);
    EXPECT_EQ(fixture().videoTrack, -1);
    EXPECT_EQ(fixture().audioTrack, -1);
    EXPECT_TRUE(logged("[Fixture single input] INPUT_INFO.flag=3 video=1 audio=1 multitrack=0 time2frame=0"));
    fixture().infoFlag = INPUT_INFO_FLAG_AUDIO | INPUT_INFO_FLAG_TIME_TO_FRAME;
    ASSERT_NE(plugin->open(dir.path().wstring() + L"/sound.fxm", 0), nullptr);
    EXPECT_TRUE(logged("[Fixture single input] INPUT_INFO.flag=18 video=0 audio=1 multitrack=0 time2frame=1"));
    media.reset();
    EXPECT_EQ(fixture().closes, 2);
}

TEST_F(ExternalInputPluginTest, OnlyTheKnownLayoutsAndSafeValuesOpen) {
    install("fixture_input.mbi2");
    start();
    struct Layout {
        std::uint32_t compression;
        std::uint16_t bits;
        std::uint32_t format;  // 0: refused
    };
    const Layout layouts[] = {
        {0, 24, 88},
        {0, 32, 87},
        {fourCc("YUY2"), 16, 107},
        {fourCc("PA64"), 64, 11},
        {fourCc("HF64"), 64, 10},
        {fourCc("YC48"), 48, 13},
        {0, 16, 0},
        {fourCc("MJPG"), 24, 0},
    };
    for (const Layout& layout : layouts) {
        reset();
        fixture().compression = layout.compression;
        fixture().bitCount = layout.bits;
        std::shared_ptr<Plugin::InputFile> media = open();
        if (layout.format == 0) {
            EXPECT_EQ(media, nullptr) << layout.compression << "/" << layout.bits;
            continue;
        }
        ASSERT_NE(media, nullptr) << layout.compression;
        EXPECT_EQ(media->imageFormat, layout.format);
        ASSERT_NE(media->readVideo(0), nullptr) << layout.format;
    }
    // The top-down layouts keep the plug-in's rows in order: YUY2 is the plug-in's bytes themselves.
    reset();
    fixture().compression = fourCc("YUY2");
    fixture().bitCount = 16;
    std::shared_ptr<Plugin::InputFile> yuy2 = open();
    ASSERT_NE(yuy2, nullptr);
    const auto image = yuy2->readVideo(3);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) ASSERT_EQ(image->row(y)[x], std::uint8_t(y * 16 + x + 3));
    // 24-bit rows are padded to 4 bytes and come bottom-up; YC48 rows top-down. Both get a fourth
    // component of 0.
    reset();
    fixture().width = 3;
    fixture().bitCount = 24;
    std::shared_ptr<Plugin::InputFile> rgb = open();
    ASSERT_NE(rgb, nullptr);
    const auto rgbImage = rgb->readVideo(0);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 3; ++x)
            for (std::uint32_t c = 0; c < 4; ++c)
                ASSERT_EQ(rgbImage->row(y)[x * 4 + c], c == 3 ? 0 : std::uint8_t((3 - y) * 12 + x * 3 + c))
                    << x << "," << y;
    reset();
    fixture().compression = fourCc("YC48");
    fixture().bitCount = 48;
    std::shared_ptr<Plugin::InputFile> yc48 = open();
    ASSERT_NE(yc48, nullptr);
    const auto yc48Image = yc48->readVideo(0);
    for (std::uint32_t y = 0; y < 4; ++y) {
        const auto* values = reinterpret_cast<const std::uint16_t*>(yc48Image->row(y));
        for (std::uint32_t x = 0; x < 8; ++x)
            for (std::uint32_t c = 0; c < 4; ++c) {
                const std::uint32_t at = y * 48 + x * 6 + c * 2;
                ASSERT_EQ(values[x * 4 + c], c == 3 ? 0 : std::uint16_t((at & 0xFF) | ((at + 1) & 0xFF) << 8))
                    << x << "," << y;
            }
    }

    // Sound: integer or float samples open; what the block conversion does not take leaves the pictures
    // usable and gives empty blocks with the conversion's warning. Other tags fail the open.
    struct Sound {
        std::uint16_t tag, bits, channels;
        int opens;       // 0: refused
        bool converted;  // the block holds the second's samples
    };
    const Sound sounds[] = {
        {1, 16, 2, 1, true},  {1, 24, 1, 1, true},  {3, 32, 2, 1, true},  {1, 8, 2, 1, false},
        {1, 32, 2, 1, false}, {3, 64, 1, 1, false}, {1, 16, 6, 1, false}, {0x55, 16, 2, 0, false},
        {0, 16, 2, 0, false}, {2, 16, 2, 0, false}, {1, 12, 2, 0, false}, {1, 16, 9, 0, false},
    };
    for (const Sound& sound : sounds) {
        reset();
        fixture().audioTag = sound.tag;
        fixture().audioBits = sound.bits;
        fixture().audioChannels = sound.channels;
        const std::string what =
            std::to_string(sound.tag) + "/" + std::to_string(sound.bits) + "/" + std::to_string(sound.channels);
        std::shared_ptr<Plugin::InputFile> media = open(Plugin::InputService::kVideo);
        if (!sound.opens) {
            EXPECT_EQ(media, nullptr) << what;
            continue;
        }
        ASSERT_NE(media, nullptr) << what;
        EXPECT_TRUE(media->hasAudio()) << what;
        EXPECT_EQ(media->channels, sound.channels) << what;
        EXPECT_EQ(media->bitsPerSample, sound.bits) << what;
        EXPECT_NE(media->readVideo(0), nullptr) << what;
        const auto block = media->readAudio(0);
        ASSERT_NE(block, nullptr) << what;
        EXPECT_EQ(fixture().audioReads, 1) << what;
        EXPECT_EQ(block->samples, sound.converted ? 48000u : 0u) << what;
        if (!sound.converted) {
            EXPECT_TRUE(logged("can not convert audio data. format=" + std::to_string(sound.tag) +
                               " bit=" + std::to_string(sound.bits) + " channel=" + std::to_string(sound.channels)))
                << what;
        }
    }

    // A description the plug-in does not give fails the open, and the handle it had given is closed.
    const std::vector<std::function<void(FixtureInput&)>> undescribed = {
        [](FixtureInput& f) { f.refuseInfo = 1; },
        [](FixtureInput& f) { f.noVideoFormat = 1; },
        [](FixtureInput& f) { f.noAudioFormat = 1; },
    };
    for (std::size_t i = 0; i < undescribed.size(); ++i) {
        reset();
        undescribed[i](fixture());
        EXPECT_EQ(open(Plugin::InputService::kVideo), nullptr) << i;
        EXPECT_EQ(fixture().opens, 1) << i;
        EXPECT_EQ(fixture().closes, 1) << i;
    }

    // Values the host cannot read safely fail the open like an unknown layout.
    const std::vector<std::function<void(FixtureInput&)>> hostile = {
        [](FixtureInput& f) { f.width = 0; },          [](FixtureInput& f) { f.height = -4; },
        [](FixtureInput& f) { f.width = 16385; },      [](FixtureInput& f) { f.width = f.height = 16384; },
        [](FixtureInput& f) { f.frameCount = -1; },    [](FixtureInput& f) { f.rate = 0; },
        [](FixtureInput& f) { f.scale = 0; },          [](FixtureInput& f) { f.audioRate = 0; },
        [](FixtureInput& f) { f.audioRate = 800000; }, [](FixtureInput& f) { f.audioChannels = 0; },
        [](FixtureInput& f) { f.audioTag = 0x55; },    [](FixtureInput& f) { f.audioSamples = -1; },
    };
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        reset();
        hostile[i](fixture());
        EXPECT_EQ(open(Plugin::InputService::kVideo), nullptr) << i;
    }
}

TEST_F(ExternalInputPluginTest, TimeToFrameAskThePluginOnlyWhenItSaysSoAndFarAudioIsSilent) {
    install("fixture_input.mbi2");
    start();
    reset();
    std::shared_ptr<Plugin::InputFile> plain = open();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->timeToFrame(0.5), 15);
    EXPECT_EQ(fixture().timeCalls, 0);
    fixture().infoFlag |= INPUT_INFO_FLAG_TIME_TO_FRAME;
    std::shared_ptr<Plugin::InputFile> asking = open();
    EXPECT_EQ(asking->timeToFrame(0.5), 777);
    EXPECT_EQ(fixture().lastTime, 0.5);

    // Where the sound ends inside a block, what the plug-in leaves unwritten is silence, not what the
    // previous read left in the shared buffer.
    fixture().audioSamples = 60000;
    std::shared_ptr<Plugin::InputFile> shortFile = open(Plugin::InputService::kAudio);
    ASSERT_NE(shortFile, nullptr);
    const auto full = shortFile->readAudio(0);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(full->getChannel(0)[30001], 0.0f);
    const auto end = shortFile->readAudio(1);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->samples, 48000u);
    EXPECT_FLOAT_EQ(end->getChannel(0)[11999], float(59999 % 1000) / 32768.0f);
    for (std::uint32_t i = 12000; i < 48000; ++i) {
        ASSERT_EQ(end->getChannel(0)[i], 0.0f) << i;
        ASSERT_EQ(end->getChannel(1)[i], 0.0f) << i;
    }

    // A block whose first sample lies past 32 bits is silence, said once; the plug-in is not asked.
    fixture().audioSamples = 0x7FFFFFFF;
    std::shared_ptr<Plugin::InputFile> longFile = open(Plugin::InputService::kAudio);
    ASSERT_NE(longFile, nullptr);
    const int reads = fixture().audioReads;
    for (int i = 0; i < 2; ++i) {
        const auto block = longFile->readAudio(50000);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->getChannel(0)[100], 0.0f);
    }
    EXPECT_EQ(fixture().audioReads, reads);
    std::size_t warnings = 0;
    for (const std::string& line : ::Test::loggedLines())
        if (line.find("audio past sample 2147483647") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
}

// A table that a common plug-in registered has no library of its own: its dialog gets no module.
TEST_F(ExternalInputPluginTest, TheSettingsDialogGetsTheWindowAndTheModule) {
    install("fixture_input.mbi2");
    install("fixture_input_common.mbx2");
    start();
    Plugin::InputPlugin* plugin = reader(L"Fixture input");
    ASSERT_NE(plugin, nullptr);
    plugin->showSetting(reinterpret_cast<void*>(std::uintptr_t{0x2a00007}));
    EXPECT_EQ(fixture().configCalls, 1);
    EXPECT_EQ(fixture().configWindow, WINDOW_HANDLE{0x2a00007});
    Platform::Os::SharedLibrary same;
    ASSERT_TRUE(same.open((dir.path() / "data" / "Plugin" / "fixture_input.mbi2").string()));
    EXPECT_EQ(fixture().configModule, same.handle());

    Plugin::InputPlugin* table = reader(L"Fixture common input");
    ASSERT_NE(table, nullptr);
    fixture("fixture_input_common.mbx2").configModule = same.handle();
    table->showSetting(nullptr);
    EXPECT_EQ(fixture("fixture_input_common.mbx2").configCalls, 1);
    EXPECT_EQ(fixture("fixture_input_common.mbx2").configWindow, WINDOW_HANDLE{0});
    EXPECT_EQ(fixture("fixture_input_common.mbx2").configModule, nullptr);
}

// A table that faults while it is copied leaves the reader out, and the report names the plug-in by the
// table's own name, which could still be read.
TEST_F(ExternalInputPluginTest, ATableThatCannotBeCopiedIsReportedUnderItsNameAndLeftOut) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_input_paged.mbi2");
    install("fixture_input.mbi2");
    start();
    EXPECT_EQ(reader(L"Fixture paged input"), nullptr);
    EXPECT_NE(reader(L"Fixture input"), nullptr);
    EXPECT_TRUE(
        logged("memcpy() structured exception in Plugin::ExternalInputPlugin::initializeExternalInputPlugin()"));
    EXPECT_TRUE(logged("Plugin: Fixture paged input]"));
    EXPECT_TRUE(logged("failed to register input plugin."));
}

// Libraries that are no reader are refused with the registration dialog, naming the failed step, and the
// other readers are registered.
TEST_F(ExternalInputPluginTest, ALibraryThatIsNoReaderIsRefusedWithTheRegistrationDialog) {
    install("fixture_input.mbi2");
    const fs::path folder = dir.path() / "data" / "Plugin";
    // A common plug-in's library under a reader's name (it has no GetInputPluginTable), and a text file.
    fs::copy_file(PluginTesting::fixtureFile("fixture_input_common.mbx2"), folder / "bare.mbi2");
    dir.write("data/Plugin/text.mbi2", "no library");
    trust += "[bare.mbi2]\r\ntrust=1\r\n[text.mbi2]\r\ntrust=1\r\n";
    dir.write("data/module.ini", trust);
    (void)Platform::Ui::Testing::takeMessageBoxes();
    start();
    std::vector<std::wstring> refusals;
    for (const auto& box : Platform::Ui::Testing::takeMessageBoxes())
        if (box.request.text.find(L"failed to register input plugin.") != std::wstring::npos)
            refusals.push_back(box.request.text);
    ASSERT_EQ(refusals.size(), 2u);
    std::sort(refusals.begin(), refusals.end(), [](const std::wstring& a, const std::wstring& b) {
        return (a.find(L"GetProcAddress") != std::wstring::npos) > (b.find(L"GetProcAddress") != std::wstring::npos);
    });
    for (const std::wstring& text : refusals)
        EXPECT_EQ(text.rfind(L"failed to register input plugin. [class Plugin::ExternalInputPlugin]\n\n", 0), 0u)
            << System::wideToUtf8(text);
    EXPECT_NE(refusals[0].find(L"GetProcAddress"), std::wstring::npos) << System::wideToUtf8(refusals[0]);
    EXPECT_NE(refusals[1].find(L"LoadLibrary"), std::wstring::npos) << System::wideToUtf8(refusals[1]);
    EXPECT_TRUE(logged("LoadLibrary: " + (folder / "bare.mbi2").string()));
    EXPECT_EQ(reader(L"Fixture common input"), nullptr);
    EXPECT_NE(reader(L"Fixture input"), nullptr);
}

// A reader's library runs the module initialisation before its table is looked up: one whose
// InitializePlugin refuses never reaches the table lookup, and one that is no reader is uninitialised
// before it is unloaded.
TEST_F(ExternalInputPluginTest, AReaderLibraryIsInitialisedFirstAndUninitialisedWhenRefused) {
    const fs::path folder = dir.path() / "data" / "Plugin";
    fs::create_directories(folder);
    fs::copy_file(PluginTesting::fixtureFile("init_refuse.mbx2"), folder / "refuse.mbi2");
    fs::copy_file(PluginTesting::fixtureFile("init_logger_uninit_log.mbx2"), folder / "cleanup.mbi2");
    trust += "[refuse.mbi2]\r\ntrust=1\r\n[cleanup.mbi2]\r\ntrust=1\r\n";
    dir.write("data/module.ini", trust);
    (void)Platform::Ui::Testing::takeMessageBoxes();
    start();
    std::vector<std::wstring> refusals;
    for (const auto& box : Platform::Ui::Testing::takeMessageBoxes())
        if (box.request.text.rfind(L"failed to register input plugin. [class Plugin::ExternalInputPlugin]\n\n", 0) == 0)
            refusals.push_back(box.request.text);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(
        std::count_if(refusals.begin(), refusals.end(),
                      [](const std::wstring& text) { return text.find(L"GetProcAddress") != std::wstring::npos; }),
        1);
    EXPECT_TRUE(logged("fixture logger ready"));
    EXPECT_TRUE(logged("fixture logger done"));
}

// A plug-in that faults in a call about a file: the guard names the call, the place and the plug-in; the
// open gives no file (and closes a handle it had got), a read's or a time's error reaches the caller, a
// close's fault is only logged; the plug-in's lock is free again and its next file reads.
TEST_F(ExternalInputPluginTest, AFaultInAFileCallIsReportedAndTheReaderGoesOn) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_input.mbi2");
    start();
    const auto fault = control<void (*)(int)>("fixture_input_fault", "fixture_input.mbi2");
    const auto reported = [](const std::string& call, const std::string& place) {
        return logged(call + "() structured exception in Plugin::ExternalInputPlugin::" + place + "()");
    };
    struct OpenFault {
        int call;
        const char* text;
        int closes;  // the handle was got first
    };
    for (const OpenFault& open : {OpenFault{1, "table.func_open", 0}, OpenFault{2, "table.func_set_track", 1},
                                  OpenFault{3, "table.func_info_get", 1}}) {
        reset();
        fault(open.call);
        EXPECT_EQ(this->open(), nullptr) << open.text;
        EXPECT_TRUE(reported(open.text, "ExternalInputFile::open")) << open.text;
        EXPECT_EQ(fixture().closes, open.closes) << open.text;
    }
    EXPECT_TRUE(logged("Plugin: Fixture input information]"));

    reset();
    fixture().infoFlag |= INPUT_INFO_FLAG_TIME_TO_FRAME;
    std::shared_ptr<Plugin::InputFile> media = open();
    ASSERT_NE(media, nullptr);
    const auto errorOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    fault(4);
    EXPECT_THAT(errorOf([&] { media->readVideo(1); }), testing::HasSubstr("table.func_read_video"));
    EXPECT_TRUE(reported("table.func_read_video", "ExternalInputFile::readVideo"));
    fault(5);
    EXPECT_THAT(errorOf([&] { media->readAudio(0); }), testing::HasSubstr("table.func_read_audio"));
    EXPECT_TRUE(reported("table.func_read_audio", "ExternalInputFile::readAudio"));
    fault(6);
    EXPECT_THAT(errorOf([&] { media->timeToFrame(0.5); }), testing::HasSubstr("table.func_time_to_frame"));
    EXPECT_TRUE(reported("table.func_time_to_frame", "ExternalInputFile::timeToFrame"));
    fault(0);
    ASSERT_NE(media->readVideo(2), nullptr);
    EXPECT_EQ(fixture().lastFrame, 2);

    // The file goes when its last holder lets it go, the service's cache included.
    fault(7);
    const int closes = fixture().closes;
    files.clear();
    media.reset();
    input->clearFileCache();
    EXPECT_EQ(fixture().closes, closes + 1);
    EXPECT_TRUE(reported("table.func_close", "ExternalInputFile::~ExternalInputFile"));
    fault(0);
    std::shared_ptr<Plugin::InputFile> next = open(Plugin::InputService::kAudio);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->readAudio(1), nullptr);
    EXPECT_EQ(fixture().lastStart, 48000);
}

// A plug-in whose call fails an assertion (abort()) ends only that call: the guard reports it like a fault,
// and the editor and the reader go on, also after a second abort.
TEST_F(ExternalInputPluginTest, AnAbortInAFileCallIsReportedAndTheReaderGoesOn) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_input.mbi2");
    start();
    const auto abortAt = control<void (*)(int)>("fixture_input_abort", "fixture_input.mbi2");
    abortAt(1);
    EXPECT_EQ(open(), nullptr);
    EXPECT_TRUE(
        logged("table.func_open() structured exception in Plugin::ExternalInputPlugin::ExternalInputFile::open() "
               "[Code: 0x40000015 Address: 0x"));
    EXPECT_TRUE(logged("Plugin: Fixture input information]"));

    reset();
    std::shared_ptr<Plugin::InputFile> media = open();
    ASSERT_NE(media, nullptr);
    abortAt(4);
    for (int round = 0; round < 2; ++round) {
        try {
            media->readVideo(1);
            ADD_FAILURE() << "an aborted read gave a frame";
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr("table.func_read_video() structured exception\n\n[Note]\n"
                                                         "Code: 0x40000015\nAddress 0x"));
            EXPECT_THAT(error.what(), testing::Not(testing::HasSubstr("Module: unknown")));
        }
    }
    abortAt(0);
    ASSERT_NE(media->readVideo(2), nullptr);
    EXPECT_EQ(fixture().lastFrame, 2);
}

// Calls into one plug-in meet inside it only when the table allows concurrent calls: a video read with an
// audio read, or with an open. Otherwise the reader's mutex keeps the second out until the first returned.
// Two reads of one kind wait for each other on the scratch buffer of their kind in any case.
TEST_F(ExternalInputPluginTest, CallsEnterThePluginTogetherOnlyWhenItAllowsConcurrentCalls) {
    install("fixture_input.mbi2");
    install("fixture_input_concurrent.mbi2");
    start();
    using Call = std::function<void(Plugin::InputPlugin&, Plugin::InputFile&)>;
    const Call video = [](Plugin::InputPlugin&, Plugin::InputFile& media) { media.readVideo(1); };
    const Call audio = [](Plugin::InputPlugin&, Plugin::InputFile& media) { media.readAudio(0); };
    const Call opening = [this](Plugin::InputPlugin& plugin, Plugin::InputFile&) {
        EXPECT_NE(plugin.open(dir.path().wstring() + L"/other.fxm", 0), nullptr);
    };
    struct Race {
        const char* control;
        const wchar_t* reader;
        int rendezvous;  // what the fixture's calls wait for
        Call first, second;
        int overlap;
    };
    const Race races[] = {
        {"fixture_input.mbi2", L"Fixture input", 1, video, audio, 0},
        {"fixture_input_concurrent.mbi2", L"Fixture concurrent input", 1, video, audio, 1},
        {"fixture_input.mbi2", L"Fixture input", 2, video, opening, 0},
        {"fixture_input_concurrent.mbi2", L"Fixture concurrent input", 2, video, opening, 1},
        {"fixture_input_concurrent.mbi2", L"Fixture concurrent input", 3, video, video, 0},
        {"fixture_input_concurrent.mbi2", L"Fixture concurrent input", 3, audio, audio, 0},
    };
    for (const Race& race : races) {
        SCOPED_TRACE(std::string(race.control) + " " + std::to_string(race.rendezvous));
        reset(race.control);
        Plugin::InputPlugin* plugin = reader(race.reader);
        ASSERT_NE(plugin, nullptr);
        std::shared_ptr<Plugin::InputFile> media = plugin->open(dir.path().wstring() + L"/race.fxm", 0);
        ASSERT_NE(media, nullptr);
        fixture(race.control).rendezvous = race.rendezvous;
        std::thread first([&] { race.first(*plugin, *media); });
        std::thread second([&] { race.second(*plugin, *media); });
        first.join();
        second.join();
        EXPECT_EQ(fixture(race.control).overlap, race.overlap);
    }
}

}  // namespace
