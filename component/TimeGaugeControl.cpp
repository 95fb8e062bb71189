/*
 * Paints a time ruler for the scene's frames and passes the pointer's input on to the lane. Every
 * horizontal position comes from one LaneScale built from the scene at each paint, so ticks, range
 * band and cursor agree on where a frame lies. tickStep picks the tick spacing and formatTime
 * words the labels. Presses go through passToLane, which hands over the press and shifts the
 * coordinates before the lane's own handler runs. While lane is null, presses and wheel turns do
 * nothing. Clearing the frame range changes the scene, repaints the ruler and then tells the event
 * listeners.
 */
#include "component/TimeGaugeControl.h"

#include <algorithm>
#include <cmath>

#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/LaneScale.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "system/EventService.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

constexpr std::size_t kTimeGaugeFormat = 5;

}  // namespace

TimeGaugeControl::TimeGaugeControl(EditComponent* owner, Window::WindowControlParent* parent, std::int32_t x,
                                   std::int32_t y, std::int32_t width, std::int32_t height)
    : Window::WindowControlRenderTarget(parent, x, y, width, height), owner(owner) {
    acceptContextMenu = true;
    acceptRightButton = true;
    acceptWheel = true;
}

// Seconds are scale * frame / rate: at rate 30000 and scale 1001, frame 30000 lies at 1001
// seconds. The product is formed in double, so it cannot overflow an integer, and a rate of zero
// or less gives the text for 0 seconds.
std::wstring TimeGaugeControl::formatTime(std::int64_t frame, std::int32_t rate, std::int32_t scale) {
    // The program's time text, which keeps a frame's exact hundredth (69 frames at 30 fps are 2.30 s,
    // though the quotient lies a hair below it). At the slowest rates the hours run to many digits: the
    // label keeps them all, with its hundredths.
    return System::formatTimeCentiseconds(
        rate > 0 ? static_cast<double>(scale) * static_cast<double>(frame) / rate : 0.0, System::kFormatStringLimit);
}

std::int32_t TimeGaugeControl::tickStep(std::int32_t zoom, std::int32_t minimumPixels) {
    // The floor of one frame matters to procPaint: a step of 0 would never advance its loop and
    // would make the major spacing a zero divisor.
    return std::max<std::int32_t>(static_cast<std::int32_t>(LaneScale(0, zoom).framesIn(minimumPixels)), 1);
}

// x and y change only when the result is true. With the ruler's top at 50 and the lane's at 80, a
// press at y 5 becomes 5 + 50 - 80 = -25, a point above the lane's top.
bool TimeGaugeControl::passToLane(int& x, int& y) {
    Window::WindowMouseService* service = dispatcher();
    if (!lane || !service || service->pressed() != this) return false;
    service->passPress(lane);
    x += controlRect.left - lane->controlRect.left;
    y += controlRect.top - lane->controlRect.top;
    return true;
}

void TimeGaugeControl::procLeftDown(int x, int y) {
    if (passToLane(x, y)) lane->procLeftDown(x, y);
}

void TimeGaugeControl::procRightDown(int x, int y) {
    if (passToLane(x, y)) lane->procRightDown(x, y);
}

void TimeGaugeControl::procMouseWheel(int x, int y, std::int32_t delta) {
    if (!lane) return;
    // A wheel turn has no press to hand over, so just the coordinates are shifted.
    lane->procMouseWheel(x + controlRect.left - lane->controlRect.left, y + controlRect.top - lane->controlRect.top,
                         delta);
}

void TimeGaugeControl::procContextMenu(int, int) {
    Window::PopupMenu menu;
    const Window::BaseMenu::Item clear = menu.insertItem(L"フレーム範囲選択を解除", [this] {
        // The scene is asked for again when the command runs, not kept from the moment the menu
        // opened.
        Edit::Scene* scene = owner->scene();
        if (!scene || (scene->selectFrameStart == -1 && scene->selectFrameEnd == -1)) return;
        scene->selectFrameStart = -1;
        scene->selectFrameEnd = -1;
        procPaint();
        if (Event::EventService* events = System::Singleton<Event::EventService>::instance())
            events->callListeners(events->changeSelectFrameHandlers, -1, -1);
    });
    const Edit::Scene* scene = owner->scene();
    Window::BaseMenu::enableItem(clear, scene && scene->selectFrameStart >= 0 && scene->selectFrameEnd >= 0);
    menu.insertSeparator();
    owner->fillWindowMenu(menu);
    menu.show();
}

void TimeGaugeControl::procPaint() {
    const Edit::Scene* scene = owner->scene();
    const std::int32_t w = controlRect.width, h = controlRect.height;
    if (!visible || !target || !brushSet || !scene || w <= 0 || h <= 0) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + w, controlRect.top + h, true);
    // The ruler starts where the lane starts: frame x is counted from the ruler's own left edge.
    const LaneScale scale = LaneScale::of(*scene);
    const std::int32_t left = scale.leftFrame;
    const std::int32_t majorTop = static_cast<std::int32_t>(h * 0.5);
    const std::int32_t minorTop = static_cast<std::int32_t>(h * 0.75);
    const float lineHeight = textFormats ? (*textFormats)[kTimeGaugeFormat].getHeight() : 0.0f;
    // With h 40 and a line height of 14 the label starts at 20 - 14 + 1 = 7, so it ends about
    // where the major ticks begin.
    const std::int32_t labelTop = static_cast<std::int32_t>(std::lround(h * 0.5 - lineHeight)) + 1;

    fillRect(Control::brushOf(brushSet->Background));
    if (scene->selectFrameStart >= 0 && scene->selectFrameEnd >= 0) {
        fillRectangle(0.0f, static_cast<float>(majorTop + 1), static_cast<float>(w), static_cast<float>(h),
                      Control::brushOf(brushSet->FrameRangeOutside));
        // The ends are held to just beyond the ruler: a range far past its edges fills the same pixels, and
        // coordinates of billions of pixels are more than the rasteriser can place.
        const auto bandX = [&](std::int64_t frame) {
            return static_cast<float>(std::clamp(scale.xOfFrame(frame), -1, w + 1));
        };
        // The end frame belongs to the range, so the band runs to the start of the frame after it:
        // a range from 10 to 10 covers one frame. Widening to 64 bits first keeps the + 1 from
        // overflowing.
        fillRectangle(bandX(scene->selectFrameStart), static_cast<float>(majorTop + 1),
                      bandX(std::int64_t{scene->selectFrameEnd} + 1), static_cast<float>(h),
                      Control::brushOf(brushSet->FrameRangeSelect));
    }

    const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    const float dpiScale = settings ? settings->system.dpiScale : 1.0f;
    const std::int32_t step = tickStep(scale.zoom, static_cast<std::int32_t>(std::lround(10.0f * dpiScale)));
    const std::int64_t major = std::int64_t{step} * 10;
    std::shared_ptr<const Platform::Text::TextFormat> format;
    if (textFormats) format = (*textFormats)[kTimeGaugeFormat].get();
    const auto& border = Control::brushOf(brushSet->Border);
    // Counted in 64 bits: near the end of the frame type the tick after the right edge lies beyond it.
    for (std::int64_t f = left - left % major; scale.xOfFrame(f) < w; f += step) {
        // The loop begins at a major tick, not at the left edge: with left 70 and major 30 it
        // starts at 60. Such a tick has a negative x and gets no line, but its label is still
        // drawn, so the part reaching into the ruler shows.
        const std::int32_t x = scale.xOfFrame(f);
        const bool isMajor = f % major == 0;
        if (isMajor && format) {
            const auto layout = Control::makeTextLayout(format, formatTime(f, scene->videoRate, scene->videoScale));
            drawTextLayout(*layout, static_cast<float>(x), static_cast<float>(labelTop),
                           Control::brushOf(brushSet->Text));
        }
        if (x >= 0) drawLine(x, isMajor ? majorTop : minorTop, x, h, border, 1, nullptr);
    }

    const std::int32_t cursor = scene->getCursorFrame();
    const std::int32_t x0 = scale.xOfFrame(cursor), x1 = scale.xOfFrame(std::int64_t{cursor} + 1);
    if (x1 < 0 || x0 >= w) return;
    // A frame narrower than two pixels leaves no room for a band, so the cursor is a plain line.
    // From two pixels on, displayFrameCursorWide chooses between a line with a low band (0) and a
    // band of full height.
    if (x1 - x0 < 2) {
        drawLine(x0, 0, x0, h, Control::brushOf(brushSet->FrameCursor), 1, nullptr);
    } else if (owner->displayFrameCursorWide == 0) {
        drawLine(x0, 0, x0, h, Control::brushOf(brushSet->FrameCursor), 1, nullptr);
        fillRectangle(static_cast<float>(x0), static_cast<float>(minorTop + 1), static_cast<float>(x1),
                      static_cast<float>(h), Control::brushOf(brushSet->FrameCursorWide));
    } else {
        fillRectangle(static_cast<float>(x0), 0.0f, static_cast<float>(x1), static_cast<float>(h),
                      Control::brushOf(brushSet->FrameCursorWide));
    }
}

}  // namespace Component
