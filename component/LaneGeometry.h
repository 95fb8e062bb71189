#pragma once
// Component::LaneGeometry: the frame arithmetic of the timeline's object lane over the scene alone, no
// window: where an object's points stand, where a dragged frame snaps to, how far an edge or a section
// point may go, and where a moved block of objects finds room. The lane's gestures call these and apply
// what they answer inside their own edit sections. Main thread only (they read the scene's lanes).
//
// Frames: an object covers start .. end inclusive; point k is 0 the start, 1..n its section points,
// n + 1 the end + 1.

#include <cstdint>
#include <optional>

namespace Edit {
class Object;
class ObjectRange;
class Scene;
}  // namespace Edit

namespace Component::LaneGeometry {

enum class Edge { Start, End };

// The frame of point k of an object: 0 the start, 1..n the section points, n + 1 and beyond end + 1.
std::int32_t pointFrame(const Edit::Object& object, std::int32_t k);
// The frame an edge trim moves: the start, or the end (inclusive).
std::int32_t edgeFrame(const Edit::Object& object, Edge edge);

// What a snap looks at besides every object point of the scene.
struct SnapOptions {
    bool skipSelected = false;  // the selected objects' points do not attract (they are the ones moving)
    bool grid = false;          // the nearest line of the visible tempo grid
    bool cursor = false;        // the cursor frame
};
// A cursor press: object points only.
inline constexpr SnapOptions kSnapToObjects{};
// A frame the context menu or a drop asks for: points, grid and cursor.
inline constexpr SnapOptions kSnapToAll{false, true, true};
// A dragged object, edge or point: everything but the selection that moves.
inline constexpr SnapOptions kSnapDragged{true, true, true};

// The nearest target strictly nearer to frame than |offset|: object points layer by layer (a tie keeps
// the earlier), then the grid line, then the cursor. offset becomes target - frame when one is found.
//
//     points   |a ....... b|    |c ...
//     frame            f
//     offset  ------------> (|offset| = reach)   becomes b + 1 - f, the nearest point within reach
void findSnapFrame(const Edit::Scene& scene, std::int32_t frame, std::int32_t& offset, SnapOptions options);

// The step of a start-edge trim as far as it may go: back to the previous object's end + 1 (or frame
// 0), forward to the first section point - 1 (or the end, one frame left).
//
//     |prev|      |s ..... p1 ..... e|          delta < 0:  |prev||s' ... p1 ... e|
//                                               delta > 0:  |prev|     |s'p1 ... e|
std::int32_t clampStartTrim(const Edit::Scene& scene, const Edit::Object& object, std::int32_t delta);
// The mirror for the end edge: forward to the next object's start - 1 (without one, to the last frame an
// object may reach), back to the last section point + 1 (or the start, one frame left).
//
//     |s ..... pn ..... e|      |next|          delta > 0:  |s ... pn ... e'||next|
//                                               delta < 0:  |s ... pn e'|    |next|
std::int32_t clampEndTrim(const Edit::Scene& scene, const Edit::Object& object, std::int32_t delta);
// clampStartTrim or clampEndTrim by edge.
std::int32_t clampTrim(const Edit::Scene& scene, const Edit::Object& object, Edge edge, std::int32_t delta);

// How a section-point drag moves its object: only the point, or with Shift the part on the pressed
// side of it (the right part and the end, or the start and the left part).
enum class PointShift { PointOnly, RightPart, LeftPart };
// The step of point k (0 .. n + 1) as far as it may go: between its neighbouring points, one frame
// apart; with a part shift, the moving side goes as far as the next object (or frame 0, or the last
// frame) allows.
//
//     |s .. p1 ....... p2 .. e|     p1 moves within s + 1 .. p2 - 1
//     |s .. p1 ..|  |next|          RightPart: p1 and e move, e up to next.start - 1
// A point of -1 is no point: a warning and no step.
std::int32_t clampPointMove(const Edit::Scene& scene, const Edit::Object& object, std::int32_t k, PointShift shift,
                            std::int32_t delta);

// Whether the block's spans, moved layerShift layers and frameBase + offset frames, are free of
// unselected objects and frame 0. On a collision, offset shrinks toward 0 so that the block ends
// right before the earliest object met (moving later) or starts right after the latest one met
// (moving earlier), and the answer is false: callers repeat until it is true or offset is 0.
//
//     block  |A|      moving +5 onto |X|:   |X|  ->  offset stops at X.start - 1 - A.end
bool isMoveFree(const Edit::Scene& scene, const Edit::ObjectRange& block, std::int32_t layerShift,
                std::int32_t frameBase, std::int32_t& offset);

// Where a dragged block that wants to stand `wanted` frames from its press goes: the free shift nearer
// to wanted searching from the earlier side and from the later side of the view, the later one on a
// tie; nothing when neither side has room (a block that would end past the last frame an object may
// reach has none).
//
//     |X|  wanted lands on X  ->  |A||X|  or  |X||A|, whichever is nearer to wanted
struct MoveSearch {
    std::int32_t layerShift = 0;     // layers from the press, this step included
    std::int32_t wanted = 0;         // frames from the press the pointer asks for
    std::int32_t leftFrame = 0;      // the view's left frame
    std::int32_t visibleFrames = 0;  // frames the view shows
};
std::optional<std::int32_t> findFreeShift(const Edit::Scene& scene, const Edit::ObjectRange& block,
                                          const MoveSearch& search);

}  // namespace Component::LaneGeometry
