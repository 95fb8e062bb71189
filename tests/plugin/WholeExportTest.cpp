// A whole export of a small scene (three pictures, one of them changing every frame, and a tone) through
// the output service as the program connects it, to each writer: every frame of the files is the frame
// the renderer itself delivers, the AVI carries the scene's sound, and the general demuxer of the codec
// libraries reads the AVI as we wrote it.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../effects/DrawingFixture.h"
#include "app/OutputHooks.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "effects/AudioOutput.h"
#include "effects/CameraLight.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "platform/codec/Demuxer.h"
#include "platform/imaging/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "plugin/AviFileReader.h"
#include "plugin/AviFileSave.h"
#include "plugin/ImageFileSave.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputService.h"
#include "render/AudioTestEffects.h"
#include "render/RenderAudioWorker.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/File.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace {

using namespace DrawTest;
using Media::ImageBuffer;

constexpr std::int32_t kFrames = 30;
constexpr std::uint32_t kSamplesPerFrame = 1600;  // 48 kHz at 30 fps

float tone(std::int64_t sample) { return 0.25f * std::sin(static_cast<float>(sample) * 0.0654f); }

// A tone whose samples follow the object's own sample numbers, so a frame's audio shows where it belongs.
class ToneInput : public Effect::EffectBase {
public:
    ToneInput() {
        kind = kInput;
        media = kAudio;
        name = L"test tone";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) override {
        out = std::make_unique<Media::AudioBuffer>();
        out->allocate(section.sampleRange.sampleCount, 2);
        for (std::uint32_t i = 0; i < out->samples; ++i) {
            const float v = tone(section.sampleRange.objectOffset + i);
            out->getChannel(0)[i] = v;
            out->getChannel(1)[i] = -0.5f * v;
        }
    }
};

// One pixel's bytes in B, G, R order.
struct Bgr {
    std::uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

Bgr bgrAt(const ImageBuffer& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
    if (image.format == Media::ImageFormat::kRGBA) return {p[2], p[1], p[0]};
    return {p[0], p[1], p[2]};
}

// The largest difference of any colour byte (alpha left out) between two images of the same size.
int largestDifference(const ImageBuffer& a, const ImageBuffer& b) {
    int worst = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x) {
            const Bgr p = bgrAt(a, x, y), q = bgrAt(b, x, y);
            worst = std::max({worst, std::abs(p.b - q.b), std::abs(p.g - q.g), std::abs(p.r - q.r)});
        }
    return worst;
}

// The mean difference of the colour bytes, for lossy files.
double meanDifference(const ImageBuffer& a, const ImageBuffer& b) {
    double sum = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x) {
            const Bgr p = bgrAt(a, x, y), q = bgrAt(b, x, y);
            sum += std::abs(p.b - q.b) + std::abs(p.g - q.g) + std::abs(p.r - q.r);
        }
    return sum / (3.0 * a.width * a.height);
}

// A pixel inside the picture that changes every frame, away from every edge.
constexpr std::uint32_t kProbeX = 26, kProbeY = 20;

int probeDifference(const ImageBuffer& a, const ImageBuffer& b) {
    const Bgr p = bgrAt(a, kProbeX, kProbeY), q = bgrAt(b, kProbeX, kProbeY);
    return std::max({std::abs(p.b - q.b), std::abs(p.g - q.g), std::abs(p.r - q.r)});
}

// Whether a lossy copy is close to the image: close on average and close where the frames differ.
::testing::AssertionResult lossyMatch(const ImageBuffer& got, const ImageBuffer& want) {
    const double mean = meanDifference(got, want);
    const int probe = probeDifference(got, want);
    if (mean <= 4 && probe <= 8) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mean difference " << mean << ", at the probe " << probe;
}

class WholeExportTest : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        scene().videoRate = 30;
        scene().videoScale = 1;
        scene().audioRate = 48000;
        scene().outputAudio = 1;

        // A picture that changes every frame, a checker moved right and a column picture moved up.
        auto changing = addObject(0, uniform(16, 12, {0, 0, 0, 1}));
        inputs.back()->onInput = [](Render::RenderSection& section) {
            const float k = static_cast<float>(section.frame) / (kFrames - 1);
            return MediaTest::makeBuffer(uniform(16, 12, {k, 0.5f, 1 - k, 1}));
        };
        auto checkers = addObject(1, checker(8, 8));
        setNumber(*checkers, L"X", 12);
        auto cols = addObject(2, columns());
        setNumber(*cols, L"Y", -8);
        auto sound = scene().createEmptyObject(3, 0, kFrames - 1);
        sound->effects.push_back(std::make_shared<ToneInput>());
        // The program's own output at half volume on a layer at half volume: the export carries both.
        auto output = std::make_shared<Effect::AudioOutput>();
        for (std::size_t k = 0; k < output->volume.values().size(); ++k)
            output->volume.setValue(50, static_cast<std::int32_t>(k));
        sound->effects.push_back(output);
        refreshLanes();
        scene().findLayerLane(3)->layer->volume = 50;
        // The objects reach past the exported range; the scene ends after its 30 frames.
        scene().length = kFrames - 1;

        service = std::make_unique<Plugin::OutputService>(render.get());
        App::connectOutputService(*service);
        service->ui.postEnd = {};
        service->ui.showError = {};
        service->ui.showBalloon = [this](const std::wstring&) { ++balloons; };
    }
    void TearDown() override {
        service.reset();
        Drawing::TearDown();
    }

    void run(std::shared_ptr<Plugin::OutputFile> file) {
        ASSERT_TRUE(service->startRun(std::move(file)));
        service->flushWorker();
        service->outputFileEnd();
        ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    }

    // The frame as the renderer delivers it, read back as the writers read it.
    std::shared_ptr<ImageBuffer> rendered(std::int32_t frame, std::uint32_t format, bool alpha) {
        std::shared_ptr<ImageBuffer> image;
        render->video().requestRenderingFrame(Render::kTaskOther, scene().id, frame,
                                              [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                                  image = buffer.copyToImageFormat(format, alpha);
                                              });
        render->video().flush();
        return image;
    }

    // The scene's sound over the whole range as the audio worker mixes it, as 16-bit stereo.
    std::vector<std::uint8_t> renderedSound() {
        std::vector<std::uint8_t> bytes;
        for (std::int32_t f = 0; f < kFrames; ++f) {
            render->audio().requestRenderingAudio(
                Render::kTaskOther, scene().id, f, [&](std::int32_t, Media::AudioBuffer& block) {
                    Media::RawAudioBuffer raw;
                    raw.channels = 2;
                    raw.formatTag = 1;
                    raw.bits = 16;
                    raw.blockAlign = 4;
                    block.convertTo(raw);
                    bytes.insert(bytes.end(), raw.data.data(), raw.data.data() + std::size_t(raw.frames) * 4);
                });
            render->audio().flush();
        }
        return bytes;
    }

    std::wstring file(const wchar_t* name) const { return dir.path().wstring() + L"/" + name; }

    ::Test::TempDir dir;
    std::unique_ptr<Plugin::OutputService> service;
    int balloons = 0;
};

TEST_F(WholeExportTest, TheAviHoldsTheRenderersFramesAndTheScenesSound) {
    const std::wstring path = file(L"scene.avi");
    run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGBA32bit", L"PCM16bit"));
    EXPECT_EQ(balloons, 1);

    std::vector<std::shared_ptr<ImageBuffer>> expected;
    for (std::int32_t f = 0; f < kFrames; ++f) expected.push_back(rendered(f, Media::ImageFormat::kBGRA, true));
    // The frames differ from each other, so a frame written in the wrong place shows.
    ASSERT_GT(probeDifference(*expected[0], *expected[kFrames - 1]), 200);

    Plugin::AviFileInput input;
    ASSERT_TRUE(input.open(path));
    ASSERT_EQ(input.videoIndex.size(), std::size_t(kFrames));
    for (std::int32_t f = 0; f < kFrames; ++f) {
        std::shared_ptr<ImageBuffer> frame = input.readVideo(f);
        ASSERT_NE(frame, nullptr) << "frame " << f;
        ASSERT_EQ(frame->width, kWidth);
        ASSERT_EQ(frame->height, kHeight);
        EXPECT_EQ(largestDifference(*frame, *expected[std::size_t(f)]), 0) << "frame " << f;
    }

    // Another program's reading: the demuxer of the codec libraries finds both streams and every packet.
    const std::optional<Platform::Codec::DemuxedFile> demuxed = Platform::Codec::demuxFile(System::wideToUtf8(path));
    ASSERT_TRUE(demuxed.has_value());
    EXPECT_EQ(demuxed->formatName, "avi");
    ASSERT_EQ(demuxed->streams.size(), 2u);
    const Platform::Codec::DemuxedStream& video = demuxed->streams[0];
    const Platform::Codec::DemuxedStream& audio = demuxed->streams[1];
    EXPECT_EQ(video.kind, Platform::Codec::DemuxedStream::Kind::kVideo);
    EXPECT_EQ(video.codecName, "rawvideo");
    EXPECT_EQ(video.width, std::int32_t(kWidth));
    EXPECT_EQ(video.height, std::int32_t(kHeight));
    EXPECT_EQ(video.rateNumerator * 1, video.rateDenominator * 30);
    ASSERT_EQ(video.packets.size(), std::size_t(kFrames));
    // A 32-bit frame is stored bottom-up, B, G, R, A a pixel.
    for (std::int32_t f = 0; f < kFrames; ++f) {
        const std::vector<std::uint8_t>& packet = video.packets[std::size_t(f)];
        ASSERT_EQ(packet.size(), std::size_t(kWidth) * kHeight * 4);
        const ImageBuffer& want = *expected[std::size_t(f)];
        for (std::uint32_t y = 0; y < kHeight; ++y)
            ASSERT_EQ(std::memcmp(packet.data() + std::size_t(kHeight - 1 - y) * kWidth * 4, want.row(y), kWidth * 4),
                      0)
                << "frame " << f << " row " << y;
    }
    EXPECT_EQ(audio.kind, Platform::Codec::DemuxedStream::Kind::kAudio);
    EXPECT_EQ(audio.codecName, "pcm_s16le");
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channels, 2);
    std::vector<std::uint8_t> sound;
    for (const auto& packet : audio.packets) sound.insert(sound.end(), packet.begin(), packet.end());
    const std::vector<std::uint8_t> want = renderedSound();
    ASSERT_EQ(want.size(), std::size_t(kFrames) * kSamplesPerFrame * 4);
    // The tone is there (not silence) and sample for sample the mix of the audio worker.
    std::int16_t first[2] = {};
    std::memcpy(first, want.data() + 40, 4);
    ASSERT_NE(first[0], 0);
    EXPECT_NEAR(first[0], tone(10) * 0.25f * 32767.0f, 1.5) << "音量 50 % on a layer at 50 %";
    EXPECT_EQ(sound, want);
}

// A filter object's ぼかし of 範囲 1 or 2 over the whole frame: the exported frames are the frames drawn
// without it, blurred by its boxes of radius 1 with the repeated edge (vertical, horizontal, 範囲 2 twice),
// up to the 8-bit rounding, which the blur's one pass a pair of boxes must keep.
TEST_F(WholeExportTest, AFilterObjectsSmallBlurExportsTheFramesBlurredByItsBoxes) {
    for (const int range : {1, 2}) {
        SCOPED_TRACE("範囲 " + std::to_string(range));
        TearDown();
        SetUp();
        auto control = scene().createEmptyObject(4, 0, kFrames - 1);
        control->effects.push_back(make(L"フィルタオブジェクト"));
        std::shared_ptr<Effect::EffectBase> blur = make(L"ぼかし");
        control->effects.push_back(blur);
        refreshLanes();
        scene().length = kFrames - 1;
        setNumber(*control, L"範囲", range, 1);
        const std::wstring path = file(L"blurred.avi");
        run(std::make_shared<Plugin::AviFileSaveFile>(path, scene(), service.get(), L"RGBA32bit", L"PCM16bit"));
        Plugin::AviFileInput input;
        ASSERT_TRUE(input.open(path));
        ASSERT_EQ(input.videoIndex.size(), std::size_t(kFrames));

        blur->disable = true;
        for (std::int32_t f = 0; f < kFrames; f += 7) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const Image unblurred = renderFrame(f);
            ASSERT_EQ(unblurred.width, kWidth);
            Image want = unblurred;
            for (int box = 0; box < 2 * range; ++box) want = repeatedEdgeBox1(want, box % 2 == 0);
            std::shared_ptr<ImageBuffer> frame = input.readVideo(f);
            ASSERT_NE(frame, nullptr);
            int worst = 0, changed = 0;
            for (std::uint32_t y = 0; y < kHeight; ++y)
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    const Bgr got = bgrAt(*frame, x, y);
                    const int channels[3] = {got.r, got.g, got.b};
                    for (int c = 0; c < 3; ++c) {
                        const auto byte = [&](const Image& image) {
                            return int(std::lround(std::clamp(image.at(x, y)[c], 0.0f, 1.0f) * 255));
                        };
                        worst = std::max(worst, std::abs(channels[c] - byte(want)));
                        if (std::abs(channels[c] - byte(unblurred)) > 8) ++changed;
                    }
                }
            EXPECT_LE(worst, 1);
            EXPECT_GT(changed, 100) << "the blur shows";
        }
    }
}

TEST_F(WholeExportTest, SequencesHoldTheRenderersFrames) {
    const struct {
        const wchar_t* name;
        bool lossy;
    } cases[] = {{L"seq.png", false}, {L"seq.jpg", true}};
    const Media::ImageService images;
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.name));
        auto run_ = std::make_shared<Plugin::SequentialFileSaveFile>(file(c.name), scene(), service.get(), true, 100);
        ASSERT_TRUE(run_->prepareFileNames());
        run(run_);
        for (std::int32_t f = 0; f < kFrames; ++f) {
            const std::wstring name = run_->fileName(f);
            ASSERT_TRUE(System::File::exists(name)) << System::wideToUtf8(name);
            std::shared_ptr<ImageBuffer> got = images.loadFromFile(name);
            const std::shared_ptr<ImageBuffer> want = rendered(f, Media::ImageFormat::kBGRX, false);
            ASSERT_NE(got, nullptr);
            ASSERT_EQ(got->width, kWidth);
            ASSERT_EQ(got->height, kHeight);
            if (c.lossy)
                EXPECT_TRUE(lossyMatch(*got, *want)) << "frame " << f;
            else
                EXPECT_EQ(largestDifference(*got, *want), 0) << "frame " << f;
        }
    }
    EXPECT_EQ(balloons, 2);
}

// A scene exported at half its size in both directions: each written pixel is the mean of the 2 × 2 block
// of the frame the renderer draws, so the frames are scaled by area, not cut or sampled.
TEST_F(WholeExportTest, AnOutputSizeOfHalfTheSceneWritesEachFrameAveragedByArea) {
    scene().outputWidth = static_cast<std::int32_t>(kWidth / 2);
    scene().outputHeight = static_cast<std::int32_t>(kHeight / 2);
    auto run_ = std::make_shared<Plugin::SequentialFileSaveFile>(file(L"half.png"), scene(), service.get(), true, 100);
    ASSERT_TRUE(run_->prepareFileNames());
    run(run_);
    const Media::ImageService images;
    for (const std::int32_t f : {0, kFrames / 2, kFrames - 1}) {
        SCOPED_TRACE(f);
        const std::shared_ptr<ImageBuffer> got = images.loadFromFile(run_->fileName(f));
        const std::shared_ptr<ImageBuffer> whole = rendered(f, Media::ImageFormat::kBGRX, false);
        ASSERT_NE(got, nullptr);
        ASSERT_NE(whole, nullptr);
        ASSERT_EQ(got->width, kWidth / 2);
        ASSERT_EQ(got->height, kHeight / 2);
        int worst = 0;
        for (std::uint32_t y = 0; y < got->height; ++y)
            for (std::uint32_t x = 0; x < got->width; ++x) {
                const Bgr a = bgrAt(*whole, 2 * x, 2 * y), b = bgrAt(*whole, 2 * x + 1, 2 * y);
                const Bgr c = bgrAt(*whole, 2 * x, 2 * y + 1), d = bgrAt(*whole, 2 * x + 1, 2 * y + 1);
                const Bgr p = bgrAt(*got, x, y);
                const auto mean = [](int u, int v, int w, int z) { return (u + v + w + z) / 4.0; };
                worst = std::max({worst, int(std::lround(std::abs(p.b - mean(a.b, b.b, c.b, d.b)))),
                                  int(std::lround(std::abs(p.g - mean(a.g, b.g, c.g, d.g)))),
                                  int(std::lround(std::abs(p.r - mean(a.r, b.r, c.r, d.r))))});
            }
        EXPECT_LE(worst, 1);
    }
}

TEST_F(WholeExportTest, ALitShadowedCameraRangeExportsTheFramesTheRendererDraws) {
    // Below the scene's objects: a camera with one shadowed light over a plane and a blocker in front of it.
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    const std::uint32_t savedShadowSize = d3d.shadowBufferSize;
    d3d.shadowBufferSize = 512;
    auto camera = scene().createEmptyObject(4, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    camera->effects.push_back(make(L"環境光(カメラ制御)"));
    setNumber(*camera, L"明るさ", 0, 1);
    camera->effects.push_back(make(L"並行光源(カメラ制御)"));
    auto& light = dynamic_cast<Effect::CameraLight&>(*camera->effects.back());
    light.latitude.setValue(10, 0);
    light.shadow.value = 1;
    light.shadowRange.value = 1000;
    auto plane = addObject(5, uniform(kWidth, kHeight, {0.5f, 0.5f, 0.5f, 1}));
    setNumber(*plane, L"Z", 20);
    auto blocker = addObject(6, uniform(12, 12, {1, 0, 0, 1}));
    setNumber(*blocker, L"Z", -20);

    auto run_ =
        std::make_shared<Plugin::SequentialFileSaveFile>(file(L"camera.png"), scene(), service.get(), true, 100);
    ASSERT_TRUE(run_->prepareFileNames());
    run(run_);
    const Media::ImageService images;
    for (std::int32_t f = 0; f < kFrames; f += 29) {
        std::shared_ptr<ImageBuffer> got = images.loadFromFile(run_->fileName(f));
        ASSERT_NE(got, nullptr);
        const std::shared_ptr<ImageBuffer> want = rendered(f, Media::ImageFormat::kBGRX, false);
        EXPECT_EQ(largestDifference(*got, *want), 0) << "frame " << f;
    }
    // The file shows the light and its shadow: beside the blocker the plane is darker than unshadowed.
    std::shared_ptr<ImageBuffer> exported = images.loadFromFile(run_->fileName(0));
    ASSERT_NE(exported, nullptr);
    light.shadow.value = 0;
    const std::shared_ptr<ImageBuffer> unshadowed = rendered(0, Media::ImageFormat::kBGRX, false);
    d3d.shadowBufferSize = savedShadowSize;
    int darker = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 28; x < 36; ++x)
            if (bgrAt(*exported, x, y).g * 10 < bgrAt(*unshadowed, x, y).g * 6) ++darker;
    EXPECT_GT(darker, 4);
    // The lit plane is neither the unlit grey nor black.
    const Bgr corner = bgrAt(*exported, 2, 2);
    EXPECT_GT(corner.g, 8);
    EXPECT_NE(corner.g, 128);
}

TEST_F(WholeExportTest, CurrentFrameImagesShowTheCursorFrameWithoutNotifying) {
    scene().cursorFrame = 17;
    const std::shared_ptr<ImageBuffer> want = rendered(17, Media::ImageFormat::kBGRX, false);
    const std::shared_ptr<ImageBuffer> other = rendered(0, Media::ImageFormat::kBGRX, false);
    const Media::ImageService images;

    run(std::make_shared<Plugin::PngFileSaveFile>(file(L"still.png"), scene(), service.get(), false));
    std::shared_ptr<ImageBuffer> png = images.loadFromFile(file(L"still.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(largestDifference(*png, *want), 0);

    run(std::make_shared<Plugin::JpgFileSaveFile>(file(L"still.jpg"), scene(), service.get(), 95));
    std::shared_ptr<ImageBuffer> jpeg = images.loadFromFile(file(L"still.jpg"));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_TRUE(lossyMatch(*jpeg, *want));
    EXPECT_FALSE(lossyMatch(*jpeg, *other));
    EXPECT_EQ(balloons, 0);
}

// The footer hook shows the progress when the run starts and is cleared when it ends.
TEST_F(WholeExportTest, TheFooterShowsTheProgressFromTheStartAndIsClearedAtTheEnd) {
    struct Shown {
        std::wstring label, detail;
        float fraction;
    };
    std::vector<Shown> shown;
    App::connectOutputFooter(*service, [&](const std::wstring& label, const std::wstring& detail, float fraction) {
        shown.push_back({label, detail, fraction});
    });
    scene().length = 3;
    run(std::make_shared<Plugin::AviFileSaveFile>(file(L"footer.avi"), scene(), service.get(), L"RGB24bit",
                                                  L"PCM16bit"));
    ASSERT_GE(shown.size(), 2u);
    EXPECT_FALSE(shown.front().label.empty());
    EXPECT_EQ(shown.front().detail.rfind(L"0.00% (0/", 0), 0u) << System::wideToUtf8(shown.front().detail);
    EXPECT_TRUE(shown.back().label.empty());
    EXPECT_TRUE(shown.back().detail.empty());
    EXPECT_EQ(shown.back().fraction, 0.0f);
}

// The program's finishing sound: a file that cannot be played is logged and the run still ends complete.
TEST_F(WholeExportTest, AnUnplayableSoundIsLoggedAndTheRunStillCompletes) {
    edit().options().outputCompleteSoundFile = file(L"missing.wav");
    ::Test::LogCapture log;
    scene().length = 1;
    run(std::make_shared<Plugin::AviFileSaveFile>(file(L"short.avi"), scene(), service.get(), L"RGB24bit",
                                                  L"PCM16bit"));
    EXPECT_EQ(balloons, 1);
    const auto logged = [&](const std::string& type, const std::string& text) {
        for (const ::Test::LogEntry& e : log.ofType(type))
            if (e.message.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged("ERROR", "PlaySound"));
    EXPECT_TRUE(logged("INFO", "export file complete"));
    edit().options().outputCompleteSoundFile = std::wstring();
}

// The balloon and the sound fail each on their own: a balloon that cannot be shown is logged and the
// sound is still played (here it fails too, and says so), and the run ends complete.
TEST_F(WholeExportTest, ABalloonThatFailsStillLetsTheSoundPlay) {
    edit().options().outputCompleteSoundFile = file(L"missing.wav");
    service->ui.showBalloon = [](const std::wstring&) { throw std::runtime_error("no notification area."); };
    ::Test::LogCapture log;
    scene().length = 1;
    run(std::make_shared<Plugin::AviFileSaveFile>(file(L"short.avi"), scene(), service.get(), L"RGB24bit",
                                                  L"PCM16bit"));
    std::vector<std::string> errors;
    for (const ::Test::LogEntry& e : log.ofType("ERROR")) errors.push_back(e.message);
    const auto has = [&](const std::string& text) {
        for (const std::string& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("no notification area.")) << testing::PrintToString(errors);
    EXPECT_TRUE(has("PlaySound")) << testing::PrintToString(errors);
    bool complete = false;
    for (const ::Test::LogEntry& e : log.ofType("INFO"))
        complete |= e.message.find("export file complete") != std::string::npos;
    EXPECT_TRUE(complete);
    edit().options().outputCompleteSoundFile = std::wstring();
}

}  // namespace

namespace {

// The program's input lock while a run lasts: the main window takes no user input, Escape and closing ask
// whether to stop (Cancel goes on, OK sets the run's cancel flag) and the lock is gone when the run ends.
TEST_F(WholeExportTest, DuringARunInputIsLockedAndEscapeAsksToStop) {
    Window::WindowMouseService dispatcher;
    std::optional<System::Singleton<Window::WindowService>> windows;
    windows.emplace();
    Window::WindowService& window = *System::Singleton<Window::WindowService>::instance();
    App::connectOutputService(*service);
    service->ui.postEnd = {};
    service->ui.showError = {};
    // The first question is answered Cancel, the next OK.
    int asked = 0;
    service->ui.confirmCancel = [&] { return ++asked > 1; };
    scene().length = 3;
    const auto run = std::make_shared<Plugin::AviFileSaveFile>(file(L"locked.avi"), scene(), service.get(), L"RGB24bit",
                                                               L"PCM16bit");
    ASSERT_TRUE(service->startRun(run));
    EXPECT_FALSE(window.isInputEnabled());
    const Platform::Ui::WindowHandle main = Platform::Ui::mainWindow();
    Platform::Ui::sendMessage(main, Platform::Ui::Message::KeyDown, Platform::Ui::VirtualKey::Escape, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(run->cancelled());
    // Closing is asked about too, and the window stays; once stopped, nothing more is asked.
    Platform::Ui::sendMessage(main, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Platform::Ui::isWindow(main));
    Platform::Ui::sendMessage(main, Platform::Ui::Message::KeyDown, Platform::Ui::VirtualKey::Escape, 0);
    EXPECT_EQ(asked, 2);
    service->flushWorker();
    service->outputFileEnd();
    EXPECT_TRUE(window.isInputEnabled());
    EXPECT_FALSE(service->lastResult().finished) << "the run was cancelled";
}

// The save dialog's panel as the File menu's export opens it, driven by scripted answers.
class SaveDialogPanelTest : public WholeExportTest {
protected:
    void SetUp() override {
        WholeExportTest::SetUp();
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::setDialogFont(L"DejaVu Sans", 13, false);
    }
    void TearDown() override {
        Platform::Ui::Testing::reset();
        Platform::Ui::Testing::resetDialogs();
        Window::PopupMenu::setTracker({});
        WholeExportTest::TearDown();
    }
    static std::map<int, std::wstring> texts(Platform::Ui::ControlHandle parent) {
        std::map<int, std::wstring> out;
        for (Platform::Ui::ControlHandle c : Platform::Ui::Testing::childControls(parent))
            out[Platform::Ui::controlId(c)] = Platform::Ui::controlText(c);
        return out;
    }
    static Platform::Ui::ControlHandle withId(Platform::Ui::ControlHandle parent, int id) {
        for (Platform::Ui::ControlHandle c : Platform::Ui::Testing::childControls(parent))
            if (Platform::Ui::controlId(c) == id) return c;
        return 0;
    }
    // Confirms a settings dialog as the user does: its OK button, or Enter in a dialog without one.
    static void confirm(Platform::Ui::ControlHandle dialog) {
        for (Platform::Ui::ControlHandle c : Platform::Ui::Testing::childControls(dialog))
            if (Platform::Ui::kindOf(c) == Platform::Ui::ControlKind::Button && Platform::Ui::controlText(c) == L"OK") {
                Platform::Ui::Testing::clickControl(c);
                return;
            }
        Platform::Ui::Testing::pressKey(Platform::Ui::VirtualKey::Return);
    }
    static std::vector<Platform::Ui::ControlHandle> combos(Platform::Ui::ControlHandle dialog) {
        std::vector<Platform::Ui::ControlHandle> out;
        for (Platform::Ui::ControlHandle c : Platform::Ui::Testing::childControls(dialog))
            if (Platform::Ui::kindOf(c) == Platform::Ui::ControlKind::ComboBox) out.push_back(c);
        return out;
    }
    // The panel's texts before and after its settings button, the settings dialog answered by the script.
    void pressSettings(std::function<void(Platform::Ui::ControlHandle)> settingsAnswer) {
        Platform::Ui::Testing::scriptDialogAnswer([this](Platform::Ui::ControlHandle panel) {
            before = texts(panel);
            Platform::Ui::Testing::clickControl(withId(panel, Plugin::OutputPlugin::kSettingButton));
            after = texts(panel);
        });
        if (settingsAnswer) Platform::Ui::Testing::scriptDialogAnswer(std::move(settingsAnswer));
    }
    void exportWith(std::int32_t writer, const std::wstring& path) {
        Platform::Ui::Testing::scriptFileDialogAnswer({Platform::Ui::FileDialogStatus::Chosen, path});
        service->outputFile(writer);
        ASSERT_TRUE(service->isOutputting());
        service->flushWorker();
        service->outputFileEnd();
        ASSERT_TRUE(service->lastResult().finished) << service->lastResult().error;
    }
    // The log lines of a type that hold the text.
    static std::size_t linesWith(const ::Test::LogCapture& log, const char* type, const char* text) {
        std::size_t found = 0;
        for (const auto& line : log.ofType(type))
            if (line.message.find(text) != std::string::npos) ++found;
        return found;
    }
    static std::vector<std::uint8_t> bytesOf(const std::wstring& path) {
        std::ifstream in(System::wideToUtf8(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::map<int, std::wstring> before, after;
};

TEST_F(SaveDialogPanelTest, AviSettingsChosenInThePanelAreWhatTheExportWrites) {
    scene().selectFrameStart = 0;
    scene().selectFrameEnd = 2;
    const std::wstring path = file(L"panel.avi");
    pressSettings([](Platform::Ui::ControlHandle dialog) {
        EXPECT_EQ(Platform::Ui::dialogTitle(dialog), L"AVIファイル出力");
        const std::vector<Platform::Ui::ControlHandle> lists = combos(dialog);
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(Platform::Ui::comboItems(lists[0]), (std::vector<std::wstring>{L"RGB24bit", L"RGBA32bit", L"YUY2"}));
        EXPECT_EQ(Platform::Ui::comboSelection(lists[0]), 0);
        Platform::Ui::comboSetSelection(lists[0], 1);
        Platform::Ui::comboSetSelection(lists[1], 1);
        confirm(dialog);
    });
    exportWith(0, path);

    EXPECT_EQ(before[Plugin::OutputPlugin::kFormatText], L"64x36 / 30fps / 48khz / 00:00.10(選択範囲)");
    EXPECT_EQ(before[Plugin::OutputPlugin::kSceneButton], L"シーンの設定");
    EXPECT_EQ(before[Plugin::OutputPlugin::kSettingButton], L"設定");
    EXPECT_EQ(before[Plugin::OutputPlugin::kSettingText], L"Video: RGB24bit / Audio: PCM16bit");
    EXPECT_EQ(after[Plugin::OutputPlugin::kSettingText], L"Video: RGBA32bit / Audio: PCM(float)32bit");
    const std::vector<Platform::Ui::Testing::FileDialogRecord> dialogs = Platform::Ui::Testing::takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].request.title, L"AVIファイル出力");
    EXPECT_TRUE(dialogs[0].request.confirmOverwrite);
    EXPECT_NE(dialogs[0].request.panel, nullptr);

    // The file: 32-bit frames and float samples.
    const std::vector<std::uint8_t> bytes = bytesOf(path);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t video = text.find("strf");
    ASSERT_NE(video, std::string::npos);
    const std::size_t audio = text.find("strf", video + 4);
    ASSERT_NE(audio, std::string::npos);
    std::uint16_t bits = 0, tag = 0;
    std::memcpy(&bits, bytes.data() + video + 8 + 14, 2);
    std::memcpy(&tag, bytes.data() + audio + 8, 2);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(tag, 3);
}

// The panel's scene button and the settings buttons of the writers with a settings dialog (AVI, JPEG,
// sequence) open their dialogs over the save dialog they are asked from, not over the main window behind
// it: centred on it, or (the JPEG quality field, which opens at the pointer) kept inside its right and
// bottom edges when the pointer stands at its corner.
TEST_F(SaveDialogPanelTest, TheSceneAndSettingsDialogsOpenOverTheSaveDialog) {
    namespace Ui = Platform::Ui;
    const struct {
        std::int32_t writer;
        const wchar_t* title;
        bool centred;
    } cases[] = {{0, L"AVIファイル出力", true}, {2, L"JPEGファイル出力", false}, {3, L"連番ファイル出力", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.title));
        Ui::ControlHandle saveDialog = 0;
        std::vector<std::wstring> titles;
        std::vector<Ui::Rect> shown;
        Ui::Rect over;
        const auto look = [&](Ui::ControlHandle dialog) {
            titles.push_back(Ui::dialogTitle(dialog));
            shown.push_back(Ui::dialogGeometry(dialog));
            over = Ui::dialogGeometry(saveDialog);
            Ui::endDialog(dialog, 0);
        };
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
            saveDialog = Ui::parentOf(panel);
            const Ui::Rect at = Ui::dialogGeometry(saveDialog);
            ASSERT_TRUE(Ui::setCursorPos(at.x + at.width - 1, at.y + at.height - 1));
            Ui::Testing::clickControl(withId(panel, Plugin::OutputPlugin::kSceneButton));
            Ui::Testing::clickControl(withId(panel, Plugin::OutputPlugin::kSettingButton));
        });
        Ui::Testing::scriptDialogAnswer(look);
        Ui::Testing::scriptDialogAnswer(look);
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        service->outputFile(c.writer);
        EXPECT_FALSE(service->isOutputting());

        EXPECT_EQ(titles, (std::vector<std::wstring>{L"シーンの設定", c.title}));
        ASSERT_EQ(shown.size(), 2u);
        ASSERT_GT(over.width, 0);
        ASSERT_GT(over.height, 0);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const Ui::Rect& rect = shown[i];
            if (i == 0 || c.centred) {
                EXPECT_LE(std::abs(2 * rect.x + rect.width - (2 * over.x + over.width)), 1);
                EXPECT_LE(std::abs(2 * rect.y + rect.height - (2 * over.y + over.height)), 1);
            } else {
                EXPECT_EQ(rect.x + rect.width, over.x + over.width);
                EXPECT_EQ(rect.y + rect.height, over.y + over.height);
            }
        }
    }
}

// The sequence writer's two boxes, each the answer to a chosen name: a refused extension (a warning with OK
// only, the save dialog opening again) and a name already on disk (OK/Cancel, Cancel the default).
TEST_F(SaveDialogPanelTest, TheSequenceWritersBoxesAreWarningsWithTheirButtons) {
    namespace Ui = Platform::Ui;
    scene().selectFrameStart = 0;
    scene().selectFrameEnd = 1;
    std::ofstream(System::wideToUtf8(file(L"taken0.png"))) << "x";
    const struct {
        const wchar_t* name;
        std::wstring text;
        Ui::MessageBoxButtons buttons;
        int defaultButton;
    } cases[] = {
        {L"seq.jpeg", L"対応していないファイル拡張子です", Ui::MessageBoxButtons::Ok, 0},
        {L"taken.png", L"同名のファイルが存在しています\n上書きしますか？", Ui::MessageBoxButtons::OkCancel, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.name));
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::takeFileDialogs();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, file(c.name)});
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        service->outputFile(3);
        EXPECT_FALSE(service->isOutputting());
        const std::vector<Ui::Testing::FileDialogRecord> dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 2u) << "the save dialog opens again";
        // It starts without a name, opens again on the name the user chose, and neither adds an
        // extension nor asks about overwriting itself (the writer asks about every file of the sequence).
        EXPECT_EQ(dialogs[0].request.fileName, L"");
        EXPECT_EQ(dialogs[1].request.fileName, c.name);
        for (const Ui::Testing::FileDialogRecord& dialog : dialogs) {
            EXPECT_EQ(dialog.request.title, L"連番ファイル出力");
            EXPECT_TRUE(dialog.request.defaultSuffix.empty());
            EXPECT_FALSE(dialog.request.confirmOverwrite);
        }
        const std::vector<Ui::Testing::MessageBoxRecord> boxes = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, c.text);
        EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
        EXPECT_EQ(boxes[0].request.icon, Ui::MessageBoxIcon::Warning);
        EXPECT_EQ(boxes[0].request.buttons, c.buttons);
        EXPECT_EQ(boxes[0].request.defaultButton, c.defaultButton);
    }
}

TEST_F(SaveDialogPanelTest, EachWritersSettingsButtonOpensItsDialog) {
    namespace Ui = Platform::Ui;
    const Media::ImageService images;
    scene().cursorFrame = 17;
    // JPEG: the quality field, then an export at that quality, coarser than one at the default 90.
    exportWith(2, file(L"fine.jpg"));
    pressSettings([](Ui::ControlHandle dialog) {
        EXPECT_EQ(Ui::dialogTitle(dialog), L"JPEGファイル出力");
        const Ui::ControlHandle edit = [&] {
            for (Ui::ControlHandle c : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(c) == Ui::ControlKind::Edit) return c;
            return Ui::ControlHandle{0};
        }();
        ASSERT_NE(edit, 0u);
        EXPECT_EQ(Ui::controlText(edit), L"90");
        Ui::setControlText(edit, L"7");
        confirm(dialog);
    });
    exportWith(2, file(L"low.jpg"));
    EXPECT_EQ(before[Plugin::OutputPlugin::kFormatText], L"64x36");
    EXPECT_EQ(after[Plugin::OutputPlugin::kSettingText], L"JPEG品質:7");
    const std::shared_ptr<ImageBuffer> want = rendered(scene().cursorFrame, Media::ImageFormat::kBGRX, false);
    const std::shared_ptr<ImageBuffer> low = images.loadFromFile(file(L"low.jpg"));
    const std::shared_ptr<ImageBuffer> fine = images.loadFromFile(file(L"fine.jpg"));
    ASSERT_NE(low, nullptr);
    ASSERT_NE(fine, nullptr);
    EXPECT_GT(meanDifference(*low, *want), meanDifference(*fine, *want) + 1.0);

    // A cancelled settings dialog changes nothing.
    pressSettings([](Ui::ControlHandle dialog) { Ui::endDialog(dialog, 0); });
    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
    service->outputFile(2);
    EXPECT_FALSE(service->isOutputting());
    EXPECT_EQ(after[Plugin::OutputPlugin::kSettingText], L"JPEG品質:7");

    // PNG: the two-item menu at the pointer, the current one checked.
    std::vector<std::wstring> items;
    std::vector<bool> checks;
    Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
        for (const Window::MenuEntry& entry : menu.model().entries) {
            items.push_back(entry.text);
            checks.push_back(entry.checked && entry.radioCheck);
        }
        return menu.model().entries.at(1).id;
    });
    pressSettings({});
    exportWith(1, file(L"opaque.png"));
    EXPECT_EQ(items, (std::vector<std::wstring>{L"PNGファイル(透過付き)", L"PNGファイル(透過無し)"}));
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));
    EXPECT_EQ(after[Plugin::OutputPlugin::kSettingText], L"PNGファイル(透過無し)");
    const std::vector<std::uint8_t> png = bytesOf(file(L"opaque.png"));
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[25] & 4, 0) << "no alpha channel";

    // Sequence: transparency and quality in one dialog.
    pressSettings([](Ui::ControlHandle dialog) {
        const std::vector<Ui::ControlHandle> lists = combos(dialog);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(Ui::comboItems(lists[0]), (std::vector<std::wstring>{L"なし", L"あり"}));
        EXPECT_EQ(Ui::comboSelection(lists[0]), 1);
        Ui::comboSetSelection(lists[0], 0);
        std::vector<std::wstring> labels;
        for (Ui::ControlHandle c : Ui::Testing::childControls(dialog)) {
            if (Ui::kindOf(c) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(c));
            if (Ui::kindOf(c) != Ui::ControlKind::Edit) continue;
            EXPECT_EQ(Ui::controlText(c), L"90");
            Ui::setControlText(c, L"7");
        }
        EXPECT_EQ(labels, (std::vector<std::wstring>{L"PNG透明色", L"JPEG品質"}));
        confirm(dialog);
    });
    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
    service->outputFile(3);
    EXPECT_EQ(after[Plugin::OutputPlugin::kSettingText], L"PNG透明色なし / JPEG品質:7");
}

// The PNG writer's menu marks the item the setting holds: 1 (or more) keeps the alpha, 0 is opaque, and a
// negative value from the settings file is neither, so no item is marked. Closing the menu without a
// choice keeps the value.
TEST_F(SaveDialogPanelTest, ThePngMenuMarksOnlyTheItemOfTheSetting) {
    auto* png = dynamic_cast<Plugin::PngFileSave*>(service->writers().at(1).get());
    ASSERT_NE(png, nullptr);
    std::vector<bool> checks;
    Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
        checks.clear();
        for (const Window::MenuEntry& entry : menu.model().entries) checks.push_back(entry.checked);
        return 0;
    });
    const struct {
        std::int32_t transparent;
        std::vector<bool> checks;
    } cases[] = {{1, {true, false}}, {5, {true, false}}, {0, {false, true}}, {-1, {false, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transparent);
        png->transparent.set(c.transparent);
        checks.clear();
        pressSettings({});
        Platform::Ui::Testing::scriptFileDialogAnswer({Platform::Ui::FileDialogStatus::Cancelled, {}});
        service->outputFile(1);
        EXPECT_FALSE(service->isOutputting());
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(png->transparent.value(), c.transparent);
    }
}

// The save dialog opens on the scene's output file with the extension fitted to the writer, or in the
// project's folder when the scene has none.
TEST_F(SaveDialogPanelTest, TheSaveDialogStartsFromTheScenesOutputFile) {
    namespace Ui = Platform::Ui;
    edit().project.path = L"D:\\projects\\film.mbp";
    const struct {
        const wchar_t* field;
        std::int32_t writer;
        const wchar_t* folder;
        const wchar_t* name;
    } cases[] = {
        {L"D:\\out\\movie.avi", 0, L"D:/out/", L"movie.avi"},
        {L"D:\\out\\movie.avi", 1, L"D:/out/", L"movie.png"},
        {L"D:\\out.dir\\movie", 1, L"D:/out.dir/", L"movie.png"},
        {L"D:\\out\\photo.JPEG", 2, L"D:/out/", L"photo.JPEG"},
        {L"", 0, L"D:/projects/", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.field) + " " + std::to_string(c.writer));
        scene().outputFile = c.field;
        (void)Ui::Testing::takeFileDialogs();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        service->outputFile(c.writer);
        EXPECT_FALSE(service->isOutputting());
        const std::vector<Ui::Testing::FileDialogRecord> dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].request.folder, c.folder);
        EXPECT_EQ(dialogs[0].request.fileName, c.name);
    }
}

// The scene button of the panel: the output size confirmed in the scene dialog goes into the scene and the
// summary beside the button shows it while the save dialog is still open.
TEST_F(SaveDialogPanelTest, TheSceneButtonShowsTheNewOutputSizeInTheSummaryAtOnce) {
    namespace Ui = Platform::Ui;
    ::Test::LogCapture log;
    Ui::Testing::scriptDialogAnswer([this](Ui::ControlHandle panel) {
        before = texts(panel);
        Ui::Testing::clickControl(withId(panel, Plugin::OutputPlugin::kSceneButton));
        after = texts(panel);
    });
    Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
        std::vector<Ui::ControlHandle> edits;
        for (Ui::ControlHandle c : Ui::Testing::childControls(dialog))
            if (Ui::kindOf(c) == Ui::ControlKind::Edit) edits.push_back(c);
        ASSERT_GE(edits.size(), 7u);  // w, h, rate, audio, colour, out w, out h
        Ui::setControlText(edits[5], L"320");
        Ui::setControlText(edits[6], L"240");
        confirm(dialog);
    });
    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
    service->outputFile(0);
    EXPECT_FALSE(service->isOutputting());
    EXPECT_EQ(before[Plugin::OutputPlugin::kFormatText], L"64x36 / 30fps / 48khz / 00:01.00");
    EXPECT_EQ(after[Plugin::OutputPlugin::kFormatText], L"320x240 / 30fps / 48khz / 00:01.00");
    EXPECT_EQ(scene().outputWidth, 320);
    EXPECT_EQ(scene().outputHeight, 240);
    EXPECT_EQ(linesWith(log, "INFO", "update scnene output setting"), 1u);
}

// The panel's texts and buttons read in the Save button's font, not in the font of the program's own dialogs.
TEST_F(SaveDialogPanelTest, ThePanelsControlsShowTheSaveButtonsFont) {
    namespace Ui = Platform::Ui;
    Plugin::OutputPlugin& writer = *service->writers()[0];
    std::wstring saveFont;
    std::map<int, std::wstring> fonts;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
        saveFont = Ui::Testing::controlFontName(writer.okButton);
        for (const int id : {Plugin::OutputPlugin::kFormatText, Plugin::OutputPlugin::kSceneButton,
                             Plugin::OutputPlugin::kSettingText, Plugin::OutputPlugin::kSettingButton})
            fonts[id] = Ui::Testing::controlFontName(withId(panel, id));
    });
    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
    service->outputFile(0);
    ASSERT_FALSE(saveFont.empty());
    ASSERT_EQ(fonts.size(), 4u);
    for (const auto& [id, font] : fonts) EXPECT_EQ(font, saveFont) << id;
}

// A sequence name of another extension is the user's choice refused, not a failure: an exclamation box with
// OK only and a WARN line, and the save dialog opens again until a good name or Cancel.
TEST_F(SaveDialogPanelTest, ASequenceNameOfAnotherExtensionIsRefusedWithAnExclamationAndAsksAgain) {
    namespace Ui = Platform::Ui;
    (void)Ui::Testing::takeMessageBoxes();
    (void)Ui::Testing::takeFileDialogs();
    ::Test::LogCapture log;
    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, file(L"seq.jpeg")});
    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, file(L"seq")});
    Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
    service->outputFile(3);
    EXPECT_FALSE(service->isOutputting());
    const std::vector<Ui::Testing::FileDialogRecord> dialogs = Ui::Testing::takeFileDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    ASSERT_FALSE(dialogs[0].request.filters.empty());
    EXPECT_EQ(dialogs[0].request.filters.front().description, L"Imaeg File (*.png;*.jpg)");
    const std::vector<Ui::Testing::MessageBoxRecord> boxes = Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const Ui::Testing::MessageBoxRecord& box : boxes) {
        EXPECT_EQ(box.request.text, L"対応していないファイル拡張子です");
        EXPECT_EQ(box.request.icon, Ui::MessageBoxIcon::Warning);
        EXPECT_EQ(box.request.buttons, Ui::MessageBoxButtons::Ok);
    }
    EXPECT_EQ(log.count("ERROR"), 0u);
    EXPECT_EQ(linesWith(log, "WARN", "unsupported file extension"), 2u);
}

// The save dialog with the panel as it is drawn (with MOBRIX_SCREENSHOT_DIR set the picture is written there
// as save-dialog-panel.png; scripts/dialog-screenshot.sh runs this under Xvfb).
TEST_F(SaveDialogPanelTest, TheDialogIsDrawnWithThePanelUnderItsControls) {
    namespace Ui = Platform::Ui;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    Ui::Rect panelRect, settingRect, sceneRect, formatRect;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
        pixels = Ui::Testing::grabDialog(panel, &width, &height);
        panelRect = Ui::controlRect(panel);
        settingRect = Ui::controlRect(withId(panel, Plugin::OutputPlugin::kSettingButton));
        sceneRect = Ui::controlRect(withId(panel, Plugin::OutputPlugin::kSceneButton));
        formatRect = Ui::controlRect(withId(panel, Plugin::OutputPlugin::kFormatText));
        Ui::endDialog(panel, 0);
    });
    service->outputFile(0);
    EXPECT_FALSE(service->isOutputting());
    ASSERT_GT(width, 0);
    EXPECT_GT(panelRect.height, settingRect.height);
    EXPECT_GT(panelRect.y, 0) << "under the dialog's own controls";
    // The buttons one above the other, the summary up to 10 pixels before them.
    EXPECT_EQ(sceneRect.x, settingRect.x);
    EXPECT_EQ(sceneRect.width, settingRect.width);
    EXPECT_GT(settingRect.y, sceneRect.y);
    EXPECT_EQ(formatRect.x + formatRect.width + 10, sceneRect.x);
    if (const char* folder = std::getenv("MOBRIX_SCREENSHOT_DIR")) {
        const std::vector<std::uint8_t> png = Platform::Imaging::encodePng(
            reinterpret_cast<const std::uint8_t*>(pixels.data()), std::uint32_t(width), std::uint32_t(height),
            std::size_t(width) * 4, Platform::Imaging::PixelLayout::Bgrx);
        std::ofstream(std::string(folder) + "/save-dialog-panel.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

// The panel follows the Save button: both buttons take its size at its left edge, the texts reach up to 10
// pixels before them with its height, and the panel is as high as its second row plus 16 pixels and a
// button.
TEST_F(SaveDialogPanelTest, ThePanelsControlsAreLaidOutAgainstTheSaveButton) {
    namespace Ui = Platform::Ui;
    Plugin::OutputPlugin& writer = *service->writers()[0];
    Ui::Rect save, panelRect, format, sceneButton, settingText, settingButton;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle panel) {
        const Ui::Rect origin = Ui::controlScreenRect(panel);
        const Ui::Rect button = Ui::controlScreenRect(writer.okButton);
        save = {button.x - origin.x, button.y - origin.y, button.width, button.height};
        panelRect = Ui::controlRect(panel);
        format = Ui::controlRect(withId(panel, Plugin::OutputPlugin::kFormatText));
        sceneButton = Ui::controlRect(withId(panel, Plugin::OutputPlugin::kSceneButton));
        settingText = Ui::controlRect(withId(panel, Plugin::OutputPlugin::kSettingText));
        settingButton = Ui::controlRect(withId(panel, Plugin::OutputPlugin::kSettingButton));
        Ui::endDialog(panel, 0);
    });
    service->outputFile(0);
    EXPECT_FALSE(service->isOutputting());
    ASSERT_GT(save.width, 0);
    ASSERT_GT(save.height, 0);
    EXPECT_EQ(panelRect.height, settingText.y + 16 + save.height);
    EXPECT_LT(sceneButton.y, settingButton.y);
    for (const Ui::Rect& button : {sceneButton, settingButton}) {
        EXPECT_EQ(button.x, save.x);
        EXPECT_EQ(button.width, save.width);
        EXPECT_EQ(button.height, save.height);
    }
    for (const Ui::Rect& text : {format, settingText}) {
        EXPECT_EQ(text.x + text.width + 10, save.x);
        EXPECT_EQ(text.height, save.height);
    }
}

}  // namespace
