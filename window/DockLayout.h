#pragma once
// Window::DockLayout: the geometry of the docked panels, free of windows and drawing so that it can be
// computed (and checked) on its own.
//
// Every docked panel keeps four fractions of the docked area (left, top, right, bottom, each 0…1) and a
// dock area. The functions here work on a snapshot of the window service's docked list: one Panel per
// docked client, in docked-list order, which the service copies from its clients and back.
//
// - panelRect: fractions → the panel's pixel rectangle (each panel leaves a separator strip of S pixels to
//   its right and below).
// - normalize: clamps the fractions and lets the five areas tile the window again: left, right, top,
//   bottom, centre, each taking from what remains a share in proportion to how wide (or tall) its panels
//   were against everything laid out after it.
// - insert: makes room in its area for a panel that is about to become visible.
// - the draw lists of the background, the separator strips and the panel frames.
//
// Only visible panels take part in the layout; hidden ones keep their old fractions.

#include <cstdint>
#include <functional>
#include <vector>

namespace Window::DockLayout {

// The dock areas. Left and right stack their panels from top to bottom; top, bottom and centre place
// them side by side from left to right.
enum DockArea : std::int32_t { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3, kCenter = 4 };
constexpr std::int32_t kAreaCount = 5;

// Edge indices of a fractions rectangle.
enum Edge : std::int32_t { kEdgeLeft = 0, kEdgeTop = 1, kEdgeRight = 2, kEdgeBottom = 3 };

struct Fractions {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float edge(std::int32_t index) const;
    float& edge(std::int32_t index);
    friend bool operator==(const Fractions&, const Fractions&) = default;
};

struct Panel {
    Fractions fractions;
    std::int32_t area = kLeft;
    bool visible = true;
    // Used by the separator drag only: which edge moves with the separator and which stays.
    std::int32_t movingEdge = kEdgeLeft;
    std::int32_t fixedEdge = kEdgeLeft;
};

// The docked area of the main window and the separator size, in pixels.
struct Metrics {
    std::int32_t width = 0;      // W
    std::int32_t height = 0;     // H
    std::int32_t separator = 0;  // S
};

// W = client width + S − 2 and H = client height + S − footer height: a panel at fractions 0…1 then spans
// pixels 1 to client width − 2 and 0 to client height − footer height − 1.
// A style's separator size or footer height beyond any screen is taken at the largest extent the layout
// works with, so that the sums above and the pixel rectangles stay within 32 bits.
Metrics dockedArea(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t separatorSize,
                   std::int32_t footerHeight);

// The separator size the layout uses for a style's value: 0 up to the largest extent.
std::int32_t usableSeparator(std::int32_t separatorSize);

struct PixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// With x0 = trunc(W × left), r = trunc(W × right) − S, y0 = trunc(H × top), b = trunc(H × bottom) − S, the
// panel spans from (x0 + 1, y0) to (max(x0, r) + 1, max(y0, b)).
PixelRect panelRect(const Fractions& fractions, const Metrics& metrics);

// The visible panels of the area, in list order; sorted: by left edge for top, bottom and centre, by top
// edge for left and right (stable).
std::vector<std::size_t> areaPanels(const std::vector<Panel>& panels, std::int32_t area);
std::vector<std::size_t> sortedAreaPanels(const std::vector<Panel>& panels, std::int32_t area);

// The smallest rectangle holding every visible panel that satisfies the predicate; (0, 0, 0, 0) when that
// is empty (right not greater than left, or bottom not greater than top).
Fractions areaBounds(const std::vector<Panel>& panels, const std::function<bool(const Panel&)>& predicate);

// Lays the visible panels of one area out in its share of the remaining rectangle, which shrinks by it.
void layoutArea(std::vector<Panel>& panels, std::int32_t area, Fractions& remaining);
// Shares the area rectangle among the panels along the area's axis in proportion to their sizes (at least
// 0.001 each), ordered by their centres; consecutive panels touch exactly and the last ends at the edge.
void placeAreaClients(std::vector<Panel>& panels, const std::vector<std::size_t>& members, const Fractions& area,
                      std::int32_t areaNumber);
// Clamps every panel's fractions (hidden ones too) and lays the areas 0 to 4 out in the whole area.
void normalize(std::vector<Panel>& panels);

// Makes room for the panel at index (not counted among the visible panels, whatever its flag says):
// alone in its area, the other areas are squeezed away from its side by its width (or height); else it
// takes the area's cross extent and the others of the area move aside around its centre. The following
// normalize resolves any overlap that remains.
void insert(std::vector<Panel>& panels, std::size_t index);

// One drawing step: a filled rectangle or a frame, in the named style colour.
struct DrawOp {
    enum class Kind : std::uint8_t { kFill, kFrame };
    Kind kind = Kind::kFill;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    const char* color = "";
    float width = 1.0f;  // frames only
};

// A visible docked panel as drawn: its client rectangle, the height of its group tab strip above it (0
// without one) and whether a separator drag holds it (its frame is then in "BorderFocus").
struct DrawnPanel {
    PixelRect rect;
    std::int32_t tabHeight = 0;
    bool focused = false;
};

// Only when no panel is visible: the empty area in "Background" and its frame in "WindowBorder".
std::vector<DrawOp> backgroundOps(const Metrics& metrics, bool anyVisible);
// The separator strips ("WindowSeparator") right of and below every panel that another panel can lie
// beyond, then every panel's 1-pixel frame.
std::vector<DrawOp> separatorOps(const std::vector<DrawnPanel>& panels, const Metrics& metrics);

}  // namespace Window::DockLayout
