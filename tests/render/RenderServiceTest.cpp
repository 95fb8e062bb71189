// The render service as the program installs it: requests through the video worker with the real edit
// service and the GPU device, small scenes read back from the finished frame.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <new>
#include <regex>
#include <thread>
#include <utility>

#include "RenderTestEffects.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ViewCommands.h"
#include "edit/undo/UndoService.h"
#include "media/ImageBuffer.h"
#include "media/PreviewImage.h"
#include "render/ControlMatrices.h"
#include "render/PreInputBuffer.h"
#include "render/RenderService.h"
#include "support/LogCapture.h"
#include "system/EventService.h"
#include "system/Singleton.h"

namespace {

using namespace RenderTest;
using Effect::EffectBase;
using Render::RenderVideoWorker;

Render::RenderVideoWorker::Settings testSettings() {
    Render::RenderVideoWorker::Settings settings;
    settings.temporaryImageBudget = 1 << 20;
    settings.clippingMaskColor = {0.5f, 0, 0, 0.5f};
    return settings;
}

class RenderServiceTest : public ::testing::Test {
protected:
    RenderServiceTest() {
        gpu();
        render = std::make_unique<Render::RenderService>(edit(), testSettings());
        scene().width = 64;
        scene().height = 36;
    }
    ~RenderServiceTest() override { render.reset(); }

    Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    Edit::Scene& scene() { return *edit().currentScene; }
    RenderVideoWorker& video() { return render->video(); }

    // Renders one frame and returns its pixels as RGBA8 (row by row), or nothing when no callback came.
    std::vector<std::uint8_t> renderPixels(std::int32_t frame, Render::RenderTaskType tag = Render::kTaskOther) {
        auto preview = std::make_shared<Media::PreviewImage>();
        bool called = false;
        video().requestRenderingFrame(tag, scene().id, frame,
                                      [&, preview](std::int32_t, Media::RenderBuffer& image, Anchor::AnchorList&) {
                                          preview->copyFromRenderBuffer(image);
                                          called = true;
                                      });
        video().flush();
        std::vector<std::uint8_t> pixels;
        if (!called) return pixels;
        preview->read([&](const Media::ImageBuffer& image) {
            for (std::uint32_t y = 0; y < image.height; ++y)
                pixels.insert(pixels.end(), image.row(y), image.row(y) + image.width * 4);
        });
        return pixels;
    }

    void updateLanes() {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
    }

    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> editGuard;
    std::unique_ptr<Render::RenderService> render;
    Calls calls;
};

TEST_F(RenderServiceTest, EmptySceneIsThePremultipliedBackground) {
    scene().background = {1.0f, 0.0f, 0.0f, 0.5f};
    const std::vector<std::uint8_t> pixels = renderPixels(0);
    ASSERT_EQ(pixels.size(), 64u * 36 * 4);
    for (std::size_t i : {std::size_t{0}, pixels.size() / 2 & ~std::size_t{3}, pixels.size() - 4}) {
        EXPECT_NEAR(pixels[i], 128, 1) << i;
        EXPECT_EQ(pixels[i + 1], 0);
        EXPECT_EQ(pixels[i + 2], 0);
        EXPECT_NEAR(pixels[i + 3], 128, 1);
    }
}

TEST_F(RenderServiceTest, ObjectsRunInputFiltersAndOutputInLayerOrderAndSkipWhatIsNotShown) {
    addDrawnObject(scene(), calls, "a", 0, 0, 10);
    auto hidden = addDrawnObject(scene(), calls, "hidden", 1, 0, 10);
    auto b = addDrawnObject(scene(), calls, "b", 2, 0, 10);
    addEffect(*b, calls, "b.fx", EffectBase::kFilter);
    auto below = addFilterObject(scene(), calls, "below", 3, 0, 10);
    auto disabled = addDrawnObject(scene(), calls, "disabled", 4, 0, 10);
    disabled->effects[0]->disable = 1;
    auto sound = addDrawnObject(scene(), calls, "sound", 5, 0, 10);
    sound->effects[0]->media = EffectBase::kAudio;
    auto off = addFilterObject(scene(), calls, "off", 6, 0, 10);
    off->effects[0]->disable = 1;
    addDrawnObject(scene(), calls, "later", 7, 20, 30);
    updateLanes();
    scene().findLayerLane(1)->layer->hide = 1;

    const auto pixels = renderPixels(5);
    EXPECT_FALSE(pixels.empty());
    // Pre-input steps run on the walk thread, the rest on the object thread: each in its own order.
    std::vector<std::string> walk, drawn;
    for (const std::string& entry : calls.take()) (entry.ends_with(":pre") ? walk : drawn).push_back(entry);
    EXPECT_EQ(walk, (std::vector<std::string>{"a:pre", "b:pre", "b.fx:pre", "below:pre"}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"a:input", "a.out:output", "b:input", "b.fx:filter", "below:filter",
                                               "b.out:output"}));
}

TEST_F(RenderServiceTest, ASwitchedOffObjectDoesNotCutOffTheFilterObjectsBelowIt) {
    addDrawnObject(scene(), calls, "top", 0, 0, 10);
    auto off = addDrawnObject(scene(), calls, "off", 1, 0, 10);
    addEffect(*off, calls, "off.fx", EffectBase::kFilter);
    off->effects[0]->disable = 1;
    addFilterObject(scene(), calls, "below", 2, 0, 10);
    addDrawnObject(scene(), calls, "next", 3, 0, 10);
    addFilterObject(scene(), calls, "under.next", 4, 0, 10);
    updateLanes();

    EXPECT_FALSE(renderPixels(5).empty());
    std::vector<std::string> drawn;
    for (const std::string& entry : calls.take())
        if (!entry.ends_with(":pre")) drawn.push_back(entry);
    // The switched-off object is not there: the filter object below it acts on the object above it, and
    // the next shown object still ends the list.
    EXPECT_EQ(drawn, (std::vector<std::string>{"top:input", "below:filter", "top.out:output", "next:input",
                                               "under.next:filter", "next.out:output"}));
}

TEST_F(RenderServiceTest, PreviewRequestsReplaceTheQueuedOneAndLatePlayerFramesAreSkipped) {
    using Requests = std::vector<std::pair<int, int>>;  // (tag, frame)
    const struct {
        int running;  // the tag of the request that holds the walk thread while the others queue
        Requests posted, delivered;
    } cases[] = {
        // A second edit-preview request replaces the queued one and leaves the scene preview's alone; other
        // tags remove nothing; a player frame below the player frame (11) is skipped.
        {5, {{1, 1}, {2, 2}, {1, 3}, {5, 4}, {5, 5}, {3, 10}, {4, 11}}, {{2, 2}, {1, 3}, {5, 4}, {5, 5}, {4, 11}}},
        // A scene-preview request leaves the queued edit-preview one alone.
        {5, {{2, 2}, {1, 1}, {2, 6}, {4, 12}, {4, 13}}, {{1, 1}, {2, 6}, {4, 12}, {4, 13}}},
        // The running edit-preview request is not removed by the next ones; of those only the last runs.
        {1, {{1, 1}, {1, 2}}, {{1, 2}}},
        // Likewise a running scene-preview request; the queued edit-preview one stays.
        {2, {{2, 1}, {2, 2}, {1, 3}}, {{2, 2}, {1, 3}}},
    };
    video().playerFrame = 11;
    // The running request's frame draws one object, which holds it until the others are queued.
    addDrawnObject(scene(), calls, "a", 0, 0, 0);
    updateLanes();
    auto& held = static_cast<RecordingEffect&>(*scene().getLayerLane(0).objects.front()->effects[1]);
    for (const auto& c : cases) {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> blocking;
        Requests delivered;  // written on the object thread, read after the flush
        std::mutex mutex;
        bool holding = true, runningDelivered = false;
        held.onCall = [&](Render::RenderSection&) {
            if (!std::exchange(holding, false)) return;
            blocking.set_value();
            released.wait();
        };
        video().requestRenderingFrame(
            static_cast<Render::RenderTaskType>(c.running), scene().id, 0,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { runningDelivered = true; });
        blocking.get_future().wait();
        for (const auto& [tag, frame] : c.posted) {
            video().requestRenderingFrame(static_cast<Render::RenderTaskType>(tag), scene().id, frame,
                                          [&, tag = tag](std::int32_t f, Media::RenderBuffer&, Anchor::AnchorList&) {
                                              std::lock_guard<std::mutex> lock(mutex);
                                              delivered.emplace_back(tag, f);
                                          });
        }
        release.set_value();
        video().flush();
        EXPECT_TRUE(runningDelivered) << c.running;
        EXPECT_EQ(delivered, c.delivered) << c.running;
        held.onCall = nullptr;
    }
}

// While drawing stands still, the walk prepares at most a few objects more than the eight tasks that may
// wait on the object thread; it goes on once drawing does, and every object is drawn in walk order.
TEST_F(RenderServiceTest, TheWalkRunsAtMostEightObjectTasksAheadOfDrawing) {
    constexpr int kObjects = 20;
    std::atomic<int> prepared{0};
    for (int layer = 0; layer < kObjects; ++layer) {
        auto object = addDrawnObject(scene(), calls, "o" + std::to_string(layer), layer, 0, 10);
        static_cast<RecordingEffect&>(*object->effects[0]).onPreInput = [&](Render::RenderSection&) { ++prepared; };
    }
    updateLanes();
    std::promise<void> release, drawing;
    std::shared_future<void> released = release.get_future().share();
    video().objectThread().postUntagged([&drawing, released] {
        drawing.set_value();
        released.wait();
    });
    drawing.get_future().wait();
    bool delivered = false;
    video().requestRenderingFrame(Render::kTaskOther, scene().id, 5,
                                  [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { delivered = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (prepared.load() < 8 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int ahead = prepared.load();
    release.set_value();
    video().flush();
    EXPECT_GE(ahead, 8);
    EXPECT_LE(ahead, 9) << "the walk ran ahead of drawing by more than the object queue holds";
    EXPECT_TRUE(delivered);
    std::vector<std::string> inputs;
    for (const std::string& entry : calls.take())
        if (entry.ends_with(":input")) inputs.push_back(entry);
    ASSERT_EQ(inputs.size(), std::size_t(kObjects));
    for (int layer = 0; layer < kObjects; ++layer) EXPECT_EQ(inputs[layer], "o" + std::to_string(layer) + ":input");
}

TEST_F(RenderServiceTest, UnknownSceneDeliversNothingAndReportsIt) {
    ::Test::LogCapture log;
    bool called = false;
    video().requestRenderingFrame(Render::kTaskOther, 4711, 0,
                                  [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { called = true; });
    video().flush();
    EXPECT_FALSE(called);
    bool reported = false;
    for (const auto& entry : log.ofType("ERROR"))
        reported = reported || entry.message.find("invalid scene index") != std::string::npos;
    EXPECT_TRUE(reported);
    // Not as the worker's exception, which would end the program: the scene may simply have been deleted
    // after the request was queued.
    for (const auto& entry : log.ofType("ERROR")) EXPECT_EQ(entry.message.find("exception"), std::string::npos);
    EXPECT_FALSE(renderPixels(0).empty()) << "the worker goes on with the next request";
    // Only the frame that was drawn has its timing line.
    std::vector<std::string> timed;
    for (const auto& entry : log.ofType("VERBOSE"))
        if (entry.message.starts_with("rendered video frame")) {
            EXPECT_TRUE(entry.place.starts_with("Render::RenderVideoWorker::requestRenderingFrame")) << entry.place;
            timed.push_back(entry.message);
        }
    ASSERT_EQ(timed.size(), 1u);
    const std::regex line("rendered video frame \\[0\\]\\(" + std::to_string(scene().id) + "\\) [0-9]+\\.[0-9]{3} ms");
    EXPECT_TRUE(std::regex_match(timed.front(), line)) << timed.front();
}

// A frame whose walk ends in an exception after it queued object tasks: those tasks still run inside the
// frame (its edit lock, buffer and resource cache still there), no callback comes, and the worker goes on.
TEST_F(RenderServiceTest, AFrameWhoseWalkThrowsRunsWhatItQueuedInsideTheFrameAndDeliversNothing) {
    auto early = addDrawnObject(scene(), calls, "early", 0, 0, 10);
    auto failing = addDrawnObject(scene(), calls, "failing", 1, 0, 10);
    updateLanes();
    std::atomic<int> earlyRan{0};  // 1 inside the frame, 2 after it
    static_cast<RecordingEffect&>(*early->effects[0]).onPreInput = [&](Render::RenderSection&) {
        // The object thread waits, so the early object's task is still queued when the walk throws: until
        // the walk flushes it, or has left the frame without doing so.
        video().objectThread().postUntagged([this] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!video().objectThread().hasQueued(Worker::WorkerThread::flushTag) && video().currentReadSection() &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        });
    };
    static_cast<RecordingEffect&>(*early->effects[0]).onInput = [&](Render::RenderSection&) {
        earlyRan = video().currentReadSection() ? 1 : 2;
    };
    bool fail = true;
    static_cast<RecordingEffect&>(*failing->effects[0]).onPreInput = [&](Render::RenderSection&) {
        if (std::exchange(fail, false)) throw std::bad_alloc();
    };
    ::Test::LogCapture log;
    EXPECT_TRUE(renderPixels(0).empty()) << "no callback";
    EXPECT_EQ(earlyRan.load(), 1);
    bool reported = false;
    for (const auto& entry : log.ofType("ERROR"))
        reported = reported || entry.message.starts_with("[RenderVideoWorker] exception.");
    EXPECT_TRUE(reported);
    EXPECT_FALSE(renderPixels(0).empty()) << "the next request is drawn";
}

TEST_F(RenderServiceTest, AnObjectThatThrowsIsSkippedAndLoggedOnce) {
    auto broken = addDrawnObject(scene(), calls, "broken", 0, 0, 10);
    std::static_pointer_cast<RecordingEffect>(broken->effects[0])->throwText = "not implement.";
    addDrawnObject(scene(), calls, "after", 1, 0, 10);
    updateLanes();
    ::Test::LogCapture log;
    for (int frame : {1, 2}) {
        EXPECT_FALSE(renderPixels(frame).empty()) << "the frame completes";
        const auto log2 = calls.take();
        EXPECT_NE(std::find(log2.begin(), log2.end(), "after.out:output"), log2.end()) << "later objects are drawn";
    }
    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 1u) << "once per object and message";
    EXPECT_NE(errors[0].message.find("layer=1 frame=1 effect=test"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find("not implement."), std::string::npos);
}

// A filter class that leaves filterVideo to the base: the object is skipped with the base's "not
// implement.", the image it was handed is freed, and the rest of the frame is drawn.
TEST_F(RenderServiceTest, AFilterWithoutAFilterStepSkipsItsObjectAndFreesTheImageItWasHanded) {
    class WatchedInput : public RecordingEffect {
    public:
        WatchedInput(Calls* calls, std::weak_ptr<Platform::Gpu::Texture2D>* seen)
            : RecordingEffect(calls, "watched", kInput), seen_(seen) {}
        void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) override {
            RecordingEffect::inputVideo(out, section);
            if (out) *seen_ = out->texture;
        }

    private:
        std::weak_ptr<Platform::Gpu::Texture2D>* seen_;
    };
    class BareFilter : public EffectBase {
    public:
        BareFilter() {
            name = L"素のフィルタ";
            kind = kFilter;
            media = kVideo;
        }
        std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<BareFilter>(); }
    };

    std::weak_ptr<Platform::Gpu::Texture2D> image;
    auto object = scene().createEmptyObject(0, 0, 10);
    object->effects.push_back(std::make_shared<WatchedInput>(&calls, &image));
    addEffect(*object, calls, "watched.out", EffectBase::kOutput);
    object->effects.push_back(std::make_shared<BareFilter>());
    addDrawnObject(scene(), calls, "after", 1, 0, 10);
    updateLanes();
    ::Test::LogCapture log;

    EXPECT_FALSE(renderPixels(2).empty()) << "the frame completes";
    const auto drawn = calls.take();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "watched:input"), drawn.end());
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "watched.out:output"), drawn.end()) << "the object is skipped";
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "after.out:output"), drawn.end()) << "later objects are drawn";
    EXPECT_TRUE(image.expired()) << "the input's image was not freed";
    // The exception is logged where it is made; the renderer reports the skipped object once.
    std::vector<std::string> skipped;
    for (const auto& entry : log.ofType("ERROR"))
        if (entry.place == "Render::RenderVideoWorker::renderObject") skipped.push_back(entry.message);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("effect=素のフィルタ"), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[0].find("not implement."), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[0].find("Effect::EffectBase::filterVideo"), std::string::npos) << skipped[0];
}

TEST_F(RenderServiceTest, WhatAnObjectPreparedBeforeItsInputIsNotTheNextObjects) {
    struct Prepared : Render::PreInputBuffer {};
    auto first = addDrawnObject(scene(), calls, "first", 0, 0, 10);
    auto second = addDrawnObject(scene(), calls, "second", 1, 0, 10);
    updateLanes();
    std::atomic<int> firstSaw{0}, secondSaw{0};
    auto* firstEffect = static_cast<RecordingEffect*>(first->effects[0].get());
    auto* secondEffect = static_cast<RecordingEffect*>(second->effects[0].get());
    firstEffect->onPreInput = [](Render::RenderSection& section) {
        section.preInputBuffer = std::make_shared<Prepared>();
    };
    firstEffect->onInput = [&](Render::RenderSection& section) { firstSaw = section.preInputBuffer ? 1 : 2; };
    secondEffect->onInput = [&](Render::RenderSection& section) { secondSaw = section.preInputBuffer ? 1 : 2; };
    EXPECT_FALSE(renderPixels(3).empty());
    EXPECT_EQ(firstSaw.load(), 1) << "the object's own task keeps what it prepared";
    EXPECT_EQ(secondSaw.load(), 2) << "the next object starts without it";
}

TEST_F(RenderServiceTest, EditPreviewCollectsAnchorsOthersDoNot) {
    addDrawnObject(scene(), calls, "a", 0, 0, 10);
    updateLanes();
    for (auto tag : {Render::kTaskEditPreview, Render::kTaskOther}) {
        bool hadList = false;
        auto object = scene().getLayerLane(0).objects.front();
        std::static_pointer_cast<RecordingEffect>(object->effects[1])->onCall = [&](Render::RenderSection& s) {
            hadList = s.anchorList != nullptr;
            if (s.anchorList)
                s.anchorList->addCrossMarker(nullptr, nullptr, {0, 0, 0, 1}, Media::Matrix4::identity(), 0);
        };
        std::size_t handed = 0;
        video().requestRenderingFrame(
            tag, scene().id, 0,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& anchors) { handed = anchors.size(); });
        video().flush();
        EXPECT_EQ(hadList, tag == Render::kTaskEditPreview) << tag;
        // The edit preview's anchors are the worker's own list: a later request of another tag gets it empty.
        if (tag == Render::kTaskEditPreview)
            EXPECT_GT(handed, 0u);
        else
            EXPECT_EQ(handed, 0u) << tag;
    }
}

// ---- Nested renders and the recursion guard ----

TEST_F(RenderServiceTest, NestedRendersKeepTheEnclosingWalksKeysAndRunBeforeTheCaller) {
    auto host = addDrawnObject(scene(), calls, "host", 0, 0, 10);
    addDrawnObject(scene(), calls, "inner", 1, 0, 10);
    updateLanes();
    auto& hostInput = static_cast<RecordingEffect&>(*host->effects[0]);
    std::vector<std::string> seen;
    int depth = 0;
    ::Test::LogCapture log;
    hostInput.onPreInput = [&](Render::RenderSection& section) {
        if (depth > 0) return;
        ++depth;
        const std::uint32_t ownKey = section.scene->id;
        // A nested walk of the scene being walked runs once; the scene image of it is refused (it is not
        // nested and would show itself).
        auto buffer = video().renderSceneBuffer(*section.scene, section.frame, section.time, 0x7FFFFFFF);
        seen.push_back(video().sceneKeys.count(ownKey) ? "outer key kept" : "outer key lost");
        // The image arrives later on the object thread, after this frame of the walk has returned.
        video().renderSceneImage(*section.scene, section.frame, [](std::shared_ptr<Media::ImageBuffer>) {});
        seen.push_back(video().sceneKeys.count(ownKey) ? "outer key kept" : "outer key lost");
        seen.push_back(buffer ? "buffer" : "none");
        --depth;
    };
    renderPixels(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer key kept", "outer key kept", "buffer"}));
    std::size_t recursive = 0;
    for (const auto& entry : log.ofType("WARN"))
        recursive += entry.message.find("recursive scene.") != std::string::npos;
    EXPECT_EQ(recursive, 1u) << "the scene image of the scene itself";
    // The nested walk's objects are drawn before the host's own task: nested host, nested inner, then the
    // frame's host and inner.
    std::vector<std::string> drawn;
    for (const std::string& entry : calls.take())
        if (entry.ends_with(".out:output")) drawn.push_back(entry);
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"host.out:output", "inner.out:output", "host.out:output", "inner.out:output"}));
    EXPECT_TRUE(video().sceneKeys.empty()) << "every walk removed its key";
}

// A nested render whose walk ends in an exception after it queued tasks: its buffer and resource cache
// stay alive for those tasks and go once they have run; its completion is never called.
TEST_F(RenderServiceTest, ANestedRenderThatThrowsKeepsItsBufferAndCacheForItsQueuedTasks) {
    Edit::Scene& other = *edit().project.findOrCreateScene(5);
    other.width = 16;
    other.height = 8;
    auto early = addDrawnObject(other, calls, "early", 0, 0, 10);
    auto failing = addDrawnObject(other, calls, "failing", 1, 0, 10);
    other.updateLayerLanes();
    std::weak_ptr<Media::ResourceBuffer> probe;
    std::uint32_t targetWidth = 0;
    static_cast<RecordingEffect&>(*early->effects[0]).onInput = [&](Render::RenderSection& section) {
        probe = section.resourceCache->getBuffer("probe", 2, 2);
        targetWidth = section.view.target->width;
    };
    static_cast<RecordingEffect&>(*failing->effects[0]).onPreInput = [](Render::RenderSection&) {
        throw std::bad_alloc();
    };
    auto host = addDrawnObject(scene(), calls, "host", 0, 0, 10);
    updateLanes();
    bool thrown = false, delivered = false;
    static_cast<RecordingEffect&>(*host->effects[0]).onPreInput = [&](Render::RenderSection&) {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // The object thread waits, so the nested walk's tasks are still queued when the walk throws.
        video().objectThread().postUntagged([released] { released.wait(); });
        try {
            video().renderSceneImage(other, 0, [&](std::shared_ptr<Media::ImageBuffer>) { delivered = true; });
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        release.set_value();
    };
    renderPixels(0);
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(targetWidth, 16u) << "the queued task drew into the nested render's own buffer";
    EXPECT_TRUE(probe.expired()) << "the cache lived until its tasks ran and went afterwards";
    EXPECT_TRUE(video().sceneKeys.empty());
}

// ---- Control ranges ----

class GroupEffect : public RecordingEffect, public Render::GroupMatrices {
public:
    using RecordingEffect::RecordingEffect;
    const Media::Matrix4& groupPlacement() const override { return identity; }
    const Media::Matrix4& groupProjection() const override { return identity; }
    std::int32_t enclosingGroupLayer() const override { return enclosing; }
    void setEnclosingGroupLayer(std::int32_t layer) override { enclosing = layer; }
    Media::Matrix4 identity = Media::Matrix4::identity();
    std::int32_t enclosing = -2;
};

TEST_F(RenderServiceTest, GroupControlActsOnItsRangeAndNotOnObjectsThatOptOut) {
    auto groupObject = scene().createEmptyObject(3, 0, 10);
    auto group =
        std::make_shared<GroupEffect>(&calls, "group", EffectBase::kControl, EffectBase::kVideo, L"グループ制御");
    group->setLayerCount(2);
    groupObject->effects.push_back(group);
    std::vector<std::shared_ptr<Edit::Object>> objects;
    for (int layer : {4, 5, 6})
        objects.push_back(addDrawnObject(scene(), calls, "o" + std::to_string(layer), layer, 0, 10));
    objects[0]->groupControl = 0;
    updateLanes();
    std::mutex mutex;
    std::vector<std::string> grouped;
    for (auto& object : objects) {
        auto& input = static_cast<RecordingEffect&>(*object->effects[0]);
        input.onCall = [&, layer = object->layer](Render::RenderSection& s) {
            std::lock_guard<std::mutex> lock(mutex);
            if (calls.log.back().find(":input") != std::string::npos)
                grouped.push_back(std::to_string(layer) + (s.view.groupObject() ? " grouped" : " plain"));
        };
    }
    renderPixels(0);
    EXPECT_EQ(grouped, (std::vector<std::string>{"4 plain", "5 grouped", "6 plain"}));
    EXPECT_EQ(group->enclosing, -1) << "no enclosing group";
    const auto order = calls.take();
    EXPECT_EQ(order.front(), "group:pre");
    EXPECT_NE(std::find(order.begin(), order.end(), "group:control"), order.end());
}

// A count of 0 reaches every layer below the group, however far; the layers above it stay plain.
TEST_F(RenderServiceTest, AGroupControlOfCountZeroActsOnEveryLayerBelow) {
    auto groupObject = scene().createEmptyObject(1, 0, 10);
    auto group =
        std::make_shared<GroupEffect>(&calls, "group", EffectBase::kControl, EffectBase::kVideo, L"グループ制御");
    group->setLayerCount(0);
    groupObject->effects.push_back(group);
    std::vector<std::shared_ptr<Edit::Object>> objects;
    for (int layer : {0, 2, 60})
        objects.push_back(addDrawnObject(scene(), calls, "o" + std::to_string(layer), layer, 0, 10));
    updateLanes();
    std::mutex mutex;
    std::vector<std::string> grouped;
    for (auto& object : objects) {
        static_cast<RecordingEffect&>(*object->effects[0]).onInput = [&,
                                                                      layer = object->layer](Render::RenderSection& s) {
            std::lock_guard<std::mutex> lock(mutex);
            grouped.push_back(std::to_string(layer) + (s.view.groupObject() ? " grouped" : " plain"));
        };
    }
    renderPixels(0);
    EXPECT_EQ(grouped, (std::vector<std::string>{"0 plain", "2 grouped", "60 grouped"}));
}

class CameraEffect : public RecordingEffect, public Render::CameraMatrices {
public:
    using RecordingEffect::RecordingEffect;
    const Media::Matrix4& cameraViewProjection() const override { return identity; }
    std::array<float, 3> cameraTargetPoint() const override { return {0, 0, 0}; }
    Media::Matrix4 identity = Media::Matrix4::identity();
};

TEST_F(RenderServiceTest, CameraObjectsAreDrawnByDepthTransparentOnesLast) {
    auto cameraObject = scene().createEmptyObject(0, 0, 10);
    auto camera =
        std::make_shared<CameraEffect>(&calls, "camera", EffectBase::kControl, EffectBase::kVideo, L"カメラ制御");
    camera->setLayerCount(0);
    cameraObject->effects.push_back(camera);
    struct Placed {
        const char* label;
        float z;
        float alpha;
        std::uint8_t cameraFlag;
        const wchar_t* outputName;
    };
    std::mutex mutex;
    std::vector<std::string> withoutCamera;
    int layer = 1;
    for (const Placed& placed : {Placed{"far", 100, -1, 1, L"test"}, Placed{"glass", 5, 0.5f, 1, L"test"},
                                 Placed{"near", 10, -1, 1, L"test"}, Placed{"mid", 50, -1, 1, L"test"},
                                 Placed{"flat", 1, -1, 0, L"test"}, Placed{"basic", 20, -1, 1, L"基本出力"}}) {
        auto object = addDrawnObject(scene(), calls, placed.label, layer++, 0, 10);
        auto& output = static_cast<RecordingEffect&>(*object->effects[1]);
        output.viewZ = placed.z;
        output.viewAlpha = placed.alpha;
        output.name = placed.outputName;
        object->camera = placed.cameraFlag;
        static_cast<RecordingEffect&>(*object->effects[0]).onInput = [&,
                                                                      label = placed.label](Render::RenderSection& s) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!s.view.cameraObject()) withoutCamera.push_back(label);
        };
    }
    updateLanes();
    renderPixels(0);
    EXPECT_EQ(withoutCamera, (std::vector<std::string>{"flat", "basic"}));
    std::vector<std::string> drawn;
    for (const std::string& entry : calls.take()) {
        if (entry.ends_with(".out:output") || entry == "camera:control")
            drawn.push_back(entry.substr(0, entry.find(':')));
    }
    // The camera's own task runs at its layer and once more after the objects it drew; the objects that
    // opt out of the camera or are drawn by the basic output come after it, in layer order.
    EXPECT_EQ(drawn, (std::vector<std::string>{"camera", "near.out", "mid.out", "far.out", "glass.out", "camera",
                                               "flat.out", "basic.out"}));
}

// An object drawn with a blend mode other than the normal one counts as see-through: it comes after the
// opaque objects however near it is.
TEST_F(RenderServiceTest, UnderACameraAnObjectWithABlendModeIsDrawnAfterTheOpaqueOnes) {
    class BlendingOutput : public RecordingEffect {
    public:
        using RecordingEffect::RecordingEffect;
        void getOutputView(Effect::OutputView& out, Render::RenderSection& section) override {
            RecordingEffect::getOutputView(out, section);
            out.setBlendMode(1);
        }
    };
    auto cameraObject = scene().createEmptyObject(0, 0, 10);
    auto camera =
        std::make_shared<CameraEffect>(&calls, "camera", EffectBase::kControl, EffectBase::kVideo, L"カメラ制御");
    camera->setLayerCount(0);
    cameraObject->effects.push_back(camera);
    auto blended = addDrawnObject(scene(), calls, "blend", 1, 0, 10);
    auto output = std::make_shared<BlendingOutput>(&calls, "blend.out", EffectBase::kOutput);
    output->viewZ = 10;
    blended->effects[1] = output;
    static_cast<RecordingEffect&>(*addDrawnObject(scene(), calls, "far", 2, 0, 10)->effects[1]).viewZ = 100;
    updateLanes();
    renderPixels(0);
    std::vector<std::string> drawn;
    for (const std::string& entry : calls.take())
        if (entry.ends_with(".out:output")) drawn.push_back(entry.substr(0, entry.find('.')));
    EXPECT_EQ(drawn, (std::vector<std::string>{"far", "blend"}));
}

// A script may place an object at no number at all: it has no depth. It is drawn after every object that
// has one, and the others keep their order by depth (a key that compares with nothing would leave the
// sort free to draw a far object before a nearer one).
TEST_F(RenderServiceTest, AnObjectOfNoDepthComesAfterTheOthersAndLeavesTheirOrder) {
    auto cameraObject = scene().createEmptyObject(0, 0, 10);
    auto camera =
        std::make_shared<CameraEffect>(&calls, "camera", EffectBase::kControl, EffectBase::kVideo, L"カメラ制御");
    camera->setLayerCount(0);
    cameraObject->effects.push_back(camera);
    int layer = 1;
    for (const auto& [label, z] :
         {std::pair<const char*, float>{"near", 10}, {"far", 100}, {"nowhere", std::nanf("")}, {"mid", 50}}) {
        auto object = addDrawnObject(scene(), calls, label, layer++, 0, 10);
        static_cast<RecordingEffect&>(*object->effects[1]).viewZ = z;
    }
    updateLanes();
    renderPixels(0);
    std::vector<std::string> drawn;
    for (const std::string& entry : calls.take())
        if (entry.ends_with(".out:output")) drawn.push_back(entry.substr(0, entry.find('.')));
    EXPECT_EQ(drawn, (std::vector<std::string>{"near", "mid", "far", "nowhere"}));
}

// A control that notes the camera-pass flag of the section its task gets.
class PassRecorder : public CameraEffect {
public:
    PassRecorder(Calls* calls, std::string label, const wchar_t* registryName)
        : CameraEffect(calls, label, kControl, kVideo, registryName), calls_(calls), label_(std::move(label)) {}
    void controlVideo(Render::RenderSection& section) override {
        calls_->add(label_ + ":" + std::to_string(section.cameraPass));
    }

private:
    Calls* calls_;
    std::string label_;
};

TEST_F(RenderServiceTest, OnlyTheFirstCameraRangeIsTheCameraPass) {
    // A camera over everything, a control on layer 1 that works on the frame drawn so far (so the camera
    // queue is flushed there and the camera goes on below), and a second camera on layer 2.
    auto add = [&](std::int32_t layer, const char* label, const wchar_t* name, bool readsFrame) {
        auto effect = std::make_shared<PassRecorder>(&calls, label, name);
        effect->setLayerCount(0);
        effect->readsFrame = readsFrame ? 1 : 0;
        scene().createEmptyObject(layer, 0, 10)->effects.push_back(effect);
    };
    add(0, "camera", L"カメラ制御", false);
    add(1, "change", L"test change", true);
    add(2, "camera2", L"カメラ制御", false);
    updateLanes();
    renderPixels(0);
    std::vector<std::string> passes;
    for (const std::string& entry : calls.take())
        if (entry.back() == '0' || entry.back() == '1') passes.push_back(entry);
    // The first camera's task at its layer and its flush at the change see the pass; everything queued
    // after that flush does not, the second camera included.
    EXPECT_EQ(passes,
              (std::vector<std::string>{"camera:1", "camera:1", "change:0", "camera:0", "camera2:0", "camera2:0"}));
}

}  // namespace

namespace {

// An output that fills columns [left, right) of its target with a colour, so the frame shows what the walk
// had drawn where.
class FillOutput : public RecordingEffect {
public:
    FillOutput(Calls* calls, std::int32_t left, std::int32_t right, std::array<float, 4> color)
        : RecordingEffect(calls, "fill", kOutput), left_(left), right_(right), color_(color) {}
    void outputVideo(Render::RenderSection&, Media::RenderBuffer& frame,
                     std::unique_ptr<Media::ResourceBuffer>&&) override {
        const Platform::Gpu::Rect rect{left_, 0, right_, static_cast<std::int32_t>(frame.height)};
        Media::Direct3DService::Get().context->clearView(frame.createRenderTargetView(), color_.data(), &rect, 1);
    }

private:
    std::int32_t left_, right_;
    std::array<float, 4> color_;
};

std::shared_ptr<Edit::Object> addFill(Edit::Scene& scene, Calls& calls, std::int32_t layer, std::int32_t left,
                                      std::int32_t right, std::array<float, 4> color) {
    auto object = scene.createEmptyObject(layer, 0, 10);
    addEffect(*object, calls, "in" + std::to_string(layer), EffectBase::kInput);
    object->effects.push_back(std::make_shared<FillOutput>(&calls, left, right, color));
    return object;
}

TEST_F(RenderServiceTest, AClippingObjectShowsTheNextObjectOnlyInsideItsShape) {
    scene().background = {0, 0, 0, 1};
    addFill(scene(), calls, 0, 0, 32, {1, 0, 0, 1});
    auto clipping = addFill(scene(), calls, 1, 16, 48, {1, 1, 1, 1});
    clipping->clipping = 1;
    addFill(scene(), calls, 2, 0, 64, {0, 1, 0, 1});
    addFill(scene(), calls, 3, 56, 64, {0, 0, 1, 1});
    updateLanes();
    struct Expect {
        int x;
        std::array<int, 3> rgb;
    };
    auto check = [&](const std::vector<std::uint8_t>& pixels, const std::vector<Expect>& table, const char* what) {
        ASSERT_EQ(pixels.size(), 64u * 36 * 4) << what;
        for (const Expect& e : table) {
            const std::size_t i = (static_cast<std::size_t>(18) * 64 + e.x) * 4;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixels[i + c], e.rgb[c], 2) << what << " x=" << e.x << " c=" << c;
        }
    };
    check(renderPixels(0), {{4, {255, 0, 0}}, {20, {0, 255, 0}}, {40, {0, 255, 0}}, {50, {0, 0, 0}}, {60, {0, 0, 255}}},
          "export frame");
    // The edit preview lays the clipping colour (premultiplied half red) over the shape.
    check(renderPixels(0, Render::kTaskEditPreview), {{4, {255, 0, 0}}, {20, {128, 128, 0}}, {50, {0, 0, 0}}},
          "edit preview");
    // Switched off as the clipping icon and the display menu do it, through the view command.
    Edit::ViewCommands::setVisibleClippingObjectView(false);
    check(renderPixels(0, Render::kTaskEditPreview), {{20, {0, 255, 0}}}, "overlay off");
    Edit::ViewCommands::setVisibleClippingObjectView(true);
}

// A composite that clips: at its own layer it is drawn into the frame like any composite; once its range
// has ended it is drawn again as the clipping shape, so the next object shows only inside it.
TEST_F(RenderServiceTest, AClippingCompositeClipsTheObjectAfterItsRange) {
    scene().background = {0, 0, 0, 1};
    auto composite = addFill(scene(), calls, 1, 16, 48, {1, 1, 1, 1});
    auto input = std::make_shared<RecordingEffect>(&calls, "comp", EffectBase::kInput, EffectBase::kVideo,
                                                   L"画像合成(オブジェクト)");
    input->setLayerCount(1);
    composite->effects[0] = input;
    composite->controlsLayers = 1;
    composite->clipping = 1;
    addFill(scene(), calls, 2, 0, 64, {0, 1, 0, 1});
    addFill(scene(), calls, 3, 0, 64, {0, 0, 1, 1});
    addFill(scene(), calls, 4, 60, 64, {1, 0, 0, 1});
    updateLanes();
    const std::vector<std::uint8_t> pixels = renderPixels(0);
    ASSERT_EQ(pixels.size(), 64u * 36 * 4);
    auto rgb = [&](int x) {
        const std::size_t i = (static_cast<std::size_t>(18) * 64 + x) * 4;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    EXPECT_EQ(rgb(4), (std::array<int, 3>{0, 255, 0})) << "layer 3 is clipped outside the composite's shape";
    EXPECT_EQ(rgb(20), (std::array<int, 3>{0, 0, 255})) << "layer 3 inside the shape";
    EXPECT_EQ(rgb(62), (std::array<int, 3>{255, 0, 0})) << "layer 4 is past the clip";
}

// An object the walk does not show is no object of the ranges above it: the clip waits for the next
// shown object and covers it.
TEST_F(RenderServiceTest, AnObjectTheWalkSkipsIsNotTheObjectAClipCovers) {
    struct Case {
        const char* what;
        std::function<void(Edit::Object&)> skip;
    };
    const std::vector<Case> cases = {
        {"hidden layer", [&](Edit::Object&) { scene().getLayerLane(2).layer->hide = 1; }},
        {"disabled input", [](Edit::Object& o) { o.effects[0]->disable = 1; }},
        {"audio only", [](Edit::Object& o) { o.effects[0]->media = EffectBase::kAudio; }},
        {"disabled filters",
         [](Edit::Object& o) {
             for (auto& effect : o.effects) {
                 effect->kind = EffectBase::kFilter;
                 effect->disable = 1;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().background = {0, 0, 0, 1};
        const std::vector<std::shared_ptr<Edit::Object>> objects = {
            addFill(scene(), calls, 1, 16, 48, {1, 1, 1, 1}), addFill(scene(), calls, 2, 0, 64, {1, 0, 0, 1}),
            addFill(scene(), calls, 3, 0, 64, {0, 1, 0, 1}), addFill(scene(), calls, 4, 56, 64, {0, 0, 1, 1})};
        objects[0]->clipping = 1;
        updateLanes();
        c.skip(*objects[1]);
        const std::vector<std::uint8_t> pixels = renderPixels(0);
        ASSERT_EQ(pixels.size(), 64u * 36 * 4);
        auto rgb = [&](int x) {
            const std::size_t i = (static_cast<std::size_t>(18) * 64 + x) * 4;
            return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
        };
        EXPECT_EQ(rgb(4), (std::array<int, 3>{0, 0, 0})) << "layer 3 is clipped outside the shape";
        EXPECT_EQ(rgb(20), (std::array<int, 3>{0, 255, 0})) << "layer 3 inside the shape";
        EXPECT_EQ(rgb(60), (std::array<int, 3>{0, 0, 255})) << "layer 4 is drawn unclipped";
        scene().getLayerLane(2).layer->hide = 0;
        for (const auto& object : objects) scene().detachObject(*object);
        updateLanes();
    }
}

// A control met while the clip waits for its object lends the clip its range: the clip covers every layer
// the control acts on, or only the control when it acts on its own layer.
TEST_F(RenderServiceTest, AClipWaitingForItsObjectCoversTheRangeOfAControl) {
    struct Case {
        const char* what;
        std::uint8_t controlsLayers;
        std::array<int, 3> left;  // x = 4: outside the clipping shape, where only layers 3 and 4 draw
    };
    for (const Case& c :
         {Case{"a control over layers 3 and 4", 1, {0, 0, 0}}, Case{"a control of its own layer", 0, {0, 0, 255}}}) {
        SCOPED_TRACE(c.what);
        scene().background = {0, 0, 0, 1};
        auto clipping = addFill(scene(), calls, 1, 16, 48, {1, 1, 1, 1});
        clipping->clipping = 1;
        auto control = scene().createEmptyObject(2, 0, 10);
        addEffect(*control, calls, "ctl", EffectBase::kControl)->setLayerCount(2);
        control->controlsLayers = c.controlsLayers;
        const std::vector<std::shared_ptr<Edit::Object>> objects = {
            clipping, control, addFill(scene(), calls, 3, 0, 64, {0, 1, 0, 1}),
            addFill(scene(), calls, 4, 0, 8, {0, 0, 1, 1}), addFill(scene(), calls, 5, 56, 64, {1, 1, 1, 1})};
        updateLanes();
        const std::vector<std::uint8_t> pixels = renderPixels(0);
        ASSERT_EQ(pixels.size(), 64u * 36 * 4);
        auto rgb = [&](int x) {
            const std::size_t i = (static_cast<std::size_t>(18) * 64 + x) * 4;
            return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
        };
        EXPECT_EQ(rgb(4), c.left);
        EXPECT_EQ(rgb(20), (std::array<int, 3>{0, 255, 0})) << "layer 3 inside the shape";
        EXPECT_EQ(rgb(60), (std::array<int, 3>{255, 255, 255})) << "layer 5 is past the clip";
        for (const auto& object : objects) scene().detachObject(*object);
        updateLanes();
    }
}

}  // namespace

namespace {

struct Seen {
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(std::string s) {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(std::move(s));
    }
};

// Notes each input call of the object with the section's frame, time and state.
void watchInput(const std::shared_ptr<Edit::Object>& object, Seen& seen, const std::string& label) {
    static_cast<RecordingEffect&>(*object->effects[0]).onInput = [&seen, label](Render::RenderSection& s) {
        char text[160];
        std::snprintf(text, sizeof text, "%s f=%d t=%.1f over=%.1f rr=%d anchors=%d comp=%d", label.c_str(), s.frame,
                      s.time, s.timeOverrun, s.reRender, s.anchorList != nullptr, s.view.compositeObject() != nullptr);
        seen.add(text);
    };
}

TEST_F(RenderServiceTest, TimeControlRetimesTheLayersOfItsRangeOnly) {
    auto control = scene().createEmptyObject(1, 0, 200);
    auto time = addEffect(*control, calls, "tc", EffectBase::kControl, EffectBase::kVideo, L"時間制御(オブジェクト)");
    time->setLayerCount(1);
    control->controlsLayers = 1;
    time->onPreInput = [](Render::RenderSection& s) {
        s.frame = 40;
        s.time = 40;
    };
    auto inside = addDrawnObject(scene(), calls, "inside", 2, 30, 50);
    auto after = addDrawnObject(scene(), calls, "after", 3, 90, 110);
    updateLanes();
    Seen seen;
    watchInput(inside, seen, "inside");
    watchInput(after, seen, "after");
    renderPixels(100);
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"inside f=40 t=40.0 over=0.0 rr=0 anchors=0 comp=0",
                                                      "after f=100 t=100.0 over=0.0 rr=0 anchors=0 comp=0"}));
    const auto order = calls.take();
    EXPECT_EQ(std::count(order.begin(), order.end(), "tc:control"), 0) << "a time control is not queued";
}

// A second time control drops the first: it is timed at the frame itself, retimes its own range, and
// the layers after that range see the frame again, not the first control's moment.
TEST_F(RenderServiceTest, ALaterTimeControlReplacesTheEarlierOne) {
    std::vector<int> seenByControls;
    auto addTimeControl = [&](std::int32_t layer, std::int32_t count, std::int32_t to) {
        auto control = scene().createEmptyObject(layer, 0, 200);
        auto time =
            addEffect(*control, calls, "tc", EffectBase::kControl, EffectBase::kVideo, L"時間制御(オブジェクト)");
        time->setLayerCount(count);
        control->controlsLayers = 1;
        time->onPreInput = [&seenByControls, to](Render::RenderSection& s) {
            seenByControls.push_back(s.frame);
            s.frame = to;
            s.time = to;
        };
    };
    addTimeControl(0, 0, 40);
    auto first = addDrawnObject(scene(), calls, "first", 1, 0, 200);
    addTimeControl(2, 1, 70);
    auto second = addDrawnObject(scene(), calls, "second", 3, 0, 200);
    auto after = addDrawnObject(scene(), calls, "after", 4, 0, 200);
    updateLanes();
    Seen seen;
    watchInput(first, seen, "first");
    watchInput(second, seen, "second");
    watchInput(after, seen, "after");
    renderPixels(100);
    EXPECT_EQ(seenByControls, (std::vector<int>{100, 100}));
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"first f=40 t=40.0 over=0.0 rr=0 anchors=0 comp=0",
                                                      "second f=70 t=70.0 over=0.0 rr=0 anchors=0 comp=0",
                                                      "after f=100 t=100.0 over=0.0 rr=0 anchors=0 comp=0"}));
}

// A nested walk applies no time control (its objects are timed by the time it was asked for) and stops
// at the layer limit it was given.
TEST_F(RenderServiceTest, ANestedWalkAppliesNoTimeControlAndStopsAtItsLayerLimit) {
    Edit::Scene& other = *edit().project.findOrCreateScene(2);
    other.width = 16;
    other.height = 16;
    auto control = other.createEmptyObject(0, 0, 200);
    auto time = addEffect(*control, calls, "tc", EffectBase::kControl, EffectBase::kVideo, L"時間制御(オブジェクト)");
    time->setLayerCount(0);
    control->controlsLayers = 1;
    time->onPreInput = [](Render::RenderSection& s) {
        s.frame = 40;
        s.time = 40;
    };
    auto inside = addDrawnObject(other, calls, "inside", 1, 0, 200);
    auto past = addDrawnObject(other, calls, "past", 3, 0, 200);
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        other.updateLayerLanes();
    }
    auto host = addDrawnObject(scene(), calls, "host", 0, 0, 100);
    updateLanes();
    Seen seen;
    watchInput(inside, seen, "inside");
    watchInput(past, seen, "past");
    static_cast<RecordingEffect&>(*host->effects[0]).onPreInput = [&](Render::RenderSection&) {
        video().renderSceneBuffer(other, 10, 10.5, 2);
    };
    renderPixels(20);
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"inside f=10 t=10.5 over=0.0 rr=0 anchors=0 comp=0"}));
    const auto order = calls.take();
    EXPECT_EQ(std::count(order.begin(), order.end(), "tc:pre"), 0) << "the control is not even prepared";
}

TEST_F(RenderServiceTest, NestedWalkTimesObjectsAtTheirEndAndKeepsTheOverrun) {
    Edit::Scene& other = *edit().project.findOrCreateScene(2);
    other.width = 16;
    other.height = 16;
    auto shown = addDrawnObject(other, calls, "shown", 0, 0, 10);
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        other.updateLayerLanes();
    }
    auto host = addDrawnObject(scene(), calls, "host", 0, 0, 100);
    updateLanes();
    Seen seen;
    watchInput(shown, seen, "shown");
    static_cast<RecordingEffect&>(*host->effects[0]).onPreInput = [&](Render::RenderSection&) {
        video().renderSceneBuffer(other, 10, 10.5, 0x7FFFFFFF);
    };
    renderPixels(20);
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"shown f=10 t=10.0 over=0.5 rr=0 anchors=0 comp=0"}));
}

TEST_F(RenderServiceTest, CompositeIsDrawnAtItsLayerAndAgainWhenItsRangeEnds) {
    auto composite = addDrawnObject(scene(), calls, "comp", 0, 0, 10);
    composite->controlsLayers = 1;
    composite->effects[0] = std::make_shared<RecordingEffect>(&calls, "comp", EffectBase::kInput, EffectBase::kVideo,
                                                              L"画像合成(オブジェクト)");
    std::static_pointer_cast<RecordingEffect>(composite->effects[0])->setLayerCount(1);
    auto inside = addDrawnObject(scene(), calls, "inside", 1, 0, 10);
    auto below = addDrawnObject(scene(), calls, "below", 2, 0, 10);
    updateLanes();
    Seen seen;
    watchInput(composite, seen, "comp");
    watchInput(inside, seen, "inside");
    watchInput(below, seen, "below");
    renderPixels(5);
    EXPECT_EQ(seen.entries,
              (std::vector<std::string>{
                  "comp f=5 t=5.0 over=0.0 rr=0 anchors=0 comp=0", "inside f=5 t=5.0 over=0.0 rr=0 anchors=0 comp=1",
                  "comp f=5 t=5.0 over=0.0 rr=0 anchors=0 comp=0", "below f=5 t=5.0 over=0.0 rr=0 anchors=0 comp=0"}));
}

TEST_F(RenderServiceTest, ReRenderRequestDrawsTheObjectOnceMoreBeforeItsOwnTask) {
    auto object = addDrawnObject(scene(), calls, "blur", 0, 0, 10);
    updateLanes();
    Seen seen;
    watchInput(object, seen, "blur");
    static_cast<RecordingEffect&>(*object->effects[0]).onPreInput = [&](Render::RenderSection& s) {
        if (!s.reRender) video().renderingTargetObject(s, 3.5);
    };
    renderPixels(4, Render::kTaskEditPreview);
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"blur f=3 t=3.5 over=0.0 rr=1 anchors=0 comp=0",
                                                      "blur f=4 t=4.0 over=0.0 rr=0 anchors=1 comp=0"}));
}

TEST_F(RenderServiceTest, EditPreviewDropsSceneImagesOnlyWhileTheScenePreviewShowsAnotherScene) {
    bool shown = false;
    int removals = 0;
    video().isScenePreviewShown = [&] { return shown; };
    video().removeSceneImages = [&] { ++removals; };
    edit().project.previewSceneId = scene().id + 1;
    renderPixels(0, Render::kTaskEditPreview);
    EXPECT_EQ(removals, 0) << "scene preview hidden";
    shown = true;
    renderPixels(0, Render::kTaskEditPreview);
    EXPECT_EQ(removals, 1) << "another scene is previewed";
    renderPixels(0, Render::kTaskOther);
    EXPECT_EQ(removals, 1) << "only edit-preview requests";
    edit().project.previewSceneId = scene().id;
    renderPixels(0, Render::kTaskEditPreview);
    EXPECT_EQ(removals, 1) << "the previewed scene is the edited one";
}

}  // namespace

namespace {

TEST_F(RenderServiceTest, NestedGroupsLendTheirFiltersInnerFirst) {
    std::vector<std::shared_ptr<GroupEffect>> groups;
    for (int layer : {0, 1}) {
        auto object = scene().createEmptyObject(layer, 0, 10);
        auto group = std::make_shared<GroupEffect>(&calls, "g" + std::to_string(layer), EffectBase::kControl,
                                                   EffectBase::kVideo, L"グループ制御");
        group->setLayerCount(0);
        object->effects.push_back(group);
        addEffect(*object, calls, "g" + std::to_string(layer) + ".fx", EffectBase::kFilter);
        groups.push_back(group);
    }
    addDrawnObject(scene(), calls, "o", 2, 0, 10);
    updateLanes();
    renderPixels(0);
    EXPECT_EQ(groups[0]->enclosing, -1);
    EXPECT_EQ(groups[1]->enclosing, 0) << "the inner group records the outer one";
    std::vector<std::string> filters;
    for (const std::string& entry : calls.take())
        if (entry.ends_with(":filter")) filters.push_back(entry);
    EXPECT_EQ(filters, (std::vector<std::string>{"g1.fx:filter", "g0.fx:filter"}));
}

}  // namespace
