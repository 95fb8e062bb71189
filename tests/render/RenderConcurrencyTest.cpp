// The render workers while the main thread edits: frames are walked and drawn under the shared edit lock
// while objects come and go, preview requests replace each other and the player frame moves. Runs under
// ThreadSanitizer in the concurrency build.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>

#include "RenderTestEffects.h"
#include "edit/EditService.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "render/RenderService.h"
#include "system/EventService.h"
#include "system/Singleton.h"

namespace {

using namespace RenderTest;
using Clock = std::chrono::steady_clock;

TEST(RenderConcurrencyTest, FramesRenderWhileTheMainThreadEdits) {
    gpu();
    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
    Edit::EditService& edit = *editGuard.instance();
    Render::RenderVideoWorker::Settings settings;
    // The small budget is set before the service is built, because the settings are handed to its
    // constructor.
    settings.temporaryImageBudget = 1 << 16;
    Render::RenderService render(edit, settings);
    Render::RenderVideoWorker& video = render.video();
    // Every delivered image must have this scene size, 32 x 18, which the request callback checks.
    edit.currentScene->width = 32;
    edit.currentScene->height = 18;

    Calls calls;
    // Atomic, because the hooks and callbacks may count while the main thread reads them in the
    // loop condition.
    std::atomic<int> frames{0}, wrongSize{0}, staleObjects{0};
    std::mt19937 random(3);
    std::vector<std::shared_ptr<Edit::Object>> objects;
    const auto deadline = Clock::now() + std::chrono::milliseconds(300);
    int edits = 0;
    // Both conditions must fail to end the loop: at least 300 ms have passed and at least 20
    // callbacks have counted, so a slow build still draws frames.
    while (Clock::now() < deadline || frames.load() < 20) {
        {
            Edit::UpdateSection section = edit.beginUpdateSection();
            Edit::Scene& scene = *edit.currentScene;
            // An empty list forces an add and seven entries force a removal; in between, one pass
            // in three removes. The list therefore never exceeds seven.
            if (objects.size() > 6 || (!objects.empty() && random() % 3 == 0)) {
                const std::size_t i = random() % objects.size();
                scene.detachObject(*objects[i]);
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                // Even layers 0 to 10 leave the odd layer after each for a filter object. Starts
                // of 0, 100, 200 or 300 with 100 frames each cover the 0 to 399 requested below.
                const std::int32_t layer = static_cast<std::int32_t>(random() % 6) * 2;
                const std::int32_t start = static_cast<std::int32_t>(random() % 4) * 100;
                if (!scene.getLayerLane(layer).findNearestObject(start, start + 99)) {
                    auto object = addDrawnObject(scene, calls, "o", layer, start, start + 99);
                    // The hook below captures a raw pointer: the object owns the effect and the
                    // effect owns the hook, so a shared pointer would form a cycle.
                    auto& input = static_cast<RecordingEffect&>(*object->effects[0]);
                    // Drawn under the read lock: the object is still on its layer of the walked scene.
                    input.onCall = [&staleObjects, object = object.get()](Render::RenderSection& s) {
                        if (object->layer != s.layer()) ++staleObjects;
                    };
                    if (random() % 4 == 0) addFilterObject(scene, calls, "f", layer + 1, start, start + 99);
                    objects.push_back(object);
                }
            }
            scene.background = {static_cast<float>(random() % 2), 0, 0, 1};
            section.refreshLanes = 1;
        }
        ++edits;
        const std::int32_t frame = static_cast<std::int32_t>(random() % 400);
        video.playerFrame = frame - 1;
        // Three requests for the same frame go out per pass without waiting, so the next edit can
        // meet them unfinished.
        for (auto tag : {Render::kTaskEditPreview, Render::kTaskPlayerEdit, Render::kTaskOther}) {
            video.requestRenderingFrame(tag, edit.currentScene->id, frame,
                                        [&](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                            if (image.width != 32 || image.height != 18) ++wrongSize;
                                            ++frames;
                                        });
        }
        // Empties the log, which would otherwise grow with each drawn frame.
        calls.take();
    }
    // Must come before the final counts are read. The callbacks also refer to locals that are
    // destroyed before the render service.
    video.flush();
    EXPECT_GT(edits, 0);
    EXPECT_GE(frames.load(), 20);
    EXPECT_EQ(wrongSize.load(), 0);
    EXPECT_EQ(staleObjects.load(), 0);
}

}  // namespace
