#pragma once
// Render::RenderVideoWorker: turns "render scene S at frame F" into a finished frame on the GPU and hands
// it to the requester. Two worker threads: "RenderVideoWorker" takes requests, holds the shared edit lock
// for the whole frame and walks the scene; "RenderObjectWorkerVideo" (queue bound 8) runs the objects'
// effects in walk order and does all GPU drawing of frames. A frame is complete when its completion task
// has run on the object thread and the walk thread has flushed that thread.
//
// Requests carry a tag (RenderTaskType): edit and scene previews (1, 2) replace their queued request;
// player requests (3, 4) below the player frame are skipped; others (5) always run.
//
// Nested renders (scene images, scene changes, sub-frame renders of the filters) run the walk on the
// calling walk thread, into their own buffer and resource cache, and leave the enclosing walk's scene keys
// and anchors alone.
//
// An error of one object (an effect that throws while the object is prepared or drawn) skips that object
// for the frame and is logged once per object and message until the edit scene changes; the frame
// completes. Out-of-memory leaves the task as before. A frame whose script run ended because the main
// thread waited for the walk (an edit, Edit::ReaderYield) is not handed out: it is drawn again after the
// edit, unless a newer request of the same preview is queued; a scene image made in it is not cached.
//
// Threads: requestRenderingFrame from any thread; the nested renders and renderScene from the walk thread
// inside a frame; the hooks are set on the main thread before the first request.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "render/AnchorList.h"
#include "render/PreInputBuffer.h"
#include "render/RenderSection.h"
#include "render/ResourceCache.h"
#include "system/Config.h"
#include "system/WorkerThread.h"

namespace Edit {
class EditReadSection;
class EditService;
class Scene;
}  // namespace Edit
namespace Media {
class ImageBuffer;
}

namespace Render {

class RenderAudioWorker;

enum RenderTaskType : std::uint32_t {
    kTaskEditPreview = 1,
    kTaskScenePreview = 2,
    kTaskPlayerEdit = 3,
    kTaskPlayerScene = 4,
    kTaskOther = 5,
};

class RenderVideoWorker : public RenderWorkerBase {
public:
    using FrameCallback =
        std::function<void(std::int32_t frame, Media::RenderBuffer& image, Anchor::AnchorList& anchors)>;
    using ImageCallback = std::function<void(std::shared_ptr<Media::ImageBuffer> image)>;
    using TargetCallback = std::function<void(Media::RenderBuffer* image)>;

    // A frame-sized render buffer that a nested render fills for an effect.
    class RenderingBuffer : public PreInputBuffer, public Media::RenderBuffer {};
    // A GPU image of the device pixel format that the re-rendered copies of an object draw into.
    class RenderingResourceBuffer : public PreInputBuffer, public Media::ResourceBuffer {
    public:
        RenderingResourceBuffer(std::uint32_t width, std::uint32_t height) : Media::ResourceBuffer(width, height) {}
    };

    struct Settings {
        std::int32_t temporaryImageBudget = 0;        // pixels of each render's resource cache
        std::array<float, 4> clippingMaskColor = {};  // premultiplied
        // "TemporaryImageCacheSize" of system.conf (a missing or bad value throws) and "ClippingObjectMask"
        // of style.conf (the shipped colour when missing).
        static Settings fromSettingService();
    };

    RenderVideoWorker(Edit::EditService& edit, const Settings& settings);
    ~RenderVideoWorker();
    RenderVideoWorker(const RenderVideoWorker&) = delete;
    RenderVideoWorker& operator=(const RenderVideoWorker&) = delete;

    void requestRenderingFrame(RenderTaskType tag, std::uint32_t sceneId, std::int32_t frame, FrameCallback callback);
    void renderSceneImage(Edit::Scene& scene, std::int32_t frame, ImageCallback callback);
    std::shared_ptr<RenderingBuffer> renderSceneBuffer(Edit::Scene& scene, std::int32_t frame, double time,
                                                       std::int32_t layerLimit);
    // Renders the layers up to layerLimit at the time into a frame of its own for the callback. anchors
    // (with anchorCamera) takes the anchors of the objects that wait there for that camera's depth-sorted
    // drawing, and of those only: the caller's own walk drew the rest, the camera control among them, and
    // made their anchors already.
    void renderTargetBuffer(Edit::Scene& scene, double time, std::int32_t layerLimit, Anchor::AnchorList* anchors,
                            const Edit::Object* anchorCamera, TargetCallback callback);
    static std::shared_ptr<RenderingBuffer> makeRenderingBuffer();
    // Has the section's object drawn once more at time t before its own task (walk thread, pre-input).
    void renderingTargetObject(RenderSection& section, double t);

    // The walk (walk thread): queues the frame's tasks on the object thread.
    void renderScene(Edit::Scene& scene, std::int32_t frame, Media::RenderBuffer& target, ResourceCache& cache,
                     Anchor::AnchorList* anchors, std::int32_t layerLimit, bool nested, double time,
                     const Edit::Object* anchorCamera = nullptr);

    // Stops both threads (a running task finishes, queued ones are dropped). Idempotent.
    void stop();
    // stop with a wait bounded by the deadline; adds each thread still running then to running (see
    // Worker::WorkerThread::stopUntil).
    void stopUntil(std::chrono::steady_clock::time_point deadline, std::vector<Worker::WorkerThread*>& running);
    // Waits until every task posted so far to both threads has run (tests, shut-down).
    void flush();

    // Hooks of the services that come later; each may stay empty.
    std::function<bool()> isScenePreviewShown;     // the scene preview panel is shown
    std::function<void()> removeSceneImages;       // drop the image cache's "*" entries
    std::function<void()> rollVramUploadCounters;  // last frame's count := this frame's; this := 0

    // The audio worker beside this one (set by the render service before any request): the walk's
    // sections carry it, so that video effects can have a scene's mix of their frame filled. Null
    // without one.
    RenderAudioWorker* audioWorker = nullptr;

    // Written by the player (UI and object threads), read by the walk thread.
    std::atomic<std::int32_t> playerFrame{0};

    Worker::WorkerThread& objectThread() { return objectThread_; }
    Worker::WorkerThread& walkThread() { return walkThread_; }
    // The read section of the frame being rendered, or null between frames.
    Edit::EditReadSection* currentReadSection() const { return lockSlot_.load(std::memory_order_acquire); }
    const Settings& settings() const { return settings_; }

    // Object thread: the final image of the last object drawn.
    std::unique_ptr<Media::ResourceBuffer>& previousObjectImage() { return previousObjectImage_; }

    // Posts a section copy that runs the object task (walk thread).
    void postObjectTask(RenderSection section);
    // Posts a section copy that runs a control object's controlVideo (walk thread).
    void postControlTask(RenderSection section);
    // Logs an object's error once per object and message; false when it was logged before.
    bool reportObjectError(const RenderSection& section, const char* stage, const std::exception& error);

private:
    enum class FrameOutcome {
        kDelivered,  // the callback had the frame
        kNoScene,    // the scene is gone: nothing was drawn
        kYielded,    // a script run of the frame ended for an edit (Edit::ReaderYield): to be drawn again
    };
    FrameOutcome renderFrame(RenderTaskType tag, std::uint32_t sceneId, std::int32_t frame, FrameCallback& callback);

    Worker::WorkerThread walkThread_{"RenderVideoWorker"};
    Edit::EditService* edit_;
    Settings settings_;
    std::unique_ptr<Media::ResourceBuffer> previousObjectImage_;
    // The "cache:" images of the last top-level frame, which the next frame's cache starts with (walk
    // thread, between frames).
    ResourceCache keptImages_{0};

public:
    System::Config::Group config{"Render.video"};
    System::Config::Int gridXY{config, "GridXY", 0};
    System::Config::Int cameraGrid{config, "CameraGrid", 1};
    System::Config::Int visibleClippingObject{config, "VisibleClippingObject", 1};
    System::Config::Int cameraFreeView{config, "CameraFreeView", 0};

private:
    System::Config::GroupBinding binding_{config};
    Anchor::AnchorList anchorList_;
    std::atomic<Edit::EditReadSection*> lockSlot_{nullptr};
    // Errors already logged: (object id, message), forgotten when the edit scene changes.
    std::mutex errorMutex_;
    std::set<std::pair<std::uint64_t, std::string>> loggedErrors_;
    std::uint32_t loggedErrorsScene_ = 0;
    Worker::WorkerThread objectThread_{"RenderObjectWorkerVideo"};
};

}  // namespace Render
