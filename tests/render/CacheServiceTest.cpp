#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/ViewCommandHooks.h"
#include "edit/undo/UndoService.h"
#include "media/AudioAnalysis.h"
#include "media/ImageBuffer.h"
#include "render/CacheService.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/IniFile.h"
#include "system/Singleton.h"
#include "tests/render/CacheTestSupport.h"

namespace {

using Cache::CacheService;
using Cache::ImageCache;

// The edit model (for scene names) and the cache service, as the program makes them.
struct Services {
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    System::Singleton<CacheService> cache;

    CacheService& caches() { return *CacheService::instance(); }
    std::shared_ptr<Edit::Scene> scene(std::uint32_t id) {
        return System::Singleton<Edit::EditService>::instance()->project.findOrCreateScene(id);
    }
};

template <typename F>
bool finishesWithin(F&& f, int ms) {
    auto future = std::async(std::launch::async, std::forward<F>(f));
    return future.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

TEST(CacheServiceTest, SizesScratchSlotsAndHooksLiveWithTheService) {
    EXPECT_EQ(Cache::scratchSlot(0), nullptr);
    {
        Services services;
        CacheService& caches = services.caches();
        EXPECT_EQ(caches.image.store.limitBytes(), 768ull << 20);
        EXPECT_EQ(caches.audio.store.limitBytes(), 64ull << 20);
        EXPECT_EQ(caches.model.store.limitBytes(), 64ull << 20);
        EXPECT_EQ(caches.waveform.store.limitBytes(), 64ull << 20);
        EXPECT_EQ(caches.vram.cacheSize.value(), 384);
        for (std::size_t i = 0; i < Cache::kScratchSlots; ++i) EXPECT_NE(Cache::scratchSlot(i), nullptr);
        EXPECT_NE(Cache::scratchSlot(0), Cache::scratchSlot(1));
        EXPECT_EQ(Cache::scratchSlot(4), nullptr);
        EXPECT_TRUE(Edit::ViewCommandHooks::instance().clearCaches);

        caches.image.setCacheSize(1);
        EXPECT_EQ(caches.image.store.limitBytes(), 1ull << 20);
    }
    EXPECT_EQ(Cache::scratchSlot(0), nullptr);
    EXPECT_FALSE(Edit::ViewCommandHooks::instance().clearCaches);
}

// The sizes stored in mobrix2.ini are what the caches start with (a negative one holds nothing), and the
// sizes the cache-size dialog set are written back when the service goes.
TEST(CacheServiceTest, StoredSizesAreReadAtStartAndWrittenBack) {
    ::Test::TempDir dir;
    System::Config::DocumentReference settings;
    System::Config::document->loadFile(dir.write("mobrix2.ini",
                                                 "[Cache]\r\nImageCacheSize=100\r\nAudioCacheSize=-5\r\n"
                                                 "ModelCacheSize=3\r\nWaveformCacheSize=2\r\nVramCacheSize=0\r\n")
                                           .wstring(),
                                       false, false);
    {
        Services services;
        CacheService& caches = services.caches();
        EXPECT_EQ(caches.image.store.limitBytes(), 100ull << 20);
        EXPECT_EQ(caches.audio.store.limitBytes(), 0u);
        EXPECT_EQ(caches.model.store.limitBytes(), 3ull << 20);
        EXPECT_EQ(caches.waveform.store.limitBytes(), 2ull << 20);
        EXPECT_FALSE(caches.vram.usable());
        caches.vram.cacheSize = 16;
        caches.vram.setCacheSize(16);
        EXPECT_TRUE(caches.vram.usable());
        caches.model.cacheSize = 9;
    }
    const auto section = System::Config::document->getSection("Cache");
    EXPECT_EQ(section.findValue("VramCacheSize").text.str(), "16");
    EXPECT_EQ(section.findValue("ModelCacheSize").text.str(), "9");
    EXPECT_EQ(section.findValue("ImageCacheSize").text.str(), "100");
    EXPECT_EQ(section.findValue("WaveformCacheSize").text.str(), "2");
}

TEST(CacheServiceTest, FilesLoadOnceAndTheRefreshHookDropsEverything) {
    CacheTest::RampFixture ramp;
    Services services;
    ImageCache& images = services.caches().image;
    const auto frame = images.getMovieFrame(L"ramp.wav", 0, 0.35);  // frame 3 of the file
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->data()[0], 3);
    images.requestMovieFrame(L"ramp.wav", 0, 0.35);
    EXPECT_EQ(images.getMovieFrame(L"ramp.wav", 0, 0.35), frame);
    images.store.flush();
    EXPECT_EQ(ramp.file->videoReads.load(), 1);
    EXPECT_FALSE(images.getMovieFrame(L"missing.avi", 0, 0.0));
    EXPECT_FALSE(images.getImageFile(L"missing.png"));
    EXPECT_EQ(images.store.heldCount(), 1u);

    Edit::ViewCommandHooks::instance().clearCaches();
    EXPECT_EQ(images.store.heldCount(), 0u);
    EXPECT_EQ(images.store.heldBytes(), 0u);
}

// Track 50 is the last a multi-track file has: 51 throws out of every cache operation that takes a track,
// and nothing is read, requested or held for it.
TEST(CacheServiceTest, ATrackAbove50ThrowsOutOfEveryOperationAndLeavesNothingBehind) {
    CacheTest::RampFixture ramp;
    Services services;
    CacheService& caches = services.caches();
    const Cache::AudioCache::Range span{0, 8};
    const std::function<void()> operations[] = {
        [&] { caches.image.getMovieFrame(L"ramp.wav", 51, 0.0); },
        [&] { caches.image.requestMovieFrame(L"ramp.wav", 51, 0.0); },
        [&] { caches.audio.readAudio(L"ramp.wav", 51, span, 4, 0.0, 1.0); },
        [&] { caches.audio.requestAudio(L"ramp.wav", 51, span, 4, 0.0, 1.0); },
        [&] { caches.waveform.getWaveform(L"ramp.wav", 51); },
    };
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        try {
            operations[i]();
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("invalid track index"), std::string::npos) << text;
            EXPECT_NE(text.find("Plugin::InputService::MakeMultiTrackFileName"), std::string::npos) << text;
        }
    }
    caches.image.store.flush();
    caches.audio.store.flush();
    caches.waveform.store.flush();
    EXPECT_EQ(ramp.file->videoReads.load(), 0);
    EXPECT_EQ(ramp.file->audioReads.load(), 0);
    EXPECT_EQ(caches.image.store.heldCount() + caches.audio.store.heldCount() + caches.waveform.store.heldCount(), 0u);

    // Track 50 is a key of its own, named with the character 0x30 + 50.
    ASSERT_TRUE(caches.image.getMovieFrame(L"ramp.wav", 50, 0.0));
    EXPECT_TRUE(caches.image.store.isHeld({L":bramp.wav", 0}));
    EXPECT_FALSE(caches.image.store.isHeld({L"ramp.wav", 0}));
}

TEST(CacheServiceTest, SceneFramesFollowTheSceneRateAndLength) {
    struct Case {
        std::int32_t rate, scale, length;
        double seconds;
        std::int32_t frame;
    };
    const Case cases[] = {
        {30, 1, 100, 1.0, 30},          {30, 1, 100, 10.0, 100}, {30, 1, 100, -1.0, 0},
        {30000, 1001, 1000, 1.001, 30}, {30, 1, 100, 0.1, 3},  // 3 − 1e-16 is still frame 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageCache::sceneFrame(c.rate, c.scale, c.length, c.seconds), c.frame) << c.seconds;
}

TEST(CacheServiceTest, SceneFramesAreRenderedOnlyWhenRequested) {
    Services services;
    ImageCache& images = services.caches().image;
    const std::shared_ptr<Edit::Scene> scene = services.scene(3);
    scene->length = 50;
    const std::wstring name = Cache::getSceneCacheName(3);

    // Never requested: empty, nothing pending, nothing rendered.
    EXPECT_FALSE(images.getMovieFrame(name, 0, 1.0));
    EXPECT_FALSE(images.store.isPending({name, 30}));

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread renderer;
    std::int32_t renderedFrame = -1;
    Cache::CacheHooks::instance().setRenderSceneImage(
        [&](const std::shared_ptr<Edit::Scene>& target, std::int32_t frame, Cache::CacheHooks::ImageDone done) {
            EXPECT_EQ(target, scene);
            renderedFrame = frame;
            renderer = std::thread([released, done = std::move(done), frame] {
                released.wait();
                auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 4, 4);
                image->data()[0] = static_cast<std::uint8_t>(frame);
                done(image);
            });
        });
    images.requestMovieFrame(name, 0, 1.0);
    EXPECT_EQ(renderedFrame, 30);
    EXPECT_TRUE(images.store.isPending({name, 30}));
    auto waiter = std::async(std::launch::async, [&] { return images.getMovieFrame(name, 0, 1.0); });
    release.set_value();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    const auto image = waiter.get();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->data()[0], 30);
    renderer.join();
    EXPECT_EQ(images.store.heldBytes(), std::uint64_t(image->pitch) * image->height);

    // The scene switch drops scene images and keeps file images.
    images.store.complete({L"photo.png", 0}, Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 1, 1), 32);
    services.caches().sceneSwitch();
    EXPECT_FALSE(images.store.isHeld({name, 30}));
    EXPECT_TRUE(images.store.isHeld({L"photo.png", 0}));

    // No scene of that id, or scene 0: nothing.
    EXPECT_FALSE(images.getMovieFrame(L"*99", 0, 0.0));
    EXPECT_FALSE(images.getMovieFrame(L"*0", 0, 0.0));
    Cache::CacheHooks::instance().reset();
}

TEST(CacheServiceTest, ASceneRenderThatFailsCompletesItsReservationEmpty) {
    Services services;
    ImageCache& images = services.caches().image;
    services.scene(4)->length = 10;
    const std::wstring name = Cache::getSceneCacheName(4);
    // No video worker at all, a render that throws, a render that drops its completion, a render that
    // makes nothing: a later get never hangs and the frame can be requested again.
    const std::vector<Cache::CacheHooks::RenderSceneImage> renders = {
        {},
        [](auto&, std::int32_t, Cache::CacheHooks::ImageDone) { throw std::runtime_error("lost scene"); },
        [](auto&, std::int32_t, Cache::CacheHooks::ImageDone) {},
        [](auto&, std::int32_t, Cache::CacheHooks::ImageDone done) { done(nullptr); },
    };
    for (const auto& render : renders) {
        Cache::CacheHooks::instance().setRenderSceneImage(render);
        try {
            images.requestMovieFrame(name, 0, 0.0);
        } catch (const std::exception&) {
        }
        EXPECT_FALSE(images.store.isPending({name, 0}));
        EXPECT_TRUE(finishesWithin([&] { EXPECT_FALSE(images.getMovieFrame(name, 0, 0.0)); }, 2000));
    }
    Cache::CacheHooks::instance().reset();
}

TEST(CacheServiceTest, ALoadThatCannotStartForWantOfAnEventLeavesItsKeyFree) {
    CacheTest::RampFixture ramp;
    Services services;
    ImageCache& images = services.caches().image;
    services.scene(6)->length = 10;
    const std::wstring scene = Cache::getSceneCacheName(6);
    Cache::CacheHooks::instance().setRenderSceneImage(
        [](const std::shared_ptr<Edit::Scene>&, std::int32_t, Cache::CacheHooks::ImageDone done) {
            done(Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 1, 1));
        });

    // With no descriptor left, no load task can be made: a file load and a scene frame's reservation throw.
    // The limit stays above the descriptors in use, so that the waiting workers still wait.
    const int lowestFree = ::eventfd(0, 0);
    ASSERT_GE(lowestFree, 1);
    ::close(lowestFree);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    bool fileThrew = false, sceneThrew = false;
    try {
        images.getImageFile(L"ramp.wav");
    } catch (const std::exception&) {
        fileThrew = true;
    }
    try {
        images.requestMovieFrame(scene, 0, 0.0);
    } catch (const std::exception&) {
        sceneThrew = true;
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(fileThrew);
    EXPECT_TRUE(sceneThrew);
    ASSERT_FALSE(images.store.isPending({L"ramp.wav", 0}));
    ASSERT_FALSE(images.store.isPending({scene, 0}));

    // Both keys work as before the failure.
    EXPECT_TRUE(finishesWithin([&] { EXPECT_TRUE(images.getImageFile(L"ramp.wav")); }, 20000));
    EXPECT_FALSE(images.getMovieFrame(scene, 0, 0.0));
    images.requestMovieFrame(scene, 0, 0.0);
    EXPECT_TRUE(images.getMovieFrame(scene, 0, 0.0));
    Cache::CacheHooks::instance().reset();
}

TEST(CacheServiceTest, SceneAudioBlocksAreReservedAndDroppedAtTheSceneSwitch) {
    Services services;
    Cache::AudioCache& audio = services.caches().audio;
    services.scene(5)->audioRate = 8;
    const std::wstring name = Cache::getSceneCacheName(5);
    std::vector<std::int32_t> blocks;
    Cache::CacheHooks::instance().setCreateSceneAudioBlock(
        [&](const std::shared_ptr<Edit::Scene>&, std::int32_t block, Cache::CacheHooks::AudioDone done) {
            blocks.push_back(block);
            auto buffer = std::make_shared<Media::AudioBlockBuffer>();
            buffer->allocate(8, 2);
            for (std::uint32_t i = 0; i < 8; ++i)
                buffer->getChannel(0)[i] = buffer->getChannel(1)[i] = float(block * 8 + i);
            if (block == 1) return;  // this one never arrives
            done(buffer);
        });
    audio.requestAudio(name, 0, {4, 8}, 6, 0.0, 1.0);
    EXPECT_EQ(blocks, (std::vector<std::int32_t>{0, 1}));
    const auto out = audio.readAudio(name, 0, {4, 8}, 6, 0.0, 1.0);
    ASSERT_TRUE(out);
    const float* left = out->getChannel(0);
    EXPECT_EQ(std::vector<float>(left, left + 6), (std::vector<float>{4, 5, 6, 7, 0, 0}));
    EXPECT_TRUE(audio.store.isHeld({name, 0}));
    services.caches().sceneSwitch();
    EXPECT_FALSE(audio.store.isHeld({name, 0}));
    Cache::CacheHooks::instance().reset();
}

TEST(CacheServiceTest, WaveformsAreBuiltInTheBackgroundAndNotWhilePlaying) {
    CacheTest::RampFixture ramp(8, 3);
    Services services;
    Cache::WaveformCache& waveforms = services.caches().waveform;
    std::atomic<bool> playing{true};
    Cache::CacheHooks::instance().setIsPlaying([&] { return playing.load(); });
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 0));
    waveforms.store.flush();
    EXPECT_FALSE(waveforms.store.isHeld({L"ramp.wav", 0}));  // playback stopped the build

    playing = false;
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 0));
    waveforms.store.flush();
    const auto waveform = waveforms.getWaveform(L"ramp.wav", 0);
    ASSERT_TRUE(waveform);
    EXPECT_EQ(waveform->columns, 3 * 128);
    EXPECT_EQ(waveforms.store.heldBytes(), 3u * 256);
    // The blocks came through the audio cache.
    EXPECT_TRUE(services.caches().audio.store.isHeld({L"ramp.wav", 2}));

    services.caches().stopWaveforms();
    EXPECT_TRUE(waveforms.isCancelled());
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 1));
}

// An export that starts while a build reads stops the build after the second it is in: nothing is stored,
// and once the export is over the waveform is asked for and built again.
TEST(CacheServiceTest, AnExportStopsARunningWaveformBuildAfterItsSecond) {
    CacheTest::RampFixture ramp(8, 5);
    std::atomic<bool> exporting{false};  // outlives the service, whose worker reads it
    std::promise<void> release;
    ramp.file->gate = release.get_future().share();
    Services services;
    Cache::WaveformCache& waveforms = services.caches().waveform;
    Cache::CacheHooks::instance().setIsExporting([&] { return exporting.load(); });
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 0));
    while (ramp.file->audioReads.load() == 0) std::this_thread::yield();
    exporting = true;
    release.set_value();
    waveforms.store.flush();
    EXPECT_EQ(ramp.file->audioReads.load(), 1);
    EXPECT_FALSE(waveforms.store.isHeld({L"ramp.wav", 0}));

    exporting = false;
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 0));
    waveforms.store.flush();
    const auto waveform = waveforms.getWaveform(L"ramp.wav", 0);
    ASSERT_TRUE(waveform);
    EXPECT_EQ(waveform->columns, 5 * 128);
}

TEST(CacheServiceTest, WaveformRequestsStopAtTwoWaitingBuilds) {
    CacheTest::RampFixture ramp(8, 1);
    std::promise<void> release;
    ramp.file->gate = release.get_future().share();
    Services services;
    Cache::WaveformCache& waveforms = services.caches().waveform;
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 0));  // runs, and waits in its first read
    while (ramp.file->audioReads.load() == 0) std::this_thread::yield();
    for (std::uint32_t track = 1; track <= 2; ++track) EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", track));
    EXPECT_EQ(waveforms.store.queuedCount(), 2u);
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 3));
    EXPECT_FALSE(waveforms.store.isPending({Cache::makeTrackName(L"ramp.wav", 3), 0}));
    release.set_value();
    waveforms.store.flush();
    EXPECT_TRUE(waveforms.getWaveform(L"ramp.wav", 2));
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 3));  // asked for now
    waveforms.store.flush();
    EXPECT_TRUE(waveforms.getWaveform(L"ramp.wav", 3));
}

// Nobody waits for a waveform, so one larger than the cache would be dropped as soon as it is built, and the
// redraw that its completion causes would ask for it again: it is not built at all until the cache can hold it.
TEST(CacheServiceTest, AWaveformLargerThanTheCacheIsNotBuilt) {
    struct Case {
        std::uint64_t mebibytes;
        std::uint32_t seconds;
        bool built;
    };
    const Case cases[] = {
        {1, 4096, true},   // 4096 × 256 bytes: exactly the limit
        {1, 4097, false},  // one second more
        {0, 1, false},     // a cache of size 0 holds nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mebibytes << " MiB, " << c.seconds << " s");
        CacheTest::RampFixture ramp(8, c.seconds);
        Services services;
        Cache::WaveformCache& waveforms = services.caches().waveform;
        waveforms.setCacheSize(c.mebibytes);
        for (int ask = 0; ask < 3; ++ask) {
            waveforms.getWaveform(L"ramp.wav", 0);
            waveforms.store.flush();
        }
        EXPECT_EQ(waveforms.store.isHeld({L"ramp.wav", 0}), c.built);
        // Built once when it fits; never read when it does not.
        EXPECT_EQ(ramp.file->audioReads.load(), c.built ? int(c.seconds) : 0);
        if (c.built) continue;
        // Once the cache is large enough, the next request builds it.
        waveforms.setCacheSize(2);
        EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 0));
        waveforms.store.flush();
        const auto waveform = waveforms.getWaveform(L"ramp.wav", 0);
        ASSERT_TRUE(waveform);
        EXPECT_EQ(waveform->columns, std::int32_t(c.seconds * 128));
    }
}

// The refresh command drops every waveform: builds that run or wait when it comes stop at the second they
// are in instead of reading their whole file first, and waveforms are built again afterwards.
TEST(CacheServiceTest, TheRefreshStopsWaveformBuildsInsteadOfWaitingForThem) {
    CacheTest::RampFixture ramp(8, 64);
    std::promise<void> release;
    ramp.file->gate = release.get_future().share();
    Services services;
    Cache::WaveformCache& waveforms = services.caches().waveform;
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 0));  // runs, and waits in its first read
    while (ramp.file->audioReads.load() == 0) std::this_thread::yield();
    for (std::uint32_t track = 1; track <= 3; ++track) EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", track));

    auto refresh = std::async(std::launch::async, [] { Edit::ViewCommandHooks::instance().clearCaches(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!waveforms.cancel.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(waveforms.cancel.load());
    release.set_value();
    ASSERT_EQ(refresh.wait_for(std::chrono::seconds(20)), std::future_status::ready);

    EXPECT_EQ(ramp.file->audioReads.load(), 1);  // the running build's first second, and nothing more
    EXPECT_FALSE(waveforms.cancel.load());
    EXPECT_EQ(waveforms.store.heldCount(), 0u);
    EXPECT_EQ(services.caches().audio.store.heldCount(), 0u);
    EXPECT_FALSE(waveforms.getWaveform(L"ramp.wav", 0));
    waveforms.store.flush();
    const auto waveform = waveforms.getWaveform(L"ramp.wav", 0);
    ASSERT_TRUE(waveform);
    EXPECT_EQ(waveform->columns, 64 * 128);
}

TEST(CacheServiceTest, ModelsGoThroughTheInstalledReader) {
    Services services;
    Cache::ModelCache& models = services.caches().model;
    EXPECT_FALSE(models.get(L"*cube.obj"));  // no reader: no model, nothing held
    std::wstring seenPath;
    bool seenAdjust = false;
    Cache::CacheHooks::instance().setLoadModel([&](const std::wstring& path, bool adjust, std::uint64_t&) {
        seenPath = path;
        seenAdjust = adjust;
        return std::shared_ptr<Media::ModelBuffer>();
    });
    EXPECT_FALSE(models.get(L"*cube.obj"));
    EXPECT_EQ(seenPath, L"cube.obj");
    EXPECT_TRUE(seenAdjust);
    EXPECT_FALSE(models.get(L"plain.obj"));
    EXPECT_EQ(seenPath, L"plain.obj");
    EXPECT_FALSE(seenAdjust);
    EXPECT_EQ(models.store.heldCount(), 0u);
    Cache::CacheHooks::instance().reset();
}

}  // namespace
