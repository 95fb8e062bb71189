#include "edit/commands/AlignCommands.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/ObjectRange.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandTargets.h"
#include "edit/file/IniValueCheck.h"
#include "edit/undo/UndoService.h"
#include "system/Log.h"

namespace Edit {

namespace {

using ObjectPtr = std::shared_ptr<Object>;
using Span = ObjectRange::Span;

// The spans of the selection's layers in layer order, and the reference layer with its span.
struct AlignSpans {
    std::vector<std::pair<std::int32_t, Span>> layers;
    std::int32_t referenceLayer = 0;
    Span reference;

    AlignSpans(const Scene& scene, const ObjectPtr& object) {
        const std::vector<ObjectPtr>& selected = scene.selection.objects;
        const ObjectRange range(selected);
        layers.assign(range.spans.begin(), range.spans.end());
        std::sort(layers.begin(), layers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        referenceLayer =
            object && object->selected && range.spans.count(object->layer) ? object->layer : selected.back()->layer;
        reference = range.spans.at(referenceLayer);
    }
};

// The lane entry of an object that stands in the lane (a bisection, then a walk should the lane hold
// entries that wait for the update).
LayerLane::Iterator findEntry(const LayerLane& lane, const Object& object) {
    const auto found = lane.lowerBoundEnd(object.start);
    if (found != lane.objects.end() && found->get() == &object) return found;
    return std::find_if(lane.objects.begin(), lane.objects.end(),
                        [&](const ObjectPtr& o) { return o.get() == &object; });
}

// The object before and after an entry on its lane, or null.
const Object* previousObject(const LayerLane& lane, const Object& object) {
    const auto entry = findEntry(lane, object);
    return entry == lane.objects.end() || entry == lane.objects.begin() ? nullptr : (entry - 1)->get();
}
const Object* nextObject(const LayerLane& lane, const Object& object) {
    const auto entry = findEntry(lane, object);
    return entry == lane.objects.end() || entry + 1 == lane.objects.end() ? nullptr : (entry + 1)->get();
}

// The start an object may take for a wanted start: growing to the left it stops after the object before
// it, shrinking from the left it keeps at least one frame before its first section point (or its end).
//
//     | prev |    [obj====|===]      wanted start inside prev  ->  | prev |[obj===========|===]
std::int32_t clampStart(const LayerLane& lane, const Object& object, std::int32_t wanted) {
    if (wanted < object.start) {
        const Object* previous = previousObject(lane, object);
        if (previous && previous->end >= wanted) wanted = previous->end + 1;
    } else if (wanted > object.start) {
        const std::int32_t limit = object.sections.empty() ? object.end : object.start + object.sections.front() - 1;
        wanted = std::min(wanted, limit);
    }
    return wanted;
}

// The end an object may take for a wanted end: growing to the right it stops before the next object,
// shrinking from the right it keeps at least one frame after its last section point (or its start).
std::int32_t clampEnd(const LayerLane& lane, const Object& object, std::int32_t wanted) {
    if (wanted > object.end) {
        const Object* next = nextObject(lane, object);
        if (next && next->start <= wanted) wanted = next->start - 1;
    } else if (wanted < object.end) {
        const std::int32_t limit = object.sections.empty() ? object.start : object.start + object.sections.back() + 1;
        wanted = std::max(wanted, limit);
    }
    return wanted;
}

// A new start; the section points keep their frames.
void applyStart(Scene& scene, Object& object, std::int32_t start) {
    const std::int32_t shift = object.start - start;
    for (std::int32_t& offset : object.sections) offset += shift;
    object.start = start;
    scene.markObjectChanged(object);
}

void applyEnd(Scene& scene, Object& object, std::int32_t end) {
    object.end = end;
    scene.markObjectChanged(object);
}

void moveObject(Scene& scene, Object& object, std::int64_t shift) {
    object.start = static_cast<std::int32_t>(object.start + shift);
    object.end = static_cast<std::int32_t>(object.end + shift);
    scene.markObjectChanged(object);
}

// The objects of the lane that lie in the span (selected or not), in start order.
std::vector<ObjectPtr> objectsInSpan(const LayerLane& lane, const Span& span) {
    std::vector<ObjectPtr> run;
    for (auto it = lane.lowerBoundEnd(span.start); it != lane.objects.end() && (*it)->start <= span.end; ++it)
        run.push_back(*it);
    return run;
}

// The shared steps of the align commands: nothing without a selection; the log line with the reference;
// one section; change(section, scene, spans).
template <typename Change>
void runAlign(const char* place, const char* text, const ObjectPtr& reference, Change&& change) {
    EditService& edit = editService();
    const std::shared_ptr<Scene> current = edit.getCurrentScene();
    if (!current || current->selection.objects.empty()) return;
    const AlignSpans spans(*current, reference);
    System::Log::info(place, text, spans.referenceLayer, spans.reference.start, spans.reference.end);
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setFrameChangeFlags(section);
    change(section, *section.scene, spans);
}

}  // namespace

void AlignCommands::alignObjectStart(const ObjectPtr& reference) {
    runAlign("Edit::EditCommand::alignObjectStart", "align object start layer=%d start=%d end=%d", reference,
             [](UpdateSection& section, Scene& scene, const AlignSpans& spans) {
                 for (const auto& [layer, span] : spans.layers) {
                     if (layer == spans.referenceLayer) continue;
                     const LayerLane& lane = scene.getLayerLane(layer);
                     const ObjectPtr object = lane.findObject(span.start);
                     if (!object || object->start == spans.reference.start) continue;
                     section.openUndoGroup().pushObjectUpdate(object);
                     applyStart(scene, *object, clampStart(lane, *object, spans.reference.start));
                 }
             });
}

void AlignCommands::alignObjectEnd(const ObjectPtr& reference) {
    runAlign("Edit::EditCommand::alignObjectEnd", "align object end layer=%d start=%d end=%d", reference,
             [](UpdateSection& section, Scene& scene, const AlignSpans& spans) {
                 for (const auto& [layer, span] : spans.layers) {
                     if (layer == spans.referenceLayer) continue;
                     const LayerLane& lane = scene.getLayerLane(layer);
                     const ObjectPtr object = lane.findObject(span.end);
                     if (!object || object->end == spans.reference.end) continue;
                     section.openUndoGroup().pushObjectUpdate(object);
                     applyEnd(scene, *object, clampEnd(lane, *object, spans.reference.end));
                 }
             });
}

// Moving right the end goes first, so that the start has room to follow; moving left the start goes first.
void AlignCommands::alignObjectStartEnd(const ObjectPtr& reference) {
    runAlign("Edit::EditCommand::alignObjectStartEnd", "align object start end layer=%d start=%d end=%d", reference,
             [](UpdateSection& section, Scene& scene, const AlignSpans& spans) {
                 for (const auto& [layer, span] : spans.layers) {
                     if (layer == spans.referenceLayer) continue;
                     const LayerLane& lane = scene.getLayerLane(layer);
                     const ObjectPtr object = lane.findObject(span.start);
                     if (!object) continue;
                     section.openUndoGroup().pushObjectUpdate(object);
                     const auto toStart = [&] {
                         const std::int32_t start = clampStart(lane, *object, spans.reference.start);
                         if (start != object->start) applyStart(scene, *object, start);
                     };
                     const auto toEnd = [&] {
                         const std::int32_t end = clampEnd(lane, *object, spans.reference.end);
                         if (end != object->end) applyEnd(scene, *object, end);
                     };
                     if (spans.reference.start >= object->start) {
                         toEnd();
                         toStart();
                     } else {
                         toStart();
                         toEnd();
                     }
                 }
             });
}

// Packs the run of each layer towards its first object (toEnd: its last one), then moves it so that it
// starts at the reference start (ends at the reference end) without running into the objects before and
// after it or past the first or last frame:
//
//     |A|  |B|    |C|        ->   |A|B|C|          (then the whole run moves by d)
namespace {

void packAndAlign(UpdateSection& section, Scene& scene, const AlignSpans& spans, bool toEnd) {
    for (const auto& [layer, span] : spans.layers) {
        const LayerLane& lane = scene.getLayerLane(layer);
        const std::vector<ObjectPtr> run = objectsInSpan(lane, span);
        if (run.empty()) continue;
        const Object* before = previousObject(lane, *run.front());
        const Object* after = nextObject(lane, *run.back());
        Undo::UndoService& undo = section.openUndoGroup();
        for (const ObjectPtr& object : run) undo.pushObjectUpdate(object);
        if (toEnd) {
            for (std::size_t i = run.size() - 1; i-- > 0;) {
                Object& object = *run[i];
                moveObject(scene, object, static_cast<std::int64_t>(run[i + 1]->start) - 1 - object.end);
            }
        } else {
            for (std::size_t i = 1; i < run.size(); ++i) {
                Object& object = *run[i];
                moveObject(scene, object, static_cast<std::int64_t>(run[i - 1]->end) + 1 - object.start);
            }
        }
        const std::int64_t runStart = run.front()->start, runEnd = run.back()->end;
        std::int64_t shift = toEnd ? static_cast<std::int64_t>(spans.reference.end) - runEnd
                                   : static_cast<std::int64_t>(spans.reference.start) - runStart;
        if (shift < 0 && before && before->end >= runStart + shift) shift = before->end + 1 - runStart;
        // Frame 0 and the last frame stop the run as a neighbour would: the project file keeps no object
        // beyond them.
        if (shift < 0 && runStart + shift < 0) shift = -runStart;
        if (shift > 0 && runEnd + shift > IniValueCheck::kMaxFrame) shift = IniValueCheck::kMaxFrame - runEnd;
        if (shift > 0 && after && after->start <= runEnd + shift) shift = after->start - 1 - runEnd;
        if (shift == 0) continue;
        for (const ObjectPtr& object : run) moveObject(scene, *object, shift);
    }
}

}  // namespace

void AlignCommands::moveAlignObjectStart(const ObjectPtr& reference) {
    runAlign("Edit::EditCommand::moveAlignObjectStart", "move align object start layer=%d start=%d end=%d", reference,
             [](UpdateSection& section, Scene& scene, const AlignSpans& spans) {
                 packAndAlign(section, scene, spans, false);
             });
}

void AlignCommands::moveAlignObjectEnd(const ObjectPtr& reference) {
    runAlign("Edit::EditCommand::moveAlignObjectEnd", "move align object end layer=%d start=%d end=%d", reference,
             [](UpdateSection& section, Scene& scene, const AlignSpans& spans) {
                 packAndAlign(section, scene, spans, true);
             });
}

namespace {

// The lengths of objects that share `total` frames, each at least its minimum: raised level by level
// (2, 3, ...) in object order until the frames are used up, so they end as equal as the minimums allow
// and the frames left over go to the earlier objects. Empty when the minimums alone exceed the total.
//
// After level L every length is max(minimum, L); the levels are therefore found by bisection, and only
// the last, partial level is walked.
std::vector<std::int64_t> shareFrames(const std::vector<std::int64_t>& minimum, std::int64_t total) {
    const auto sumAt = [&](std::int64_t level) {
        std::int64_t sum = 0;
        for (std::int64_t m : minimum) sum += std::max(m, level);
        return sum;
    };
    if (minimum.empty() || sumAt(1) > total) return {};
    std::int64_t low = 1, high = total + 1;  // sumAt(low) <= total < sumAt(high)
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (sumAt(middle) <= total ? low : high) = middle;
    }
    std::vector<std::int64_t> lengths;
    for (std::int64_t m : minimum) lengths.push_back(std::max(m, low));
    for (std::int64_t rest = total - sumAt(low), i = 0; rest > 0; ++i) {
        if (lengths[static_cast<std::size_t>(i)] == low) {
            ++lengths[static_cast<std::size_t>(i)];
            --rest;
        }
    }
    return lengths;
}

}  // namespace

// Each span's frames are shared among its objects from the span start on, back to back:
//
//     |A|   |BB|  |C|      0..9    ->   |AAA|BB|CC|     0..3, 4..6, 7..9
//
// A span too short for its objects' section points stops the command there: that layer and the later
// ones keep their objects as they are.
void AlignCommands::changeObjectSpaceEvenly() {
    EditService& edit = editService();
    const std::shared_ptr<Scene> current = edit.getCurrentScene();
    if (!current || current->selection.objects.empty()) return;
    const AlignSpans spans(*current, nullptr);
    System::Log::info("Edit::EditCommand::changeObjectSpaceEvenly", "change object space evenly");
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    setFrameChangeFlags(section);
    Scene& scene = *section.scene;
    for (const auto& [layer, span] : spans.layers) {
        const std::vector<ObjectPtr> run = objectsInSpan(scene.getLayerLane(layer), span);
        std::vector<std::int64_t> minimum;
        for (const ObjectPtr& object : run)
            minimum.push_back(object->sections.empty() ? 1 : static_cast<std::int64_t>(object->sections.size()) + 2);
        const std::vector<std::int64_t> lengths =
            shareFrames(minimum, static_cast<std::int64_t>(span.end) - span.start + 1);
        if (lengths.empty()) break;
        Undo::UndoService& undo = section.openUndoGroup();
        std::int64_t position = span.start;
        for (std::size_t i = 0; i < run.size(); ++i) {
            undo.pushObjectUpdate(run[i]);
            scene.updateObjectFrameSection(*run[i], static_cast<std::int32_t>(position),
                                           static_cast<std::int32_t>(position + lengths[i] - 1));
            position += lengths[i];
        }
    }
}

}  // namespace Edit
