#pragma once
// The arithmetic of the preview panes' zoom, kept apart from the controls so that the panes, the zoom
// button and the Display menu share one reading of it:
//
// - a zoom is a percentage, 0 (or, read leniently, anything below 1) meaning "fit the frame to the pane";
//   every stored zoom is kept within 10 .. 4000;
// - the wheel walks the fixed step list 10, 15, ... 4000 from the zoom in effect;
// - the zoom button turns a vertical drag into 1 % steps that compound (1.01 to the number of steps);
// - the frame's rectangle in the pane follows from the zoom and, when the frame is larger than the pane,
//   from the scroll position, and the scroll position keeps the view's centre when the zoom changes;
// - the `PreviewZoom` list of system.conf names the zoom menu's choices.
//
// Pure functions over plain values. Thread-safe.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Component {

inline constexpr std::int32_t kPreviewZoomMin = 10;
inline constexpr std::int32_t kPreviewZoomMax = 4000;
inline constexpr std::array<std::int32_t, 18> kPreviewZoomSteps = {10,  15,  20,  30,  50,   75,   100,  150,  200,
                                                                   300, 400, 600, 800, 1200, 1600, 2400, 3200, 4000};

std::int32_t clampPreviewZoom(std::int32_t zoom);

// The percent at which a w × h frame fits an areaW × areaH pane (integer arithmetic, the smaller of the
// two ratios); 100 without a frame.
std::int32_t fitPreviewZoom(std::int32_t w, std::int32_t h, std::int32_t areaW, std::int32_t areaH);

// One wheel step from zoom (below 1: from fitZoom): a negative delta takes the step below the zoom, any
// other delta the step above it; the ends of the list hold.
std::int32_t wheelPreviewZoom(std::int32_t zoom, std::int32_t fitZoom, std::int32_t delta);

// The zoom button's drag: dy pixels from the press (negative upwards) from the zoom at the press (below 1:
// from fitZoom). Every two pixels up multiply by 1.01, and a step never rounds away to nothing.
std::int32_t dragPreviewZoom(std::int32_t startZoom, std::int32_t fitZoom, std::int32_t dy);

// The zoom menu's values from a `PreviewZoom` text: its comma-separated whole numbers ≥ 0, in order;
// entries that are not numbers (surrounding blanks allowed) or are negative are left out.
std::vector<std::int32_t> parsePreviewZoomList(std::string_view text);

// Where the frame lies in the pane and whether the pane needs scroll bars.
struct PreviewImageLayout {
    float left = 0, top = 0, right = 0, bottom = 0;  // pixels of the pane; all 0 without a frame
    bool scrollBars = false;
    std::int32_t contentWidth = 0, contentHeight = 0;  // the scrolled extent while scrollBars
    std::int32_t pageWidth = 0, pageHeight = 0;        // the view beside the bars while scrollBars
    bool empty() const { return right <= left || bottom <= top; }
};

//   fit:   +--------------+      zoomed past the pane:  +------+
//          |==============|      the frame's left/top  |##|####|##   offset = -scroll position
//          |    frame     |      edge moves by the      +------+
//          |==============|      scroll position
//          +--------------+
// w × h the frame (0 = none), areaW × areaH the pane, zoom < 1 = fit; scrollX/Y apply on an axis where
// the zoomed frame is larger than the view. While the bars are shown they take barSize pixels at the
// right and the bottom, and the frame is laid out in the view beside them (pageWidth × pageHeight), so
// that scrolling reaches its right and bottom edges.
PreviewImageLayout layoutPreviewImage(std::int32_t w, std::int32_t h, std::int32_t areaW, std::int32_t areaH,
                                      std::int32_t zoom, std::int32_t scrollX, std::int32_t scrollY,
                                      std::int32_t barSize);

// The scroll state of a pane: positions in content pixels, 0 .. content - page on each axis.
struct PreviewScroll {
    bool shown = false;
    std::int32_t contentWidth = 0, contentHeight = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t pageWidth = 0, pageHeight = 0;

    // Shows the bars for a content size with a view of pageW × pageH: newly shown, the view is centred;
    // already shown with another size, the view's centre keeps its place relative to the content.
    // Returns whether anything changed.
    bool show(std::int32_t contentW, std::int32_t contentH, std::int32_t pageW, std::int32_t pageH);
    // The view is resized: the view's centre keeps its place relative to the content.
    void resize(std::int32_t pageW, std::int32_t pageH);
    bool hide();
    // Sets the position, each axis limited to 0 .. content - page; returns whether it moved.
    bool scrollTo(std::int32_t newX, std::int32_t newY);
};

}  // namespace Component
