// The player while the main thread edits: frames and sound are rendered on the worker threads under the
// shared edit lock and handed to the player while objects come and go and the player presents, submits
// and restarts. Runs under ThreadSanitizer in the concurrency build.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "AudioTestEffects.h"
#include "RenderTestEffects.h"
#include "edit/EditService.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "platform/audio/AudioOutput.h"
#include "render/RenderService.h"
#include "render/XAudio2Service.h"
#include "system/EventService.h"
#include "system/Singleton.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(MoviePlayerConcurrencyTest, PlaybackGoesOnWhileTheMainThreadEdits) {
    RenderTest::gpu();
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
    Edit::EditService& edit = *editGuard.instance();
    Render::RenderVideoWorker::Settings settings;
    settings.temporaryImageBudget = 1 << 16;
    Render::RenderService render(edit, settings);
    Media::XAudio2Service output([] { return std::make_unique<Platform::Audio::NullDevice>(); });
    Render::MoviePlayer& player = render.player();
    player.setAudioOutput(&output);
    Edit::Scene& scene = *edit.currentScene;
    scene.width = 32;
    scene.height = 18;
    scene.videoRate = 60;
    scene.audioRate = 48000;

    int shown = 0, plays = 0;
    Event::EventInstance owner;
    events.instance()->addListener(events.instance()->renderVideoHandlers, &owner, [&](int, int) {
        EXPECT_NE(player.presentedImage(), nullptr);
        player.getLevelMeter();
        // A listener may stop playback itself (the loop below starts it again) while the workers deliver.
        if (++shown % 7 == 0) player.stop(false);
    });
    RenderTest::Calls calls;
    std::mt19937 random(5);
    std::vector<std::shared_ptr<Edit::Object>> objects;
    const auto deadline = Clock::now() + std::chrono::milliseconds(400);
    while (Clock::now() < deadline) {
        if (!player.isPlaying()) {
            edit.setCurrentFrame(0);
            player.play(Render::kTaskPlayerEdit, plays % 2 == 1);
            ++plays;
        }
        {
            // Not an edit command (which would stop playback): the model changes under the player.
            Edit::UpdateSection section = edit.beginUpdateSection();
            if (objects.size() > 4) {
                const std::size_t i = random() % objects.size();
                scene.detachObject(*objects[i]);
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                const std::int32_t layer = static_cast<std::int32_t>(objects.size()) * 2;
                if (random() % 2)
                    objects.push_back(RenderTest::addDrawnObject(scene, calls, "o", layer, 0, 30));
                else
                    objects.push_back(AudioTest::addAudioObject(scene, layer, 0, 30));
            }
            section.refreshLanes = 1;
        }
        scene.length = 30;
        calls.take();
        player.onTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.stop(false);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.queuedFrames(), 0u);
    EXPECT_GT(shown, 0);
    events.instance()->unregisterInstance(&owner);
}

}  // namespace
