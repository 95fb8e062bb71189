// The export run through the output service with the real render service: an AVI read back with our reader
// and walked chunk by chunk, a numbered sequence, a writer that fails mid-run, and the progress text.

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../effects/DrawingFixture.h"
#include "media/ImageService.h"
#include "plugin/AviFileReader.h"
#include "plugin/AviFileSave.h"
#include "plugin/ImageFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/File.h"
#include "system/Utf8.h"

namespace {

using namespace DrawTest;

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::string code(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

class ExportTest : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        service = std::make_unique<Plugin::OutputService>(render.get());
        service->ui.postEnd = {};
        service->ui.showError = {};
        addObject(0, checker(kWidth, kHeight));
        scene().length = 5;
    }
    void TearDown() override {
        service.reset();
        Drawing::TearDown();
    }
    // Runs the export to its end as the main thread would on event command 12.
    void run(std::shared_ptr<Plugin::OutputFile> file) {
        ASSERT_TRUE(service->startRun(std::move(file)));
        service->flushWorker();
        service->outputFileEnd();
    }
    ::Test::TempDir dirGuard;
    struct Dir {
        const ::Test::TempDir& d;
        std::wstring path() const { return d.path().wstring(); }
    } dir{dirGuard};
    std::unique_ptr<Plugin::OutputService> service;
};

TEST_F(ExportTest, AviHoldsEveryFrameInAlignedChunks) {
    const std::wstring path = dir.path() + L"/out.avi";
    scene().outputAudio = 0;
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGBA32bit", L"PCM16bit"));
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    ASSERT_GT(bytes.size(), 2048u);
    EXPECT_EQ(code(bytes, 0), "RIFF");
    EXPECT_EQ(code(bytes, 8), "AVI ");
    EXPECT_EQ(u32(bytes, 4) + 8, bytes.size());
    // avih: 33333 µs a frame, flags, the frame count and one stream.
    EXPECT_EQ(code(bytes, 24), "avih");
    EXPECT_EQ(u32(bytes, 32), 33333u);
    EXPECT_EQ(u32(bytes, 32 + 12), 0x810u);
    EXPECT_EQ(u32(bytes, 32 + 16), 6u);
    EXPECT_EQ(u32(bytes, 32 + 24), 1u);
    // The movi data start on a 2,048-byte boundary.
    std::size_t movi = 0;
    for (std::size_t at = 12; at + 12 < bytes.size(); ++at)
        if (code(bytes, at) == "LIST" && code(bytes, at + 8) == "movi") {
            movi = at + 8;
            break;
        }
    ASSERT_NE(movi, 0u);
    EXPECT_EQ((movi + 4) % 2048, 0u);
    EXPECT_EQ(code(bytes, movi + 4), "00db");

    // Our reader opens it and gives back the rendered frames.
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    EXPECT_EQ(input.videoIndex.size(), 6u);
    std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, kWidth);
    EXPECT_EQ(frame->height, kHeight);
}

// A 24-bit AVI holds the rendered pixels: its frames go through the read-back thread's CPU conversion
// (the table the conversion pass gives), and come back from our reader as the checker was drawn.
TEST_F(ExportTest, A24BitAviHoldsTheRenderedPixels) {
    const std::wstring path = dir.path() + L"/rgb24.avi";
    scene().outputAudio = 0;
    const std::uint64_t before = service->frameReadBack().convertedWithoutPass();
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    EXPECT_EQ(service->frameReadBack().convertedWithoutPass(), before + 6);  // frames 0 to 5
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    const std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(2);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Media::ImageBuffer::bytesPerPixel(frame->format), 4u);
    ASSERT_EQ(frame->width, kWidth);
    ASSERT_EQ(frame->height, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // Blue first: white, or (0, 0, 0.5) with 0.5 × 255 rounded to even.
            const std::uint8_t* p = frame->row(y) + x * 4;
            const bool white = (x + y) % 2;
            ASSERT_EQ(p[0], white ? 255 : 128) << x << ", " << y;
            ASSERT_EQ(p[1], white ? 255 : 0) << x << ", " << y;
            ASSERT_EQ(p[2], white ? 255 : 0) << x << ", " << y;
        }
}

TEST_F(ExportTest, AviSwitchesToPiecesPastTheThreshold) {
    const std::wstring path = dir.path() + L"/big.avi";
    const std::uint64_t saved = Plugin::AviFileSaveFile::pieceThreshold;
    Plugin::AviFileSaveFile::pieceThreshold = 3 * kWidth * kHeight * 4;
    service->audioRenderer = [](std::uint32_t, std::int32_t) {
        auto audio = std::make_unique<Media::AudioBuffer>();
        audio->allocate(1600, 2);
        std::memset(audio->left.data(), 0, 1600 * 4);
        std::memset(audio->right.data(), 0, 1600 * 4);
        return audio;
    };
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGBA32bit", L"PCM16bit"));
    Plugin::AviFileSaveFile::pieceThreshold = saved;
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("AVIX"), std::string::npos);
    EXPECT_NE(text.find("indx"), std::string::npos);
    EXPECT_NE(text.find("odml"), std::string::npos);
    EXPECT_NE(text.find("ix00"), std::string::npos);
    EXPECT_NE(text.find("ix01"), std::string::npos);
    EXPECT_EQ(text.find("idx1"), text.rfind("idx1"));
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    EXPECT_EQ(input.videoIndex.size(), 6u);
}

TEST_F(ExportTest, SequenceNamesAndOverwriteQuestion) {
    const std::wstring path = dir.path() + L"/img.png";
    auto first = std::make_shared<Plugin::SequentialFileSaveFile>(path, scene(), service.get(), true, 90);
    ASSERT_TRUE(first->prepareFileNames());
    EXPECT_EQ(first->digits, 1);
    run(first);
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(System::File::exists(dir.path() + L"/img" + std::to_wstring(i) + L".png"));

    int asked = 0;
    Plugin::SequentialFileSave::confirmOverwrite = [&](const std::wstring&) { return ++asked == 2; };
    auto again = std::make_shared<Plugin::SequentialFileSaveFile>(path, scene(), service.get(), true, 90);
    EXPECT_FALSE(again->prepareFileNames());
    EXPECT_TRUE(again->prepareFileNames());
    EXPECT_EQ(asked, 2);

    scene().length = 9;
    auto ten =
        std::make_shared<Plugin::SequentialFileSaveFile>(dir.path() + L"/t.jpg", scene(), service.get(), true, 90);
    ASSERT_TRUE(ten->prepareFileNames());
    EXPECT_EQ(ten->fileName(9), dir.path() + L"/t09.jpg");
    std::wstring refused;
    const auto savedRefusal = Plugin::SequentialFileSave::refuseExtension;
    Plugin::SequentialFileSave::refuseExtension = [&](const std::wstring& text) { refused = text; };
    auto jpeg =
        std::make_shared<Plugin::SequentialFileSaveFile>(dir.path() + L"/t.jpeg", scene(), service.get(), true, 90);
    EXPECT_FALSE(jpeg->prepareFileNames());
    Plugin::SequentialFileSave::refuseExtension = savedRefusal;
    EXPECT_EQ(refused, L"対応していないファイル拡張子です");
}

// A writer that fails after two frames: the run is reported as failed, never as complete.
class FailingRun : public Plugin::OutputFile {
public:
    using OutputFile::OutputFile;
    bool save() override {
        for (int i = 0; i < frameCount; ++i) {
            if (i == 2) throw std::runtime_error("disk full");
            if (!getVideoImage(startFrame + i, Media::ImageFormat::kBGRA, true)) return false;
        }
        return true;
    }
};

// A writer that fails with something that is no exception of the standard kind.
class StrangelyFailingRun : public Plugin::OutputFile {
public:
    using OutputFile::OutputFile;
    bool save() override { throw 42; }
};

TEST_F(ExportTest, FailedAndCancelledRunsAreNotComplete) {
    bool balloon = false;
    service->ui.showBalloon = [&](const std::wstring&) { balloon = true; };
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    run(std::make_shared<FailingRun>(L"x", scene(), Plugin::OutputPlugin::kVideo, service.get()));
    EXPECT_FALSE(service->lastResult().finished);
    EXPECT_EQ(service->lastResult().error, "disk full");
    EXPECT_FALSE(balloon);
    // A failure of no known kind gets the same box; each names the file.
    run(std::make_shared<StrangelyFailingRun>(L"x", scene(), Plugin::OutputPlugin::kVideo, service.get()));
    EXPECT_FALSE(service->lastResult().finished);
    EXPECT_EQ(service->lastResult().error, "unknown error.");
    EXPECT_EQ(shown, (std::vector<std::string>{"disk full\n\nx", "unknown error.\n\nx"}));
    service->ui.showError = {};

    // A failed AVI leaves the file that was there.
    const std::wstring path = dir.path() + L"/keep.avi";
    { std::ofstream(System::wideToUtf8(path)) << "old"; }
    const std::uint64_t saved = Plugin::AviFileSaveFile::pieceThreshold;
    // The first frame crosses the threshold; every piece change after the first 99 fails.
    Plugin::AviFileSaveFile::pieceThreshold = 1;
    scene().length = 120;
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    Plugin::AviFileSaveFile::pieceThreshold = saved;
    EXPECT_EQ(service->lastResult().error.rfind("exceeded super index entry max.", 0), 0u)
        << service->lastResult().error;
    EXPECT_FALSE(balloon);
    EXPECT_EQ(readAll(System::wideToUtf8(path)).size(), 3u);
}

// A frame the renderer drops (its scene deleted before the request ran) ends with no image, rather than
// leaving the export waiting for a read-back that never comes; a frame of a scene that exists is rendered
// and read back on the read-back thread.
TEST_F(ExportTest, AFrameTheRendererDropsEndsWithNoImage) {
    struct PullRun : Plugin::OutputFile {
        using OutputFile::OutputFile;
        bool save() override { return true; }
    };
    PullRun run(L"x", scene(), Plugin::OutputPlugin::kVideo, service.get());
    run.setVideoPreloadCount(2);
    const std::uint32_t existing = run.sceneId;
    run.sceneId = existing + 1000;
    EXPECT_FALSE(run.getVideoImage(0, Media::ImageFormat::kBGRA, true));
    run.sceneId = existing;
    const std::uint64_t before = service->frameReadBack().convertedHere();
    const std::shared_ptr<Media::ImageBuffer> image = run.getVideoImage(1, Media::ImageFormat::kBGRA, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, kWidth);
    EXPECT_EQ(image->height, kHeight);
    EXPECT_GT(service->frameReadBack().convertedHere(), before);
}

// An AVI whose frames the renderer never delivers (its scene is gone) still holds every frame, stand-ins
// for the missing ones, and the log says so once for the run.
TEST_F(ExportTest, AviFramesThatNeverArriveAreLoggedOnceAndStillCounted) {
    const std::wstring path = dir.path() + L"/missing.avi";
    scene().outputAudio = 0;
    auto avi = std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit");
    avi->sceneId += 1000;
    ::Test::LogCapture log;
    run(avi);
    ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    std::size_t warnings = 0;
    for (const ::Test::LogEntry& e : log.ofType("WARN"))
        warnings += e.place == "Plugin::AviFileSaveFile::writeFrame" && e.message.find("frame 0 ") == 0;
    EXPECT_EQ(warnings, 1u);
    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    ASSERT_GT(bytes.size(), 64u);
    EXPECT_EQ(u32(bytes, 32 + 16), 6u) << "every frame of the range is in the file";
}

// A cancelled AVI replaces the old file and is complete: closed piece, headers and index counting the
// frames written before the cancel, each of them readable.
TEST_F(ExportTest, CancelledAviKeepsTheFramesWritten) {
    const std::wstring path = dir.path() + L"/cancel.avi";
    { std::ofstream(System::wideToUtf8(path)) << "old"; }
    scene().length = 9;
    scene().outputAudio = 1;
    scene().audioRate = 48000;
    service->audioRenderer = [](std::uint32_t, std::int32_t) {
        auto audio = std::make_unique<Media::AudioBuffer>();
        audio->allocate(1600, 2);
        std::memset(audio->left.data(), 0, 1600 * 4);
        std::memset(audio->right.data(), 0, 1600 * 4);
        return audio;
    };
    auto file = std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit");
    // The cancel comes while frame 3 renders: the writer asks for it when it takes frame 1 (two frames
    // ahead), so frames 0 to 1, 0 to 2 or 0 to 3 are written.
    inputs.back()->onInput = [file, image = checker(kWidth, kHeight)](Render::RenderSection& section) {
        if (section.frame == 3) file->cancel = true;
        return MediaTest::makeBuffer(image);
    };
    run(file);
    EXPECT_TRUE(service->lastResult().cancelled);
    EXPECT_FALSE(service->lastResult().finished);

    const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
    ASSERT_GT(bytes.size(), 2048u);
    EXPECT_EQ(code(bytes, 0), "RIFF");
    EXPECT_EQ(u32(bytes, 4) + 8, bytes.size());
    const std::uint32_t frames = u32(bytes, 32 + 16);
    EXPECT_GE(frames, 2u);
    EXPECT_LE(frames, 4u);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("idx1"), std::string::npos);
    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    EXPECT_EQ(input.videoIndex.size(), frames);
    for (std::uint32_t f = 0; f < frames; ++f) {
        std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(static_cast<std::int32_t>(f));
        ASSERT_NE(frame, nullptr) << f;
        EXPECT_EQ(frame->width, kWidth);
    }
}

// An AVI large enough that its writes cross many of the file's megabytes and several of the stretches
// handed to the disk during the run, with audio chunks in between: every frame our reader gives back is
// the frame the renderer gave the writer, byte for byte and in order (each frame has a colour of its own).
// A run cancelled midway leaves the same: a complete file of the frames so far, and nothing beside it.
TEST_F(ExportTest, ALargeAviReadsBackFrameForFrame) {
    constexpr std::uint32_t kBigWidth = 640, kBigHeight = 360;
    constexpr std::int32_t kFrames = 40, kCancelAt = 20;
    scene().width = kBigWidth;
    scene().height = kBigHeight;
    scene().length = kFrames - 1;
    scene().outputAudio = 1;
    scene().audioRate = 48000;
    service->audioRenderer = [](std::uint32_t, std::int32_t frame) {
        auto audio = std::make_unique<Media::AudioBuffer>();
        audio->allocate(1600, 2);
        const std::vector<float> samples(1600, float(frame) / 64);
        std::memcpy(audio->left.data(), samples.data(), 1600 * 4);
        std::memcpy(audio->right.data(), samples.data(), 1600 * 4);
        return audio;
    };
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "finished");
        const std::wstring path = dir.path() + (cancelled ? L"/cancelled.avi" : L"/finished.avi");
        auto file = std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGB24bit", L"PCM16bit");
        inputs.back()->onInput = [file, cancelled](Render::RenderSection& section) {
            if (cancelled && section.frame == kCancelAt) file->cancel = true;
            const float v = float(section.frame) / kFrames;
            return MediaTest::makeBuffer(uniform(kWidth, kHeight, Px{v, 1 - v, 0.25f, 1}));
        };
        run(file);
        ASSERT_EQ(service->lastResult().cancelled, cancelled);
        ASSERT_EQ(service->lastResult().finished, !cancelled) << service->lastResult().error;

        const std::vector<std::uint8_t> bytes = readAll(System::wideToUtf8(path));
        ASSERT_GT(bytes.size(), std::size_t{8} << 20);
        EXPECT_EQ(u32(bytes, 4) + 8, bytes.size());
        const std::uint32_t frames = u32(bytes, 32 + 16);
        if (cancelled) {
            // The cancel comes while frame 20 renders, which the writer asks for two frames ahead.
            EXPECT_GE(frames, 18u);
            EXPECT_LE(frames, 21u);
        } else {
            EXPECT_EQ(frames, std::uint32_t(kFrames));
        }
        Plugin::AviFileInput input;
        ASSERT_TRUE(input.open(path));
        ASSERT_EQ(input.videoIndex.size(), frames);
        EXPECT_EQ(input.audioIndex.size(), frames);

        // The renderer's frames as the writer takes them: 24-bit rows, bottom row first.
        struct PullRun : Plugin::OutputFile {
            using OutputFile::OutputFile;
            bool save() override { return true; }
        } pull(L"x", scene(), Plugin::OutputPlugin::kVideo, service.get());
        for (std::uint32_t f = 0; f < frames; ++f) {
            const std::shared_ptr<Media::ImageBuffer> expected =
                pull.getVideoImage(static_cast<std::int32_t>(f), Media::ImageFormat::kBGR24Dib, true);
            const std::shared_ptr<Media::ImageBuffer> frame = input.readVideo(static_cast<std::int32_t>(f));
            ASSERT_TRUE(expected && frame) << f;
            ASSERT_EQ(frame->width, kBigWidth);
            ASSERT_EQ(frame->height, kBigHeight);
            const std::uint32_t step = Media::ImageBuffer::bytesPerPixel(frame->format);
            for (std::uint32_t y = 0; y < kBigHeight; ++y) {
                const std::uint8_t* got = frame->row(y);
                const std::uint8_t* want = expected->row(kBigHeight - 1 - y);
                for (std::uint32_t x = 0; x < kBigWidth; ++x)
                    ASSERT_TRUE(std::memcmp(got + x * step, want + x * 3, 3) == 0)
                        << "frame " << f << " at " << x << ", " << y;
            }
        }
        // Nothing of the run is left beside the file.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dirGuard.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{std::filesystem::path(path).filename().string()});
        std::filesystem::remove(std::filesystem::path(path));
    }
}

// A full disk stops the export with the reason and the file's name in the box, as a failed write always did.
TEST_F(ExportTest, AFullDiskEndsTheAviExportWithTheReasonAndTheFile) {
    std::vector<std::string> shown;
    service->ui.showError = [&](const std::exception& error) { shown.push_back(error.what()); };
    run(std::make_shared<Plugin::AviFileSaveFile>(L"/dev/full", scene(), service.get(), L"RGB24bit", L"PCM16bit"));
    EXPECT_FALSE(service->lastResult().finished);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "WriteFile() failed.\n\n/dev/full\n\nThere is not enough space on the disk.");
}

// A PNG sequence encoded on several threads: every frame in its own file in frame order with that frame's
// pixels; a cancel or a file that cannot be written stops the run as before, and the files on disk are
// then the first frames of the range and nothing after them.
TEST_F(ExportTest, ParallelPngSequenceWritesTheFramesInOrder) {
    enum class Stop { None, Cancel, Failure };
    const struct {
        const char* name;
        Stop stop;
    } cases[] = {
        {"complete", Stop::None}, {"cancelled at frame 4", Stop::Cancel}, {"frame 5 unwritable", Stop::Failure}};
    const Media::ImageService images;
    scene().length = 11;
    // Frame f is one colour whose red is 20 (f + 1): a frame in the wrong file shows.
    const auto red = [](std::int32_t f) { return 20 * (f + 1); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = dir.path() + L"/" + System::utf8ToWide(c.name);
        std::filesystem::create_directory(std::filesystem::path(folder));
        auto file =
            std::make_shared<Plugin::SequentialFileSaveFile>(folder + L"/f.png", scene(), service.get(), false, 90);
        ASSERT_TRUE(file->prepareFileNames());
        const std::int32_t frames = file->frameCount;
        ASSERT_GE(frames, 10);
        if (c.stop == Stop::Failure) std::filesystem::create_directory(std::filesystem::path(file->fileName(5)));
        inputs.back()->onInput = [file, stop = c.stop, red](Render::RenderSection& section) {
            if (stop == Stop::Cancel && section.frame == 4) file->cancel = true;
            return MediaTest::makeBuffer(uniform(kWidth, kHeight, Px{red(section.frame) / 255.0f, 0.5f, 0.25f, 1}));
        };
        run(file);
        const Plugin::OutputService::Result& result = service->lastResult();
        EXPECT_EQ(result.cancelled, c.stop == Stop::Cancel);
        EXPECT_EQ(result.error.empty(), c.stop != Stop::Failure) << result.error;

        std::int32_t written = 0;
        while (written < frames && System::File::exists(file->fileName(written)) &&
               !std::filesystem::is_directory(std::filesystem::path(file->fileName(written))))
            ++written;
        for (std::int32_t f = written + 1; f < frames; ++f)
            EXPECT_FALSE(System::File::exists(file->fileName(f)) &&
                         !std::filesystem::is_directory(std::filesystem::path(file->fileName(f))))
                << "frame " << f << " written after a gap";
        switch (c.stop) {
            case Stop::None:
                EXPECT_TRUE(result.finished) << result.error;
                EXPECT_EQ(written, frames);
                break;
            case Stop::Cancel:  // asked while frame 4 renders, up to two frames ahead of the writer
                EXPECT_FALSE(result.finished);
                EXPECT_GE(written, 3);
                EXPECT_LE(written, 5);
                break;
            case Stop::Failure:
                EXPECT_FALSE(result.finished);
                EXPECT_EQ(written, 5);
                break;
        }
        for (std::int32_t f = 0; f < written; ++f) {
            std::shared_ptr<Media::ImageBuffer> got = images.loadFromFile(file->fileName(f));
            ASSERT_NE(got, nullptr);
            ASSERT_EQ(got->width, kWidth);
            ASSERT_EQ(got->height, kHeight);
            for (const auto& [x, y] : {std::pair{0u, 0u}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}}) {
                const std::uint8_t* p = got->data() + std::size_t(y) * got->pitch + x * 4;
                EXPECT_NEAR(p[0], red(f), 1) << "frame " << f;
                EXPECT_NEAR(p[1], 128, 1) << "frame " << f;
                EXPECT_EQ(p[3], 255) << "frame " << f;
            }
        }
    }
}

// The encoder pool grows with the cores a software rasterizer leaves free, never below two threads nor
// above eight, and large frames shrink it so that the frames in flight stay within the memory budget.
TEST(SequenceEncodeThreads, FollowTheCoresWithinTheFramesMemory) {
    const std::size_t hd = std::size_t(1920) * 1080 * 4, uhd = std::size_t(3840) * 2160 * 4;
    const struct {
        unsigned cores;
        std::size_t frameBytes;
        std::size_t threads;
    } cases[] = {{0, hd, 2},  {2, hd, 2},   {4, hd, 2},       {15, hd, 7},      {16, hd, 8},
                 {64, hd, 8}, {64, uhd, 8}, {64, uhd * 2, 3}, {64, uhd * 4, 2}, {15, std::size_t(1) << 40, 2},
                 {15, 0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(Plugin::SequentialFileSave::encodeThreads(c.cores, c.frameBytes), c.threads)
            << c.cores << " cores, " << c.frameBytes << " bytes a frame";
}

// The cancel question runs a loop of its own, in which the run may end (event command 12) before the
// user answers: the late OK then changes nothing.
TEST_F(ExportTest, CancelAnsweredAfterTheRunEndedDoesNothing) {
    auto file = std::make_shared<Plugin::AviFileSaveFile>(dir.path() + L"/late.avi", scene(), service.get(),
                                                          L"RGB24bit", L"PCM16bit");
    ASSERT_TRUE(service->startRun(file));
    int asked = 0;
    service->ui.confirmCancel = [&] {
        ++asked;
        service->flushWorker();
        service->outputFileEnd();
        return true;
    };
    service->requestCancel();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(service->isOutputting());
    EXPECT_TRUE(service->lastResult().finished);
    EXPECT_FALSE(file->cancelled());
    // Without a run nothing is asked.
    service->requestCancel();
    EXPECT_EQ(asked, 1);
}

// The running flag is what the backup timer, restarts and the waveform builds read from other threads:
// set for the whole run, from its start to its end on the main thread.
TEST_F(ExportTest, RunningFlagLastsFromTheStartToTheEnd) {
    std::atomic<bool> seenBySave{false};
    struct ProbeRun : Plugin::OutputFile {
        ProbeRun(const Edit::Scene& scene, Plugin::OutputService* service, std::atomic<bool>& seen)
            : OutputFile(L"x", scene, Plugin::OutputPlugin::kVideo, service), seen(seen) {}
        bool save() override {
            seen = service->isOutputting();
            return true;
        }
        std::atomic<bool>& seen;
    };
    EXPECT_FALSE(service->isOutputting());
    ASSERT_TRUE(service->startRun(std::make_shared<ProbeRun>(scene(), service.get(), seenBySave)));
    EXPECT_TRUE(service->isOutputting());
    service->flushWorker();
    EXPECT_TRUE(seenBySave);
    EXPECT_TRUE(service->isOutputting()) << "until the end of the run on the main thread";
    service->outputFileEnd();
    EXPECT_FALSE(service->isOutputting());
}

// A termination cancels without asking and comes back once the run has ended.
TEST_F(ExportTest, CancelAndEndStopsTheRunWithoutAsking) {
    scene().length = 200;
    auto file = std::make_shared<Plugin::AviFileSaveFile>(dir.path() + L"/stop.avi", scene(), service.get(),
                                                          L"RGB24bit", L"PCM16bit");
    int asked = 0;
    service->ui.confirmCancel = [&] {
        ++asked;
        return true;
    };
    ASSERT_TRUE(service->startRun(file));
    service->cancelAndEnd([] { std::this_thread::yield(); });
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(service->isOutputting());
    EXPECT_TRUE(service->lastResult().cancelled);
    // The end's event command that was still queued finds no run.
    service->outputFileEnd();
    EXPECT_TRUE(service->lastResult().cancelled);
}

// Writers with an information text are listed for the plug-in information dialog; the built-ins have none.
TEST_F(ExportTest, ModuleInfoListsWritersWithAnInformationText) {
    EXPECT_TRUE(service->getModuleInfoList().empty());
    struct InfoWriter : Plugin::OutputPlugin {
        InfoWriter() : OutputPlugin(L"テスト出力", L"", Plugin::OutputPlugin::kVideo) {
            information = L"テスト出力 version 1.0";
        }
        std::shared_ptr<Plugin::OutputFile> createOutputFile() override { return nullptr; }
    };
    service->registerPlugin(std::make_shared<InfoWriter>());
    const std::vector<Plugin::ModuleListEntry> list = service->getModuleInfoList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].name, L"テスト出力");
    EXPECT_STREQ(list[0].information, L"テスト出力 version 1.0");
    EXPECT_STREQ(list[0].kindText, L"出力プラグイン");
    EXPECT_STREQ(list[0].extra, L"");
    EXPECT_EQ(list[0].kind, 7);
}

TEST(ExportProgress, TextShowsRemainingTimeOnlyAfterFifteenSeconds) {
    EXPECT_EQ(Plugin::OutputService::progressText(10, 40, 20000), L"25.00% (10/40)");
    EXPECT_EQ(Plugin::OutputService::progressText(20, 40, 10000), L"50.00% (20/40)");
    EXPECT_EQ(Plugin::OutputService::progressText(20, 40, 20000), L"50.00% (20/40) | RemainingTime 0:00:20 (1.00fps)");
}

}  // namespace
