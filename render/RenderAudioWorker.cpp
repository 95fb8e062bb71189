#include "render/RenderAudioWorker.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "edit/EditReadSection.h"
#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/ReaderYield.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "render/WalkRanges.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Render {

using Effect::EffectBase;

namespace {

constexpr const char* kWalkPlace = "Render::RenderAudioWorker::renderScene";

// 128 bits hold the products of a sample rate, a frame number and a frame-rate scale at the far end of
// the frame axis, which overflow 64 bits (3,072,000 Hz × frame 2147483647 × 1001, doubled for the rounding).
using Wide = __int128;

std::int64_t narrowed(Wide value) {
    constexpr Wide kMax = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp<Wide>(value, -kMax - 1, kMax));
}

// round(n / d) for d > 0, halves away from zero, in integers (the products exceed a double's precision
// for long scenes).
std::int64_t roundDivide(Wide n, Wide d) {
    return narrowed(n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)));
}

std::int64_t firstSample(const Edit::Scene& scene, std::int64_t frame) {
    return firstSampleOfFrame(static_cast<std::uint32_t>(scene.audioRate), scene.videoRate, scene.videoScale, frame);
}

// The samples of one frame; 0 for a frame too long to count in a block (a very low frame rate at a very high
// sample rate), which then mixes nothing instead of a wrapped length.
std::uint32_t frameSampleCount(const Edit::Scene& scene, std::int64_t frame) {
    const std::int64_t count = firstSample(scene, frame + 1) - firstSample(scene, frame);
    return count >= 0 && count <= std::int64_t(UINT32_MAX) ? static_cast<std::uint32_t>(count) : 0;
}

std::shared_ptr<Media::Volume> layerVolumeOf(const Edit::Scene& scene, std::int32_t layer) {
    const Edit::LayerLane& lane = scene.getLayerLane(layer);
    const float volume = lane.layer ? lane.layer->volume : 100.0f;
    const float balance = lane.layer ? lane.layer->balance : 0.0f;
    if (volume == 100.0f && balance == 0.0f) return nullptr;
    auto v = std::make_shared<Media::Volume>();
    // A project file may hold any number here. A volume below 0 or a balance past full would invert the
    // sound of a channel: they act as silence and as full to one side, as the sliders' ends do.
    v->left = v->right = std::max(volume, 0.0f) * 0.01f;
    const float b = std::clamp(balance, -100.0f, 100.0f) * 0.01f;
    if (b > 0) v->left *= 1.0f - b;
    if (b < 0) v->right *= 1.0f + b;
    return v;
}

// Marks the worker's walk thread while one of its tasks runs, so that a wait there fills instead.
thread_local const RenderAudioWorker::PreInputQueue* walkThreadQueue = nullptr;

struct WalkThreadMark {
    explicit WalkThreadMark(const RenderAudioWorker::PreInputQueue* q) { walkThreadQueue = q; }
    ~WalkThreadMark() { walkThreadQueue = nullptr; }
};

// Marks the worker's object thread for its whole life: every fill mixes there, so a wait there cannot end.
thread_local const RenderAudioWorker::PreInputQueue* objectThreadQueue = nullptr;

// Tasks of a frame on other threads whose walk holds the shared side for them (WalkHoldScope).
thread_local std::int32_t walkHoldDepth = 0;

}  // namespace

RenderAudioWorker::WalkHoldScope::WalkHoldScope() { ++walkHoldDepth; }
RenderAudioWorker::WalkHoldScope::~WalkHoldScope() { --walkHoldDepth; }

std::int64_t firstSampleOfFrame(std::uint32_t audioRate, std::int32_t videoRate, std::int32_t videoScale,
                                std::int64_t frame) {
    if (videoRate <= 0) return 0;
    return roundDivide(Wide(audioRate) * frame * videoScale, videoRate);
}

AudioSampleRange RenderSection::getAudioSampleRange(const RenderSection& section) {
    AudioSampleRange range;
    if (!section.scene) return range;
    const Edit::Scene& scene = *section.scene;
    range.sampleRate = static_cast<std::uint32_t>(scene.audioRate);
    range.firstSample = firstSample(scene, section.frame);
    range.sampleCount = frameSampleCount(scene, section.frame);
    if (section.currentObject)
        range.objectOffset = range.firstSample - firstSample(scene, section.currentObject->start);
    return range;
}

struct RenderAudioWorker::PreInputQueue {
    struct Entry {
        std::weak_ptr<RenderingBuffer> buffer;
        std::shared_ptr<Edit::Scene> scene;
        std::int32_t frame = 0;
        bool requesterHolds = false;  // requested under a held shared side of the edit lock
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Entry> entries;
    bool stopped = false;
    RenderAudioWorker* worker = nullptr;
};

// ---- The walk ----

class AudioSceneWalk {
public:
    AudioSceneWalk(RenderAudioWorker& worker, Edit::Scene& scene) : worker_(worker), scene_(scene) {}
    void run(std::int32_t frame, Media::AudioBuffer& target);

private:
    void resetTime() {
        section_.frame = section_.topFrame;
        section_.time = section_.topFrame;
        section_.sampleRange = RenderSection::getAudioSampleRange(sectionWithoutObject());
    }
    RenderSection sectionWithoutObject() const {
        RenderSection s;
        s.scene = section_.scene;
        s.frame = section_.frame;
        return s;
    }
    void setCurrent(const std::shared_ptr<Edit::Object>& object) {
        section_.setCurrentObject(object);
        section_.sampleRange.objectOffset = section_.sampleRange.firstSample - firstSample(scene_, object->start);
    }
    void queueObject(const std::shared_ptr<Edit::Object>& object);
    void queueControlObject(const std::shared_ptr<Edit::Object>& object);
    void dispatchControl(const std::shared_ptr<Edit::Object>& object);
    void reportError(const std::exception& e) {
        System::Log::error(kWalkPlace, "object skipped (prepare). layer=%d frame=%d\n%s", section_.layer() + 1,
                           section_.frame, std::string(e.what()));
        section_.filterObjects.reset();
    }

    // The group-audio control that enclosed each group when the walk met it (none: null), as its gains
    // were combined with.
    std::shared_ptr<Edit::Object> enclosingGroupOf(const Edit::Object& group) const {
        for (const auto& [inner, outer] : groupParents_)
            if (inner == &group) return outer;
        return nullptr;
    }

    RenderAudioWorker& worker_;
    Edit::Scene& scene_;
    RenderSection section_;
    std::vector<Walk::GroupEntry> groupStack_;
    std::vector<std::pair<const Edit::Object*, std::shared_ptr<Edit::Object>>> groupParents_;
    std::int32_t timeControlLastLayer_ = 0;
};

void AudioSceneWalk::queueObject(const std::shared_ptr<Edit::Object>& object) {
    setCurrent(object);
    try {
        section_.collectFilterObjects(RenderSection::kAudio);
        // The filters of the group-audio controls act on every object of their range: the innermost group's
        // after the object's own, then those of the groups that enclose it, outwards, as their gains combine.
        for (std::shared_ptr<Edit::Object> group = section_.groupAudioObject; group; group = enclosingGroupOf(*group))
            if (group->effects.size() > 1) section_.filterObjects->push_back(group);
        for (const auto& listed : *section_.filterObjects) {
            for (const auto& effect : listed->effects) {
                if (effect->disable) continue;
                if (effect->kind != EffectBase::kInput && effect->kind != EffectBase::kFilter) continue;
                section_.activeEffect = effect.get();
                effect->preInputAudio(section_);
            }
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    worker_.postObjectTask(section_);
    section_.filterObjects.reset();
}

void AudioSceneWalk::queueControlObject(const std::shared_ptr<Edit::Object>& object) {
    setCurrent(object);
    try {
        section_.activeEffect = object->effects.front().get();
        object->effects.front()->preInputAudio(section_);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        reportError(e);
        return;
    }
    worker_.postControlTask(section_);
    section_.filterObjects.reset();
}

void AudioSceneWalk::dispatchControl(const std::shared_ptr<Edit::Object>& object) {
    EffectBase& effect = *object->effects.front();
    if (hasEffectName(effect, EffectNames::kGroupAudioControl)) {
        queueControlObject(object);
        groupParents_.emplace_back(object.get(), section_.groupAudioObject);
        section_.groupAudioObject = object;
        groupStack_.push_back(Walk::GroupEntry{object, Walk::lastLayerOfControl(*object)});
    } else if (hasEffectName(effect, EffectNames::kTimeControl)) {
        if (section_.timeControlObject) {
            section_.timeControlObject.reset();
            resetTime();
        }
        setCurrent(object);
        try {
            section_.activeEffect = &effect;
            // Sets the section's frame, time and sample range for the layers of its range.
            effect.preInputAudio(section_);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            reportError(e);
            resetTime();
            return;
        }
        section_.timeControlObject = object;
        timeControlLastLayer_ = Walk::lastLayerOfRange(*object);
    } else {
        queueControlObject(object);
    }
}

void AudioSceneWalk::run(std::int32_t frame, Media::AudioBuffer& target) {
    const std::uint32_t count = frameSampleCount(scene_, frame);
    Media::AudioBuffer* t = &target;
    worker_.objectThread().postUntagged([t, count, frame] {
        try {
            t->allocate(count, 2);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            // The frame's sound is refused: the block stays empty, and the objects mix nothing into it.
            System::Log::error(kWalkPlace, "frame sound skipped: %u samples do not fit in memory. frame=%d\n%s", count,
                               frame, std::string(e.what()));
            return;
        }
        t->clear();
    });

    const RenderWorkerBase::SceneEntry entry(worker_, scene_.id);
    if (!entry.entered()) return;

    section_.scene = &scene_;
    section_.frame = frame;
    section_.time = frame;
    section_.topFrame = frame;
    section_.audioTarget = &target;
    section_.audioWorker = &worker_;
    section_.sampleRange = RenderSection::getAudioSampleRange(sectionWithoutObject());

    for (std::int32_t layer = 0; layer <= scene_.lastUsedLayer; ++layer) {
        // An open time control is told by its object, not by its last layer: one on the first layer whose
        // count (from a file) is below zero ends there too.
        if (section_.timeControlObject && timeControlLastLayer_ < layer) {
            section_.timeControlObject.reset();
            resetTime();
        }
        const std::shared_ptr<Edit::Object> object = Walk::activeObject(scene_, layer, section_.frame, Walk::isAudio);
        if (!object) continue;
        section_.setLayer(layer);
        section_.layerVolume.reset();
        if (!groupStack_.empty()) {
            while (!groupStack_.empty() && groupStack_.back().lastLayer < layer) groupStack_.pop_back();
            section_.groupAudioObject = groupStack_.empty() ? nullptr : groupStack_.back().object;
        }
        const std::shared_ptr<Edit::Object> savedGroup = section_.groupAudioObject;
        if (!object->groupControl) section_.groupAudioObject.reset();

        const EffectBase& first = *object->effects.front();
        if (first.kind == EffectBase::kControl) {
            dispatchControl(object);
        } else if (first.kind == EffectBase::kInput && object->effects.size() > 1 &&
                   Walk::isAudio(object->effects[1]->media)) {
            section_.layerVolume = layerVolumeOf(scene_, layer);
            queueObject(object);
        }
        // group.control off leaves this object out of the group only.
        if (!object->groupControl && !hasEffectName(first, EffectNames::kGroupAudioControl))
            section_.groupAudioObject = savedGroup;
    }
}

void RenderAudioWorker::renderScene(Edit::Scene& scene, std::int32_t frame, Media::AudioBuffer& target) {
    AudioSceneWalk walk(*this, scene);
    walk.run(frame, target);
}

// ---- Object tasks ----

namespace {

void renderAudioObject(RenderSection& section) {
    if (!section.currentObject || section.currentObject->effects.empty() || !section.audioTarget) return;
    const std::shared_ptr<Edit::Object> object = section.currentObject;
    RenderSection::ObjectList listed =
        section.filterObjects ? *section.filterObjects : RenderSection::ObjectList{object};
    EffectBase& input = *object->effects.front();
    std::unique_ptr<Media::AudioBuffer> block;
    section.activeEffect = &input;
    input.inputAudio(block, section);
    if (block && block->samples != 0) {
        bool ended = false;
        for (const auto& each : listed) {
            if (ended) break;
            if (each != section.currentObject) section.setCurrentObject(each);
            for (const auto& effect : each->effects) {
                if (effect->disable || effect->kind != EffectBase::kFilter || !Walk::isAudio(effect->media)) continue;
                std::unique_ptr<Media::AudioBuffer> out;
                section.activeEffect = effect.get();
                effect->filterAudio(out, section, std::move(block));
                block = std::move(out);
                if (!block || block->samples == 0) {
                    ended = true;
                    break;
                }
            }
        }
        if (section.currentObject != object) section.setCurrentObject(object);
    }
    if (!block || block->samples == 0) return;
    const std::shared_ptr<Edit::Object> owner = listed.empty() ? object : listed.front();
    if (owner != section.currentObject) section.setCurrentObject(owner);
    EffectBase* output = nullptr;
    for (const auto& effect : owner->effects)
        if (effect->kind == EffectBase::kOutput) output = effect.get();
    if (output) {
        section.activeEffect = output;
        output->outputAudio(section, *section.audioTarget, std::move(block));
    }
    if (section.currentObject != object) section.setCurrentObject(object);
}

}  // namespace

void RenderAudioWorker::postObjectTask(RenderSection section) {
    objectThread_.postUntagged([section = std::move(section)]() mutable {
        try {
            renderAudioObject(section);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            // The object is silent in this frame; the frame completes.
            System::Log::error("Render::RenderAudioWorker::renderObject",
                               "object skipped (audio). layer=%d frame=%d\n%s", section.layer() + 1, section.frame,
                               std::string(e.what()));
        }
    });
}

void RenderAudioWorker::postControlTask(RenderSection section) {
    objectThread_.postUntagged([section = std::move(section)]() mutable {
        if (!section.currentObject || section.currentObject->effects.empty()) return;
        Effect::EffectBase& effect = *section.currentObject->effects.front();
        try {
            section.activeEffect = &effect;
            effect.controlAudio(section);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            System::Log::error("Render::RenderAudioWorker::renderObject",
                               "object skipped (control). layer=%d frame=%d\n%s", section.layer() + 1, section.frame,
                               std::string(e.what()));
        }
    });
}

// ---- Worker ----

RenderAudioWorker::RenderAudioWorker(Edit::EditService& edit)
    : edit_(&edit), preInputs_(std::make_shared<PreInputQueue>()) {
    preInputs_->worker = this;
    objectThread_.semaphore().setMax(10);
    objectThread_.postUntagged([queue = preInputs_.get()] { objectThreadQueue = queue; });
}

RenderAudioWorker::~RenderAudioWorker() { stop(); }

void RenderAudioWorker::stop() {
    releasePreInputs();
    walkThread_.stop();
    objectThread_.stop();
}

void RenderAudioWorker::stopUntil(std::chrono::steady_clock::time_point deadline,
                                  std::vector<Worker::WorkerThread*>& running) {
    releasePreInputs();
    for (Worker::WorkerThread* thread : {&walkThread_, &objectThread_})
        if (!thread->stopUntil(deadline)) running.push_back(thread);
}

void RenderAudioWorker::releasePreInputs() {
    std::deque<PreInputQueue::Entry> left;
    {
        std::lock_guard<std::mutex> lock(preInputs_->mutex);
        preInputs_->stopped = true;
        left.swap(preInputs_->entries);
    }
    preInputs_->changed.notify_all();
    for (auto& entry : left)
        if (auto buffer = entry.buffer.lock()) buffer->set();
}

void RenderAudioWorker::flush() {
    walkThread_.flush();
    objectThread_.flush();
}

void RenderAudioWorker::requestRenderingAudio(RenderTaskType tag, std::uint32_t sceneId, std::int32_t frame,
                                              AudioCallback callback) {
    if (tag == kTaskEditPreview) walkThread_.cancel(tag);
    walkThread_.post(tag, [this, tag, sceneId, frame, callback = std::move(callback)] {
        WalkThreadMark mark(preInputs_.get());
        // A block that lost a script run to an edit (Edit::ReaderYield) is mixed again once the edit is in,
        // unless a newer preview request replaces it or the worker is stopping.
        for (;;) {
            if (renderRequest(tag, sceneId, frame, callback)) return;
            if (tag == kTaskEditPreview && walkThread_.hasQueued(tag)) return;
            Edit::ReaderYield::waitWhileRequested(std::chrono::milliseconds(100));
            if (!walkThread_.running()) return;
        }
    });
}

bool RenderAudioWorker::renderRequest(RenderTaskType tag, std::uint32_t sceneId, std::int32_t frame,
                                      const AudioCallback& callback) {
    std::unique_ptr<Edit::EditReadSection> read;
    acquireReadSection(read);
    if (!read) return true;
    const std::uint64_t yields = Edit::ReaderYield::yieldCount();
    if (tag == kTaskEditPreview && isScenePreviewShown && clearSceneAudio && isScenePreviewShown() &&
        sceneId != edit_->project.previewSceneId)
        clearSceneAudio();
    const std::shared_ptr<Edit::Scene> scene = edit_->project.findScene(sceneId);
    if (!scene) {
        // A request queued before its scene was deleted: no sound. Thrown, it would end the program.
        System::Log::error("Edit::EditService::findSceneOrThrow", "invalid scene index");
        return true;
    }
    sceneKeys.clear();
    Media::AudioBuffer block;
    {
        struct Flush {
            Worker::WorkerThread& thread;
            ~Flush() { thread.flush(); }
        } flushOnExit{objectThread_};
        renderScene(*scene, frame, block);
    }
    read.reset();
    if (Edit::ReaderYield::yieldCount() != yields) return false;
    callback(frame, block);
    return true;
}

void RenderAudioWorker::acquireReadSection(std::unique_ptr<Edit::EditReadSection>& read) {
    for (;;) {
        read = std::make_unique<Edit::EditReadSection>(edit_->editLock, edit_->currentScene, std::try_to_lock);
        if (read->isLocked()) return;
        read.reset();
        // A writer holds or waits for the lock, perhaps behind a render that waits for one of our buffers.
        fillPendingBuffers(false);
        std::unique_lock<std::mutex> lock(preInputs_->mutex);
        if (preInputs_->stopped) return;
        preInputs_->changed.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void RenderAudioWorker::fillPendingBuffers(bool block) {
    PreInputQueue& q = *preInputs_;
    for (;;) {
        // The model must stay still while a fill walks it: held by this thread, by a shared side of our
        // own, or by the requesting render, which cannot end its frame while it waits for the buffer.
        const bool thisThreadHolds = Edit::heldSectionCount() != 0;
        std::unique_ptr<Edit::EditReadSection> own;
        if (!thisThreadHolds) {
            own = std::make_unique<Edit::EditReadSection>(edit_->editLock, edit_->currentScene, std::try_to_lock);
            if (!own->isLocked()) own.reset();
        }
        PreInputQueue::Entry entry;
        std::shared_ptr<RenderingBuffer> buffer;
        {
            std::unique_lock<std::mutex> lock(q.mutex);
            if (q.stopped) return;  // stop released what was queued
            // Any entry that can be filled now, not only the oldest: an older buffer nobody waits for must
            // not hold up the one a render is blocked on.
            for (auto it = q.entries.begin(); it != q.entries.end();) {
                std::shared_ptr<RenderingBuffer> candidate = it->buffer.lock();
                if (!candidate) {
                    it = q.entries.erase(it);  // nobody wants it any more
                    continue;
                }
                if (thisThreadHolds || own || (it->requesterHolds && candidate->waiters.load() > 0)) {
                    entry = std::move(*it);
                    buffer = std::move(candidate);
                    q.entries.erase(it);
                    break;
                }
                ++it;
            }
            if (!buffer) {
                if (q.entries.empty() || !block) return;
                q.changed.wait_for(lock, std::chrono::milliseconds(1));
                continue;
            }
        }
        try {
            // Inside a walk of this thread the keys are that walk's.
            if (!thisThreadHolds) sceneKeys.clear();
            renderScene(*entry.scene, entry.frame, *buffer);
            objectThread_.flush();
        } catch (const std::bad_alloc&) {
            buffer->set();
            throw;
        } catch (const std::exception& e) {
            System::Log::error("Render::RenderAudioWorker::requestPreInputBuffer", "%s", std::string(e.what()));
        }
        buffer->set();
    }
}

std::shared_ptr<RenderAudioWorker::RenderingBuffer> RenderAudioWorker::requestPreInputBuffer(Edit::Scene& scene,
                                                                                             std::int32_t frame) {
    auto buffer = std::make_shared<RenderingBuffer>(preInputs_);
    PreInputQueue::Entry entry;
    entry.buffer = buffer;
    entry.scene = edit_->project.findScene(scene.id);
    entry.frame = frame;
    entry.requesterHolds = Edit::heldSectionCount() != 0 || walkHoldDepth > 0;
    if (!entry.scene) {
        buffer->set();
        return buffer;
    }
    {
        std::lock_guard<std::mutex> lock(preInputs_->mutex);
        if (preInputs_->stopped) {
            buffer->set();
            return buffer;
        }
        preInputs_->entries.push_back(std::move(entry));
    }
    preInputs_->changed.notify_all();
    walkThread_.post(kTaskOther, [this] {
        WalkThreadMark mark(preInputs_.get());
        fillPendingBuffers(true);
    });
    return buffer;
}

void RenderAudioWorker::RenderingBuffer::wait() {
    // An audio effect of a walk (a movement script of its items asking for the frame's mix) waits on the
    // object thread, which the fill needs for its own tasks: the buffer stays empty instead of stopping the
    // worker for good.
    if (objectThreadQueue == queue_.get()) return;
    if (walkThreadQueue == queue_.get() && queue_->worker) {
        // A walk of this worker waits for a buffer that only this thread fills: fill it now.
        queue_->worker->fillPendingBuffers(false);
    }
    // The count lets the fill walk on the strength of this waiter's hold, so it must come down however the
    // wait ends: a count left raised after a failed wait would let a later fill walk a model nobody holds.
    struct WaiterCount {
        std::atomic<std::int32_t>& count;
        explicit WaiterCount(std::atomic<std::int32_t>& c) : count(c) { count.fetch_add(1); }
        ~WaiterCount() { count.fetch_sub(1); }
        WaiterCount(const WaiterCount&) = delete;
        WaiterCount& operator=(const WaiterCount&) = delete;
    } counted(waiters);
    { std::lock_guard<std::mutex> lock(queue_->mutex); }
    queue_->changed.notify_all();
    Sync::Event::wait();
}

// ---- Scene blocks for the audio cache ----

void RenderAudioWorker::createSceneAudioBlock(Edit::Scene& scene, std::int32_t block, BlockCallback callback) {
    constexpr const char* kPlace = "Render::RenderAudioWorker::createSceneAudioBlock";
    const auto rate = static_cast<std::uint32_t>(std::max(scene.audioRate, 0));
    const std::uint64_t yields = Edit::ReaderYield::yieldCount();
    auto out = std::make_shared<Media::AudioBlockBuffer>();
    out->allocate(rate, 2);
    out->clear();
    auto frameBlock = std::make_shared<Media::AudioBuffer>();
    const std::int64_t b0 = static_cast<std::int64_t>(block) * rate;
    const std::int64_t f0 =
        rate == 0 || scene.videoScale <= 0 ? 0 : narrowed(Wide(scene.videoRate) * b0 / (Wide(scene.videoScale) * rate));
    std::int64_t written = 0;
    for (std::int64_t f = f0; written < rate && f <= scene.length; ++f) {
        renderScene(scene, static_cast<std::int32_t>(f), *frameBlock);
        const std::int64_t sourceStart = b0 - firstSample(scene, f) + written;
        const std::int64_t count = firstSample(scene, f + 1) - firstSample(scene, f);
        if (sourceStart > count || sourceStart < 0) {
            System::Log::error(kPlace, "invalid rendering sample position.");
            break;
        }
        objectThread_.postUntagged([out, frameBlock, written, sourceStart, count] {
            if (frameBlock->samples != count) {
                System::Log::error("Render::RenderAudioWorker::createSceneAudioBlock::copy",
                                   "invalid rendering sample num.");
                return;
            }
            out->copyFrom(static_cast<std::uint32_t>(written), *frameBlock, static_cast<std::uint32_t>(sourceStart),
                          static_cast<std::uint32_t>(count));
        });
        written += count - sourceStart;
    }
    // A block that lost a script run to an edit is not cached: the cache's key stays empty and is mixed anew.
    objectThread_.postUntagged([out, yields, callback = std::move(callback)] {
        if (Edit::ReaderYield::yieldCount() == yields) callback(out);
    });
}

}  // namespace Render
