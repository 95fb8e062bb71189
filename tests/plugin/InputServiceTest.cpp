#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "AviFixture.h"
#include "EncodedFixture.h"
#include "Fixtures.h"
#include "app/InputHooks.h"
#include "edit/commands/ViewCommandHooks.h"
#include "effect/EffectService.h"
#include "effects/InputMovieEffect.h"
#include "plugin/InputService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/IniFile.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

using Plugin::InputFile;
using Plugin::InputPlugin;
using Plugin::InputService;
using testing::HasSubstr;

// 32000 bytes of 16-bit mono are 16000 samples, two seconds at 8000 Hz. The hook test below relies
// on both numbers.
std::string smallWave() { return Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(32000, '\1')); }

// The service the program installs, with its hooks.
class InputServiceTest : public testing::Test {
protected:
    void SetUp() override { App::acquireInputService(services); }
    void TearDown() override {
        // Released here and not left to the destructor: members die in reverse order of
        // declaration, so the stack would otherwise outlive the temporary directory and the log
        // capture.
        services.releaseAll();
        // The hooks live outside the fixture. Left in place, they would lead a later test to a
        // service that is gone.
        Edit::ViewCommandHooks::instance().reset();
        Effect::InputFileLookup::install(nullptr);
        Effect::EffectService::setInputFileProbe({});
    }
    // Dereferences the installed instance, so it may be called between an acquire and the matching
    // release. Tests that release the services must acquire them again first.
    InputService& service() { return *InputService::instance(); }
    std::wstring write(const std::string& name, const std::string& bytes) { return dir.write(name, bytes).wstring(); }

    App::ServiceStack services;
    ::Test::TempDir dir;
    ::Test::LogCapture capture;
};

// Fixes the default order that the later tests build on, such as the Wave reader being the fourth.
TEST_F(InputServiceTest, BuiltinReadersInPriorityOrderAndTheirMaps) {
    std::vector<std::wstring> names;
    for (const auto& reader : service().readers()) names.push_back(reader->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Uncompressed Image File Reader", L"WIC image file reader",
                                                L"AVI/AVI2 File Reader", L"Wave File Reader"}));
    EXPECT_EQ(service().readers().back()->priority.value(), 3);
    ASSERT_TRUE(service().videoExtensions.contains(L"bmp"));
    // Two default lists hold bmp, the uncompressed reader's and the WIC reader's. The one earlier
    // in priority order stands first and is asked first.
    EXPECT_EQ(service().videoExtensions.at(L"bmp").size(), 2u);
    EXPECT_EQ(service().videoExtensions.at(L"bmp")[0]->name, L"Uncompressed Image File Reader");
    EXPECT_TRUE(service().audioExtensions.contains(L"wav"));
    // The Wave reader's flags name audio alone, so its extension stays out of the video map even
    // though the reader is registered.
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
    // Two messages tell the failures apart: this one means that no reader is listed for the
    // extension and kind, "can not open file." that the listed readers were asked and gave
    // nothing.
    EXPECT_THAT(capture.ofType("ERROR").back().message,
                HasSubstr("not supported file. in Plugin::InputService::openFile()"));
    EXPECT_TRUE(service().getInputFile(wav, 2));
    EXPECT_FALSE(service().getInputFile(write("b.xyz", "x"), 2));
    EXPECT_FALSE(service().getInputFile(write("c.wav", "garbage"), 2));
    EXPECT_THAT(capture.ofType("ERROR").back().message, HasSubstr("can not open file."));
    // A palette BMP is not the uncompressed reader's: the image reader behind it opens it.
    std::string palette = Fixture::bmp(2, 2, 8);
    // Keeps the 54 header bytes and drops the fixture's three-byte pixels, which do not fit an
    // 8-bit image. Palette and rows are then added by hand.
    palette.resize(54);
    palette[10] = char(54 + 8);  // the pixels follow a palette of two entries
    // Byte 46 is the header's count of palette colours. Left at 0 it would mean the full 256
    // entries for 8 bits, and the file holds two.
    palette[46] = 2;
    // The length is passed because the literal holds zero bytes; without it the string would end
    // at the first one.
    palette += std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);  // red, then green (BGRX)
    palette += std::string("\x01\x00\x00\x00\x00\x01\x00\x00", 8);  // bottom row green red, top red green
    // The size field still has the fixture's total. The new one is 54 + 8 + 8 = 70, which fits the
    // lowest byte, and the upper bytes are already zero.
    palette[2] = char(palette.size());
    const std::shared_ptr<InputFile> indexed = service().getInputFile(write("p.bmp", palette), 1);
    ASSERT_TRUE(indexed);
    // Shows the fallback: the first bmp reader returns an empty pointer for the palette, and the
    // search goes on to the next in the list.
    EXPECT_EQ(indexed->plugin->name, L"WIC image file reader");
    EXPECT_EQ(indexed->width, 2u);
    EXPECT_EQ(indexed->height, 2u);
    const auto decoded = indexed->readVideo(0);
    ASSERT_TRUE(decoded);
    // Straight RGBA, top row first: red then green above green then red.
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->row(0), decoded->row(0) + 8),
              (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->row(1), decoded->row(1) + 8),
              (std::vector<std::uint8_t>{0, 255, 0, 255, 255, 0, 0, 255}));
    // A run-length coded TGA is no built-in reader's.
    EXPECT_FALSE(service().getInputFile(write("rle.tga", Fixture::tga(2, 2, 24, 0, 0, 10)), 1));
    EXPECT_THAT(capture.ofType("ERROR").back().message, HasSubstr("can not open file."));
    EXPECT_FALSE(service().getInputFile(L"", 1));
    // A still image is not kept: each request opens it anew.
    const std::wstring still = write("d.bmp", Fixture::bmp(2, 2, 24));
    // Both files are alive while they are compared, so a reused address cannot make two separate
    // opens look like one.
    EXPECT_NE(service().getInputFile(still, 1), service().getInputFile(still, 1));
}

// A prefix is a colon and one character whose code is 0x30 plus the track. '1' gives 1 and 'b'
// (0x62) gives 50, the highest allowed; 'c' would be 51 and '/' (0x2F) would be -1, so these two
// stand just outside the range.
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
        // Without this, a line logged for the previous case could satisfy the search below.
        capture.clear();
        const std::wstring path = std::wstring(L":") + c.code + wav;
        // Two cases open the same WAV under different tracks, and each must log its own. The
        // second may therefore not be answered from the file cached for the first.
        EXPECT_EQ(bool(service().getInputFile(path, 2)), c.opens);
        bool found = false;
        for (const auto& entry : capture.entries()) found = found || entry.message.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(InputService::MakeMultiTrackFileName(L"x.avi", 2), L":2x.avi");
    // Track 0 is the plain file and gets no prefix.
    EXPECT_EQ(InputService::MakeMultiTrackFileName(L"x.avi", 0), L"x.avi");
    EXPECT_EQ(InputService::MakeMultiTrackFileName(L"x.avi", 50), std::wstring(L":") + wchar_t(0x30 + 50) + L"x.avi");
    // Caught by hand, since the text of the exception is checked too. ADD_FAILURE covers the case
    // that nothing is thrown.
    try {
        InputService::MakeMultiTrackFileName(L"x.avi", 51);
        ADD_FAILURE() << "track 51 was given a name";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("invalid track index"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Plugin::InputService::MakeMultiTrackFileName"), std::string::npos);
    }
}

TEST_F(InputServiceTest, TheCacheKeepsTheRecentFilesAndReleasesTheOldest) {
    service().setFileHandleMax(5);
    // Weak pointers watch the files without owning them, so expired() tells that the cache has let
    // go. A shared pointer here would keep the released files alive.
    std::vector<std::weak_ptr<InputFile>> opened;
    for (int i = 0; i < 6; ++i)
        opened.push_back(service().getInputFile(write("m" + std::to_string(i) + ".wav", smallWave()), 2));
    // The limit is 5 and six files were opened, so opening m5 pushed out m0.
    EXPECT_TRUE(opened[0].expired());
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(opened[i].expired()) << i;
    // A hit returns the cached file and makes it the most recent: m1 stays, m2 goes next.
    EXPECT_EQ(service().getInputFile(dir.file("m1.wav").wstring(), 2), opened[1].lock());
    service().getInputFile(write("m6.wav", smallWave()), 2);
    EXPECT_FALSE(opened[1].expired());
    EXPECT_TRUE(opened[2].expired());
    // A cached audio file asked for as video: empty, without a log line.
    capture.clear();
    // The file is found in the cache but has no video, so the request ends quietly and does not go
    // through the open that logs "not supported file.".
    EXPECT_FALSE(service().getInputFile(dir.file("m1.wav").wstring(), 1));
    EXPECT_EQ(capture.count("ERROR"), 0u);
    Edit::ViewCommandHooks::instance().clearFileCache();
    // The test owns none of the files, so emptying the cache must end them all.
    for (const auto& file : opened) EXPECT_TRUE(file.expired());
}

// What mobrix2.ini holds is what the service starts with, and what it has is written back at the end.
TEST_F(InputServiceTest, TheStoredLimitAndPrioritiesAreReadAtStartAndWrittenBack) {
    // SetUp has already started a service with other settings. It has to go first, since the limit
    // and the priorities are read as the service starts.
    services.releaseAll();
    // Held to the end of the test, because the document is still read after the second
    // releaseAll().
    System::Config::DocumentReference settings;
    System::Config::document->loadFile(
        write("mobrix2.ini", "[Input]\r\nFileHandleMax=2\r\n[Input.WIC image file reader]\r\npriority=-1\r\n"), false,
        false);
    App::acquireInputService(services);
    // Priority -1 sorts before the uncompressed reader, which leads the bmp list by default.
    EXPECT_EQ(service().videoExtensions.at(L"bmp")[0]->name, L"WIC image file reader");
    std::vector<std::weak_ptr<InputFile>> opened;
    for (int i = 0; i < 3; ++i)
        opened.push_back(service().getInputFile(write("s" + std::to_string(i) + ".wav", smallWave()), 2));
    // With the stored limit of 2, opening s2 pushes out s0 and leaves s1 and s2.
    EXPECT_TRUE(opened[0].expired());
    EXPECT_FALSE(opened[1].expired());
    service().setFileHandleMax(7);
    // The new limit is looked up in the document after the release, which is when the service has
    // written it back.
    services.releaseAll();
    EXPECT_EQ(System::Config::document->getSection("Input").findValue("FileHandleMax").text.str(), "7");
}

// An end of the process that releases nothing (a worker left running) saves the document as it stands:
// the readers' edited priorities and extensions are in the file like the service's own settings.
TEST_F(InputServiceTest, AnEndThatReleasesNothingSavesTheReadersSettings) {
    services.releaseAll();
    System::Config::DocumentReference settings;
    const std::filesystem::path file = dir.write("mobrix2.ini", "[Input.Wave File Reader]\r\npriority=7\r\n");
    System::Config::document->loadFile(file.wstring(), false, false);
    System::Config::document->saveOnDestroy = true;
    App::acquireInputService(services);
    // The Wave reader is still last with its stored priority of 7. The name check that follows
    // stops the test if the order ever changes, before another reader is edited.
    const std::shared_ptr<InputPlugin> wav = service().readers()[3];
    ASSERT_EQ(wav->name, L"Wave File Reader");
    EXPECT_EQ(wav->priority.value(), 7);
    wav->priority = 1;
    wav->setExtText(L"wav,bwf");
    // The services are still running here, so the edits have to be collected from live readers.
    // Values written back by a reader's destructor alone would be missing from the file.
    ASSERT_TRUE(System::Config::saveDocumentNow());
    // A second document loaded from disk, so that the check sees what was saved and not what the
    // first one holds in memory.
    System::IniFile saved;
    saved.loadFile(file.wstring(), false, false);
    EXPECT_EQ(saved.getSection("Input.Wave File Reader").findValue("priority").text.str(), "1");
    // The list differs from the reader's default and is therefore stored as text; a list equal to
    // the default would be stored as an empty value.
    EXPECT_EQ(saved.getSection("Input.Wave File Reader").findValue("ext").text.str(), "wav,bwf");
}

// A reader that would take any file, to see whether it is asked; with a delay, it is slow to open.
class EagerReader : public InputPlugin {
public:
    explicit EagerReader(std::chrono::milliseconds openTime = {}, std::int32_t frames = 0) : delay(openTime) {
        name = L"eager";
        flags = kVideo;
        frameCount = frames;
    }
    std::shared_ptr<InputFile> open(const std::wstring&, std::uint32_t) override {
        // Set before the delay, while opened is set after it. A test that sees opening without
        // opened knows that another thread is inside this call.
        opening = true;
        ++asked;
        std::this_thread::sleep_for(delay);
        opened = true;
        auto file = std::make_shared<InputFile>();
        file->flags = InputFile::kVideo;
        // Tests that expect the file to be cached pass 10 frames, because a still image is opened
        // anew for each request.
        file->frameCount = frameCount;
        return file;
    }
    // Atomic, since the thread that opens writes these while the test's thread reads them.
    std::atomic<bool> opening = false;
    std::atomic<bool> opened = false;
    std::atomic<int> asked = 0;

private:
    std::chrono::milliseconds delay;
    std::int32_t frameCount;
};

TEST_F(InputServiceTest, TwoThreadsAskingForOneNewMovieOpenItOnce) {
    auto slow = std::make_shared<EagerReader>(std::chrono::milliseconds(300), 10);
    service().registerPlugin(slow);
    // Set after the registration, which loads the reader's settings and would replace a list set
    // earlier. The reader is found under slw once updateExtTypeList() has run.
    slow->setExtText(L"slw");
    service().updateExtTypeList();
    const std::wstring path = dir.file("a.slw").wstring();
    std::shared_ptr<InputFile> first, second;
    std::thread early([&] { first = service().getInputFile(path, 1); });
    while (!slow->opening) std::this_thread::yield();
    // Starts while the first request is inside its 300 ms open. It has to wait for that open and
    // take its file; looking in the cache and then opening on its own would call the reader twice.
    std::thread late([&] { second = service().getInputFile(path, 1); });
    early.join();
    late.join();
    // Two failed requests would also compare equal, so a real file is required first.
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(slow->asked.load(), 1);
}

// A cache loader may still be opening a file when the input plug-in dialog applies a new order: the lists
// change once that open is over, not under the reader it is using.
TEST_F(InputServiceTest, TheListsAreRebuiltBetweenTwoOpensNotUnderOne) {
    auto slow = std::make_shared<EagerReader>(std::chrono::milliseconds(300), 10);
    service().registerPlugin(slow);
    slow->setExtText(L"slw");
    service().updateExtTypeList();
    std::shared_ptr<InputFile> file;
    std::thread loader([&] { file = service().getInputFile(dir.file("a.slw").wstring(), 1); });
    while (!slow->opening) std::this_thread::yield();
    slow->priority = 40;
    // Called in the middle of the loader's open, so it has to block until the reader returns. An
    // immediate rebuild would come back within the 300 ms, and opened would still be false.
    service().updateExtTypeList();
    EXPECT_TRUE(slow->opened.load());
    // The loader's thread writes file, so it is read after the join.
    loader.join();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->plugin, slow.get());
    EXPECT_EQ(service().videoExtensions.at(L"slw")[0], slow);
}

// Opens nothing: the test that uses it looks at how name, flags, extensions and priority shape the
// lists.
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
    // The lists are built in rising priority. The reader at 5 takes xyz for video, the drop reader
    // at 10 claims it for file drops, and the one at 12 comes too late for xyz and keeps qq.
    drop->priority = 10;
    later->priority = 12;
    earlier->priority = 5;
    service().updateExtTypeList();
    ASSERT_TRUE(service().videoExtensions.contains(L"xyz"));
    const auto& readers = service().videoExtensions.at(L"xyz");
    // One entry and not two: the later reader, which also names xyz, has been left out. The key is
    // in lower case although the earlier reader's text is XYZ.
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_EQ(readers[0]->name, L"earlier");
    EXPECT_EQ(service().videoExtensions.at(L"qq")[0]->name, L"later");
    EXPECT_EQ(service().fileDropExtensions.at(L"xyz")[0]->name, L"drop");
}

class BrokenReader : public InputPlugin {
public:
    // Throws while the reader is being built, so there is no object to pass in. The test lets
    // registerPlugin<BrokenReader>() do the construction, where the service can catch the failure.
    BrokenReader() { throw std::runtime_error("no table."); }
    std::shared_ptr<InputFile> open(const std::wstring&, std::uint32_t) override { return {}; }
};

TEST_F(InputServiceTest, AReaderThatFailsToRegisterIsShownAndLeftOut) {
    const std::size_t before = service().readers().size();
    EXPECT_FALSE(service().registerPlugin<BrokenReader>());
    // The failed reader must leave no entry behind, not even an empty one that a later walk
    // through the list would dereference.
    EXPECT_EQ(service().readers().size(), before);
    bool shown = false;
    for (const auto& entry : capture.entries())
        shown =
            shown || entry.message.find(
                         "failed to register input plugin. [class (anonymous namespace)::BrokenReader]\n\nno table.") !=
                         std::string::npos;
    EXPECT_TRUE(shown);
}

// A 2 × 2 run-length coded 8-bit BMP (bottom row stored first): a red row under a green row.
std::string rle8Bmp() {
    std::string palette;
    // put32 writes the lowest byte first, so 0xFF0000 becomes 00 00 FF 00: blue 0, green 0, red
    // 255. Index 0 is red and index 1 is green.
    for (const std::uint32_t bgr : {0xFF0000u, 0x00FF00u}) Fixture::put32(palette, bgr);
    const std::string runs = {2, 0, 0, 0, 2, 1, 0, 1};  // two of 0, end of line, two of 1, end of bitmap
    std::string s = "BM";
    Fixture::put32(s, std::uint32_t(54 + palette.size() + runs.size()));
    Fixture::put32(s, 0);
    // The pixel data starts after the headers and two palette entries of four bytes, at 54 + 8 =
    // 62.
    Fixture::put32(s, std::uint32_t(54 + palette.size()));
    Fixture::put32(s, 40);
    Fixture::put32(s, 2);
    Fixture::put32(s, 2);
    Fixture::put16(s, 1);
    Fixture::put16(s, 8);
    // Compression 1 marks 8-bit run-length coding. It is the reason that the uncompressed reader
    // turns the file down.
    Fixture::put32(s, 1);
    Fixture::put32(s, std::uint32_t(runs.size()));
    Fixture::put32(s, 0);
    Fixture::put32(s, 0);
    Fixture::put32(s, 2);
    Fixture::put32(s, 0);
    return s + palette + runs;
}

// A bitmap the uncompressed reader refuses goes on to the imaging reader, which also gives the first image
// of an animated GIF; a file the imaging reader cannot decode at all ends the search there, with the
// platform's error in the log.
TEST_F(InputServiceTest, TheImageReaderTakesRefusedBitmapsAndItsFailureEndsTheSearch) {
    auto eager = std::make_shared<EagerReader>();
    service().registerPlugin(eager);
    eager->setExtText(L"bmp,png");
    // Behind the imaging reader, so this one is asked only if the search goes on past it. Its
    // counter must stay at 0 below.
    eager->priority = 10;
    service().updateExtTypeList();

    const std::shared_ptr<InputFile> rle = service().getInputFile(write("rle.bmp", rle8Bmp()), 1);
    ASSERT_TRUE(rle);
    EXPECT_EQ(rle->plugin->name, L"WIC image file reader");
    EXPECT_EQ(rle->imageFormat, 28u);
    const auto image = rle->readVideo(0);
    ASSERT_TRUE(image);
    // Format 28 is RGBA here, so byte 1 is green and byte 0 is red. Rows swapped by mistake would
    // fail both checks.
    EXPECT_EQ(image->row(0)[1], 255) << "the top row is green";
    EXPECT_EQ(image->row(1)[0], 255) << "the bottom row is red";

    // An animated GIF of two 1 × 1 images, red then green, is a still image of the first.
    std::string gif = "GIF89a";
    gif += std::string{1, 0, 1, 0, char(0x80), 0, 0, char(0xFF), 0, 0, 0, char(0xFF), 0};
    // Codes are packed from the lowest bit. 0x44 followed by 1 reads 4 (clear), 0, 5 (end); 0x4C
    // followed by 1 reads 4, 1, 5. The two images thus differ in one palette index.
    for (const char code : {char(0x44), char(0x4C)})  // clear, index 0 or 1, end, in 3-bit codes
        gif += std::string{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, code, 1, 0};
    gif += ';';
    const std::shared_ptr<InputFile> animated = service().getInputFile(write("anim.gif", gif), 1);
    ASSERT_TRUE(animated);
    EXPECT_EQ(animated->frameCount, 1);
    // Asks for frame 1 on purpose: the second image is green, and the answer must still be the red
    // first one.
    const auto first = animated->readVideo(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->row(0)[0], 255);
    EXPECT_EQ(first->row(0)[1], 0);

    for (const char* name : {"text.png", "text.bmp"}) {
        SCOPED_TRACE(name);
        capture.clear();
        // The imaging reader throws on such a file, as its own test shows. The service has to turn
        // that into an empty result for its caller.
        EXPECT_FALSE(service().getInputFile(write(name, "not an image at all"), 1));
        EXPECT_EQ(eager->asked.load(), 0);
        bool logged = false;
        for (const auto& entry : capture.ofType("ERROR"))
            logged = logged || entry.message.find(
                                   "factory->CreateDecoderFromFilename() failed in "
                                   "Media::ImageService::canLoadFile()") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

TEST_F(InputServiceTest, FileDialogFilters) {
    std::wstring text;
    InputService::ExtensionMap map;
    // Indexing creates the key with an empty reader list, which is enough, as the filter is made
    // from the extensions.
    map[L"avi"];
    InputService::makeFileDialogFilter(text, map, L"VideoFile");
    // The length is given because the text holds zero characters: 17 for the label, one zero, 5
    // for the pattern and one zero make 24. The empty filter below has 12 + 2 = 14.
    EXPECT_EQ(text, std::wstring(L"VideoFile (*.avi)\0*.avi\0", 24));
    InputService::makeFileDialogFilter(text, {}, L"AudioFile");
    EXPECT_EQ(text, std::wstring(L"AudioFile ()\0\0", 14));
    EXPECT_THAT(service().audioFileFilter, HasSubstr(L"*.wav"));
}

TEST_F(InputServiceTest, TheHooksOfTheProgramReachTheService) {
    const std::wstring wav = write("h.wav", smallWave());
    Edit::MediaInformation info;
    // This asks through the view command hook and the next part through the effect lookup; both
    // must end at the same service.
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
    // The WAV is already cached from the audio request, and finding it there must not pass for a
    // video file.
    EXPECT_FALSE(Effect::InputFileLookup::current()->findInputFile(wav, 1, facts));
}

TEST_F(InputServiceTest, CompressedMediaOpenAndPlayThroughTheInstalledReaders) {
    // B-frame video without an index: every frame shows its own picture, in order and after a jump.
    const std::wstring movie =
        write("movie.avi", Fixture::avi(Fixture::reordered({"mpeg4", "XVID"}), Fixture::AviIndex::None));
    const std::shared_ptr<InputFile> video = service().getInputFile(movie, 1);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->plugin->name, L"AVI/AVI2 File Reader");
    // Reads forward, jumps ahead to 27, goes back from 29 to 9 and ahead again. B-frames are
    // stored in another order than they are shown, so a wrong seek would give a neighbouring
    // picture.
    for (int f : {0, 1, 2, 3, 27, 28, 29, 9, 14}) EXPECT_EQ(Fixture::shownFrame(video->readVideo(f)), f) << f;

    // 5.1 AC-3 in an AVI plays as stereo.
    Platform::Codec::EncodedAudio ac3;
    ASSERT_TRUE(Platform::Codec::encodeAudio("ac3", 0x2000, 6, 48000, Fixture::tones(48000, 6), ac3));
    Fixture::AviStreams surround;
    // A single 2 × 2 frame of 16 bytes, there to give the AVI a video stream beside the sound
    // under test.
    surround.videoFormat = Fixture::bitmapHeader(2, 2, 32, 0);
    surround.frames = {std::string(16, '\0')};
    surround.audioFormat.assign(ac3.waveFormat.begin(), ac3.waveFormat.end());
    // The four bytes at offset 8 of the wave format are the average bytes per second. With a
    // sample size of 1 the stream length counts bytes, so length divided by rate gives seconds.
    surround.audioRate = Fixture::formatField(ac3.waveFormat, 8, 4);
    surround.audioSampleSize = 1;
    surround.audioLength = std::uint32_t(ac3.data.size());
    surround.audioChunks = {std::string(ac3.data.begin(), ac3.data.end())};
    const std::shared_ptr<InputFile> sound =
        service().getInputFile(write("surround.avi", Fixture::avi(surround, Fixture::AviIndex::RelativeIdx1)), 2);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, 2u);
    const auto block = sound->readAudio(0);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->channels, 2u);
    float loudest = 0;
    // Scans the second channel, since a mix that filled just the first would still report two
    // channels.
    for (std::uint32_t i = 0; i < block->samples; ++i) loudest = std::max(loudest, std::abs(block->getChannel(1)[i]));
    EXPECT_GT(loudest, 0.05f);

    // An ADPCM WAV read from its fourth second first gives what reading in order gives.
    Platform::Codec::EncodedAudio adpcm;
    ASSERT_TRUE(Platform::Codec::encodeAudio("adpcm_ima_wav", 0x0011, 1, 8000, Fixture::tones(8000 * 5, 1), adpcm));
    const std::string wave = Fixture::wave(std::string(adpcm.waveFormat.begin(), adpcm.waveFormat.end()),
                                           std::string(adpcm.data.begin(), adpcm.data.end()));
    // The same bytes go under two names. One path would return the one cached file, and the
    // ordered reads would share its decoder with the jump.
    const std::shared_ptr<InputFile> jumps = service().getInputFile(write("jumps.wav", wave), 2);
    const std::shared_ptr<InputFile> inOrder = service().getInputFile(write("inorder.wav", wave), 2);
    ASSERT_TRUE(jumps);
    ASSERT_TRUE(inOrder);
    const auto third = jumps->readAudio(3);
    std::shared_ptr<Media::AudioBlockBuffer> expected;
    // Each block replaces the one before, so that block 3 remains, decoded after blocks 0 to 2.
    for (std::uint32_t b = 0; b <= 3; ++b) expected = inOrder->readAudio(b);
    ASSERT_TRUE(third);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(std::equal(third->getChannel(0), third->getChannel(0) + third->samples, expected->getChannel(0)));
}

// A stream nothing can decode says so, with what it holds and the file: a file left with the other stream
// opens with that one; a file left with none is refused.
TEST_F(InputServiceTest, AnAviStreamNothingDecodesIsNamedWithItsFile) {
    Fixture::AviStreams unknownVideo;
    unknownVideo.handler = Fixture::fcc("ZZZZ");
    unknownVideo.compressed = true;
    unknownVideo.videoFormat = Fixture::bitmapHeader(4, 3, 24, Fixture::fcc("ZZZZ"));
    unknownVideo.frames.assign(3, std::string(40, 'x'));
    // Copied before the sound is added, so the first set stays without audio and its file has
    // nothing left to open.
    Fixture::AviStreams unknownWithSound = unknownVideo;
    Fixture::addSilentSecond(unknownWithSound);
    Fixture::AviStreams unknownSound;
    unknownSound.videoFormat = Fixture::bitmapHeader(2, 2, 32, 0);
    unknownSound.frames = {std::string(16, '\0')};
    Fixture::addSilentSecond(unknownSound);
    // Set after the helper has filled in the sound, so that this unknown tag is the one written to
    // the file.
    unknownSound.audioFormat = Fixture::waveFormat(0x7777, 1, 8000, 16);
    // 8-bit video with compression 0. A code of zero has no letters to show, so the message prints
    // it as a number.
    Fixture::AviStreams paletted;
    paletted.videoFormat = Fixture::bitmapHeader(4, 2, 8, 0);
    paletted.frames = {std::string(8, '\1')};
    const struct {
        const char* name;
        const Fixture::AviStreams& streams;
        std::uint32_t kind;
        bool opens;
        const char* message;
    } cases[] = {
        {"zzzz.avi", unknownVideo, 1, false, "the video stream can not be decoded. codec=ZZZZ bits=24 ["},
        {"zzzz-sound.avi", unknownWithSound, 2, true, "the video stream can not be decoded. codec=ZZZZ bits=24 ["},
        {"tag7777.avi", unknownSound, 1, true, "the audio stream can not be decoded. format=0x7777 bits=16 ["},
        {"paletted.avi", paletted, 1, false, "the video stream can not be decoded. codec=0x00000000 bits=8 ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capture.clear();
        const std::wstring path = write(c.name, Fixture::avi(c.streams, Fixture::AviIndex::RelativeIdx1));
        EXPECT_EQ(bool(service().getInputFile(path, c.kind)), c.opens);
        // The table's text ends with the opening bracket; path and closing bracket complete it,
        // and the whole line is compared.
        const std::string expected = c.message + System::wideToUtf8(path) + "]";
        const std::vector<::Test::LogEntry> warnings = capture.ofType("WARN");
        // Exactly one: a stream that fails must be reported, but not again for the same open.
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [&](const ::Test::LogEntry& line) {
                                    return line.place == "Plugin::AviFileInput::open" && line.message == expected;
                                }),
                  1);
    }
}

// A file without the asked kind is refused with the kind it lacks, naming the file as it is (a "%s" in
// the name is no format); once the file is cached, asking for the missing kind is refused without a line.
TEST_F(InputServiceTest, AFileWithoutTheAskedKindIsRefused) {
    Fixture::AviStreams silent;
    silent.videoFormat = Fixture::bitmapHeader(2, 2, 32, 0);
    // Three frames make it a movie, which the cache keeps. The second half of the test needs that,
    // as a still would be opened anew.
    silent.frames.assign(3, std::string(16, '\0'));
    Fixture::AviStreams soundOnly;  // the video stream cannot be decoded, the sound can
    soundOnly.handler = Fixture::fcc("ZZZZ");
    soundOnly.compressed = true;
    soundOnly.videoFormat = Fixture::bitmapHeader(4, 3, 24, Fixture::fcc("ZZZZ"));
    soundOnly.frames.assign(3, std::string(40, 'x'));
    Fixture::addSilentSecond(soundOnly);
    const struct {
        const char* name;
        const Fixture::AviStreams& streams;
        std::uint32_t asked, has;
        const char* message;
    } cases[] = {
        {"silent %s%n.avi", silent, 2, 1, "file is no audio."},
        {"mute %d.AVI", soundOnly, 1, 2, "file is no video."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = write(c.name, Fixture::avi(c.streams, Fixture::AviIndex::RelativeIdx1));
        capture.clear();
        EXPECT_FALSE(service().getInputFile(path, c.asked));
        const std::vector<::Test::LogEntry> errors = capture.ofType("ERROR");
        ASSERT_FALSE(errors.empty());
        // Compared in full, so a path used as a format string would show: the %s and %n in the
        // name have to come out unchanged.
        EXPECT_EQ(errors.back().message,
                  std::string(c.message) + " in Plugin::InputService::openFile() [" + System::wideToUtf8(path) + "]");
        const std::shared_ptr<InputFile> file = service().getInputFile(path, c.has);
        ASSERT_TRUE(file);
        capture.clear();
        EXPECT_FALSE(service().getInputFile(path, c.asked));
        // No line of whatever type, unlike the first refusal, which went through the open and
        // logged an error.
        EXPECT_TRUE(capture.entries().empty());
        // The refused request has neither dropped the cached file nor replaced it.
        EXPECT_EQ(service().getInputFile(path, c.has), file);
    }
}

}  // namespace

// Each reader an extension's list takes is logged under its kind, and an open names its file and track.
TEST_F(InputServiceTest, TheListsAndEveryOpenAreLogged) {
    capture.clear();
    // Rebuilding writes the list lines again. Those from the start of the service were cleared
    // above, so the matches below come from this call.
    service().updateExtTypeList();
    const auto logged = [&](const std::string& message, const std::string& place) {
        for (const auto& line : capture.ofType("INFO"))
            if (line.message == message && line.place == place) return true;
        return false;
    };
    constexpr const char* lists = "Plugin::InputService::updateExtTypeList";
    EXPECT_TRUE(logged("[Video] avi -> [AVI/AVI2 File Reader]", lists));
    EXPECT_TRUE(logged("[Audio] avi -> [AVI/AVI2 File Reader]", lists));
    EXPECT_TRUE(logged("[Audio] wav -> [Wave File Reader]", lists));
    EXPECT_TRUE(logged("[Image] png -> [WIC image file reader]", lists));
    EXPECT_FALSE(logged("[Video] wav -> [Wave File Reader]", lists));
    const std::wstring wav = write("q.wav", smallWave());
    capture.clear();
    // The path goes in with its :3 prefix, and the log shows it without, with the track behind the
    // bracket.
    EXPECT_TRUE(service().getInputFile(L":3" + wav, 2));
    EXPECT_TRUE(logged("open media file [" + System::wideToUtf8(wav) + "]:3", "Plugin::InputService::openFile"));
}
