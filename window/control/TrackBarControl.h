#pragma once
// Control::TrackBarControl: a horizontal seek bar: a track with a thumb for the current position, a
// marked range with end marks and a highlighted band on the track. It does not move its own thumb: a
// press or a drag asks the owner for a position through positionCallback, and the owner sets the
// position it accepts (setPosition). The thumb is an input object of its own above the bar; a press on
// the track hands the gesture to it, so that the drag continues on the thumb. Main thread only.

#include <cstdint>
#include <functional>

#include "window/WindowControl.h"

namespace Control {

class TrackBarControl : public Window::WindowControlRenderTarget {
public:
    class BarMouse : public Window::WindowMouse {
    public:
        explicit BarMouse(TrackBarControl* bar);
        void procLeftDown(int x, int y) override;
        void procMouseDrag(int dx, int dy) override;
        void procMouseEnter() override;
        void procMouseLeave() override;
        void procCaptureEnd() override;

        std::int32_t rect[4] = {0, 0, 0, 0};
        TrackBarControl* bar;
    };

    TrackBarControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);
    ~TrackBarControl() override;

    // The range becomes [min(0, n), max(0, n)]; the position and both ranges are limited to it.
    void setMaximum(std::int32_t n);
    // The marked range: start limited to the range, end to [start, maximum].
    void setSelectRange(std::int32_t start, std::int32_t end);
    // The band on the track, limited the same way.
    void setSelectionRange(std::int32_t start, std::int32_t end);
    // The position the owner accepts, limited to the range; lays out and repaints.
    void setPosition(std::int32_t value);
    // The thumb and range geometry from the control's size and the fractions.
    void updateBarLayout();
    // Asks the owner for a position (limited to the range) unless it is the current one.
    void requestPosition(std::int32_t value);

    void procLeftDown(int x, int y) override;
    void procPaint() override;
    void procMove() override { updateBarLayout(); }

    std::int32_t minimum = 0, maximum = 0, position = 0;
    std::int32_t markStart = 0, markEnd = 0;
    std::int32_t bandStart = 0, bandEnd = 0;
    std::int32_t trackLength = 0;
    float thumbHalfWidth = 0.0f;
    float inset = 0.0f;
    float positionFraction = 0.0f;
    float thumbX = 0.0f;
    std::int32_t dragStartPosition = 0;
    float markStartFraction = 0.0f, markEndFraction = 0.0f, markStartX = 0.0f, markEndX = 0.0f;
    float bandStartFraction = 0.0f, bandEndFraction = 0.0f, bandStartX = 0.0f, bandEndX = 0.0f;
    std::function<void(TrackBarControl&, std::int32_t)> positionCallback = [](TrackBarControl&, std::int32_t) {};
    BarMouse thumb;

private:
    float fractionOf(std::int32_t value) const;
    // Requests base plus the offset truncated toward zero; beyond the range it is the nearer end.
    void requestOffset(std::int32_t base, float offset);
    void limitRange(std::int32_t& start, std::int32_t& end) const;
    void updateFractions();
};

}  // namespace Control
