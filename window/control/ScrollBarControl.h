#pragma once
// Control::ScrollBarControl: a vertical or horizontal scroll bar with two repeat-click arrows, a track and
// a draggable thumb. It moves nothing by itself: every gesture becomes a request for a new first
// position, sent to scrollCallback; the owner scrolls its content and shows the new visible range with
// setRange. Owners write minimum, maximum and step directly and read first and last.
//
// The thumb is an input object of its own (BarMouse) above the ordinary controls of the window, so that
// a press on it wins over the bar and its drags arrive there. The arrows are the program's repeat-click
// buttons. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "window/IconShape.h"
#include "window/WindowControl.h"
#include "window/control/ButtonControl.h"

namespace Control {

class ScrollBarControl : public Window::WindowControlRenderTarget {
public:
    // The thumb: its rectangle (client coordinates of the window) follows the bar's visible range.
    class BarMouse : public Window::WindowMouse {
    public:
        explicit BarMouse(ScrollBarControl* bar);
        void procLeftDown(int x, int y) override;
        void procMouseDrag(int dx, int dy) override;
        void procMouseEnter() override;
        void procMouseLeave() override;
        void procCaptureEnd() override;

        std::int32_t rect[4] = {0, 0, 0, 0};
        ScrollBarControl* bar;
    };

    ScrollBarControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height);
    ScrollBarControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height);
    ~ScrollBarControl() override;

    // Orientation and arrow icons from the requested size: a height below 1 (the parent's full height)
    // makes a vertical bar, else a width below 1 a horizontal one, else the longer side decides (no icons).
    void initialize(std::int32_t width, std::int32_t height);
    // Shows a visible range, clamped into [minimum, maximum]; no callback, no repaint.
    void setRange(std::int32_t newFirst, std::int32_t newLast);
    // Requests a new first position, limited so that the visible span stays inside the range; calls
    // scrollCallback only when it differs from first. Taken in 64 bits: a step or a page from a range at
    // the ends of the 32-bit numbers (a timeline at the last frame) must not wrap round.
    void scrollTo(std::int64_t position);
    // Shows the visible span centred at a fraction of the range (for owners that jump); no callback.
    void scrollToRatio(float ratio);
    void updateThumb();

    void procMove() override;
    void procPaint() override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procLeftDown(int x, int y) override;

    Media::ComResource<Platform::Draw2d::SolidColorBrush>* backgroundBrush = nullptr;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t step = 1;
    bool vertical = true;
    std::int32_t arrowSize = 0;
    std::int32_t trackLength = 0;
    float firstFraction = 0.0f;
    float lastFraction = 1.0f;
    float thumbStart = 0.0f;
    float thumbEnd = 0.0f;
    std::int32_t dragStartFirst = 0;
    std::function<void(ScrollBarControl&, int)> scrollCallback = [](ScrollBarControl&, int) {};

    Window::WindowControlParent arrows;
    // Unframed and without a background: they show their icon in the state colours on the bar.
    RepeatClickButtonControl decrementArrow;
    RepeatClickButtonControl incrementArrow;
    BarMouse thumb;

private:
    void construct(std::int32_t width, std::int32_t height);
};

class EditControl;

// The vertical bar of a text field: it spans the parent's full height, scrolls the field by two lines a
// step, and follows the field whenever the field scrolls itself (typing, caret moves, drags). While the
// field has the keyboard focus its wheel comes here.
class EditScrollBarControl : public ScrollBarControl {
public:
    EditScrollBarControl(Window::WindowControlParent* container, EditControl* edit, std::int32_t x, std::int32_t y,
                         std::int32_t width, std::int32_t height);
    ~EditScrollBarControl() override;

    // The range from the field's text height, the visible part from its vertical scroll offset; repaints.
    void syncWithEdit();

    EditControl* edit;
};

}  // namespace Control
