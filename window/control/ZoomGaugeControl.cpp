/*
 * Paints a row of segments and turns a pointer position or a wheel step into a zoom proposal for
 * changeCallback. After construction nothing here writes zoom or levelIndex: changeZoom compares
 * with the first and procPaint lights segments by the second, so the owner has to update both.
 * procMove computes the segment geometry that hit testing and painting share, and must have run
 * before either gives a useful result.
 */
#include "window/control/ZoomGaugeControl.h"

#include <algorithm>
#include <cmath>

#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Control {

namespace {

const std::vector<std::int32_t> kZoomLevels(Edit::FrameZoom::kLevels.begin(), Edit::FrameZoom::kLevels.end());

}  // namespace

const std::vector<std::int32_t>& ZoomGaugeControl::levels() { return kZoomLevels; }

ZoomGaugeControl::ZoomGaugeControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(container, x, y, width, height) {
    acceptWheel = true;
    zoom.zoom = 10000;
    zoom.setLimit(&Edit::FrameZoom::clampZoom);
}

void ZoomGaugeControl::setZoomFromPosition(int x) {
    const std::vector<std::int32_t>& level = levels();
    const auto n = static_cast<std::int32_t>(level.size()) - 1;
    // The + 1 makes a press on segment i propose a zoom above level i + 1, so that segment i is lit.
    const float t = static_cast<float>(x - leftMargin) / static_cast<float>(segmentWidth) + 1.0f;
    const auto k = static_cast<std::int32_t>(t);
    const float r = t - static_cast<float>(k);
    std::int32_t value = 0;
    // k must stay below n because level i + 1 is read. A press anywhere on the last segment gives
    // k = n and so takes the top level without interpolation.
    if (k >= 0 && k < n) {
        const auto i = static_cast<std::size_t>(k);
        value = static_cast<std::int32_t>(
            std::lround((1.0f - r) * static_cast<float>(level[i]) + r * static_cast<float>(level[i + 1])));
    } else {
        value = level[static_cast<std::size_t>(std::clamp(k, 0, n))];
    }
    Edit::FrameZoom proposed(value);
    proposed.setLimit(&Edit::FrameZoom::clampZoom);
    changeZoom(proposed);
}

void ZoomGaugeControl::changeZoom(Edit::FrameZoom& proposed) {
    if (proposed.zoom != zoom.zoom && changeCallback) changeCallback(*this, proposed);
}

void ZoomGaugeControl::procLeftDown(int x, int) {
    // The press counts as a drag from its start: moves while held keep setting the zoom.
    Window::WindowMouseService* service = dispatcher();
    if (service && service->pressed() == this) service->holdPress();
    setZoomFromPosition(x);
}

void ZoomGaugeControl::procMouseMove(int x, int) {
    // Without the capture from a press, a move is only hovering and must not change the zoom.
    if (captured) setZoomFromPosition(x);
}

void ZoomGaugeControl::procMouseWheel(int, int, std::int32_t delta) {
    // Only the sign of delta counts, so a delta of 240 proposes the same single step as 120.
    Edit::FrameZoom proposed = zoom.getStepZoom(delta < 1 ? -1 : 1);
    changeZoom(proposed);
}

void ZoomGaugeControl::procMouseHover() { Window::ToolTips::showAtCursor(L"レイヤー表示の拡大率を変更", -1); }

void ZoomGaugeControl::procMove() {
    segmentCount = static_cast<std::int32_t>(levels().size()) - 1;
    // The minimum of 1 keeps setZoomFromPosition from dividing by zero. With 20 segments a width
    // of 205 gives segments of 10 and a margin of 2; a width of 15 gives segments of 1 and a
    // margin of -2, so the row overhangs both sides.
    segmentWidth = std::max(controlRect.width / segmentCount, 1);
    leftMargin = (controlRect.width - segmentWidth * segmentCount) / 2;
}

void ZoomGaugeControl::procPaint() {
    if (!visible || !target || !brushSet || controlRect.width <= 0 || controlRect.height <= 0) return;
    const std::int32_t left = controlRect.left, top = controlRect.top;
    DrawScope scope(*this, left, top, left + controlRect.width, top + controlRect.height, true);
    Media::RenderTargetWindow::BrushSet& set = *brushSet;
    fillRect(*set.Background.createResource());
    Platform::Draw2d::Brush& lit = *(hovered ? set.ZoomGaugeHover : set.ZoomGauge).createResource();
    Platform::Draw2d::Brush& off = *(hovered ? set.ZoomGaugeOffHover : set.ZoomGaugeOff).createResource();
    const auto bottom = static_cast<float>(controlRect.height - 2);
    for (std::int32_t i = 0; i < segmentCount; ++i) {
        const std::int32_t x = leftMargin + i * segmentWidth;
        // One pixel less than the segment width leaves a gap between neighbours. A levelIndex of 3
        // lights segments 0, 1 and 2.
        fillRectangle(static_cast<float>(x), 2.0f, static_cast<float>(x + segmentWidth - 1), bottom,
                      i < levelIndex ? lit : off);
    }
}

}  // namespace Control
