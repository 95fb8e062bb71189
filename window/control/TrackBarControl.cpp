/*
 * Draws a horizontal bar with a thumb and turns presses and drags into position requests to its
 * owner. Pointer input runs through requestOffset and requestPosition to positionCallback; the
 * position itself changes only when setPosition or setMaximum is called. Values become fractions
 * of the range, and updateBarLayout turns the fractions into pixels. So the limits must be set
 * before the fractions, the fractions before the layout, and the layout before procPaint draws.
 */
#include "window/control/TrackBarControl.h"

#include <algorithm>
#include <cmath>

#include "window/WindowMouseService.h"

namespace Control {

// --- the thumb ---

TrackBarControl::BarMouse::BarMouse(TrackBarControl* bar) : WindowMouse(bar->window(), rect, 300), bar(bar) {}

void TrackBarControl::BarMouse::procLeftDown(int x, int y) {
    if (Window::WindowMouseService* service = dispatcher()) {
        // The cursor stays what it is.
        service->beginCapture(x, y, service->cursor.requestedCursor);
    }
    // Every move of the drag is added to this base, not to the last position, so dx is used as the
    // distance from the press. Rounding therefore does not build up over a long drag.
    bar->dragStartPosition = bar->position;
    bar->procPaint();
}

void TrackBarControl::BarMouse::procMouseDrag(int dx, int) {
    // Without track length the division below has no divisor.
    if (bar->trackLength < 1) return;
    // Widened to 64 bits because the span can exceed an int: for -2147483648..0 it is 2147483648.
    const float span = static_cast<float>(static_cast<std::int64_t>(bar->maximum) - bar->minimum);
    // With a range of 0..100 and a track of 200 pixels, a dx of 30 asks for the start position
    // plus 15.
    bar->requestOffset(bar->dragStartPosition, span * static_cast<float>(dx) / static_cast<float>(bar->trackLength));
}

void TrackBarControl::BarMouse::procMouseEnter() { bar->procPaint(); }
void TrackBarControl::BarMouse::procMouseLeave() { bar->procPaint(); }
void TrackBarControl::BarMouse::procCaptureEnd() { bar->procPaint(); }

// --- the bar ---

TrackBarControl::TrackBarControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(container, x, y, width, height), thumb(this) {}

TrackBarControl::~TrackBarControl() = default;

// Divides by the number of values, not by the distance between the ends, so the range 0..0 divides
// by 1 and not by zero. In 0..99 the value 99 gives 0.99, so the thumb stops just short of the
// track's end.
float TrackBarControl::fractionOf(std::int32_t value) const {
    const float total = static_cast<float>(static_cast<std::int64_t>(maximum) - minimum + 1);
    return static_cast<float>(static_cast<std::int64_t>(value) - minimum) / total;
}

// The start is limited first because it is the lower bound for the end. A reversed range collapses
// at its start: 80..20 within 0..100 becomes 80..80, which procPaint treats as empty.
void TrackBarControl::limitRange(std::int32_t& start, std::int32_t& end) const {
    start = std::clamp(start, minimum, maximum);
    end = std::clamp(end, start, maximum);
}

void TrackBarControl::updateFractions() {
    positionFraction = fractionOf(position);
    markStartFraction = fractionOf(markStart);
    markEndFraction = fractionOf(markEnd);
    bandStartFraction = fractionOf(bandStart);
    bandEndFraction = fractionOf(bandEnd);
}

// A negative n puts the range below zero: -50 gives -50..0. The stored values are limited before
// the fractions are taken from them. It neither repaints nor tells the owner that the position was
// limited.
void TrackBarControl::setMaximum(std::int32_t n) {
    minimum = std::min(0, n);
    maximum = std::max(0, n);
    position = std::clamp(position, minimum, maximum);
    limitRange(markStart, markEnd);
    limitRange(bandStart, bandEnd);
    updateFractions();
    updateBarLayout();
}

// Lays out the new range but does not repaint, unlike setPosition.
void TrackBarControl::setSelectRange(std::int32_t start, std::int32_t end) {
    limitRange(start, end);
    markStart = start;
    markEnd = end;
    updateFractions();
    updateBarLayout();
}

void TrackBarControl::setSelectionRange(std::int32_t start, std::int32_t end) {
    limitRange(start, end);
    bandStart = start;
    bandEnd = end;
    updateFractions();
    updateBarLayout();
}

// Does not call positionCallback, so the owner can call it from inside that callback without
// starting a loop.
void TrackBarControl::setPosition(std::int32_t value) {
    position = std::clamp(value, minimum, maximum);
    positionFraction = fractionOf(position);
    updateBarLayout();
    procPaint();
}

// A bar 207 wide and 24 high gets an inset of 3, a half thumb width of 18 * 0.2 = 3.6, a thumb
// width of 7.2 rounded to 7, and a track length of 200.
void TrackBarControl::updateBarLayout() {
    const auto height = static_cast<float>(controlRect.height);
    inset = height * 0.125f;
    thumbHalfWidth = std::max((height - 2.0f * inset) * 0.2f, 3.0f);
    const auto thumbWidth = static_cast<std::int32_t>(std::lround(2.0f * thumbHalfWidth));
    // A bar narrower than its thumb (a narrow panel squeezes it to nothing) has no track to move along and
    // shows no thumb: neither a negative length nor a thumb outside the bar.
    const bool fits = controlRect.width >= thumbWidth && controlRect.height > 0;
    trackLength = fits ? controlRect.width - thumbWidth : 0;
    const auto length = static_cast<float>(trackLength);
    thumbX = length * positionFraction;
    // The range ends sit at the centre of the thumb that would show that value.
    markStartX = length * markStartFraction + thumbHalfWidth;
    markEndX = length * markEndFraction + thumbHalfWidth;
    bandStartX = length * bandStartFraction + thumbHalfWidth;
    bandEndX = length * bandEndFraction + thumbHalfWidth;
    // thumbX counts from the bar's left edge, while thumb.rect uses the same coordinates as
    // controlRect, hence the added offset.
    thumb.rect[0] = controlRect.left + static_cast<std::int32_t>(std::lround(thumbX));
    thumb.rect[1] = controlRect.top;
    thumb.rect[2] = thumbWidth;
    thumb.rect[3] = controlRect.height;
    thumb.visible = visible && fits;
}

// The comparison comes after the limiting, so dragging on past an end that is already reached asks
// for nothing. Since position stays as it is here, a drag repeats its request until the owner
// accepts it.
void TrackBarControl::requestPosition(std::int32_t value) {
    value = std::clamp(value, minimum, maximum);
    if (value != position && positionCallback) positionCallback(*this, value);
}

void TrackBarControl::requestOffset(std::int32_t base, float offset) {
    // Over a range as long as an int holds, a press near the end or a long drag asks for more than an int
    // holds: limited first, so that it asks for the nearer end instead of wrapping round.
    const double wanted = static_cast<double>(base) + std::trunc(static_cast<double>(offset));
    // A double holds each 32-bit integer exactly, so the limiting is exact: 2147483000 plus 1000
    // becomes 2147483647 when that is the maximum.
    requestPosition(static_cast<std::int32_t>(std::clamp(wanted, double(minimum), double(maximum))));
}

void TrackBarControl::procLeftDown(int x, int y) {
    if (trackLength > 0) {
        const float span = static_cast<float>(static_cast<std::int64_t>(maximum) - minimum);
        // Subtracting half the thumb asks for the value whose thumb would be centred under the
        // pointer. With 0..100, a track of 200 and a half width of 3.6, a press at 103.6 asks for
        // 50.
        requestOffset(minimum, span * (static_cast<float>(x) - thumbHalfWidth) / static_cast<float>(trackLength));
    }
    Window::WindowMouseService* service = dispatcher();
    if (service && service->pressed() == this) {
        // The drag goes on on the thumb, which the owner may just have moved under the pointer.
        service->passPress(&thumb);
        // Runs after the request, so the drag starts from the position the owner has just set. The
        // coordinates change from the bar's to the thumb's: x 50 in a bar at 10 with the thumb at
        // 56 gives 4.
        thumb.procLeftDown(x + controlRect.left - thumb.rect[0], y + controlRect.top - thumb.rect[1]);
    }
}

void TrackBarControl::procPaint() {
    if (!visible || !target || !brushSet || controlRect.width <= 0 || controlRect.height <= 0) return;
    const std::int32_t left = controlRect.left, top = controlRect.top;
    DrawScope scope(*this, left, top, left + controlRect.width, top + controlRect.height, true);
    Media::RenderTargetWindow::BrushSet& set = *brushSet;
    const auto w = static_cast<float>(controlRect.width);
    const auto h = static_cast<float>(controlRect.height);
    fillRect(*set.Background.createResource());
    if (markStart != markEnd) {
        fillRectangle(markStartX, 1.0f, markEndX, h - 1.0f, *set.TrackBarRange.createResource());
        Platform::Draw2d::Brush& mark = *set.ButtonBodyDisable.createResource();
        for (const float x : {markStartX, markEndX}) {
            fillRectangle(x, 0.0f, x + 1.0f, h, mark);
            // The end triangles need a height above 8 pixels, since the inset is an eighth of it.
            if (inset > 1.0f) {
                const Platform::Draw2d::Point upper[3] = {{x - inset, 0.0f}, {x + inset, 0.0f}, {x, inset}};
                const Platform::Draw2d::Point lower[3] = {{x - inset, h}, {x + inset, h}, {x, h - inset}};
                fillPath(upper, mark);
                fillPath(lower, mark);
            }
        }
    }
    const float half = thumbHalfWidth;
    fillRectangle(half, (h - half) / 2.0f, w - half, (h + half) / 2.0f, *set.ButtonBodyDisable.createResource());
    if (bandStart != bandEnd) {
        fillRectangle(bandStartX, (h - half) / 2.0f, bandEndX, (h + half) / 2.0f,
                      *set.FrameRangeSelect.createResource());
    }
    if (!thumb.visible) return;
    Platform::Draw2d::Brush* thumbBrush = set.ButtonBody.createResource().get();
    // The order of the tests sets the priority: disabled wins over captured, and captured over
    // hovered.
    if (!thumb.enabled) {
        thumbBrush = set.ButtonBodyDisable.createResource().get();
    } else if (thumb.captured) {
        thumbBrush = set.ButtonBodyPress.createResource().get();
    } else if (thumb.hovered) {
        thumbBrush = set.ButtonBodyHover.createResource().get();
    }
    fillRectangle(thumbX, inset - 1.0f, thumbX + 2.0f * half, h - inset + 1.0f, *thumbBrush);
}

}  // namespace Control
