#pragma once
// Control::ZoomGaugeControl: a small bar of segments that shows and sets the timeline's zoom as a place
// in the fixed list of zoom levels. Segment i stands for the step from level i to level i + 1; the
// segments below the level index are lit. A press or a drag proposes the zoom under the pointer,
// interpolated between two neighbouring levels, the wheel one level; the owner applies a proposal and
// feeds the applied zoom and its level index back. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "edit/FrameZoom.h"
#include "window/WindowControl.h"

namespace Control {

class ZoomGaugeControl : public Window::WindowControlRenderTarget {
public:
    // The zoom levels, ascending.
    static const std::vector<std::int32_t>& levels();

    ZoomGaugeControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height);

    // Proposes the zoom at x (control coordinates).
    void setZoomFromPosition(int x);
    // Calls the change callback (if any) when the proposal differs from the shown zoom; the shown zoom stays.
    void changeZoom(Edit::FrameZoom& proposed);

    void procMouseMove(int x, int y) override;
    void procLeftDown(int x, int y) override;
    void procMouseEnter() override { procPaint(); }
    void procMouseLeave() override { procPaint(); }
    void procCaptureEnd() override { procPaint(); }
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procMouseHover() override;
    void procPaint() override;
    void procMove() override;

    Edit::FrameZoom zoom;
    std::int32_t segmentCount = 0;
    std::int32_t segmentWidth = 1;
    std::int32_t leftMargin = 0;
    std::int32_t levelIndex = 0;
    std::function<void(ZoomGaugeControl&, Edit::FrameZoom&)> changeCallback = [](ZoomGaugeControl&, Edit::FrameZoom&) {
    };
};

}  // namespace Control
