#include "render/RenderVideoWorker.h"

#include <chrono>
#include <new>
#include <stdexcept>

#include "edit/EditReadSection.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/ReaderYield.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "effect/EffectBase.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "platform/gpu/PassProfile.h"
#include "render/RenderAudioWorker.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Render {

namespace {

// Named images that outlive their frame (see ResourceCache).
const std::string kKeptImagePrefix = "cache:";

constexpr const char* kRequestPlace = "Render::RenderVideoWorker::requestRenderingFrame::<lambda_1>::operator ()";

// Flushes the object thread when a frame's walk leaves, normally or by an exception, so that no queued
// task outlives the frame buffer and the resource cache on the walk thread's stack.
struct ObjectThreadFlush {
    Worker::WorkerThread& thread;
    ~ObjectThreadFlush() { thread.flush(); }
};

// Keeps a nested render's buffer and resource cache alive until the object tasks its walk queued have run:
// whichever way the walk leaves, an exception included, a task holding both is posted behind them. A
// render that completes posts its own last task (which holds them too) through finish.
class NestedRenderKeeper {
public:
    NestedRenderKeeper(Worker::WorkerThread& thread, std::shared_ptr<void> target, std::shared_ptr<ResourceCache> cache)
        : thread_(thread), target_(std::move(target)), cache_(std::move(cache)) {}
    NestedRenderKeeper(const NestedRenderKeeper&) = delete;
    NestedRenderKeeper& operator=(const NestedRenderKeeper&) = delete;
    ~NestedRenderKeeper() {
        if (posted_) return;
        try {
            thread_.postUntagged([target = target_, cache = cache_] {});
        } catch (...) {
            // The queued tasks may still point at both: leaking them is the only safe way left.
            new std::shared_ptr<void>(std::move(target_));
            new std::shared_ptr<ResourceCache>(std::move(cache_));
        }
    }
    void finish(std::function<void()> last) {
        thread_.postUntagged(std::move(last));
        posted_ = true;
    }

private:
    Worker::WorkerThread& thread_;
    std::shared_ptr<void> target_;
    std::shared_ptr<ResourceCache> cache_;
    bool posted_ = false;
};

}  // namespace

RenderVideoWorker::Settings RenderVideoWorker::Settings::fromSettingService() {
    Settings settings;
    Setting::SettingService* service = System::Singleton<Setting::SettingService>::instance();
    if (!service) throw std::runtime_error("Render::RenderVideoWorker: no settings service.");
    settings.temporaryImageBudget = service->system.config.findOrAddValue("TemporaryImageCacheSize").toInt();
    // A style file without the colour keeps the shipped one: a look is no reason to refuse to start.
    float rgba[4];
    const float shipped[4] = {1.0f, 0.0f, 1.0f, 0x40 / 255.0f};
    service->color.findOrAddValue("ClippingObjectMask").toRGBA(rgba, shipped);
    settings.clippingMaskColor = {rgba[0] * rgba[3], rgba[1] * rgba[3], rgba[2] * rgba[3], rgba[3]};
    return settings;
}

RenderVideoWorker::RenderVideoWorker(Edit::EditService& edit, const Settings& settings)
    : edit_(&edit), settings_(settings), keptImages_(settings.temporaryImageBudget) {
    objectThread_.semaphore().setMax(8);
    // The view aids start as stored; the view commands switch the live set, which is stored back at the end.
    Edit::ViewOptions& view = Edit::ViewOptions::instance();
    view.gridXY = gridXY.value() != 0;
    view.cameraGrid = cameraGrid.value() != 0;
    view.cameraFreeView = cameraFreeView.value() != 0;
    view.visibleClippingObject = visibleClippingObject.value() != 0;
}

RenderVideoWorker::~RenderVideoWorker() {
    stop();
    const Edit::ViewOptions& view = Edit::ViewOptions::instance();
    gridXY = view.gridXY.load();
    cameraGrid = view.cameraGrid.load();
    cameraFreeView = view.cameraFreeView.load();
    visibleClippingObject = view.visibleClippingObject.load();
}

void RenderVideoWorker::stop() {
    walkThread_.stop();
    objectThread_.stop();
}

void RenderVideoWorker::stopUntil(std::chrono::steady_clock::time_point deadline,
                                  std::vector<Worker::WorkerThread*>& running) {
    for (Worker::WorkerThread* thread : {&walkThread_, &objectThread_})
        if (!thread->stopUntil(deadline)) running.push_back(thread);
}

void RenderVideoWorker::flush() {
    walkThread_.flush();
    objectThread_.flush();
}

// ---- Requests ----

void RenderVideoWorker::requestRenderingFrame(RenderTaskType tag, std::uint32_t sceneId, std::int32_t frame,
                                              FrameCallback callback) {
    if (tag == kTaskEditPreview || tag == kTaskScenePreview) walkThread_.cancel(tag);
    walkThread_.post(tag, [this, tag, sceneId, frame, callback = std::move(callback)]() mutable {
        for (;;) {
            if ((tag == kTaskPlayerEdit || tag == kTaskPlayerScene) &&
                frame < playerFrame.load(std::memory_order_acquire))
                return;
            if (tag == kTaskEditPreview && isScenePreviewShown && isScenePreviewShown() && removeSceneImages) {
                // The scene preview shows another scene: scene images may be stale after the edit.
                bool otherScene;
                {
                    Edit::EditReadSection read = edit_->beginReadSection();
                    otherScene = sceneId != edit_->project.previewSceneId;
                }
                if (otherScene) removeSceneImages();
            }
            const auto start = std::chrono::steady_clock::now();
            const FrameOutcome outcome = renderFrame(tag, sceneId, frame, callback);
            // A request for a deleted scene drew nothing: its error line says so, and no timing follows.
            if (outcome == FrameOutcome::kNoScene) return;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            System::Log::verbose(kRequestPlace, "rendered video frame [%d](%d) %1.3lf ms", frame, sceneId, ms);
            if (outcome == FrameOutcome::kDelivered) return;
            // A script of the frame ended for an edit: the frame is drawn again once the edit is in,
            // unless a newer request of the same preview replaces it, or the worker is stopping.
            if ((tag == kTaskEditPreview || tag == kTaskScenePreview) && walkThread_.hasQueued(tag)) return;
            Edit::ReaderYield::waitWhileRequested(std::chrono::milliseconds(100));
            if (!walkThread_.running()) return;
        }
    });
}

RenderVideoWorker::FrameOutcome RenderVideoWorker::renderFrame(RenderTaskType tag, std::uint32_t sceneId,
                                                               std::int32_t frame, FrameCallback& callback) {
    Edit::EditReadSection read = edit_->beginReadSection();
    // Runs that end for an edit from now on are this frame's (or a walk's beside it: drawn again too).
    const std::uint64_t yields = Edit::ReaderYield::yieldCount();
    lockSlot_.store(&read, std::memory_order_release);
    struct SlotReset {
        std::atomic<Edit::EditReadSection*>& slot;
        ~SlotReset() { slot.store(nullptr, std::memory_order_release); }
    } slotReset{lockSlot_};

    const std::shared_ptr<Edit::Scene> scene = edit_->project.findScene(sceneId);
    if (!scene) {
        // A request queued before its scene was deleted: nothing to draw. Thrown, it would end the program,
        // since a worker's exception leaves the main message loop.
        System::Log::error("Edit::EditService::findSceneOrThrow", "invalid scene index");
        return FrameOutcome::kNoScene;
    }
    if (rollVramUploadCounters) rollVramUploadCounters();
    {
        std::lock_guard<std::mutex> lock(errorMutex_);
        if (loggedErrorsScene_ != sceneId) {
            loggedErrors_.clear();
            loggedErrorsScene_ = sceneId;
        }
    }

    Media::RenderBuffer target;
    ResourceCache cache(settings_.temporaryImageBudget);
    keptImages_.copyNamed(kKeptImagePrefix, cache);
    anchorList_.clear();
    sceneKeys.clear();
    bool complete = true;
    {
        ObjectThreadFlush flushOnExit{objectThread_};
        renderScene(*scene, frame, target, cache, tag == kTaskEditPreview ? &anchorList_ : nullptr, 0x7FFFFFFF, false,
                    frame);
        // Behind every object task: a frame that lost a script run to an edit is never handed out.
        objectThread_.postUntagged([&callback, &complete, yields, frame, &target, this] {
            complete = Edit::ReaderYield::yieldCount() == yields;
            if (complete) callback(frame, target, anchorList_);
        });
    }
    // The object tasks have run: what the frame left under "cache:" names is where the next one starts.
    keptImages_.clear();
    cache.copyNamed(kKeptImagePrefix, keptImages_);
    return complete ? FrameOutcome::kDelivered : FrameOutcome::kYielded;
}

// ---- Nested renders ----

void RenderVideoWorker::renderSceneImage(Edit::Scene& scene, std::int32_t frame, ImageCallback callback) {
    auto target = std::make_shared<Media::RenderBuffer>();
    auto cache = std::make_shared<ResourceCache>(settings_.temporaryImageBudget);
    NestedRenderKeeper keeper(objectThread_, target, cache);
    const std::uint64_t yields = Edit::ReaderYield::yieldCount();
    renderScene(scene, frame, *target, *cache, nullptr, 0x7FFFFFFF, false, frame);
    // A scene image that lost a script run to an edit is not cached: the dropped callback leaves the
    // cache's key empty, and the enclosing frame, drawn again, renders it anew.
    keeper.finish([target, cache, yields, callback = std::move(callback)] {
        if (Edit::ReaderYield::yieldCount() == yields) callback(target->copyToImage());
    });
}

std::shared_ptr<RenderVideoWorker::RenderingBuffer> RenderVideoWorker::renderSceneBuffer(Edit::Scene& scene,
                                                                                         std::int32_t frame,
                                                                                         double time,
                                                                                         std::int32_t layerLimit) {
    std::shared_ptr<RenderingBuffer> target = makeRenderingBuffer();
    auto cache = std::make_shared<ResourceCache>(settings_.temporaryImageBudget);
    NestedRenderKeeper keeper(objectThread_, target, cache);
    renderScene(scene, frame, *target, *cache, nullptr, layerLimit, true, time);
    keeper.finish([target, cache] {});
    return target;
}

void RenderVideoWorker::renderTargetBuffer(Edit::Scene& scene, double time, std::int32_t layerLimit,
                                           Anchor::AnchorList* anchors, const Edit::Object* anchorCamera,
                                           TargetCallback callback) {
    std::shared_ptr<RenderingBuffer> target = makeRenderingBuffer();
    auto cache = std::make_shared<ResourceCache>(settings_.temporaryImageBudget);
    NestedRenderKeeper keeper(objectThread_, target, cache);
    renderScene(scene, static_cast<std::int32_t>(time), *target, *cache, anchors, layerLimit, true, time,
                anchors ? anchorCamera : nullptr);
    keeper.finish([target, cache, callback = std::move(callback)] { callback(target.get()); });
}

std::shared_ptr<RenderVideoWorker::RenderingBuffer> RenderVideoWorker::makeRenderingBuffer() {
    return std::make_shared<RenderingBuffer>();
}

// ---- Object tasks ----

bool RenderVideoWorker::reportObjectError(const RenderSection& section, const char* stage,
                                          const std::exception& error) {
    const std::uint64_t objectId = section.currentObject ? section.currentObject->id : 0;
    {
        std::lock_guard<std::mutex> lock(errorMutex_);
        if (!loggedErrors_.emplace(objectId, error.what()).second) return false;
    }
    const Effect::EffectBase* effect = section.activeEffect;
    System::Log::error("Render::RenderVideoWorker::renderObject",
                       "object skipped (%s). layer=%d frame=%d effect=%s\n%s", std::string(stage), section.layer() + 1,
                       section.frame, System::wideToUtf8(effect ? effect->name : L"-"), std::string(error.what()));
    return true;
}

void RenderVideoWorker::postObjectTask(RenderSection section) {
    objectThread_.postUntagged([this, section = std::move(section)]() mutable {
        // The frame's walk holds the shared side of the edit lock until this task has run.
        const RenderAudioWorker::WalkHoldScope hold;
        try {
            section.renderObject(previousObjectImage_);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            reportObjectError(section, "draw", e);
        }
    });
}

void RenderVideoWorker::postControlTask(RenderSection section) {
    objectThread_.postUntagged([this, section = std::move(section)]() mutable {
        const RenderAudioWorker::WalkHoldScope hold;
        previousObjectImage_.reset();
        if (!section.currentObject || section.currentObject->effects.empty()) return;
        Effect::EffectBase& effect = *section.currentObject->effects.front();
        try {
            section.activeEffect = &effect;
            const std::string kind =
                Platform::Gpu::PassProfile::enabled() ? "control " + System::wideToUtf8(effect.name) : std::string();
            const Platform::Gpu::PassScope scope(*Media::Direct3DService::Get().context, kind.c_str());
            effect.controlVideo(section);
            if (section.anchorList) {
                section.fixedSize = 1;
                effect.createAnchor(section, 0, 0);
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            reportObjectError(section, "control", e);
        }
    });
}

}  // namespace Render
