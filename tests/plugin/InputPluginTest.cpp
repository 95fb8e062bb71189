#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Fixtures.h"
#include "plugin/AviFileReader.h"
#include "plugin/ImageFileReader.h"
#include "plugin/InputPlugin.h"
#include "plugin/WaveFileReader.h"
#include "plugin/WindowsImageReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/IniFile.h"

namespace {

TEST(InputFile, TimeToFrame) {
    Plugin::InputFile file;
    file.rate = 25;
    file.scale = 1;
    file.frameCount = 100;
    const struct {
        double time;
        std::int32_t frame;
    } cases[] = {{0.0, 0},
                 {1.0, 25},
                 {10.0, 99},
                 {-1.0, 0},
                 {1.16, 29},
                 // Times a script may pass: no number, infinities and numbers beyond every integer.
                 {NAN, 0},
                 {INFINITY, 99},
                 {-INFINITY, 0},
                 {1e300, 99},
                 {-1e300, 0}};
    for (const auto& c : cases) EXPECT_EQ(file.timeToFrame(c.time), c.frame) << c.time;
    // A rational rate: 30000/1001 at 1 s is frame 29.
    file.rate = 30000;
    file.scale = 1001;
    EXPECT_EQ(file.timeToFrame(1.0), 29);
}

TEST(InputPlugin, ExtensionListsAndTheirEditedText) {
    Plugin::WindowsImageReader image;
    EXPECT_EQ(image.getExtList(), (std::vector<std::wstring>{L"png", L"jpg", L"bmp", L"gif"}));
    image.setExtText(L"png,jpg,bmp,gif");
    EXPECT_EQ(image.extText.value(), L"");
    image.setExtText(L"png,jpg");
    EXPECT_EQ(image.extText.value(), L"png,jpg");
    EXPECT_EQ(image.getExtList(), (std::vector<std::wstring>{L"png", L"jpg"}));
    // As typed: no case change, no trimming.
    image.setExtText(L"avi,MOV, x");
    EXPECT_EQ(image.getExtList(), (std::vector<std::wstring>{L"avi", L"MOV", L" x"}));
    image.setExtText(L"");
    EXPECT_EQ(image.extText.value(), L"");
    // Empty pieces are no extension (a reader claiming "" would take every file without one).
    image.setExtText(L"mp4,,mov,");
    EXPECT_EQ(image.extText.value(), L"mp4,mov");
    image.extText = L",mp4,,";  // as a hand-edited settings file may hold it
    EXPECT_EQ(image.getExtList(), (std::vector<std::wstring>{L"mp4"}));
    image.setExtText(L",,");
    EXPECT_EQ(image.extText.value(), L"");
    image.extText = L",";
    EXPECT_EQ(image.getExtList(), (std::vector<std::wstring>{L"png", L"jpg", L"bmp", L"gif"}));

    Plugin::ImageFileReader bmp;
    EXPECT_EQ(bmp.getExtList(), (std::vector<std::wstring>{L"bmp", L"tga"}));
    Plugin::WaveFileReader wav;
    EXPECT_EQ(wav.getExtList(), (std::vector<std::wstring>{L"wav"}));
}

TEST(InputPlugin, SettingsSectionAndDefaultPriority) {
    Plugin::WaveFileReader wav;
    wav.setupConfig(3);
    EXPECT_EQ(wav.sectionName, "Input.Wave File Reader");
    EXPECT_EQ(wav.priority.value(), 3);
    EXPECT_EQ(wav.flags, Plugin::InputPlugin::kAudio);
}

// The reader's settings in the settings file: saved values replace the defaults, a value that does not
// parse keeps the default, and what the reader holds at its end is written back.
TEST(InputPlugin, SettingsAreReadFromAndWrittenBackToTheSettingsFile) {
    System::Config::DocumentReference reference;
    System::IniFile& ini = reference.get();
    ini.loadMemory("[Input.Wave File Reader]\npriority=7\next=wav,bwf\n[Input.AVI/AVI2 File Reader]\npriority=x\n");
    {
        Plugin::WaveFileReader wav;
        wav.setupConfig(3);
        EXPECT_EQ(wav.priority.value(), 7);
        EXPECT_EQ(wav.getExtList(), (std::vector<std::wstring>{L"wav", L"bwf"}));
        Plugin::AviFileReader avi;
        avi.setupConfig(2);
        EXPECT_EQ(avi.priority.value(), 2);
        EXPECT_EQ(avi.getExtList(), (std::vector<std::wstring>{L"avi"}));
        wav.priority = 0;
        wav.setExtText(L"wav");
        avi.setExtText(L"avi,mov");
    }
    const auto stored = [&ini](const char* section, const char* key) {
        return ini.getSection(section).findValue(key).text.str();
    };
    EXPECT_EQ(stored("Input.Wave File Reader", "priority"), "0");
    EXPECT_EQ(stored("Input.Wave File Reader", "ext"), "");
    EXPECT_EQ(stored("Input.AVI/AVI2 File Reader", "priority"), "2");
    EXPECT_EQ(stored("Input.AVI/AVI2 File Reader", "ext"), "avi,mov");
}

TEST(InputPlugin, BaseOperationsThrowNotImplement) {
    ::Test::LogCapture capture;
    Plugin::WaveFileReader wav;
    EXPECT_THROW(wav.showSetting(nullptr), std::exception);
    EXPECT_THROW(wav.fileDrop(L"x.wav", 0, 0), std::exception);
    Plugin::InputFile file;
    EXPECT_THROW(file.readVideo(0), std::exception);
    EXPECT_THROW(file.readAudio(0), std::exception);
    ASSERT_EQ(capture.count("ERROR"), 4u);
    EXPECT_THAT(capture.ofType("ERROR")[0].message,
                testing::HasSubstr("not implement. in Plugin::InputPlugin::showSetting()"));
}

}  // namespace

namespace {

// What every built-in reader promises its callers, through files the readers really open.
class ReaderContract : public testing::Test {
protected:
    std::wstring write(const std::string& name, const std::string& bytes) { return dir.write(name, bytes).wstring(); }
    ::Test::TempDir dir;
    ::Test::LogCapture capture;
};

// The last block is a whole second whose tail is silent, whatever the sample layout and however the
// second's byte size falls against the buffer's 32-byte steps.
TEST_F(ReaderContract, TheBlockWithTheLastSamplesIsAFullSecondWithASilentTail) {
    const struct {
        std::uint32_t tag, bits, channels, rate;
    } cases[] = {{1, 16, 2, 48000}, {1, 24, 1, 44101}, {1, 24, 2, 8001}, {3, 32, 2, 22051}};
    Plugin::WaveFileReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.bits << " " << c.channels << " " << c.rate);
        // One and a half seconds; every sample holds a non-zero value.
        const std::uint32_t samples = c.rate + c.rate / 2;
        std::string data;
        for (std::uint32_t n = 0; n < samples * c.channels; ++n) {
            if (c.tag == 3) {
                const float v = 0.25f;
                std::uint32_t bits;
                std::memcpy(&bits, &v, 4);
                Fixture::put32(data, bits);
            } else if (c.bits == 24) {
                data += {char(0), char(0), char(0x20)};
            } else {
                Fixture::put16(data, 0x2000);
            }
        }
        const auto file =
            reader.open(write("a.wav", Fixture::wave(Fixture::waveFormat(c.tag, c.channels, c.rate, c.bits), data)), 0);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->audioSampleCount, std::int64_t(samples));
        // Block 0 first, so that the second block reuses a buffer that held sound.
        ASSERT_TRUE(file->readAudio(0));
        const auto last = file->readAudio(1);
        ASSERT_TRUE(last);
        ASSERT_EQ(last->samples, c.rate);
        // Integer mono comes out as two equal channels.
        ASSERT_EQ(last->channels, c.tag == 1 && c.channels == 1 ? 2u : c.channels);
        for (std::uint32_t ch = 0; ch < last->channels; ++ch)
            for (std::uint32_t i = 0; i < c.rate; ++i) {
                const float expected = i < c.rate / 2 ? 0.25f : 0.0f;
                ASSERT_FLOAT_EQ(last->getChannel(ch)[i], expected) << ch << " " << i;
            }
    }
}

// The operations a reader or file does not provide throw "not implement." with the base's place.
TEST_F(ReaderContract, WhatAReaderDoesNotProvideThrowsNotImplement) {
    Plugin::AviFileReader avi;
    Plugin::WaveFileReader wav;
    Plugin::ImageFileReader bmp;
    const auto sound =
        wav.open(write("a.wav", Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(400, '\1'))), 0);
    const auto still = bmp.open(write("a.bmp", Fixture::bmp(2, 2, 24)), 0);
    ASSERT_TRUE(sound);
    ASSERT_TRUE(still);
    EXPECT_THROW(avi.showSetting(nullptr), std::exception);
    EXPECT_THROW(bmp.fileDrop(L"x.bmp", 1, 2), std::exception);
    EXPECT_THROW(sound->readVideo(0), std::exception);
    EXPECT_THROW(still->readAudio(0), std::exception);
    const auto errors = capture.ofType("ERROR");
    ASSERT_EQ(errors.size(), 4u);
    const char* places[] = {"Plugin::InputPlugin::showSetting", "Plugin::InputPlugin::fileDrop",
                            "Plugin::InputFile::readVideo", "Plugin::InputFile::readAudio"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_THAT(errors[i].message, testing::HasSubstr(std::string("not implement. in ") + places[i] + "()"));
}

// Every image is the caller's own: changing one leaves the next read untouched.
TEST_F(ReaderContract, EveryReadGivesANewImage) {
    Plugin::ImageFileReader bmp;
    const auto still = bmp.open(write("a.bmp", Fixture::bmp(2, 2, 32)), 0);
    ASSERT_TRUE(still);
    const auto first = still->readVideo(0);
    ASSERT_TRUE(first);
    first->row(0)[0] = 0xEE;
    const auto second = still->readVideo(5);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->row(0)[0], 0);
}

}  // namespace

namespace {

// A read that fails after the open (the file was cut short meanwhile) reaches the caller as an exception,
// so that the caches can tell it from silence or an empty frame.
TEST_F(ReaderContract, AReadThatFailsAfterTheOpenIsThrownToTheCaller) {
    Plugin::WaveFileReader wav;
    const std::string wave = Fixture::wave(Fixture::waveFormat(1, 2, 8000, 16), std::string(64000, '\1'));
    const auto sound = wav.open(write("cut.wav", wave), 0);
    ASSERT_TRUE(sound);
    write("cut.wav", wave.substr(0, 100));
    EXPECT_THROW(sound->readAudio(1), std::exception);
}

}  // namespace
