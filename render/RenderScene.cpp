// The video scene walk: which object each layer shows at the frame, the control ranges over the layers
// below (group stack, camera queue, time control, composite, clipping), and one queued task per object.
// Runs on the walk thread; everything it queues runs on the video object thread in queue order.

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/pipeline/BlendStateList.h"
#include "platform/gpu/PassProfile.h"
#include "render/ControlMatrices.h"
#include "render/RenderVideoWorker.h"
#include "render/SceneNesting.h"
#include "render/ViewMatrices.h"
#include "render/WalkRanges.h"
#include "system/Log.h"

namespace Render {

using Effect::EffectBase;

namespace {

constexpr std::uint32_t kNestedKeyOffset = 1000000000u;

// The clip in force: the frame as it was before the clipping object and the mask the object drew.
struct ClipState {
    std::unique_ptr<Media::ResourceBuffer> snapshot;
    Media::RenderBuffer mask{Media::Direct3DService::Get().maskFormat};
};

}  // namespace

// One walk's state; lives for one renderScene call.
class SceneWalk {
public:
    // anchorCamera: the anchors go only to the objects waiting for that camera (see renderTargetBuffer).
    SceneWalk(RenderVideoWorker& worker, Edit::Scene& scene, bool nested, double time,
              const Edit::Object* anchorCamera = nullptr)
        : worker_(worker), scene_(scene), nested_(nested), timeArgument_(time), anchorCamera_(anchorCamera) {}

    void run(std::int32_t frame, Media::RenderBuffer& target, ResourceCache& cache, Anchor::AnchorList* anchors,
             std::int32_t layerLimit);

private:
    void queueObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object);
    void queueControlObject(const std::shared_ptr<Edit::Object>& object);
    void flushCamera();
    void flushComposite();
    void appendCameraEntry(const RenderSection& copy, const std::shared_ptr<Edit::Object>& object);
    void dispatchControl(const std::shared_ptr<Edit::Object>& object);
    void dispatchInput(const std::shared_ptr<Edit::Object>& object);
    void clipObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object);
    void finishClip();
    // A control or drawn object met while a clip waits for its range: the clip covers this object's range.
    void extendClip(const Edit::Object& object) {
        if (clip_ && clipLastLayer_ == 0) clipLastLayer_ = Walk::lastLayerOfRange(object);
    }
    bool objectError(RenderSection& section, const std::exception& error);

    RenderVideoWorker& worker_;
    Edit::Scene& scene_;
    const bool nested_;
    const double timeArgument_;
    const Edit::Object* const anchorCamera_;
    // With anchorCamera_, the list that only that camera's waiting objects add to.
    Anchor::AnchorList* queuedAnchors_ = nullptr;
    RenderSection section_;
    std::vector<CameraEntry> cameraQueue_;
    std::vector<Walk::GroupEntry> groupStack_;
    std::int32_t cameraLastLayer_ = 0;
    std::int32_t timeControlLastLayer_ = 0;
    std::unique_ptr<RenderSection> pendingComposite_;
    std::int32_t compositeLastLayer_ = 0;
    std::shared_ptr<ClipState> clip_;
    std::int32_t clipLastLayer_ = 0;
};

void SceneWalk::clipObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) {
    if (!clip_) {
        clip_ = std::make_shared<ClipState>();
        clipLastLayer_ = 0;
        Media::RenderBuffer* target = section.view.target;
        worker_.objectThread().postUntagged([clip = clip_, target] {
            // copyToResource resolves a multisampled frame; the snapshot keeps the frame's alpha.
            clip->snapshot = target->copyToResource(true);
            clip->mask.createTexture2D(target->width, target->height);
            const float zero[4] = {0, 0, 0, 0};
            Media::Direct3DService::Get().context->clearRenderTargetView(clip->mask.createRenderTargetView(), zero);
        });
    }
    RenderSection copy = section;
    copy.view.target = &clip_->mask;
    queueObject(copy, object);
    section_.clippingIcon = 0;
}

void SceneWalk::finishClip() {
    if (!clip_) return;
    Media::RenderBuffer* target = section_.view.target;
    // The live view aid, which the clipping icon and the display menu switch; the stored setting is only
    // its value at start-up.
    const bool overlay =
        section_.anchorList != nullptr && Edit::ViewOptions::instance().visibleClippingObject.load() != 0;
    const std::array<float, 4> color = worker_.settings().clippingMaskColor;
    worker_.objectThread().postUntagged([clip = clip_, target, overlay, color] {
        if (!clip->snapshot || !clip->mask.texture) return;
        Media::Direct3DService& d3d = Media::Direct3DService::Get();
        // target := snapshot x (1 - mask) + target x mask: what was drawn after the clipping object shows
        // only inside its shape.
        d3d.builtinPixelShader(7).drawViews2ToRender(*target, clip->snapshot->createShaderResourceView(),
                                                     clip->mask.createShaderResourceView(), d3d.blendStates->get(5));
        if (overlay) {
            // The mask as an image of its own format (a frame copy would take the working format).
            Media::ResourceBuffer mask(clip->mask.width, clip->mask.height, clip->mask.format);
            d3d.context->copyResource(mask.texture, clip->mask.texture);
            Media::ConstantBuffer<std::array<float, 4>> constants;
            constants.data = color;
            constants.create();
            constants.update();
            d3d.builtinPixelShader(8).drawToRender(*target, mask, constants, d3d.blendStates->get(0));
        }
    });
    clip_.reset();
    clipLastLayer_ = 0;
}

bool SceneWalk::objectError(RenderSection& section, const std::exception& error) {
    worker_.reportObjectError(section, "prepare", error);
    section.filterObjects.reset();
    section.preInputBuffer.reset();
    return false;
}

void SceneWalk::queueObject(RenderSection& section, const std::shared_ptr<Edit::Object>& object) {
    section.setCurrentObject(object);
    try {
        section.collectFilterObjects(RenderSection::kVideo);
        section.applyGroupControl();
        section.preInputVideo();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // The object is left out of this frame; the walk goes on.
        objectError(section, e);
        return;
    }
    worker_.postObjectTask(section);
    // The task took its copies; what this object prepared is not the next one's.
    section.filterObjects.reset();
    section.preInputBuffer.reset();
}

void SceneWalk::queueControlObject(const std::shared_ptr<Edit::Object>& object) {
    section_.setCurrentObject(object);
    try {
        section_.activeEffect = object->effects.front().get();
        object->effects.front()->preInputVideo(section_);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        objectError(section_, e);
        return;
    }
    worker_.postControlTask(section_);
    section_.filterObjects.reset();
    section_.preInputBuffer.reset();
}

void SceneWalk::appendCameraEntry(const RenderSection& copy, const std::shared_ptr<Edit::Object>& object) {
    cameraQueue_.push_back(CameraEntry{copy, object, 1000000000.0f});
}

void SceneWalk::flushCamera() {
    if (!section_.view.cameraObject()) return;
    std::vector<CameraEntry> sorted, others;
    for (CameraEntry& entry : cameraQueue_) {
        const auto& object = *entry.object;
        const bool basicOutput =
            object.effects.size() > 1 && hasEffectName(*object.effects[1], EffectNames::kBasicOutput);
        if (object.camera && !object.clipping && !basicOutput) {
            sorted.push_back(std::move(entry));
        } else {
            entry.section.view.setCameraObject(nullptr);
            others.push_back(std::move(entry));
        }
    }
    cameraQueue_.clear();
    // The depths read the camera's matrices and the frame's size, which the object thread writes (the
    // camera's first call, the frame clear): the walk waits until the object thread is done with them.
    if (!sorted.empty() && !worker_.objectThread().isCurrent()) worker_.objectThread().flush();
    for (CameraEntry& entry : sorted) {
        try {
            entry.section.setCurrentObject(entry.object);
            entry.section.collectFilterObjects(RenderSection::kVideo);
            SectionView view = entry.section.view;
            entry.section.getOutputView(view);
            entry.section.filterObjects.reset();
            const Media::Float4 p = Media::transformVector4({0, 0, 0, 1}, getCameraDepth(view));
            float key = p.w / p.z - 1.0f;
            if (view.values[SectionView::kAlpha] < 1.0f || view.blendMode() != 0) key -= 10000.0f;
            // An object placed at no number (a script may give one) has no depth: it goes after all the
            // others, whose order a key that compares with nothing would leave undefined.
            entry.depth = std::isnan(key) ? -std::numeric_limits<float>::infinity() : key;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            // Without a view the object cannot be placed in depth; it is left out.
            worker_.reportObjectError(entry.section, "depth", e);
            entry.object.reset();
        }
    }
    // Largest key first; equal keys keep their layer order, so the frame does not flicker between runs.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CameraEntry& a, const CameraEntry& b) { return a.depth > b.depth; });
    Media::RenderBuffer* target = section_.view.target;
    worker_.objectThread().postUntagged([target] {
        if (target) target->clearAuxiliaryBuffers();
    });
    if (anchorCamera_ && section_.view.cameraObject().get() == anchorCamera_) {
        for (CameraEntry& entry : sorted) entry.section.anchorList = queuedAnchors_;
        for (CameraEntry& entry : others) entry.section.anchorList = queuedAnchors_;
    }
    for (CameraEntry& entry : sorted) {
        if (entry.object) queueObject(entry.section, entry.object);
    }
    queueControlObject(section_.view.cameraObject());
    section_.view.setCameraObject(nullptr);
    section_.cameraPass = 0;
    for (CameraEntry& entry : others) queueObject(entry.section, entry.object);
}

void SceneWalk::flushComposite() {
    if (!section_.view.compositeObject() || !pendingComposite_) {
        section_.view.setCompositeObject(nullptr);
        pendingComposite_.reset();
        compositeLastLayer_ = 0;
        return;
    }
    const std::shared_ptr<Edit::Object> composite = section_.view.compositeObject();
    RenderSection pending = std::move(*pendingComposite_);
    pendingComposite_.reset();
    compositeLastLayer_ = 0;
    section_.view.setCompositeObject(nullptr);
    pending.setCurrentObject(composite);
    if (composite->clipping) {
        clipObject(pending, composite);
    } else if (section_.view.cameraObject()) {
        appendCameraEntry(pending, composite);
    } else {
        queueObject(pending, composite);
    }
}

void SceneWalk::dispatchControl(const std::shared_ptr<Edit::Object>& object) {
    EffectBase& effect = *object->effects.front();
    extendClip(*object);
    if (hasEffectName(effect, EffectNames::kGroupControl)) {
        if (auto* record = dynamic_cast<GroupMatrices*>(&effect)) {
            const auto enclosing = section_.view.groupObject();
            record->setEnclosingGroupLayer(enclosing ? enclosing->layer : -1);
            record->setEnclosingGroupStart(enclosing ? enclosing->start : -1);
        }
        queueControlObject(object);
        section_.view.setGroupObject(object);
        groupStack_.push_back(Walk::GroupEntry{object, Walk::lastLayerOfControl(*object)});
    } else if (hasEffectName(effect, EffectNames::kCameraControl)) {
        flushCamera();
        queueControlObject(object);
        section_.view.setCameraObject(object);
        cameraLastLayer_ = Walk::lastLayerOfControl(*object);
    } else if (hasEffectName(effect, EffectNames::kTimeControl)) {
        if (nested_) return;
        if (section_.timeControlObject) {
            section_.frame = section_.topFrame;
            section_.time = section_.topFrame;
        }
        section_.setCurrentObject(object);
        try {
            section_.activeEffect = &effect;
            effect.preInputVideo(section_);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            worker_.reportObjectError(section_, "prepare", e);
            section_.frame = section_.topFrame;
            section_.time = section_.topFrame;
            return;
        }
        section_.timeControlObject = object;
        timeControlLastLayer_ = Walk::lastLayerOfRange(*object);
    } else if (effect.readsFrame) {
        // Works on the frame drawn so far: what the camera holds must be drawn first, and the camera stays
        // in force below. The flushed camera queue ended the first camera pass: the flag stays clear.
        const auto camera = section_.view.cameraObject();
        flushCamera();
        queueControlObject(object);
        section_.view.setCameraObject(camera);
    } else {
        queueControlObject(object);
    }
}

void SceneWalk::dispatchInput(const std::shared_ptr<Edit::Object>& object) {
    const bool camera = section_.view.cameraObject() != nullptr;
    if (hasEffectName(*object->effects.front(), EffectNames::kObjectComposite)) {
        queueObject(section_, object);
        if (!object->clipping) {
            extendClip(*object);
            if (!camera) section_.setLayerMatrix();
        }
        pendingComposite_ = std::make_unique<RenderSection>(section_);
        compositeLastLayer_ = Walk::lastLayerOfRange(*object);
        section_.view.setCompositeObject(object);
    } else if (object->clipping) {
        clipObject(section_, object);
    } else if (pendingComposite_) {
        section_.view.setLayerMatrix(pendingComposite_->view.layerMatrix());
        queueObject(section_, object);
    } else if (camera) {
        extendClip(*object);
        appendCameraEntry(section_, object);
    } else {
        extendClip(*object);
        section_.setLayerMatrix();
        queueObject(section_, object);
    }
}

void SceneWalk::run(std::int32_t frame, Media::RenderBuffer& target, ResourceCache& cache, Anchor::AnchorList* anchors,
                    std::int32_t layerLimit) {
    // The frame-clear task: the target at the scene's size, cleared to the premultiplied background.
    {
        const std::uint32_t width = static_cast<std::uint32_t>(std::max(scene_.width, 1));
        const std::uint32_t height = static_cast<std::uint32_t>(std::max(scene_.height, 1));
        const auto& bg = scene_.background;
        const std::array<float, 4> color = {bg[0] * bg[3], bg[1] * bg[3], bg[2] * bg[3], bg[3]};
        Media::RenderBuffer* t = &target;
        worker_.objectThread().postUntagged([t, width, height, color] {
            const Platform::Gpu::PassScope scope(*Media::Direct3DService::Get().context, "frame clear");
            // The clear below writes every pixel.
            if (!t->texture || t->width != width || t->height != height) t->createTexture2D(width, height, true);
            // Lights belong to one frame: last frame's records would light this one too.
            t->lightSources.clear();
            t->shadowMaps.clear();
            Media::Direct3DService::Get().context->clearRenderTargetView(t->createRenderTargetView(), color.data());
        });
    }

    const RenderWorkerBase::SceneEntry entry(worker_, scene_.id + (nested_ ? kNestedKeyOffset : 0u));
    if (!entry.entered()) return;

    section_.scene = &scene_;
    section_.frame = frame;
    section_.time = nested_ ? timeArgument_ : frame;
    section_.topFrame = frame;
    const SceneWalkScope nesting(frame);
    section_.outermostFrame = SceneNesting::current().outermostFrame;
    section_.sceneChain = SceneNesting::current().chain;
    section_.view.target = &target;
    section_.anchorList = anchorCamera_ ? nullptr : anchors;
    queuedAnchors_ = anchorCamera_ ? anchors : nullptr;
    section_.resourceCache = &cache;
    section_.cameraQueue = &cameraQueue_;
    section_.worker = &worker_;
    section_.audioWorker = worker_.audioWorker;

    const std::int32_t lastLayer = std::min(scene_.lastUsedLayer, layerLimit);
    for (std::int32_t layer = 0; layer <= lastLayer; ++layer) {
        // An open time control is told by its object, not by its last layer: one on the first layer whose
        // count (from a file) is below zero ends there too.
        if (section_.timeControlObject && timeControlLastLayer_ < layer) {
            section_.timeControlObject.reset();
            section_.frame = section_.topFrame;
            section_.time = section_.topFrame;
        }
        if (nested_) {
            section_.frame = section_.topFrame;
            section_.time = section_.topFrame;
        }
        const std::shared_ptr<Edit::Object> object = Walk::activeObject(scene_, layer, section_.frame, Walk::isVideo);
        if (!object) continue;
        if (nested_) {
            const double t = object->end <= timeArgument_ ? static_cast<double>(object->end) : timeArgument_;
            section_.frame = static_cast<std::int32_t>(t);
            section_.time = t;
            section_.timeOverrun = timeArgument_ - t;
        }
        section_.setLayer(layer);
        section_.view.setLayerMatrix(nullptr);
        // An open composite is told by its object, not by its last layer: one on the first layer whose count
        // (from a file) is below zero ends there too.
        if (pendingComposite_ && compositeLastLayer_ < layer) flushComposite();
        if (!groupStack_.empty()) {
            while (!groupStack_.empty() && groupStack_.back().lastLayer < layer) groupStack_.pop_back();
            section_.view.setGroupObject(groupStack_.empty() ? nullptr : groupStack_.back().object);
        }
        const std::shared_ptr<Edit::Object> savedGroup = section_.view.groupObject();
        if (!object->groupControl) section_.view.setGroupObject(nullptr);
        if (section_.view.cameraObject() && cameraLastLayer_ < layer) flushCamera();
        if (clipLastLayer_ != 0 && clipLastLayer_ < layer) finishClip();

        const EffectBase& first = *object->effects.front();
        if (first.kind == EffectBase::kControl) {
            dispatchControl(object);
        } else if (first.kind == EffectBase::kInput && object->effects.size() > 1 &&
                   Walk::isVideo(object->effects[1]->media)) {
            dispatchInput(object);
        }
        // group.control off affects this object only.
        if (!object->groupControl && !hasEffectName(first, EffectNames::kGroupControl))
            section_.view.setGroupObject(savedGroup);
    }

    flushComposite();
    flushCamera();
    finishClip();
    RenderVideoWorker* worker = &worker_;
    worker_.objectThread().postUntagged([worker] {
        worker->previousObjectImage().reset();
        Media::Direct3DService::Get().context->flush();
    });
}

void RenderVideoWorker::renderScene(Edit::Scene& scene, std::int32_t frame, Media::RenderBuffer& target,
                                    ResourceCache& cache, Anchor::AnchorList* anchors, std::int32_t layerLimit,
                                    bool nested, double time, const Edit::Object* anchorCamera) {
    SceneWalk walk(*this, scene, nested, time, anchorCamera);
    walk.run(frame, target, cache, anchors, layerLimit);
}

void RenderVideoWorker::renderingTargetObject(RenderSection& section, double t) {
    RenderSection copy = section;
    if (copy.filterObjects && !copy.filterObjects->empty()) copy.setCurrentObject(copy.filterObjects->front());
    const std::shared_ptr<Edit::Object> object = copy.currentObject;
    copy.filterObjects.reset();
    copy.anchorList = nullptr;
    copy.frame = static_cast<std::int32_t>(t);
    copy.time = t;
    copy.reRender = 1;
    if (!object) return;
    copy.setCurrentObject(object);
    // The copy's effects prepare their own buffers (a wave display's sound at the copy's time) over the
    // caller's, which the caller's own tasks on the copy look for.
    const std::shared_ptr<PreInputBuffer> callers = section.preInputBuffer;
    copy.preInputBuffer.reset();
    try {
        copy.collectFilterObjects(RenderSection::kVideo);
        copy.applyGroupControl();
        copy.preInputVideo();
        copy.preInputBuffer = PreInputBuffer::layered(copy.preInputBuffer, callers);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        reportObjectError(copy, "prepare", e);
        return;
    }
    postObjectTask(std::move(copy));
}

}  // namespace Render
