// The item commands of the inputs that play a source: what a changed file or speed, a dropped file, a split
// and a dragged edge do to the object and its playback range (main thread, inside the request's edit
// section). Each reads the source facts once, as a copy, and works on that copy.
#include <algorithm>
#include <climits>
#include <cmath>

#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemString.h"
#include "effect/Movements.h"
#include "effects/InputMovieEffect.h"
#include "system/Singleton.h"

namespace Effect {

namespace {

// A null section makes this a no-op, so callers need no test of their own. A null object still
// raises the flags but leaves the section's earlier target in place.
void markRefresh(Edit::EditSection* section, const std::shared_ptr<Edit::Object>& object) {
    if (!section) return;
    section->refreshLanes = 1;
    section->refreshSettingValues = 1;
    section->notifyObjectUpdated = 1;
    if (object) section->targetObject = object;
}

// The call itself opens the undo group, so it belongs after the checks that can still refuse a
// command. Null means there is nothing to record into, and callers then apply the change without a
// record.
Undo::UndoService* undoOf(Edit::EditSection* section) {
    return section && section->getUndoService() ? &section->openUndoGroup() : nullptr;
}

// The pointer is borrowed from the section, and null when the request has no section or the
// section no scene.
Edit::Scene* sceneOf(const ItemCommandRequest& request) {
    return request.section && request.section->scene ? request.section->scene.get() : nullptr;
}

// Without an edit service the option counts as off.
bool fixedMovieTimeRange() {
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    return edit && edit->options().fixedMovieTimeRange.value() != 0;
}

bool lengthFixedStart() {
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    return edit && edit->options().correctMediaLengthFixedStart.value() != 0;
}

// The whole frames of a length, at least 1; a source longer than the timeline holds fills it.
std::int32_t objectFrames(double frames) {
    // The small addition keeps a product that rounding left just under a whole number, such as
    // 299.99999999999, at 300 frames instead of 299.
    const double whole = std::floor(frames + 1e-9);
    // Written as a negation so that a NaN also ends here and gives 1.
    if (!(whole >= 1.0)) return 1;
    // The limit is tested before the cast because converting a double outside the range of the
    // integer is undefined.
    return whole >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(whole);
}

// |s| above 0.1 within rounding: slower speeds would stretch the object without bound.
bool fastEnough(double speed) { return std::fabs(speed) > 0.0999999; }

}  // namespace

// The result is the handler's own: false means that the command was not for this input or that the
// handler declined it.
bool InputMovieEffect::routeMediaCommand(ItemCommandRequest& request) {
    switch (request.kind) {
        case ItemCommandRequest::ItemChanged:
            // The null test comes first so that a request without an item does not match an input
            // that lacks the speed or file item.
            if (request.item && request.item == speedItem) return onSpeedChanged(request);
            if (request.item && request.item == fileItem) return onFileChanged(request);
            return false;
        case ItemCommandRequest::FileDropped:
            return onFileDropped(request);
        case ItemCommandRequest::ObjectSplit:
        case ItemCommandRequest::StartMoved:
        case ItemCommandRequest::EndMoved:
            return onObjectEdited(request);
        case ItemCommandRequest::ItemInformation:
            return showInformation(request);
        default:
            return false;
    }
}

// False when no file is chosen. A file that the lookup does not find still shows its path.
bool InputMovieEffect::showInformation(ItemCommandRequest& /*request*/) {
    std::wstring text;
    if (!informationText(text)) return false;
    showTooltip(text);
    return true;
}

// Writes start and end, in source seconds, into the position item. A moving range takes both
// points and a fixed position the start alone; under another movement the points stay as they are.
void InputMovieEffect::setPlaybackRange(ItemCommandRequest& request, const SourceFacts& facts, double start,
                                        double end) {
    const double duration = facts.duration;
    if (!positionItem) return;
    // The effect goes to undo before its points change, since afterwards the old values would be
    // gone. Drops and splits record no effect update here.
    if (request.kind != ItemCommandRequest::FileDropped && request.kind != ItemCommandRequest::ObjectSplit) {
        if (Undo::UndoService* undo = undoOf(request.section); undo && request.effect)
            undo->pushEffectUpdate(request.effect);
    }
    markRefresh(request.section, request.object);
    // The inner max keeps the upper bound from falling below 0, as std::clamp requires ordered
    // bounds.
    const double first = std::clamp(start, 0.0, std::max(duration, 0.0));
    if (positionItem->movement() == &Movements::movieRange()) {
        setRangePoint(facts, first, 0);
        // The end is cut to the duration and does not precede the start: with a 10 s source, start
        // 12 and end 5 both become 10.
        setRangePoint(facts, end > duration ? duration : std::max(first, end), 1);
    } else if (positionItem->movement() == &Movements::noMove()) {
        setRangePoint(facts, first, 0);
    }
}

// Resets the playback range to the whole source, then sizes the object to play it once at its
// speed. An object divided into sections is left alone. A 10 s source at speed 200 in a 30/1 scene
// gives 10 / 2 * 30 = 150 frames.
void InputMovieEffect::fitObjectLength(ItemCommandRequest& request) {
    const std::shared_ptr<Edit::Object>& object = request.object;
    Edit::Scene* scene = sceneOf(request);
    if (!object || !object->sections.empty()) return;
    const SourceFacts facts = sourceFacts(scene);
    if (!facts.playable) return;
    const double duration = facts.duration;
    setPlaybackRange(request, facts, 0.0, duration);
    // From here on only the length is at stake; the range has already been reset. A moving
    // position, a changing speed or a loop gives no single length to fit.
    if (!positionFreeRunning() || !speedItem || speedItem->movement() != &Movements::noMove()) return;
    if (loopItem && loopItem->value) return;
    const double speed = speedItem->pointValue(0) * 0.01;
    if (!fastEnough(speed) || !scene || scene->videoScale <= 0) return;
    const double frames = std::fabs(duration / speed) * scene->videoRate / scene->videoScale;
    if (request.kind == ItemCommandRequest::ItemChanged) {
        if (Undo::UndoService* undo = undoOf(request.section)) undo->pushObjectUpdate(object);
    }
    markRefresh(request.section, object);
    scene->fitObjectLength(*object, objectFrames(frames), false);
}

// Reports the drop as handled even if the file turns out not to be playable; fitObjectLength then
// changes nothing.
bool InputMovieEffect::onFileDropped(ItemCommandRequest& request) {
    invalidateSourceInfo();
    if (fileItem) fileItem->setPath(request.path);
    fitObjectLength(request);
    return true;
}

// The cached facts are dropped first, so the lookup runs again even when the same path is chosen.
// An accepted file refits the object; a refused one is replaced by the previous path and reported.
bool InputMovieEffect::onFileChanged(ItemCommandRequest& request) {
    invalidateSourceInfo();
    if (!fileItem || fileItem->path().empty()) return false;
    if (updateSourceInfo(sceneOf(request))) {
        fitObjectLength(request);
        return true;
    }
    // The choice is refused, not the file chosen before it: that one comes back (none when there was none,
    // or when the change did not come from a choice that knew it).
    const std::wstring refused = fileItem->path();
    fileItem->setPath(request.previousPath);
    invalidateSourceInfo();
    // The facts follow the file that came back at once: what is derived from them now (whether a movie
    // carries sound) must describe that file, not the refused one.
    if (!fileItem->path().empty()) updateSourceInfo(sceneOf(request));
    // Posted last, from the copy taken before the item's path was overwritten.
    postUnsupportedFile(refused);
    return false;
}

// Keeps the playback range and changes the object's length to suit the new speed. A range from 2
// to 8 s at speed 50 in a 30/1 scene needs 6 / 0.5 * 30 = 360 frames.
bool InputMovieEffect::onSpeedChanged(ItemCommandRequest& request) {
    const std::shared_ptr<Edit::Object>& object = request.object;
    Edit::Scene* scene = sceneOf(request);
    if (!object || !object->sections.empty() || !scene || scene->videoScale <= 0 || !speedItem) return false;
    if (!positionFreeRunning() || speedItem->movement() != &Movements::noMove()) return false;
    if (loopItem && loopItem->value) return false;
    const double speed = speedItem->pointValue(0) * 0.01;
    if (!fastEnough(speed)) return false;
    const SourceFacts facts = sourceFacts(scene);
    if (!facts.playable) return false;
    const PlaybackRange range = getPlaybackRange(facts);
    const double frames = std::fabs((range.end - range.start) / speed) * scene->videoRate / scene->videoScale;
    // Recorded before fitObjectLength changes the object, and after the last check that could
    // refuse.
    if (Undo::UndoService* undo = undoOf(request.section)) undo->pushObjectUpdate(object);
    markRefresh(request.section, object);
    scene->fitObjectLength(*object, objectFrames(frames), false);
    return true;
}

// Moves the playback range with the edited edges so that the remaining frames keep the source
// times they had. The timing before the edit is rebuilt, the source time at each new edge is
// computed from it, and that time becomes the new range point.
bool InputMovieEffect::onObjectEdited(ItemCommandRequest& request) {
    const std::shared_ptr<Edit::Object>& object = request.object;
    Edit::Scene* scene = sceneOf(request);
    if (!object || !positionItem || !speedItem || !scene) return false;
    const std::uint32_t kind = request.kind;
    const bool dragged = kind == ItemCommandRequest::StartMoved || kind == ItemCommandRequest::EndMoved;
    if (!positionFreeRunning() || (loopItem && loopItem->value)) return false;
    const auto& speeds = speedItem->values();
    // The speed may not change sign between the first point and the one before the last.
    for (std::size_t i = 1; i + 1 < speeds.size(); ++i) {
        // The last point is left out because speed holds through a section at the value of its
        // first point. Zero counts as not negative.
        if ((speeds[i] < 0) != (speeds[0] < 0)) return false;
    }
    const bool fixedPosition = positionItem->movement() == &Movements::noMove();
    // Backwards, a moved start changes the range's end, which a fixed position has no point to
    // store.
    if (fixedPosition && speeds.front() < 0) return false;
    // The option holds the range still under a drag; a split must still divide it.
    if (dragged && !fixedPosition && fixedMovieTimeRange()) return false;
    const SourceFacts facts = sourceFacts(scene);
    if (!facts.playable) return false;
    const double duration = facts.duration;

    // What the object was before the edit, and whose items computed its times.
    Timing old{object->start, object->end, object->sections, scene->videoRate, scene->videoScale};
    const InputMovieEffect* before = this;
    SourceFacts beforeFacts = facts;
    if (kind == ItemCommandRequest::StartMoved || kind == ItemCommandRequest::EndMoved) {
        if (!request.saved) return false;
        const std::int32_t frame = *request.saved;
        // Section points are offsets from the object's start. If the start moved from 100 to 110,
        // a point at offset 20 lies on frame 130 and becomes offset 30 from the old start.
        if (kind == ItemCommandRequest::StartMoved) {
            // The section points keep their frames.
            for (std::int32_t& p : old.sections) p += object->start - frame;
            old.start = frame;
        } else {
            old.end = frame;
        }
    } else if (kind == ItemCommandRequest::ObjectSplit) {
        // The times of a split piece come from the object it was cut from, so that object's first
        // effect and its facts do the computing.
        const std::shared_ptr<Edit::Object>& source = request.sourceObject;
        if (!source || source->effects.empty() || !source->effects.front()) return false;
        before = source->effects.front()->asInputMovieEffect();
        if (!before) return false;
        beforeFacts = before->sourceFacts(scene);
        old.start = source->start;
        old.end = source->end;
        old.sections = source->sections;
    } else {
        return false;
    }
    // Gives the unlooped, unclamped time, which may lie outside the source; trimEdgeSection relies
    // on that.
    const auto at = [&](std::int32_t frame) { return before->freeRunningTime(beforeFacts, old, frame); };

    PlaybackRange range = getPlaybackRange(facts);
    // For a fixed position getPlaybackRange reports the whole source, so the real start is read
    // from the item.
    if (fixedPosition) range.start = getRangePoint(facts, 0);
    const bool startChanged = object->start != old.start, endChanged = object->end != old.end;
    // Backwards, the free-running time falls from the range's start, and playback adds the range's
    // length to it. With a range of 0 to 10 s at speed -100 and 30 frames per second, an end cut
    // to frame 149 gives -5 + 10 = 5 as the new start.
    if (speeds.front() < 0) {
        if (endChanged) range.start = at(object->end + 1) + range.end - range.start;
        if (startChanged) range.end = at(object->start) + range.end - range.start;
    } else {
        if (startChanged) range.start = at(object->start);
        // The object's end is its last frame, so the range ends where the following frame would
        // begin: frames 0 to 89 at normal speed and 30 per second end at 3 s.
        if (endChanged) range.end = at(object->end + 1);
    }
    if (dragged) {
        if (Undo::UndoService* undo = undoOf(request.section); undo && request.effect)
            undo->pushEffectUpdate(request.effect);
    }
    markRefresh(request.section, object);
    // The clamped start goes into a separate variable because trimEdgeSection measures the overrun
    // from the unclamped range.
    const double first = std::clamp(range.start, 0.0, std::max(duration, 0.0));
    if (!fixedPosition) {
        setRangePoint(facts, first, 0);
        setRangePoint(facts, range.end > duration ? duration : std::max(first, range.end), 1);
    } else {
        setRangePoint(facts, first, 0);
    }
    if (dragged) trimEdgeSection(request, facts, range);
    return true;
}

// Shortens the section at the dragged edge by the frames that reach past the source, before 0 at
// the start or beyond the duration at the end.
void InputMovieEffect::trimEdgeSection(ItemCommandRequest& request, const SourceFacts& facts,
                                       const PlaybackRange& range) {
    const std::shared_ptr<Edit::Object>& object = request.object;
    Edit::Scene* scene = sceneOf(request);
    if (!object || !scene || !speedItem || scene->videoRate <= 0) return;
    const bool startEdge = request.kind == ItemCommandRequest::StartMoved;
    // With n section points there are n + 1 sections, so the last one has index n.
    const auto section = static_cast<std::int32_t>(startEdge ? 0 : object->sections.size());
    const double speed = speedItem->pointValue(section) * 0.01;
    if (!fastEnough(speed)) return;
    const double excess = startEdge ? -range.start : range.end - facts.duration;
    if (excess <= 0.0) return;
    // Source seconds become timeline frames through the speed: 0.5 s too much at speed 50 in a
    // 30/1 scene is 0.5 / 0.5 * 30 = 30 frames.
    const auto excessFrames =
        static_cast<std::int32_t>(std::lround(excess / speed * scene->videoRate / scene->videoScale));
    const std::int32_t frames = object->getPointFrame(section + 1) - object->getPointFrame(section);
    // At least one frame remains even when the overrun is longer than the section.
    const std::int32_t length = std::max(1, frames - excessFrames);
    markRefresh(request.section, object);
    scene->setSectionLength(*object, section, length, startEdge && !lengthFixedStart());
}

// Handles a change of the track item alone and refreshes the facts at once, so that the next
// reader finds them current. The null scene does no harm, as updateSourceInfo does not use it.
bool InputMultiTrackMovieEffect::onTrackCommand(const ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged || !trackItem || request.item != trackItem) return false;
    invalidateSourceInfo();
    if (fileItem && !fileItem->path().empty()) updateSourceInfo(nullptr);
    return true;
}

}  // namespace Effect
