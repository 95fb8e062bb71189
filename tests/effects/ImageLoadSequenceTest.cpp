// 画像ファイル with 連番ファイル on a folder of numbered files with a gap: the scan from the chosen file's
// number, the object fitted to the files, the file each frame shows (the nearest lower one in the gap),
// the scan again after an undo, numbers beyond the 32-bit range, and the image the input loads through the
// image cache.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditSection.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effects/ImageLoad.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ShaderSetFixture.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "support/TempDir.h"
#include "system/IniFile.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

struct Section : Edit::EditSection {
    explicit Section(std::shared_ptr<Edit::Scene> s) : EditSection(std::move(s), nullptr) {}
};

// A still image of one pixel whose red byte is the number in the file's name.
class NumberImage : public Cache::MediaFile {
public:
    explicit NumberImage(int value) : value_(value) {}
    std::shared_ptr<Media::ImageBuffer> readVideo(std::int32_t) override {
        auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 1, 1);
        const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(value_), 0, 0, 255};
        std::memcpy(image->data(), rgba, 4);
        return image;
    }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(std::uint32_t) override { return nullptr; }
    std::int32_t timeToFrame(double) override { return 0; }

private:
    int value_;
};

class ImageLoadSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // img_0100.png is missing; IMG_0100.png and img_a100.png are listed by the pattern but are not
        // names of the sequence.
        for (const char* name : {"img_0098.png", "img_0099.png", "img_0101.png", "img_0102.png", "IMG_0100.png",
                                 "img_a100.png", "img_0097.png"})
            dir.write(name, "x");
        scene->updateLayerLanes();
    }

    std::wstring path(const char* name) const { return System::utf8ToWide(dir.file(name).string()); }

    // An object of 画像ファイル with the numbered files of `chosen`, fitted as the setting window does when
    // 連番ファイル is checked.
    std::shared_ptr<Effect::ImageLoad> numbered(const char* chosen) {
        object = scene->createEmptyObject(0, 0, 40);
        auto input = std::make_shared<Effect::ImageLoad>();
        object->effects.push_back(input);
        scene->updateLayerLanes();
        input->file.setPath(path(chosen));
        input->sequence.value = 1;
        Effect::ItemCommandRequest r;
        r.kind = Effect::ItemCommandRequest::ItemChanged;
        r.section = &section;
        r.object = object;
        r.effect = input;
        r.item = &input->sequence;
        EXPECT_TRUE(input->itemCommand(r));
        return input;
    }

    Render::RenderSection at(std::int32_t frame) {
        Render::RenderSection s;
        s.scene = scene.get();
        s.frame = frame;
        s.time = frame;
        s.setCurrentObject(object);
        return s;
    }

    ::Test::TempDir dir;
    std::shared_ptr<Edit::Scene> scene = std::make_shared<Edit::Scene>(0, 0);
    Section section{scene};
    std::shared_ptr<Edit::Object> object;
};

TEST_F(ImageLoadSequenceTest, NumbersFromTheChosenFileAndTheGapShowsTheLowerFile) {
    auto input = numbered("img_0098.png");
    const std::map<std::int32_t, std::wstring> expected = {
        {98, L"0098"}, {99, L"0099"}, {101, L"0101"}, {102, L"0102"}};
    EXPECT_EQ(input->numberedFiles(), expected);
    ASSERT_TRUE(input->updateSourceInfo(scene.get()));
    EXPECT_EQ(input->sourceFacts(scene.get()).firstNumber, 98);
    EXPECT_EQ(input->sourceFacts(scene.get()).lastNumber, 102);
    EXPECT_EQ(object->end - object->start + 1, 5) << "98 to 102: five frames";
    EXPECT_EQ(input->number.pointValue(0), 98);
    EXPECT_EQ(input->number.pointValue(1), 102);
    const std::vector<const char*> shown = {"img_0098.png", "img_0099.png", "img_0099.png", "img_0101.png",
                                            "img_0102.png"};
    for (std::int32_t f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(input->currentFile(at(f)), path(shown[std::size_t(f)]));
    }
}

TEST_F(ImageLoadSequenceTest, LowerNumbersThanTheChosenFileAreLeftOut) {
    auto input = numbered("img_0101.png");
    ASSERT_TRUE(input->updateSourceInfo(scene.get()));
    EXPECT_EQ(input->sourceFacts(scene.get()).firstNumber, 101);
    EXPECT_EQ(input->sourceFacts(scene.get()).lastNumber, 102);
    EXPECT_EQ(input->numberedFiles().size(), 2u);
    EXPECT_EQ(object->end - object->start + 1, 2);
}

TEST_F(ImageLoadSequenceTest, WithoutNumberOrUncheckedItIsAStillImage) {
    dir.write("still.png", "x");
    auto input = numbered("img_0098.png");
    input->sequence.value = 0;
    input->updateItemVisibility();
    EXPECT_FALSE(input->updateSourceInfo(scene.get()));
    EXPECT_EQ(input->currentFile(at(3)), path("img_0098.png"));
    EXPECT_FALSE(input->number.hasControl);
    EXPECT_FALSE(input->speed.hasControl);
    EXPECT_FALSE(input->loop.hasControl);

    input->sequence.value = 1;
    input->file.setPath(path("still.png"));
    input->changed = 1;
    EXPECT_FALSE(input->updateSourceInfo(scene.get())) << "a name without a number has no numbered files";
}

// An undo writes another file back into the item and flags the effect: the files are scanned again for it.
// Without the flag the scan is kept.
TEST_F(ImageLoadSequenceTest, UndoneFileIsScannedAgain) {
    auto input = numbered("img_0098.png");
    ASSERT_TRUE(input->updateSourceInfo(scene.get()));
    input->file.setPath(path("img_0101.png"));
    ASSERT_TRUE(input->updateSourceInfo(scene.get()));
    EXPECT_EQ(input->sourceFacts(scene.get()).firstNumber, 98) << "no undo: the scan stays";
    input->changed = 1;
    ASSERT_TRUE(input->updateSourceInfo(scene.get()));
    EXPECT_EQ(input->sourceFacts(scene.get()).firstNumber, 101);
    EXPECT_EQ(input->changed, 0);
}

// A preset writes another file without a change notice: the files of that path are the ones shown.
TEST_F(ImageLoadSequenceTest, FileWrittenByAPresetIsScannedAgain) {
    auto input = numbered("img_0098.png");
    ASSERT_TRUE(input->updateSourceInfo(scene.get()));
    System::IniFile preset;
    preset.loadMemory("[Effect.0]\neffect.name=画像ファイル\nファイル=" + System::wideToUtf8(path("img_0101.png")) +
                      "\n連番ファイル=1\n");
    input->loadIniSectionParameter(preset.getIndexedSection("Effect", 0));
    ASSERT_TRUE(input->updateSourceInfo(scene.get()));
    EXPECT_EQ(input->sourceFacts(scene.get()).firstNumber, 101);
    EXPECT_EQ(input->currentFile(at(0)), path("img_0101.png"));
}

// The number is the run of digits before the last dot, whatever dots the name holds before it; a path of
// any length, as a project or preset may hold, is split without running out of stack.
TEST_F(ImageLoadSequenceTest, TheNumberEndsAtTheLastDotOfAPathOfAnyLength) {
    for (const char* name : {"take.2_0010.png", "take.2_0011.png", "take.2_0012.jpg"}) dir.write(name, "x");
    auto input = numbered("take.2_0010.png");
    EXPECT_EQ(input->numberedFiles(), (std::map<std::int32_t, std::wstring>{{10, L"0010"}, {11, L"0011"}}));

    const std::wstring longPath = path("") + std::wstring(1000000, L'a') + L"0098.png";
    System::IniFile preset;
    preset.loadMemory("[Effect.0]\neffect.name=画像ファイル\nファイル=" + System::wideToUtf8(longPath) +
                      "\n連番ファイル=1\n");
    input->loadIniSectionParameter(preset.getIndexedSection("Effect", 0));
    ASSERT_EQ(input->file.path(), longPath);
    EXPECT_FALSE(input->updateSourceInfo(scene.get())) << "no such files";
    EXPECT_TRUE(input->numberedFiles().empty());
    EXPECT_EQ(input->currentFile(at(0)), longPath);
}

// A number beyond the signed 32-bit range, in the chosen file or in any file of its sequence, leaves no
// numbered files; the largest number that fits is a sequence of one file.
TEST_F(ImageLoadSequenceTest, ANumberBeyondThe32BitRangeLeavesNoNumberedFiles) {
    for (const char* name : {"big_0001.png", "big_99999999999.png", "huge_2147483648.png", "edge_2147483647.png"})
        dir.write(name, "x");
    object = scene->createEmptyObject(0, 0, 40);
    auto input = std::make_shared<Effect::ImageLoad>();
    object->effects.push_back(input);
    input->sequence.value = 1;
    for (const char* chosen : {"big_0001.png", "huge_2147483648.png"}) {
        SCOPED_TRACE(chosen);
        input->file.setPath(path(chosen));
        input->changed = 1;
        EXPECT_FALSE(input->updateSourceInfo(scene.get()));
        EXPECT_TRUE(input->numberedFiles().empty());
        EXPECT_EQ(input->currentFile(at(0)), path(chosen));
    }
    input->file.setPath(path("edge_2147483647.png"));
    input->changed = 1;
    ASSERT_TRUE(input->updateSourceInfo(scene.get()));
    const Effect::SourceFacts facts = input->sourceFacts(scene.get());
    EXPECT_EQ(facts.firstNumber, INT32_MAX);
    EXPECT_EQ(facts.lastNumber, INT32_MAX);
    EXPECT_NEAR(facts.duration * facts.frameRate, 1.0, 1e-9);
    EXPECT_EQ(input->currentFile(at(0)), path("edge_2147483647.png"));
}

// The image of the frame that falls into the gap is file 99's, loaded through the program's image cache.
TEST_F(ImageLoadSequenceTest, InputLoadsTheImageOfTheFrameThroughTheCache) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    ShaderTest::shaders();  // the conversion to the working format draws with them
    System::Singleton<Cache::CacheService> caches;
    Cache::CacheHooks::instance().setOpenFile([](const std::wstring& name, std::uint32_t) {
        const std::size_t digits = name.rfind(L'_');
        return std::shared_ptr<Cache::MediaFile>(std::make_shared<NumberImage>(std::stoi(name.substr(digits + 1))));
    });
    auto input = numbered("img_0098.png");
    ASSERT_EQ(input->cacheService, Cache::CacheService::instance());
    for (const auto& [frame, value] : std::vector<std::pair<int, int>>{{0, 98}, {2, 99}, {4, 102}}) {
        SCOPED_TRACE(frame);
        Render::RenderSection s = at(frame);
        input->preInputVideo(s);
        std::unique_ptr<Media::ResourceBuffer> image;
        input->inputVideo(image, s);
        ASSERT_TRUE(image);
        const GpuTest::Image pixels = MediaTest::readImage(*image);
        ASSERT_EQ(pixels.width, 1u);
        EXPECT_NEAR(pixels.at(0, 0)[0], value / 255.0f, 1e-3f);
        EXPECT_NEAR(pixels.at(0, 0)[3], 1.0f, 1e-3f);
    }
    Cache::CacheHooks::instance().reset();
}

}  // namespace
