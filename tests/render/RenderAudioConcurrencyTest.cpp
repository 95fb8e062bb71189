// Audio pre-input buffers while the main thread edits: a render holds the shared edit lock, asks the
// audio worker for a scene's sound and waits for it on another of its threads, while player requests
// keep the audio walk thread busy and edits wait for the lock. Nothing may deadlock and no edit may
// write the model while the waiting render still holds its frame. Runs under ThreadSanitizer in the
// concurrency build.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "AudioTestEffects.h"
#include "edit/EditReadSection.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "render/RenderService.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/Singleton.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(RenderAudioConcurrencyTest, PreInputWaitsKeepTheirLockWhileEditsAndRequestsRun) {
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
    Edit::EditService& edit = *editGuard.instance();
    Render::RenderVideoWorker::Settings settings;
    settings.temporaryImageBudget = 1 << 16;
    Render::RenderService render(edit, settings);
    Render::RenderAudioWorker& audio = render.audio();
    Edit::Scene& scene = *edit.currentScene;
    scene.audioRate = 48000;
    scene.videoRate = 30;
    {
        Edit::UpdateSection section = edit.beginUpdateSection();
        AudioTest::addAudioObject(scene, 0, 0, 1000);
        scene.updateLayerLanes();
    }

    std::atomic<bool> done{false};
    std::atomic<int> fills{0}, wrongFills{0}, changedUnderRead{0}, requests{0};

    // A render's frame: the walk thread holds the shared side, its object thread waits for the buffer.
    std::thread renderer([&] {
        for (int i = 0; !done.load(); ++i) {
            Edit::EditReadSection read = edit.beginReadSection();
            const float volume = scene.findLayerLane(0)->layer->volume;
            auto buffer = audio.requestPreInputBuffer(scene, i % 50);
            std::async(std::launch::async, [&] { buffer->wait(); }).get();
            if (buffer->samples != 1600) ++wrongFills;
            if (scene.findLayerLane(0)->layer->volume != volume) ++changedUnderRead;
            ++fills;
        }
    });
    // The player: requests that take the shared side on the audio walk thread.
    std::thread player([&] {
        for (int frame = 0; !done.load(); ++frame) {
            std::promise<void> got;
            audio.requestRenderingAudio(Render::kTaskPlayerEdit, scene.id, frame % 50,
                                        [&](std::int32_t, Media::AudioBuffer&) { got.set_value(); });
            got.get_future().wait();
            ++requests;
        }
    });

    const auto deadline = Clock::now() + std::chrono::milliseconds(400);
    int edits = 0;
    while (Clock::now() < deadline || fills.load() < 20 || requests.load() < 20) {
        Edit::UpdateSection section = edit.beginUpdateSection();
        scene.findLayerLane(0)->layer->volume = static_cast<float>(50 + edits % 50);
        ++edits;
    }
    done.store(true);
    renderer.join();
    player.join();
    audio.flush();
    EXPECT_GT(edits, 0);
    EXPECT_EQ(wrongFills.load(), 0);
    EXPECT_EQ(changedUnderRead.load(), 0);
}

TEST(RenderAudioConcurrencyTest, AStoppedWorkerLetsWaitersGo) {
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
    Edit::EditService& edit = *editGuard.instance();
    Render::RenderAudioWorker audio(edit);
    Edit::Scene& scene = *edit.currentScene;
    std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer> buffer;
    {
        // Requested under an update: the fill cannot run until the writer is gone, and the worker stops
        // first.
        Edit::UpdateSection section = edit.beginUpdateSection();
        buffer = audio.requestPreInputBuffer(scene, 0);
        audio.stop();
    }
    buffer->wait();
    EXPECT_EQ(buffer->samples, 0u);
    // Requests after the stop are released at once.
    auto late = audio.requestPreInputBuffer(scene, 0);
    late->wait();
    EXPECT_EQ(late->samples, 0u);
}

TEST(RenderAudioConcurrencyTest, AFailedWaitNoLongerCountsAsAWaiter) {
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
    Edit::EditService& edit = *editGuard.instance();
    Render::RenderAudioWorker audio(edit);
    Edit::Scene& scene = *edit.currentScene;
    std::shared_ptr<Render::RenderAudioWorker::RenderingBuffer> buffer;
    {
        Edit::UpdateSection section = edit.beginUpdateSection();
        buffer = audio.requestPreInputBuffer(scene, 0);
        audio.stop();  // nothing touches the buffer's event after this
    }
    // The buffer's event handle goes away under the wait, so the kernel wait itself fails; the handle is
    // put back afterwards so that the buffer can still be waited for and closed.
    const int fd = buffer->handle();
    const int saved = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::close(fd), 0);
    bool threw = false;
    try {
        buffer->wait();
    } catch (const System::Exception::Error& error) {
        threw = true;
        EXPECT_NE(std::string(error.what()).find("Sync::Event::wait"), std::string::npos) << error.what();
    }
    ASSERT_EQ(::dup3(saved, fd, O_CLOEXEC), fd);
    ::close(saved);
    EXPECT_TRUE(threw);
    EXPECT_EQ(buffer->waiters.load(), 0);
    buffer->wait();
    EXPECT_EQ(buffer->waiters.load(), 0);
    EXPECT_EQ(buffer->samples, 0u);
}

}  // namespace
