/*
 * Serves the picture and sound of another scene out of the image and audio caches, addressed by
 * the scene's id. The pre-input methods ask a cache for an entry, and the input methods later read
 * that entry at a time computed the same way, so both halves must keep using the same id and time.
 * Length and frame rate become source facts in updateSourceInfo, and a duration of 0 there means
 * there is nothing to play. The scene is looked up by id at each use and no pointer to it is kept
 * between calls, so a scene that is gone shows up as a null lookup.
 */
#include "effects/SceneLoad.h"

#include <algorithm>
#include <cmath>

#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/SceneMenu.h"
#include "effect/Movements.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "render/CacheKey.h"
#include "render/RenderSection.h"
#include "render/SceneNesting.h"
#include "system/Singleton.h"

namespace Effect {

namespace {

// Ids start at 1. Refusing the rest before the cast keeps a negative value from turning into a
// huge unsigned id. Without an edit service the result is null too.
std::shared_ptr<Edit::Scene> findScene(std::int32_t id) {
    if (id <= 0) return nullptr;
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    return edit ? edit->project.findScene(static_cast<std::uint32_t>(id)) : nullptr;
}

// The movement is recognised by its address, not by its contents.
bool runsFree(const EffectItemNumber& position) { return position.movement() == &Movements::movieRange(); }

}  // namespace

// The parameter is ignored, as the facts depend on the item's scene alone, so callers may pass
// null. The return value is false when no scene was found or its rate is unusable.
bool SceneLoad::updateSourceInfo(const Edit::Scene*) const {
    std::lock_guard lock(infoLock);
    SourceFacts& f = facts_;
    f.hasVideo = f.hasAudio = 1;
    const std::shared_ptr<Edit::Scene> shown = findScene(scene.value);
    if (shown && shown->videoRate > 0 && shown->videoScale > 0) {
        // The length is one less than the number of frames: a length of 299 at rate 30000 and
        // scale 1001 gives 300 * 1001 / 30000 = 10.01 seconds.
        f.duration = double(shown->length + 1) * shown->videoScale / shown->videoRate;
        f.frameRate = double(shown->videoRate) / shown->videoScale;
    } else {
        f.duration = 0;
        f.frameRate = 0;
    }
    // Stamped in the failing case as well, so the zeros count as this generation's facts.
    infoStamp = informationGeneration();
    return f.duration != 0;
}

// Leaves out empty when no scene is chosen, there is no cache service, the facts are not playable
// or the cache returns no frame.
void SceneLoad::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    out.reset();
    if (scene.value == 0 || !cacheService) return;
    const SourceFacts facts = sourceFacts(section.scene);
    if (!facts.playable) return;
    const std::shared_ptr<Media::ImageBuffer> frame =
        cacheService->image.findSceneFrame(static_cast<std::uint32_t>(scene.value), getVideoTime(facts, section));
    if (frame) out = std::make_unique<Media::ResourceBuffer>(*frame, Media::ConvertOptions{});
}

void SceneLoad::preInputVideo(Render::RenderSection& section) {
    if (scene.value == 0 || !cacheService) return;
    const SourceFacts facts = sourceFacts(section.scene);
    if (!facts.playable) return;
    // The shown scene's walk keeps its motion trails apart from those of the scene's other copies.
    const Render::ShownSceneScope shown(section);
    cacheService->image.requestMovieFrame(Cache::getSceneCacheName(static_cast<std::uint32_t>(scene.value)), 0,
                                          getVideoTime(facts, section));
}

void SceneLoad::inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) {
    out.reset();
    // Sound refreshes the facts on each call, where the picture goes through sourceFacts.
    if (scene.value == 0 || !updateSourceInfo(section.scene)) return;
    out = readSourceAudio(cacheService, Cache::getSceneCacheName(static_cast<std::uint32_t>(scene.value)), 0, section,
                          section.sampleRange);
}

void SceneLoad::preInputAudio(Render::RenderSection& section) {
    if (scene.value == 0 || !updateSourceInfo(section.scene)) return;
    requestSourceAudio(cacheService, Cache::getSceneCacheName(static_cast<std::uint32_t>(scene.value)), 0, section,
                       section.sampleRange);
}

bool SceneLoad::itemCommand(ItemCommandRequest& request) {
    switch (request.kind) {
        case ItemCommandRequest::ItemChanged: {
            // The null test matters: without it a request with no item would match a speedItem
            // that is null.
            if (request.item && request.item == speedItem) return onSpeedChanged(request);
            if (request.item != &scene) return false;
            // Another scene: its length and rate are the source's now.
            invalidateSourceInfo();
            const Edit::Scene* own = request.section && request.section->scene ? request.section->scene.get() : nullptr;
            // With no usable scene the object keeps its length, as there is no duration to fit it
            // to.
            if (!updateSourceInfo(own)) return false;
            fitObjectLength(request);
            return true;
        }
        case ItemCommandRequest::ObjectSplit:
        case ItemCommandRequest::StartMoved:
        case ItemCommandRequest::EndMoved:
            return onObjectEdited(request);
        case ItemCommandRequest::ItemInformation: {
            std::wstring text;
            if (!informationText(text)) return false;
            showTooltip(text);
            return true;
        }
        default:
            return false;
    }
}

bool SceneLoad::informationText(std::wstring& out) const {
    const std::shared_ptr<Edit::Scene> shown = findScene(scene.value);
    if (!shown) return false;
    out = Edit::SceneMenu::getInfoText(*shown);
    return true;
}

std::wstring SceneLoad::getDisplayName() const {
    const std::shared_ptr<Edit::Scene> shown = findScene(scene.value);
    if (shown && !shown->name.empty()) return shown->name;
    return EffectBase::getDisplayName();
}

std::uint32_t SceneLoad::getSourceSize() const {
    const std::shared_ptr<Edit::Scene> shown = findScene(scene.value);
    if (!shown) return 0;
    // A scene of 1920 x 1080 gives 1080 * 65536 + 1920 = 70780800.
    return static_cast<std::uint32_t>(shown->height) * 65536u + static_cast<std::uint32_t>(shown->width);
}

bool SceneLoad::isReferenceScene(const Edit::Scene& other) const {
    return scene.value != 0 && static_cast<std::uint32_t>(scene.value) == other.id;
}

// Runs the playback backwards: from a frame of the shown scene to the seconds since the object's
// start. This has one answer only while the position runs freely and the speed is constant and
// positive; other settings return false and leave out untouched.
bool SceneLoad::getReferenceSceneTime(const Edit::Scene& other, std::int32_t frame, double& out) const {
    if (!runsFree(position) || speed.movement() != &Movements::noMove()) return false;
    const double s = speed.pointValue(0) * 0.01;
    if (!(s > 0) || other.videoRate <= 0) return false;
    const double start = position.pointValue(0);
    const double end = position.values().size() > 1 ? position.pointValue(1) : start;
    const double t = double(frame) * other.videoScale / other.videoRate;
    if (t < start || t > end) return false;
    // With a start of 2 s and a speed of 200, s is 2; frame 180 at 30 frames per second is t = 6,
    // which lies 2 s into the object.
    out = (t - start) / s;
    return true;
}

}  // namespace Effect
