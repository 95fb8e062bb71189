#pragma once
// Window::SeparatorDrag: dragging the separator strips between the docked panels, on a snapshot of the
// docked list (Window::DockLayout::Panel, in docked-list order).
//
// A separator is no object of its own: a press that no panel takes is tested against the panels'
// fractions, the two nearest panels decide the line and its orientation, and a walk along the line
// collects every panel whose edge lies on it; the drag then moves all those edges together. A line with a
// step (the panels on the two sides do not end level before the line ends) cannot move as one line, and
// the drag does not start. When exactly two panels of one area share the separator and one of them is
// squeezed to its minimum, dragging further swaps them.
//
// Edges count as equal within 0.0001; a panel is never squeezed below 24 pixels during a drag. The edges are
// always set from the position of the press, so dragging back to the start restores them exactly.

#include <cstdint>
#include <vector>

#include "window/DockLayout.h"

namespace Window::SeparatorDrag {

constexpr float kTolerance = 0.0001f;
constexpr std::int32_t kMinimumSize = 24;
constexpr std::int32_t kHiddenDistance = 65536;

// The cursor the drag asks for.
enum class Cursor : std::uint8_t {
    kDefault,
    kSizeWestEast,    // over a vertical separator
    kSizeNorthSouth,  // over a horizontal separator
    kSwapVertical,    // system cursor 32653: a two-panel drag over a vertical separator at its limit
    kSwapHorizontal,  // system cursor 32652: the same over a horizontal separator
};

struct State {
    // The panels whose edges move with the separator, in the order found; the first two are the pair that
    // was hit, the one before the line (left or top) first.
    std::vector<std::size_t> list;
    bool horizontal = false;  // true: the separator moves up and down
    float position = 0.0f;    // the line's fraction at the press (x for vertical, y for horizontal)
};

// The size cursor of the state's orientation.
Cursor sizeCursor(const State& state);

// Clears the list; finds the two panels nearest to the point (client pixels) and, when both lie within S
// pixels, the separator they share.
bool hitTestSeparator(std::vector<DockLayout::Panel>& panels, const DockLayout::Metrics& metrics, std::int32_t x,
                      std::int32_t y, State& state);
// The edge that a and b share (a's right on b's left, a's bottom on b's top, or the reverse), which sets the
// orientation, the position and the list [before, after].
bool findSharedEdge(const std::vector<DockLayout::Panel>& panels, std::size_t a, std::size_t b, State& state);
// The first panel other than the excluded one whose first edge equals the first value and whose second
// edge the second (hidden panels included); -1 when there is none.
std::int64_t findEdgeNeighbour(const std::vector<DockLayout::Panel>& panels, std::int32_t edge1, float value1,
                               std::int32_t edge2, float value2, std::size_t excluded);
// Walks from the hit pair in direction d (towards the d edges; e the opposite edge), m and n the moving
// edges of the first and the second side, appending the panels that continue the line. False on a step.
bool extendSeparator(std::vector<DockLayout::Panel>& panels, State& state, std::int32_t d, std::int32_t e,
                     std::int32_t m, std::int32_t n);
// Both walks of the state's orientation; true only when both succeed.
bool collectSeparatorClients(std::vector<DockLayout::Panel>& panels, State& state);

// What a drag step did.
struct DragResult {
    Cursor cursor = Cursor::kDefault;
    bool cursorChanged = false;  // cursor is the one to request now
    bool moved = false;          // fractions changed: lay out again
    bool swapped = false;        // two panels exchanged places (moved is set too)
    bool ended = false;          // the list is empty now: the drag ends, the cursor goes back to default
    // After a swap that goes on: the point (client pixels) that the following offsets are measured from.
    std::int32_t grabX = 0;
    std::int32_t grabY = 0;
};

// One drag step: dx, dy the pointer's offset from the press (or from the last grab point).
DragResult dragSeparator(std::vector<DockLayout::Panel>& panels, const DockLayout::Metrics& metrics, State& state,
                         std::int32_t dx, std::int32_t dy);
// Swaps the pair of a two-panel drag that went past the squeezed panel's far edge (negative: towards the
// first panel) and grabs the separator again at its new place.
DragResult swapAcrossSeparator(std::vector<DockLayout::Panel>& panels, const DockLayout::Metrics& metrics, State& state,
                               bool negative);

}  // namespace Window::SeparatorDrag
