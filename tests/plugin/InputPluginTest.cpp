#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "plugin/AviFileReader.h"
#include "plugin/ImageFileReader.h"
#include "plugin/InputPlugin.h"
#include "plugin/WaveFileReader.h"
#include "plugin/WindowsImageReader.h"
#include "support/LogCapture.h"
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
