#include "effects/MotionBlurFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "effect/OutputView.h"
#include "effects/FilterPasses.h"
#include "effects/LightPasses.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "render/CacheKey.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "system/Log.h"

namespace Effect {

namespace {

constexpr std::size_t kFactorBlend = 21;  // source × (1 − factor) + target × factor
constexpr std::uint32_t kCopyShader = 2;
constexpr std::size_t kEraseBlend = 9;  // target × (1 − source alpha)
// The nested render's callback runs on the object worker, long after the pre-input step: its warnings
// name the callback (the second function object of the step, after the preparation task).
constexpr const char* kNestedRenderPlace = "Effect::MotionBlurFilter::preInputVideo::<lambda_2>::operator ()";

std::shared_ptr<Media::ResourceBuffer> trailOf(const std::wstring& name, const Edit::Scene& scene) {
    Cache::CacheService* caches = Cache::CacheService::instance();
    if (!caches) return nullptr;
    return caches->vram.getEffectResource(name, static_cast<std::uint32_t>(scene.width),
                                          static_cast<std::uint32_t>(scene.height));
}

}  // namespace

float MotionBlurFilter::weightAt(double t, std::int32_t start, std::int32_t end, double interval, std::int32_t n) {
    const double d = interval * n;
    float w = 1.0f - 1.0f / static_cast<float>(d / std::numbers::pi + 1);
    // The trail fades in after the object's first frame and out before its last.
    const double a = (t - start) * n, b = (end - t) * n;
    if (a < d) w = std::min(w, 1.0f - 1.0f / static_cast<float>(a / std::numbers::pi + 1));
    if (b < d) w = std::min(w, 1.0f - 1.0f / static_cast<float>(b / std::numbers::pi + 1));
    return std::clamp(w, 0.0f, 1.0f);
}

float MotionBlurFilter::SubFrames::factor() const {
    return (1 - weight) * std::pow(weight, static_cast<float>(std::max(count - 1 - index, 0)));
}

void MotionBlurFilter::blendInto(Media::ResourceBuffer& trail, Media::ResourceBuffer& subFrame, float w) {
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    Media::Direct3DService* d3d = Media::Direct3DService::instance();
    if (!list || !d3d || !d3d->blendStates) return;
    const float factor[4] = {w, w, w, w};
    list->pixelShader(kCopyShader).drawBlendFactor(trail, subFrame, d3d->blendStates->get(kFactorBlend), factor);
}

void MotionBlurFilter::storeState(const std::string& sceneChain, const CopyState& state) {
    std::lock_guard lock(copiesMutex_);
    copies_[sceneChain] = state;
}

MotionBlurFilter::CopyState MotionBlurFilter::copyState(const Render::RenderSection& section) const {
    std::lock_guard lock(copiesMutex_);
    const auto found = copies_.find(section.sceneChain);
    return found == copies_.end() ? CopyState{} : found->second;
}

void MotionBlurFilter::preInputVideo(Render::RenderSection& section) {
    if (section.reRender) return;
    Render::RenderVideoWorker* worker = section.worker;
    // The walk thread alone changes a copy's state; the object thread reads it for skip.
    CopyState state = copyState(section);
    // The free view is the view commands' switch, and only edit-preview frames (with anchors) use it.
    const bool skip =
        section.view.cameraObject() && section.anchorList && Edit::ViewOptions::instance().cameraFreeView.load() != 0;
    state.skip = skip ? 1 : 0;
    storeState(section.sceneChain, state);
    if (skip) return;
    // A script may give 間隔 any number: none counts 0 (no blur) and an infinite one the range's nearer end,
    // so that no NaN weight reaches the trail.
    const double persistence = FilterPasses::finiteValue(interval, section);
    if (persistence <= 0 || !worker || !section.scene || !section.currentObject) return;
    const double t = section.time;
    const std::int32_t start = section.object.firstFrame, end = section.object.lastFrame;
    // Each sub-frame is a whole render: a count beyond the item's range draws as many as its largest.
    std::int32_t n = std::clamp(FilterPasses::pixelCount(resolution.getValue(section)), 1, 100);
    float w = weightAt(t, start, end, persistence, n);
    double step = (t - state.lastTime) / n;
    state.lastTime = t;
    // The first frame, or rendering went backwards: a new trail from this frame alone.
    if (section.outermostFrame < state.lastOutermostFrame) {
        w = 0;
        step = 0;
        n = 1;
    }
    state.lastOutermostFrame = section.outermostFrame;
    state.weight = w;
    storeState(section.sceneChain, state);
    Edit::Scene& scene = *section.scene;
    const auto width = static_cast<std::uint32_t>(scene.width), height = static_cast<std::uint32_t>(scene.height);
    const bool filterObject = section.filterObjectMode != 0;
    // Over the buffer an input of the object may have stored (a wave display's scene sound); each
    // sub-frame copy takes its own, with its place among the sub-frames.
    const std::shared_ptr<Render::PreInputBuffer> beneath = section.preInputBuffer;
    const auto storeSubFrame = [&](std::int32_t j) {
        section.preInputBuffer =
            Render::PreInputBuffer::layered(std::make_shared<SubFrames>(w, n, j, instanceNumber), beneath);
    };
    const std::wstring trailName = Cache::getEffectCacheName(instanceNumber, section.sceneChain);
    // The weight goes by value: the tasks of this walk keep it whatever a later walk sets.
    // An ordinary object's sub-frames fade the trail all at once here (a filter object's whole-frame
    // blends fade it themselves).
    const float fade = filterObject ? 1.0f : std::pow(w, static_cast<float>(n));
    worker->objectThread().post(Worker::WorkerThread::untaggedTag, [trailName, width, height, w, fade] {
        Cache::CacheService* caches = Cache::CacheService::instance();
        if (!caches) return;
        std::shared_ptr<Media::ResourceBuffer> trail = caches->vram.getEffectResource(trailName, width, height);
        if (!trail) {
            caches->vram.createEffectResource(trailName, width, height);
        } else if (w <= 0) {
            const float clear[4] = {0, 0, 0, 0};
            trail->clear(clear);
        } else if (fade < 1) {
            // Erased by the fill's alpha: trail × (1 − (1 − fade)).
            LightPasses::fill(*trail, {0, 0, 0, 1 - fade}, kEraseBlend);
        }
    });
    for (std::int32_t k = n - 1; k >= 0; --k) {
        const double tk = std::clamp(t - k * step, static_cast<double>(start), static_cast<double>(end));
        if (filterObject) {
            Anchor::AnchorList* anchors =
                k == 0 && section.view.cameraObject() && !afterimage.value ? section.anchorList : nullptr;
            // The layers below the filter object only: its own layer would run this filter again.
            // Blends the nested render's frame into the trail, on the object worker.
            auto blendFrame = [trailName, width, height, w](Media::RenderBuffer* image) {
                std::shared_ptr<Media::ResourceBuffer> trail;
                if (Cache::CacheService* caches = Cache::CacheService::instance())
                    trail = caches->vram.getEffectResource(trailName, width, height);
                if (!trail) {
                    System::Log::warn(kNestedRenderPlace, "no motion frame buffer");
                    return;
                }
                if (!image) return;
                std::unique_ptr<Media::ResourceBuffer> frame = image->copyToResource(true);
                blendInto(*trail, *frame, w);
            };
            // Only the objects taken from the camera queue below are drawn nowhere else: the anchors of
            // the rest, the camera's own among them, come from this walk.
            worker->renderTargetBuffer(scene, tk, section.layer() - 1, anchors, section.view.cameraObject().get(),
                                       std::move(blendFrame));
        } else {
            storeSubFrame(n - 1 - k);
            worker->renderingTargetObject(section, tk);
        }
    }
    storeSubFrame(n - 1);
    // The nested renders already hold the objects waiting for the camera.
    if (filterObject && section.view.cameraObject() && !afterimage.value && section.cameraQueue)
        section.cameraQueue->clear();
}

void MotionBlurFilter::execute(Render::RenderSection& section, Media::ResourceBuffer& image,
                               Media::ResourceBuffer& trail) {
    auto* subFrames = Render::PreInputBuffer::find<SubFrames>(section.preInputBuffer);
    if (!subFrames) {
        System::Log::warn("Effect::MotionBlurFilter::execute", "no motion offscreen buffer");
        return;
    }
    Render::RenderSection::CurrentObjectScope scope(section);
    if (section.filterObjects && !section.filterObjects->empty()) scope.switchTo(section.filterObjects->front());
    addObjectToImage(section, trail, image, subFrames->factor());
}

void MotionBlurFilter::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                                   std::unique_ptr<Media::ResourceBuffer>&& in) {
    out = std::move(in);
    if (!out || !section.scene) return;
    const auto findTrail = [&] {
        std::shared_ptr<Media::ResourceBuffer> found =
            trailOf(Cache::getEffectCacheName(instanceNumber, section.sceneChain), *section.scene);
        if (!found) System::Log::warn("Effect::MotionBlurFilter::filterVideo", "no motion frame buffer");
        return found;
    };
    // A sub-frame copy never reaches the frame itself, not even when 間隔 is 0 at its own time or the
    // trail is gone: its pre-input step chose to blur, and a sub-frame drawn there would show sharp
    // behind the object. Without a trail it is dropped.
    // An image of no size has nothing to draw: as a sub-frame it adds nothing to the trail, and with 残像
    // nothing is drawn over it; the trail of the earlier sub-frames still shows.
    if (section.reRender) {
        // A sub-frame that a motion blur later in the chain queued is that filter's to draw: this one
        // passes the object on sharp, as it is at the sub-frame's time.
        if (const auto* subFrames = Render::PreInputBuffer::find<SubFrames>(section.preInputBuffer);
            subFrames && subFrames->owner != instanceNumber)
            return;
        if (std::shared_ptr<Media::ResourceBuffer> trail = findTrail(); trail && !out->empty())
            execute(section, *out, *trail);
        out.reset();
        return;
    }
    if (copyState(section).skip || FilterPasses::finiteValue(interval, section) <= 0) return;
    std::shared_ptr<Media::ResourceBuffer> trail = findTrail();
    if (!trail) return;
    if (section.filterObjectMode) {
        out = trail->clone();
        return;
    }
    if (!section.anchorsDone) section.collectOutputAnchors(out->width, out->height);
    if (afterimage.value && !out->empty()) {
        Render::RenderSection::CurrentObjectScope scope(section);
        if (section.filterObjects && !section.filterObjects->empty()) scope.switchTo(section.filterObjects->front());
        drawObjectToImage(section, *trail, *out);
    }
    // The trail is in frame coordinates: the output copies it at its pixel position.
    section.anchorsDone = 1;
    section.fixedSize = 1;
    float* v = section.view.values.data();
    for (int i : {OutputView::kPositionX, OutputView::kPositionY, OutputView::kPositionZ, OutputView::kRotationX,
                  OutputView::kRotationY, OutputView::kRotationZ, OutputView::kCenterX, OutputView::kCenterY,
                  OutputView::kCenterZ})
        v[i] = 0;
    v[OutputView::kScaleX] = v[OutputView::kScaleY] = v[OutputView::kScaleZ] = 1;
    out = trail->clone();
}

}  // namespace Effect
