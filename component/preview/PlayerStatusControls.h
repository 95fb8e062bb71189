#pragma once
// The small controls of the preview windows' player bars:
//
// - Component::TimeCounterControl: the time in hours, minutes, seconds and hundredths, centred in the
//   PreviewTime font; its width fits the text "00:00:00.00";
// - Component::VolulmeButtonControl: the player's volume, dragged up and down (two pixels a percent) or
//   chosen from a menu of tens;
// - Component::ZoomButtonControl: the pane's zoom, dragged up and down (each two pixels 1 % more or less,
//   compounding) with the left button, or the pane panned with the right button.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "component/SliderButtonControl.h"
#include "media/resource/ResourceService.h"
#include "render/RenderService.h"
#include "window/WindowControl.h"
#include "window/control/ButtonControl.h"

namespace Component {

class PreviewControl;

class TimeCounterControl : public Window::WindowControlRenderTarget, public Resource::FontResource {
public:
    // At x, full height, as wide as its longest text.
    TimeCounterControl(Window::WindowControlParent* parent, std::int32_t x);

    void procPaint() override;

    // Seconds; without it the counter shows 0.
    std::function<double()> valueCallback;
};

class VolulmeButtonControl : public SliderButtonControl, public Render::MoviePlayerInstance {
public:
    VolulmeButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width);

    std::int32_t getValue() override;
    std::wstring getText() override;
    void setValue(std::int32_t start, std::int32_t delta) override;
    void procContextMenu(int x, int y) override;
};

class ZoomButtonControl : public Control::BitmapButtonControl {
public:
    ZoomButtonControl(PreviewControl& pane, Window::WindowControlParent* parent, std::int32_t x, std::int32_t width);

    void procLeftDown(int x, int y) override;
    void procRightDown(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;
    void procCaptureEnd() override;
    void procContextMenu(int x, int y) override;

    // "WindowSize" at fit, else the percent.
    std::wstring zoomText() const;

    PreviewControl& pane;
    bool zoomMode = true;
    std::int32_t startZoom = 0;
    std::int32_t startX = 0, startY = 0;

private:
    void showZoomTip();
};

}  // namespace Component
