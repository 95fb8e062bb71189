#pragma once
// Render::RenderAudioWorker: mixes a scene's sound for one video frame, the samples from the first sample
// of frame F up to the first of F + 1. Like the video worker it has two threads: "RenderAudioWorker"
// takes tagged requests, holds the shared edit lock for the frame and walks the scene; the object thread
// "RenderObjectWorkerAudio" (queue bound 10) runs each object's input, filters and output into the frame
// block in walk order. It also mixes one-second blocks of a scene for the audio cache and fills audio
// pre-input buffers that other renders wait for.
//
// Pre-input buffers and the edit lock. A buffer is requested by a render that holds the shared side of
// the edit lock for its frame and is then waited for, maybe on another thread of that render (a request
// made on such a thread, as a script's on the video worker's object thread, counts as made under the
// hold: WalkHoldScope). The wait
// lets go of nothing: giving up a lock that another thread took would let an edit write the model while
// that thread still walks it. Instead the fill never needs the lock to be free:
// - the fill walks under a shared side of its own when it gets one at once, or otherwise while a waiter
//   is blocked on the buffer of a request made under a held shared side (that render's frame cannot
//   end before the wait returns, so the model stays still);
// - the walk thread never blocks on the edit lock: a request that finds the lock taken or a writer
//   waiting fills the pending buffers while it retries, so a writer waiting for the requesting frame
//   to end cannot hold the fill up behind the request that waits for that writer.
//
// Threads: requests and requestPreInputBuffer from any thread; renderScene and createSceneAudioBlock on
// the walk thread inside a frame (or in tests on a thread that holds the model still).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "media/AudioBuffer.h"
#include "render/PreInputBuffer.h"
#include "render/RenderSection.h"
#include "render/RenderVideoWorker.h"
#include "system/SyncEvent.h"
#include "system/WorkerThread.h"

namespace Edit {
class EditReadSection;
class EditService;
class Scene;
}  // namespace Edit

namespace Render {

class RenderAudioWorker : public RenderWorkerBase {
public:
    using AudioCallback = std::function<void(std::int32_t frame, Media::AudioBuffer& block)>;
    using BlockCallback = std::function<void(std::shared_ptr<Media::AudioBlockBuffer> block)>;

    struct PreInputQueue;

    // A frame of a scene's sound that the worker fills for an effect; wait blocks until it is filled.
    class RenderingBuffer : public PreInputBuffer, public Media::AudioBuffer, public Sync::Event {
    public:
        explicit RenderingBuffer(std::shared_ptr<PreInputQueue> queue) : queue_(std::move(queue)) {}
        // Returns once the buffer is filled (or the worker stopped, leaving it empty); on the worker's own
        // object thread, where the fill would have to run, at once and empty. Holds on to every lock the
        // calling thread's render holds.
        void wait();
        std::atomic<std::int32_t> waiters{0};

    private:
        std::shared_ptr<PreInputQueue> queue_;
    };

    // Marks the calling thread, while it lives, as running a task of a frame whose walk holds the shared
    // side of the edit lock and cannot end before the task does (the video worker's object tasks): a
    // buffer requested there is filled under that hold, also while an edit waits for the lock.
    class WalkHoldScope {
    public:
        WalkHoldScope();
        ~WalkHoldScope();
        WalkHoldScope(const WalkHoldScope&) = delete;
        WalkHoldScope& operator=(const WalkHoldScope&) = delete;
    };

    explicit RenderAudioWorker(Edit::EditService& edit);
    ~RenderAudioWorker();
    RenderAudioWorker(const RenderAudioWorker&) = delete;
    RenderAudioWorker& operator=(const RenderAudioWorker&) = delete;

    // Tag 1 first drops every queued tag-1 request; no other tag drops anything. The callback runs on the
    // walk thread after the lock is let go; an unknown scene logs the error and calls nothing.
    void requestRenderingAudio(RenderTaskType tag, std::uint32_t sceneId, std::int32_t frame, AudioCallback callback);
    // The walk of the scene at frame into target (two channels of the frame's sample count).
    void renderScene(Edit::Scene& scene, std::int32_t frame, Media::AudioBuffer& target);
    // The scene's one-second block index; the callback runs on the object thread after the block's copies.
    void createSceneAudioBlock(Edit::Scene& scene, std::int32_t block, BlockCallback callback);
    // A buffer that the walk thread fills with the scene's sound at frame.
    std::shared_ptr<RenderingBuffer> requestPreInputBuffer(Edit::Scene& scene, std::int32_t frame);

    // Stops both threads; pending pre-input buffers are released to their waiters empty. Idempotent.
    void stop();
    // stop with a bounded wait, as RenderVideoWorker::stopUntil.
    void stopUntil(std::chrono::steady_clock::time_point deadline, std::vector<Worker::WorkerThread*>& running);
    void flush();

    // Hooks of the services that come later; each may stay empty.
    std::function<bool()> isScenePreviewShown;
    std::function<void()> clearSceneAudio;

    Worker::WorkerThread& objectThread() { return objectThread_; }
    Worker::WorkerThread& walkThread() { return walkThread_; }

    // Posts the object task of a section copy (walk thread).
    void postObjectTask(RenderSection section);
    void postControlTask(RenderSection section);

private:
    friend class RenderingBuffer;
    // One request's walk; false when a script run of it ended for an edit (the callback was not called).
    bool renderRequest(RenderTaskType tag, std::uint32_t sceneId, std::int32_t frame, const AudioCallback& callback);
    // The shared side of the edit lock, filling pending pre-input buffers while it is not free.
    void acquireReadSection(std::unique_ptr<Edit::EditReadSection>& read);
    // Fills the pending buffers that can be filled now; with block, waits until the first one can.
    void fillPendingBuffers(bool block);

    // Lets go of the pending pre-input buffers (empty) and refuses new ones.
    void releasePreInputs();

    Worker::WorkerThread walkThread_{"RenderAudioWorker"};
    Edit::EditService* edit_;
    std::shared_ptr<PreInputQueue> preInputs_;
    Worker::WorkerThread objectThread_{"RenderObjectWorkerAudio"};
};

}  // namespace Render
