#include "edit/commands/MediaCommands.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandTargets.h"
#include "edit/file/IniValueCheck.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/MoveEffect.h"
#include "effect/Movements.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Edit {

namespace {

using ObjectPtr = std::shared_ptr<Object>;
using EffectPtr = std::shared_ptr<Effect::EffectBase>;

// The nudges: the focus object's placement effect changed in one section and one undo step.
template <typename Change>
void nudgeFocusMedia(Change&& change) {
    EditService& edit = editService();
    const std::shared_ptr<Scene> scene = edit.getCurrentScene();
    if (!scene) return;
    const ObjectPtr focus = scene->getFocusObject();
    if (!focus || focus->layer < 0) return;
    const std::shared_ptr<Effect::MoveEffect> move = focus->getMoveEffect();
    if (!move) return;
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectValueFlags(section);
    section.openUndoGroup().pushEffectUpdate(move);
    change(*move, edit);
}

// What the fit command works on: the first target, its input's picture size and its full placement output.
struct FitTarget {
    ObjectPtr object;
    Effect::MoveEffect* output = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A size of 0 is unknown: nothing to fit. A size with one side 0 still fits by its other side.
std::optional<FitTarget> findFitTarget(const Scene& scene) {
    const std::vector<ObjectPtr> targets = getTargetObjects(scene);
    if (targets.empty()) return std::nullopt;
    const ObjectPtr& object = targets.front();
    if (object->effects.size() < 2 || object->effects[0]->kind != Effect::EffectBase::kInput) return std::nullopt;
    const std::uint32_t size = object->effects[0]->getSourceSize();
    if (size == 0) return std::nullopt;
    FitTarget target{object, dynamic_cast<Effect::MoveEffect*>(object->effects[1].get()), size & 0xFFFFu, size >> 16};
    if (!target.output || !target.output->asBasicOutput()) return std::nullopt;
    return target;
}

// The smaller of the scene's side over the picture's side; a side of 0 sets no limit (its ratio is
// unbounded), so the other side decides. The size is never 0 on both sides here.
double fitScale(const Scene& scene, const FitTarget& target) {
    const auto byWidth = [&] { return static_cast<double>(scene.width) / target.width; };
    const auto byHeight = [&] { return static_cast<double>(scene.height) / target.height; };
    if (target.width == 0) return byHeight();
    if (target.height == 0) return byWidth();
    return std::min(byWidth(), byHeight());
}

// Whether the object is a video object with sound that can be split.
bool isSeparable(const Object& object) {
    if (object.effects.size() < 2) return false;
    const Effect::EffectBase& input = *object.effects[0];
    if (input.kind != Effect::EffectBase::kInput || input.media != Effect::EffectBase::kVideoAudio) return false;
    if (object.effects[1]->media != Effect::EffectBase::kVideoAudio) return false;
    return input.getTrackInfo(0) != 0;
}

// The single target when it can be split.
ObjectPtr findSeparationTarget(const Scene& scene) {
    const std::vector<ObjectPtr> targets = getTargetObjects(scene);
    return targets.size() == 1 && isSeparable(*targets.front()) ? targets.front() : nullptr;
}

// Whether no object of the lane meets the frames.
bool isFree(const LayerLane& lane, std::int32_t start, std::int32_t end) {
    const auto first = lane.lowerBoundEnd(start);
    return first == lane.objects.end() || (*first)->start > end;
}

// The free layers below the object, nearest first, up to the last layer a project file holds; as many as
// there are tracks at most.
std::vector<std::int32_t> findFreeLayers(const Scene& scene, const Object& object, std::uint32_t tracks) {
    std::vector<std::int32_t> layers;
    for (std::int32_t layer = object.layer + 1; layers.size() < tracks && layer <= LayerObjectManager::kMaxLayer;
         ++layer)
        if (isFree(scene.getLayerLane(layer), object.start, object.end)) layers.push_back(layer);
    return layers;
}

// The items of the replaced output that the new one declares alike (same name, same class, for numbers
// the same range and step) keep their values: the placement of the picture, the volume of the sound.
void carryOverItems(const Effect::EffectBase& from, Effect::EffectBase& to) {
    for (Effect::EffectItem* item : to.items) {
        const Effect::EffectItem* source = from.findItem(item->name);
        if (!source || source->type != item->type || typeid(*source) != typeid(*item)) continue;
        if (const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(source)) {
            const auto& target = static_cast<const Effect::EffectItemNumber&>(*item);
            if (number->minimum() != target.minimum() || number->maximum() != target.maximum() ||
                number->scale() != target.scale())
                continue;
        }
        item->copyFrom(*source);
    }
}

// Gives the object the named output in place of its present one and applies the list rules again.
void replaceOutput(Object& object, const wchar_t* outputName) {
    const EffectPtr previous = object.effects.size() >= 2 ? object.effects[1] : nullptr;
    object.setEffectByName(outputName);
    object.validateEffects();
    if (previous && object.effects.size() >= 2 && object.effects[1] != previous)
        carryOverItems(*previous, *object.effects[1]);
}

}  // namespace

void MediaCommands::moveMedia(std::int32_t dx, std::int32_t dy) {
    nudgeFocusMedia([dx, dy](Effect::MoveEffect& move, const EditService& edit) {
        const std::vector<Effect::EffectItemNumber*>& positions = move.getPositionItems();
        if (positions.size() < 2) return;
        positions[0]->addValueToAll(static_cast<double>(dx) * edit.options().mediaMoveDelta);
        positions[1]->addValueToAll(static_cast<double>(dy) * edit.options().mediaMoveDelta);
    });
}

void MediaCommands::zoomMedia(std::int32_t direction) {
    nudgeFocusMedia([direction](Effect::MoveEffect& move, const EditService& edit) {
        if (Effect::EffectItemNumber* zoom = move.getZoomItem())
            zoom->addValueToAll(static_cast<double>(direction) * edit.options().mediaZoomDelta);
    });
}

void MediaCommands::rotateMedia(std::int32_t direction) {
    nudgeFocusMedia([direction](Effect::MoveEffect& move, const EditService& edit) {
        if (Effect::EffectItemNumber* rotation = move.getRotationItem())
            rotation->addValueToAll(static_cast<double>(direction) * edit.options().mediaRotateDelta);
    });
}

bool MediaCommands::isSingleMediaTarget() {
    const std::shared_ptr<Scene> scene = editService().getCurrentScene();
    return scene && findFitTarget(*scene).has_value();
}

// The picture at the largest size that keeps it whole inside the scene, at the centre, unturned and with
// its own aspect; every placement item gets one fixed value. Transparency and blend mode stay.
void MediaCommands::fitMediaToScreen() {
    EditService& edit = editService();
    const std::shared_ptr<Scene> scene = edit.getCurrentScene();
    if (!scene) return;
    const std::optional<FitTarget> target = findFitTarget(*scene);
    if (!target) return;
    const double scale = fitScale(*scene, *target);
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.targetObject = target->object;
    setEffectListFlags(section);
    section.openUndoGroup().pushObjectSection(target->object);

    // The first ten become 0, 拡大率 the scale.
    static constexpr std::array<const wchar_t*, 11> kPlacement = {
        L"X", L"Y", L"Z", L"中心X", L"中心Y", L"中心Z", L"X軸回転", L"Y軸回転", L"Z軸回転", L"縦横比", L"拡大率"};
    std::array<Effect::EffectItemNumber*, kPlacement.size()> items{};
    for (std::size_t i = 0; i < kPlacement.size(); ++i)
        items[i] = dynamic_cast<Effect::EffectItemNumber*>(target->output->findItem(kPlacement[i]));
    const Effect::ObjectFrames frames = target->object->getObjectFrames();
    for (Effect::EffectItemNumber* item : items)
        if (item) item->setMovement(Effect::Movements::noMove(), frames);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]) items[i]->setValue(i + 1 < items.size() ? 0.0 : scale * 100.0, 0);
}

bool MediaCommands::canSeparateAudio() {
    const std::shared_ptr<Scene> scene = editService().getCurrentScene();
    return scene && findSeparationTarget(*scene) != nullptr;
}

bool MediaCommands::canSeparateAudio(const Object& object) { return object.layer >= 0 && isSeparable(object); }

// Each audio track gets a copy of the video object on the next free layer below it, playing that track
// through 音声再生; the video object then draws through 標準描画:
//
//     layer 3   [movie 100..199]          [movie -> 標準描画]
//     layer 4        [other]         ->        [other]
//     layer 5                             [copy  -> 音声再生, track 0]
//     layer 6                             [copy  -> 音声再生, track 1]
//
// The copies are neither selected, grouped nor focused. Layers beyond the highest one a project file
// can hold are not used; when they leave too few free layers for every track the separation is refused as
// a whole before anything changes, as a split that dropped a track would lose that track's sound.
void MediaCommands::separateAudioObject() {
    const std::shared_ptr<Scene> current = editService().getCurrentScene();
    if (current) separateAudioObject(findSeparationTarget(*current));
}

std::vector<ObjectPtr> MediaCommands::separateAudioObject(const ObjectPtr& object) {
    EditService& edit = editService();
    if (!edit.getCurrentScene() || !object || !canSeparateAudio(*object)) return {};
    System::Log::info("Edit::EditCommand::separateAudioObject", "separate audio layer=%d", object->layer);
    const std::uint32_t tracks = std::max<std::uint32_t>(object->effects[0]->getTrackInfo(1), 1);
    const std::vector<std::int32_t> layers = findFreeLayers(*edit.getCurrentScene(), *object, tracks);
    if (layers.size() < tracks)
        throw System::Exception::fromMessage("Edit::EditCommand::separateAudioObject", "invalid layer index.", nullptr);
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setEffectListFlags(section, object);
    section.refreshLanes = 1;
    Scene& scene = *section.scene;

    // Every copy is made and given its track before any is recorded: a failure part way (an input that
    // cannot select a track) takes them all back off the timeline, so the movie keeps its sound, nothing
    // stands outside the undo history and no step is left behind.
    std::vector<ObjectPtr> copies;
    try {
        for (std::uint32_t made = 0; made < tracks; ++made) {
            const std::int32_t layer = layers[made];
            const ObjectPtr audio = scene.createEmptyObject(layer, object->start, object->end);
            copies.push_back(audio);
            audio->copyFrom(*object);
            audio->layer = layer;
            if (tracks > 1) {
                Effect::ItemCommandRequest request;
                request.kind = Effect::ItemCommandRequest::AudioTrack;
                request.section = &section;
                request.object = audio;
                request.effect = audio->effects.front();
                request.track = made;
                request.effect->itemCommand(request);
            }
        }
    } catch (...) {
        for (const ObjectPtr& copy : copies) scene.detachObject(*copy);
        throw;
    }
    Undo::UndoService& undo = section.openUndoGroup();
    for (const ObjectPtr& audio : copies) {
        undo.pushObjectCreate(audio);
        undo.pushObjectEffect(audio);
        replaceOutput(*audio, L"音声再生");
    }
    undo.pushObjectEffect(object);
    replaceOutput(*object, L"標準描画");
    return copies;
}

}  // namespace Edit
