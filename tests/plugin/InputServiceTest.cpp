#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "app/InputHooks.h"
#include "edit/commands/ViewCommandHooks.h"
#include "effect/EffectService.h"
#include "effects/InputMovieEffect.h"
#include "plugin/InputService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Singleton.h"

namespace {

using Plugin::InputFile;
using Plugin::InputPlugin;
using Plugin::InputService;
using testing::HasSubstr;

std::string smallWave() { return Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(32000, '\1')); }

// The service the program installs, with its hooks.
class InputServiceTest : public testing::Test {
protected:
    void SetUp() override { App::acquireInputService(services); }
    void TearDown() override {
        services.releaseAll();
        Edit::ViewCommandHooks::instance().reset();
        Effect::InputFileLookup::install(nullptr);
        Effect::EffectService::setInputFileProbe({});
    }
    InputService& service() { return *InputService::instance(); }
    std::wstring write(const std::string& name, const std::string& bytes) { return dir.write(name, bytes).wstring(); }

    App::ServiceStack services;
    ::Test::TempDir dir;
    ::Test::LogCapture capture;
};

TEST_F(InputServiceTest, BuiltinReadersInPriorityOrderAndTheirMaps) {
    std::vector<std::wstring> names;
    for (const auto& reader : service().readers()) names.push_back(reader->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Uncompressed Image File Reader", L"WIC image file reader",
                                                L"AVI/AVI2 File Reader", L"Wave File Reader"}));
    EXPECT_EQ(service().readers().back()->priority.value(), 3);
    ASSERT_TRUE(service().videoExtensions.contains(L"bmp"));
    EXPECT_EQ(service().videoExtensions.at(L"bmp").size(), 2u);
    EXPECT_EQ(service().videoExtensions.at(L"bmp")[0]->name, L"Uncompressed Image File Reader");
    EXPECT_TRUE(service().audioExtensions.contains(L"wav"));
    EXPECT_FALSE(service().videoExtensions.contains(L"wav"));
    EXPECT_TRUE(service().videoExtensions.contains(L"avi"));
    EXPECT_TRUE(service().audioExtensions.contains(L"avi"));
    EXPECT_TRUE(service().imageExtensions.contains(L"png"));
    EXPECT_TRUE(service().getModuleInfoList().empty());
}

TEST_F(InputServiceTest, OpeningByExtensionAndKind) {
    // The extension compares in lower case.
    const std::shared_ptr<InputFile> image = service().getInputFile(write("Clip.BMP", Fixture::bmp(4, 2, 24)), 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->plugin->name, L"Uncompressed Image File Reader");
    const std::wstring wav = write("a.wav", smallWave());
    EXPECT_FALSE(service().getInputFile(wav, 1));  // no video reader for wav
    EXPECT_THAT(capture.ofType("ERROR").back().message,
                HasSubstr("not supported file. in Plugin::InputService::openFile()"));
    EXPECT_TRUE(service().getInputFile(wav, 2));
    EXPECT_FALSE(service().getInputFile(write("b.xyz", "x"), 2));
    EXPECT_FALSE(service().getInputFile(write("c.wav", "garbage"), 2));
    EXPECT_THAT(capture.ofType("ERROR").back().message, HasSubstr("can not open file."));
    EXPECT_FALSE(service().getInputFile(L"", 1));
    // A still image is not kept: each request opens it anew.
    const std::wstring still = write("d.bmp", Fixture::bmp(2, 2, 24));
    EXPECT_NE(service().getInputFile(still, 1), service().getInputFile(still, 1));
}

TEST_F(InputServiceTest, TrackPrefixes) {
    const std::wstring wav = write("t.wav", smallWave());
    const struct {
        wchar_t code;
        bool opens;
        const char* logged;
    } cases[] = {{L'1', true, "]:1"},
                 {L'b', true, "]:50"},
                 {L'c', false, "invalid track index."},
                 {L'/', false, "invalid track index."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(char(c.code));
        capture.clear();
        const std::wstring path = std::wstring(L":") + c.code + wav;
        EXPECT_EQ(bool(service().getInputFile(path, 2)), c.opens);
        bool found = false;
        for (const auto& entry : capture.entries()) found = found || entry.message.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(InputService::MakeMultiTrackFileName(L"x.avi", 2), L":2x.avi");
    EXPECT_EQ(InputService::MakeMultiTrackFileName(L"x.avi", 0), L"x.avi");
}

TEST_F(InputServiceTest, TheCacheKeepsTheRecentFilesAndReleasesTheOldest) {
    service().setFileHandleMax(5);
    std::vector<std::weak_ptr<InputFile>> opened;
    for (int i = 0; i < 6; ++i)
        opened.push_back(service().getInputFile(write("m" + std::to_string(i) + ".wav", smallWave()), 2));
    EXPECT_TRUE(opened[0].expired());
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(opened[i].expired()) << i;
    // A hit returns the cached file and makes it the most recent: m1 stays, m2 goes next.
    EXPECT_EQ(service().getInputFile(dir.file("m1.wav").wstring(), 2), opened[1].lock());
    service().getInputFile(write("m6.wav", smallWave()), 2);
    EXPECT_FALSE(opened[1].expired());
    EXPECT_TRUE(opened[2].expired());
    // A cached audio file asked for as video: empty, without a log line.
    capture.clear();
    EXPECT_FALSE(service().getInputFile(dir.file("m1.wav").wstring(), 1));
    EXPECT_EQ(capture.count("ERROR"), 0u);
    Edit::ViewCommandHooks::instance().clearFileCache();
    for (const auto& file : opened) EXPECT_TRUE(file.expired());
}

class FakeReader : public InputPlugin {
public:
    FakeReader(const wchar_t* readerName, std::uint32_t readerFlags) {
        name = readerName;
        flags = readerFlags;
    }
    std::shared_ptr<InputFile> open(const std::wstring&, std::uint32_t) override { return {}; }
};

TEST_F(InputServiceTest, FileDropReadersHideTheirExtensionsFromLaterReaders) {
    // Registration loads the settings, so the lists are set as the input plug-in dialog sets them.
    auto drop = service().registerPlugin(std::make_shared<FakeReader>(L"drop", InputPlugin::kFileDrop));
    auto later = service().registerPlugin(std::make_shared<FakeReader>(L"later", InputPlugin::kVideo));
    auto earlier = service().registerPlugin(std::make_shared<FakeReader>(L"earlier", InputPlugin::kVideo));
    drop->setExtText(L"xyz");
    later->setExtText(L"xyz,qq");
    earlier->setExtText(L"XYZ");  // typed in capitals
    drop->priority = 10;
    later->priority = 12;
    earlier->priority = 5;
    service().updateExtTypeList();
    ASSERT_TRUE(service().videoExtensions.contains(L"xyz"));
    const auto& readers = service().videoExtensions.at(L"xyz");
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_EQ(readers[0]->name, L"earlier");
    EXPECT_EQ(service().videoExtensions.at(L"qq")[0]->name, L"later");
    EXPECT_EQ(service().fileDropExtensions.at(L"xyz")[0]->name, L"drop");
}

class BrokenReader : public InputPlugin {
public:
    BrokenReader() { throw std::runtime_error("no table."); }
    std::shared_ptr<InputFile> open(const std::wstring&, std::uint32_t) override { return {}; }
};

TEST_F(InputServiceTest, AReaderThatFailsToRegisterIsShownAndLeftOut) {
    const std::size_t before = service().readers().size();
    EXPECT_FALSE(service().registerPlugin<BrokenReader>());
    EXPECT_EQ(service().readers().size(), before);
    bool shown = false;
    for (const auto& entry : capture.entries())
        shown =
            shown || entry.message.find(
                         "failed to register input plugin. [class (anonymous namespace)::BrokenReader]\n\nno table.") !=
                         std::string::npos;
    EXPECT_TRUE(shown);
}

TEST_F(InputServiceTest, FileDialogFilters) {
    std::wstring text;
    InputService::ExtensionMap map;
    map[L"avi"];
    InputService::makeFileDialogFilter(text, map, L"VideoFile");
    EXPECT_EQ(text, std::wstring(L"VideoFile (*.avi)\0*.avi\0", 24));
    InputService::makeFileDialogFilter(text, {}, L"AudioFile");
    EXPECT_EQ(text, std::wstring(L"AudioFile ()\0\0", 14));
    EXPECT_THAT(service().audioFileFilter, HasSubstr(L"*.wav"));
}

TEST_F(InputServiceTest, TheHooksOfTheProgramReachTheService) {
    const std::wstring wav = write("h.wav", smallWave());
    Edit::MediaInformation info;
    ASSERT_TRUE(Edit::ViewCommandHooks::instance().getMediaFile(wav, info));
    EXPECT_TRUE(info.hasAudio());
    EXPECT_FALSE(info.hasVideo());
    EXPECT_EQ(info.audioRate, 8000);

    Effect::InputFileFacts facts;
    ASSERT_TRUE(Effect::InputFileLookup::current()->findInputFile(wav, 2, facts));
    EXPECT_EQ(facts.sampleCount, 16000);
    EXPECT_EQ(facts.sampleRate, 8000);
    const std::wstring bmp = write("h.bmp", Fixture::bmp(6, 2, 32));
    ASSERT_TRUE(Effect::InputFileLookup::current()->findInputFile(bmp, 1, facts));
    EXPECT_EQ(facts.pixelFormat, 87u);
    EXPECT_EQ(facts.frameCount, 1);
    EXPECT_FALSE(Effect::InputFileLookup::current()->findInputFile(wav, 1, facts));
}

}  // namespace
