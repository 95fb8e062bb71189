/*
 * Works out where dragged objects, edges and section points may go: the nearest snap target, the
 * limits of a trim or point move, and the nearest free place for a whole block. The functions only
 * read the scene and return a number or adjust the one passed in; the caller changes the objects.
 * Frame ranges include both ends, so an object covers start to end and the next one may begin at
 * end + 1. The lane lookups need lanes sorted by frame. findFreeShift drives isMoveFree, which
 * shortens the offset after each collision until the block fits or nothing is left.
 */
#include "component/LaneGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "component/BeatGrid.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/ObjectRange.h"
#include "edit/Scene.h"
#include "edit/file/IniValueCheck.h"
#include "system/Log.h"

namespace Component::LaneGeometry {

namespace {

// The last object of the lane that starts before the object, or null.
const Edit::Object* previousObject(const Edit::Scene& scene, const Edit::Object& object) {
    const Edit::LayerLane& lane = scene.getLayerLane(object.layer);
    // The lookup gives the first entry that starts at or after this object, so the one before it
    // is the answer; if the lookup is already at the beginning, there is none.
    auto it = lane.upperBoundStart(object.start - 1);
    if (it == lane.objects.begin()) return nullptr;
    return (--it)->get();
}

// The first object of the lane whose end is after the object's end, or null.
const Edit::Object* nextObject(const Edit::Scene& scene, const Edit::Object& object) {
    const Edit::LayerLane& lane = scene.getLayerLane(object.layer);
    auto it = lane.lowerBoundEnd(object.end + 1);
    return it == lane.objects.end() ? nullptr : it->get();
}

// The line of the tempo grid nearest to frame: beats, or bars when the beats stand too close; -1 when
// neither is shown.
std::int64_t nearestGridLine(const Edit::Scene& scene, std::int32_t frame) {
    BeatGrid grid = BeatGrid::beats(scene);
    bool usable = grid.isVisible();
    if (!usable && scene.tempoBeat >= 2) {
        grid = BeatGrid::bars(scene);
        usable = grid.isVisible();
    }
    return usable ? grid.lineFrame(grid.nearestLineIndex(frame)) : -1;
}

}  // namespace

// Numbers the frames of an object: 0 is the start, 1 to n are the section points, stored as
// offsets from the start, and anything higher is end + 1. Start 100, end 199 and offsets 30 and 60
// give 100, 130, 160 and 200 for k from 0 to 3.
std::int32_t pointFrame(const Edit::Object& object, std::int32_t k) {
    if (k <= 0) return object.start;
    if (k <= object.getSectionPointCount()) return object.start + object.sections[static_cast<std::size_t>(k - 1)];
    return object.end + 1;
}

// The end edge is the last frame the object covers, one less than the end given by pointFrame.
std::int32_t edgeFrame(const Edit::Object& object, Edge edge) {
    return edge == Edge::Start ? object.start : object.end;
}

// On entry the size of offset is the reach, on return offset is the signed way to the nearest
// target; it is left alone if nothing is strictly nearer. For frame 100 and offset 10, candidates
// 93 and 104 shorten the distance to 7 and then 4, so offset becomes 4. Calls can be chained to
// compare several frames.
void findSnapFrame(const Edit::Scene& scene, std::int32_t frame, std::int32_t& offset, SnapOptions options) {
    std::int64_t best = std::llabs(offset);
    std::int64_t target = 0;
    bool found = false;
    const auto consider = [&](std::int64_t candidate) {
        const std::int64_t distance = std::llabs(candidate - frame);
        if (distance < best) {
            best = distance;
            target = candidate;
            found = true;
        }
    };
    // Once a target lies exactly on the frame nothing can be nearer, so the remaining layers are
    // skipped.
    for (std::int32_t layer = 0; layer <= scene.lastUsedLayer && best >= 1; ++layer) {
        const Edit::LayerLane& lane = scene.getLayerLane(layer);
        // Looking up by end - not end + 1 - is enough: with frame 100 and best 10, an object
        // ending at 90 offers frame 91, while one ending at 89 offers 90, which is no nearer than
        // best. The loop condition tightens as best shrinks.
        for (auto it = lane.lowerBoundEnd(static_cast<std::int32_t>(frame - best));
             it != lane.objects.end() && (*it)->start <= frame + best; ++it) {
            const Edit::Object& object = **it;
            if (options.skipSelected && object.selected) continue;
            for (std::int32_t k = 0; k <= object.getSectionPointCount() + 1; ++k) consider(pointFrame(object, k));
        }
    }
    if (options.grid) {
        const std::int64_t line = nearestGridLine(scene, frame);
        if (line >= 0) consider(line);
    }
    if (options.cursor && best >= 1) consider(scene.getCursorFrame());
    if (found) offset = static_cast<std::int32_t>(target - frame);
}

// Going earlier, the start stops right after the previous object, or at frame 0. Going later, it
// leaves at least one frame before the first section point, or one frame of the object if it has
// none: 100 to 149 without points allows at most 49.
std::int32_t clampStartTrim(const Edit::Scene& scene, const Edit::Object& object, std::int32_t delta) {
    if (delta < 0) {
        const Edit::Object* previous = previousObject(scene, object);
        return std::max(delta, previous ? previous->end - object.start + 1 : -object.start);
    }
    const std::int32_t limit =
        object.sections.empty() ? object.end - object.start : pointFrame(object, 1) - 1 - object.start;
    return std::min(delta, limit);
}

std::int32_t clampEndTrim(const Edit::Scene& scene, const Edit::Object& object, std::int32_t delta) {
    if (delta > 0) {
        // With nothing after it the end still stops at the last frame an object may reach.
        const Edit::Object* next = nextObject(scene, object);
        return std::min(delta, next ? next->start - object.end - 1 : Edit::IniValueCheck::kMaxFrame - object.end);
    }
    const std::int32_t n = object.getSectionPointCount();
    // The end stays one frame past the last section point: with the end at 149 and the last point
    // at 130, delta goes down to -18 and the end to 131. Without points one frame of the object
    // remains.
    const std::int32_t limit = n > 0 ? pointFrame(object, n) + 1 - object.end : object.start - object.end;
    return std::max(delta, limit);
}

std::int32_t clampTrim(const Edit::Scene& scene, const Edit::Object& object, Edge edge, std::int32_t delta) {
    return edge == Edge::Start ? clampStartTrim(scene, object, delta) : clampEndTrim(scene, object, delta);
}

// Keeps a point between its neighbours, then widens one side if a part of the object moves with
// it. With start 100, end 199 and points at 130 and 160, point 1 may move from -29 to 29.
std::int32_t clampPointMove(const Edit::Scene& scene, const Edit::Object& object, std::int32_t k, PointShift shift,
                            std::int32_t delta) {
    if (k == -1) {
        // Logged under the lane operation that asked, as the user reads it in the log.
        System::Log::warn("Component::EditLayerObjectControl::moveLayerObjectSectionFrame",
                          "invalid section number.(move point)");
        return 0;
    }
    const std::int32_t n = object.getSectionPointCount();
    std::int32_t low = 0, high = 0;
    if (n == 0) {
        low = std::min(object.start - object.end + 1, 0);
        high = std::max(object.end - object.start - 1, 0);
    } else {
        if (k >= 2 && k <= n)
            low = pointFrame(object, k - 1) + 1 - pointFrame(object, k);
        else if (k == n + 1)
            low = pointFrame(object, n) + 1 - object.end;
        else
            low = object.start + 1 - pointFrame(object, 1);
        low = std::min(low, 0);
        if (k == 0)
            high = pointFrame(object, 1) - 1 - object.start;
        else if (k >= n)
            high = object.end - pointFrame(object, n) - 1;
        else
            high = pointFrame(object, k + 1) - pointFrame(object, k) - 1;
        high = std::max(high, 0);
    }
    // The later points travel along, so the next object is the limit instead of the next point.
    // With the end at 199 and the next object starting at 220, high becomes 20; low still protects
    // the previous point.
    if (shift == PointShift::RightPart) {
        const Edit::Object* next = nextObject(scene, object);
        high = next ? next->start - object.end - 1
                    : std::min<std::int32_t>(2000000000, Edit::IniValueCheck::kMaxFrame - object.end);
    } else if (shift == PointShift::LeftPart) {
        const Edit::Object* previous = previousObject(scene, object);
        low = previous ? previous->end - object.start + 1 : -object.start;
    }
    return delta > high ? high : std::max(delta, low);
}

// Tests the block at frameBase + offset. On a collision it returns false with offset brought
// nearer to 0, to the next place worth testing; that place may collide as well, so the caller must
// call again. An offset of 0 ends the search and counts as not free.
bool isMoveFree(const Edit::Scene& scene, const Edit::ObjectRange& block, std::int32_t layerShift,
                std::int32_t frameBase, std::int32_t& offset) {
    if (offset == 0) return false;
    bool free = true;
    std::int64_t next = offset;
    for (const auto& [layer, span] : block.spans) {
        const std::int64_t shift = std::int64_t{frameBase} + offset;
        const std::int64_t start = span.start + shift;
        const std::int64_t end = span.end + shift;
        // A search toward later frames may begin before frame 0; the offset is then raised so that
        // this span starts at 0.
        if (offset <= -1 && start < 0) {
            next = std::max<std::int64_t>(next, -(std::int64_t{span.start} + frameBase));
            free = false;
            continue;
        }
        const Edit::LayerLane& lane = scene.getLayerLane(layer + layerShift);
        const auto first = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, INT32_MIN, INT32_MAX));
        for (auto it = lane.lowerBoundEnd(first); it != lane.objects.end() && (*it)->start <= end; ++it) {
            const Edit::Object& other = **it;
            // Selected objects move with the block and are no obstacle.
            if (other.selected) continue;
            free = false;
            if (offset >= 1) {
                // The block ends right before the object met (the earliest of those met wins).
                next = std::min<std::int64_t>(
                    next, std::max<std::int64_t>(std::int64_t{other.start} - 1 - span.end - frameBase, 0));
            } else {
                // The block starts right after the object met (the latest of those met wins).
                next = std::max<std::int64_t>(
                    next, std::min<std::int64_t>(std::int64_t{other.end} + 1 - span.start - frameBase, 0));
            }
        }
    }
    if (free) return true;
    offset = static_cast<std::int32_t>(next);
    return false;
}

// Looks for the free shift nearest to the wanted one, once toward earlier and once toward later
// frames, and returns nothing if neither side has room.
std::optional<std::int32_t> findFreeShift(const Edit::Scene& scene, const Edit::ObjectRange& block,
                                          const MoveSearch& search) {
    const std::int32_t wanted = search.wanted;
    // From `wanted - d`, d shrinks toward 0 until the block fits; no room when d reaches 0 first.
    const auto searchFrom = [&](std::int32_t d) -> std::optional<std::int32_t> {
        const std::int32_t base = wanted - d;
        // Each failure brings d strictly nearer to 0, so the loop ends.
        while (true) {
            if (isMoveFree(scene, block, search.layerShift, base, d)) return base + d;
            if (d == 0) return std::nullopt;
        }
    };
    const std::int32_t left = search.leftFrame;
    const std::optional<std::int32_t> earlier =
        searchFrom(std::max(std::min(block.maxEnd - left, block.minStart) + wanted, 0));
    // The later search reaches as far as the block's start coming to the right border of the view.
    // With minStart 100, left 40, 300 visible frames and wanted 20, d starts at -220 and the base
    // 240 stands for a start at 340.
    std::optional<std::int32_t> later = searchFrom(std::min(block.minStart - search.visibleFrames - left + wanted, 0));
    // Past the last frame an object may reach there is no room: later candidates only go further right.
    if (later && std::int64_t{block.maxEnd} + *later > Edit::IniValueCheck::kMaxFrame) later.reset();
    // At equal distance the later place is taken.
    if (earlier && later)
        return std::llabs(std::int64_t{*later} - wanted) <= std::llabs(std::int64_t{*earlier} - wanted) ? later
                                                                                                        : earlier;
    return earlier ? earlier : later;
}

}  // namespace Component::LaneGeometry
