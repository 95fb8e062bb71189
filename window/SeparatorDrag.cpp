/*
 * Turns pointer positions and offsets into new panel fractions while a strip between docked panels
 * is dragged. hitTestSeparator fills the State with the nearest pair and their line;
 * collectSeparatorClients must follow, since its walks add the other panels and set the movingEdge
 * and fixedEdge that dragSeparator reads. A normal drag step leaves the State alone and rewrites
 * only the moving edges. A swap instead repeats the hit test and the walks, which replaces the
 * State. An empty list means no drag is running, and a step then does nothing.
 */
#include "window/SeparatorDrag.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Window::SeparatorDrag {

using DockLayout::Fractions;
using DockLayout::Metrics;
using DockLayout::Panel;

namespace {

// The tolerance is in fractions: across 2000 pixels it is 0.2 pixel, so rounding is absorbed while
// edges a whole pixel apart stay distinct.
bool same(float a, float b) { return std::fabs(a - b) < kTolerance; }

// A panel's pixel extent as the panel rectangle has it: x from l + 1 to max(l, r) + 1, y from t to
// max(t, b).
struct Extent {
    std::int32_t l, r, t, b;
    std::int32_t left() const { return l + 1; }
    std::int32_t right() const { return std::max(l, r) + 1; }
    std::int32_t top() const { return t; }
    std::int32_t bottom() const { return std::max(t, b); }
};

Extent extentOf(const Fractions& f, const Metrics& m) {
    const auto scaled = [](std::int32_t size, float fraction) {
        return static_cast<std::int32_t>(std::trunc(static_cast<float>(size) * fraction));
    };
    // The strip is taken off the right and bottom of each panel. With width 1000 and separator 4,
    // a panel from 0 to 0.5 covers x 1 to 497, and its neighbour from 0.5 starts at 501.
    return Extent{scaled(m.width, f.left), scaled(m.width, f.right) - m.separator, scaled(m.height, f.top),
                  scaled(m.height, f.bottom) - m.separator};
}

bool oneAreaPair(const std::vector<Panel>& panels, const State& state) {
    // The size is tested first because the list may be empty, as after a failed hit test.
    return state.list.size() == 2 && panels[state.list[0]].area == panels[state.list[1]].area;
}

Cursor swapCursor(const State& state) { return state.horizontal ? Cursor::kSwapHorizontal : Cursor::kSwapVertical; }

}  // namespace

Cursor sizeCursor(const State& state) { return state.horizontal ? Cursor::kSizeNorthSouth : Cursor::kSizeWestEast; }

bool hitTestSeparator(std::vector<Panel>& panels, const Metrics& metrics, std::int32_t x, std::int32_t y,
                      State& state) {
    state.list.clear();
    std::vector<std::pair<std::int32_t, std::size_t>> distances;
    distances.reserve(panels.size());
    for (std::size_t i = 0; i < panels.size(); ++i) {
        std::int32_t d = kHiddenDistance;
        if (panels[i].visible) {
            const Extent e = extentOf(panels[i].fractions, metrics);
            // The largest of the four signed distances: zero or less inside the panel, positive
            // outside. Between a right edge at 497 and a left edge at 501, x 499 is 2 from both
            // panels.
            d = std::max({e.left() - x, x - e.right(), e.top() - y, y - e.bottom()});
        }
        distances.emplace_back(d, i);
    }
    // Stable, so panels at equal distance keep their docked-list order and the same point gives
    // the same pair.
    std::stable_sort(distances.begin(), distances.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (distances.size() < 2 || distances[0].first > metrics.separator || distances[1].first > metrics.separator)
        return false;
    return findSharedEdge(panels, distances[0].second, distances[1].second, state);
}

bool findSharedEdge(const std::vector<Panel>& panels, std::size_t a, std::size_t b, State& state) {
    const Fractions& fa = panels[a].fractions;
    const Fractions& fb = panels[b].fractions;
    const auto take = [&](bool horizontal, float position, std::size_t first, std::size_t second) {
        state.horizontal = horizontal;
        state.position = position;
        state.list = {first, second};
        return true;
    };
    // The side-by-side test comes before the stacked one, and whichever matches also puts the
    // panel before the line first in the list.
    if (same(fa.right, fb.left)) return take(false, fa.right, a, b);
    if (same(fa.bottom, fb.top)) return take(true, fa.bottom, a, b);
    if (same(fb.right, fa.left)) return take(false, fb.right, b, a);
    if (same(fb.bottom, fa.top)) return take(true, fb.bottom, b, a);
    return false;
}

std::int64_t findEdgeNeighbour(const std::vector<Panel>& panels, std::int32_t edge1, float value1, std::int32_t edge2,
                               float value2, std::size_t excluded) {
    for (std::size_t i = 0; i < panels.size(); ++i) {
        if (i == excluded) continue;
        const Fractions& f = panels[i].fractions;
        // The first edge keeps the panel on the line and on the right side of it; the second makes
        // it begin where the previous panel ended.
        if (same(f.edge(edge1), value1) && same(f.edge(edge2), value2)) return static_cast<std::int64_t>(i);
    }
    return -1;
}

bool extendSeparator(std::vector<Panel>& panels, State& state, std::int32_t d, std::int32_t e, std::int32_t m,
                     std::int32_t n) {
    if (state.list.size() < 2) return false;
    const float p = state.position;
    std::size_t a = state.list[0];
    std::size_t b = state.list[1];
    const auto append = [&](std::int64_t found, std::size_t& side) {
        // A panel met twice (degenerate fractions of a hidden panel) would walk in a circle: that line has
        // no end that can move as one.
        if (found < 0) return false;
        const auto index = static_cast<std::size_t>(found);
        if (std::find(state.list.begin(), state.list.end(), index) != state.list.end()) return false;
        state.list.push_back(index);
        side = index;
        return true;
    };
    // Ends because each round either returns or appends a panel not yet in the list.
    while (true) {
        // For a vertical line m is the right edge and n the left: panels before the line move
        // their right edge, those after it their left.
        panels[a].movingEdge = m;
        panels[a].fixedEdge = n;
        panels[b].movingEdge = n;
        panels[b].fixedEdge = m;
        const float endA = panels[a].fractions.edge(d);
        const float endB = panels[b].fractions.edge(d);
        if (endA == endB) {
            const std::int64_t nextA = findEdgeNeighbour(panels, m, p, e, endA, a);
            const std::int64_t nextB = findEdgeNeighbour(panels, n, p, e, endB, b);
            // Level ends with no panel following on one side finish the line.
            if (nextA < 0 || nextB < 0) return true;
            // The line also finishes where both sides pass into another area; if only one does,
            // the walk goes on.
            if (panels[static_cast<std::size_t>(nextA)].area != panels[a].area &&
                panels[static_cast<std::size_t>(nextB)].area != panels[b].area)
                return true;
        }
        // The side that ends short of the other goes on first; at a level end the second side goes on when
        // walking up or left, the first when walking down or right.
        if ((endA > endB) != (d < e)) {
            if (!append(findEdgeNeighbour(panels, n, p, e, endB, b), b)) return false;
        } else {
            // Walking down with endA 0.5 and endB 1.0, the first side needs a panel whose top is
            // at 0.5. Without one the line has a step and the walk fails.
            if (!append(findEdgeNeighbour(panels, m, p, e, endA, a), a)) return false;
        }
    }
}

bool collectSeparatorClients(std::vector<Panel>& panels, State& state) {
    using namespace DockLayout;
    bool ok = false;
    if (!state.horizontal) {
        // The second walk starts from the hit pair again, as the first two list entries never
        // change, and appends to the same list.
        ok = extendSeparator(panels, state, kEdgeTop, kEdgeBottom, kEdgeRight, kEdgeLeft) &&
             extendSeparator(panels, state, kEdgeBottom, kEdgeTop, kEdgeRight, kEdgeLeft);
    } else {
        ok = extendSeparator(panels, state, kEdgeLeft, kEdgeRight, kEdgeBottom, kEdgeTop) &&
             extendSeparator(panels, state, kEdgeRight, kEdgeLeft, kEdgeBottom, kEdgeTop);
    }
    // A line that cannot move as one is not dragged at all: nothing of it may stay armed.
    if (!ok) state.list.clear();
    return ok;
}

DragResult dragSeparator(std::vector<Panel>& panels, const Metrics& metrics, State& state, std::int32_t dx,
                         std::int32_t dy) {
    DragResult result;
    if (state.list.empty()) return result;
    const double p0 = state.position;
    const double size = state.horizontal ? metrics.height : metrics.width;
    if (size <= 0.0) return result;
    const double d = state.horizontal ? dy : dx;
    // The pixel minimum as a fraction: 24 of 1200 pixels is 0.02.
    const double minimum = kMinimumSize / size;
    double target = p0 + d / size;
    const bool negative = d / size < 0.0;

    if (oneAreaPair(panels, state)) {
        // The panel being squeezed: the first when moving left or up, else the second. Its fixed
        // edge is the far one.
        const Panel& owner = panels[state.list[negative ? 0 : 1]];
        const double f = owner.fractions.edge(owner.fixedEdge);
        const bool fits = negative ? f + minimum <= target : target <= f - minimum;
        const bool past = negative ? f > target : target > f;
        result.cursorChanged = true;
        if (fits) {
            result.cursor = sizeCursor(state);
        } else {
            result.cursor = swapCursor(state);
            // Between the minimum and the far edge only the cursor changes. With the far edge at
            // 0.3 and a minimum of 0.02, a target of 0.31 waits and 0.29 swaps.
            if (past) {
                DragResult swap = swapAcrossSeparator(panels, metrics, state, negative);
                if (!swap.cursorChanged) {
                    swap.cursorChanged = true;
                    swap.cursor = result.cursor;
                }
                return swap;
            }
            return result;
        }
    }

    for (std::size_t index : state.list) {
        const Panel& panel = panels[index];
        const double f = panel.fractions.edge(panel.fixedEdge);
        // Only panels that shrink limit the move, and the tightest decides: with left edges at 0.1
        // and 0.4 and a minimum of 0.02, a target of 0.35 becomes 0.42.
        if (negative && f < p0) target = std::max(target, f + minimum);
        if (!negative && f > p0) target = std::min(target, f - minimum);
    }
    double delta = target - p0;
    // A panel already below the minimum would push the target back past the start; the line then
    // stays put instead of moving against the pointer.
    delta = negative ? std::min(delta, 0.0) : std::max(delta, 0.0);
    // Set from the press position: a drag back to the start restores the edges exactly.
    const float edge = delta == 0.0 ? state.position : static_cast<float>(p0 + delta);
    for (std::size_t index : state.list) {
        Panel& panel = panels[index];
        if (panel.fractions.edge(panel.movingEdge) != edge) result.moved = true;
        panel.fractions.edge(panel.movingEdge) = edge;
    }
    return result;
}

DragResult swapAcrossSeparator(std::vector<Panel>& panels, const Metrics& metrics, State& state, bool negative) {
    DragResult result;
    if (state.list.size() < 2) return result;
    const std::vector<std::size_t> sorted = DockLayout::sortedAreaPanels(panels, panels[state.list[0]].area);
    const auto found = std::find(sorted.begin(), sorted.end(), state.list[1]);
    const std::int64_t i = found == sorted.end() ? -1 : static_cast<std::int64_t>(found - sorted.begin());
    // Going forward, the second panel trades with the one after it in the area's order, so the
    // last one has no partner.
    if (!negative && i >= static_cast<std::int64_t>(sorted.size()) - 1) return result;

    for (std::size_t index : state.list) {
        Panel& panel = panels[index];
        // Undoes the squeeze so that whole places are exchanged. It must come before the list's
        // first entry is replaced, while the list still names the panels that were moved.
        panel.fractions.edge(panel.movingEdge) = state.position;
    }
    // With the order A, B, C and the line between A and B, C and B change places here.
    if (!negative) state.list[0] = sorted[static_cast<std::size_t>(i + 1)];
    std::swap(panels[state.list[0]].fractions, panels[state.list[1]].fractions);
    result.moved = true;
    result.swapped = true;

    // Grab the separator again where it lies now.
    const Extent first = extentOf(panels[state.list[0]].fractions, metrics);
    const Extent second = extentOf(panels[state.list[1]].fractions, metrics);
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!state.horizontal) {
        const Extent& e = negative ? second : first;
        // The grab point lies on the outer edge of the panel that took the squeezed panel's place,
        // halfway along it.
        x = negative ? e.left() : e.right();
        y = (e.top() + e.bottom()) / 2;
    } else {
        const Extent& e = negative ? second : first;
        x = (e.left() + e.right()) / 2;
        y = negative ? e.top() : e.bottom();
    }
    if (hitTestSeparator(panels, metrics, x, y, state)) collectSeparatorClients(panels, state);
    // The drag goes on only if the new line again belongs to exactly two panels of one area.
    if (!oneAreaPair(panels, state)) state.list.clear();
    if (state.list.empty()) {
        result.ended = true;
        result.cursorChanged = true;
        result.cursor = Cursor::kDefault;
    } else {
        // The hit test has set a new line position, so offsets from the old press point would
        // count the distance already travelled twice.
        result.grabX = x;
        result.grabY = y;
    }
    return result;
}

}  // namespace Window::SeparatorDrag
