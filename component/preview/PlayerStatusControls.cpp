/*
 * Draws the time counter and turns mouse drags and menu choices into player volume and pane zoom
 * or scroll. The counter asks its callback for the time on each paint, and the volume is read from
 * the player when needed, so neither keeps a copy. The zoom button does hold state: a press
 * records the mode and the starting zoom or scroll position, drags are worked out from that
 * record, and the end of capture removes the tip.
 */
#include "component/preview/PlayerStatusControls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "component/preview/PreviewControl.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "system/TextUtil.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

constexpr std::size_t kPreviewTimeFormat = 4;

// Null when there is no format list or the entry is empty; both callers check for it.
std::shared_ptr<const Platform::Text::TextFormat> timeFormat(Resource::TextFormatList* formats) {
    return formats ? (*formats)[kPreviewTimeFormat].get() : nullptr;
}

std::int32_t counterWidth(Resource::TextFormatList* formats) {
    const auto format = timeFormat(formats);
    // Without a font there is nothing to measure, so a fixed width stands in.
    if (!format) return 80;
    return Control::textSize(*Control::makeTextLayout(format, L"00:00:00.00")).width + 2;
}

// Returns the address of a bitmap slot inside the parent's render target, or null when a link on
// the way is missing. The target keeps ownership, so the pointer is good only as long as the
// target lives.
Control::Bitmap* bitmapOf(Window::WindowControlParent* parent,
                          Control::Bitmap Media::RenderTargetWindow::BitmapSet::*member) {
    Media::RenderTargetWindow* target = parent && parent->owner ? parent->owner->controlRenderTarget() : nullptr;
    return target ? &(target->bitmapSet.*member) : nullptr;
}

}  // namespace

// ---- time counter ----

TimeCounterControl::TimeCounterControl(Window::WindowControlParent* parent, std::int32_t x)
    : WindowControlRenderTarget(parent, x, 0, 1, 0) {
    // The base gets a placeholder width of 1; the real one is measured here, once the bases that
    // supply textFormats are built, and updateLayout() then applies it.
    w = counterWidth(textFormats);
    updateLayout();
}

void TimeCounterControl::procPaint() {
    const std::int32_t cw = controlRect.width, ch = controlRect.height;
    if (!visible || !brushSet || !target || cw < 1 || ch < 1) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + cw, controlRect.top + ch, true);
    // Filled before the format check, so a missing font still leaves a cleared background.
    fillRect(Control::brushOf(brushSet->Background));
    const auto format = timeFormat(textFormats);
    if (!format) return;
    const double seconds = valueCallback ? valueCallback() : 0.0;
    const auto layout = Control::makeTextLayout(format, System::formatTimeCentiseconds(seconds));
    const Control::TextSize size = Control::textSize(*layout);
    // Integer halves: a control 80 wide with text 71 wide starts the text at 4.
    drawTextLayout(*layout, static_cast<float>((cw - size.width) / 2), static_cast<float>((ch - size.height) / 2),
                   Control::brushOf(brushSet->Text));
}

// ---- volume ----

VolulmeButtonControl::VolulmeButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                           std::int32_t width)
    : SliderButtonControl(parent, x, y, width, 0,
                          bitmapOf(parent, &Media::RenderTargetWindow::BitmapSet::IconSpeaker)) {
    acceptContextMenu = true;
}

std::int32_t VolulmeButtonControl::getValue() {
    const Render::MoviePlayer* p = moviePlayer;
    return p ? static_cast<std::int32_t>(p->volume) : 100;
}

std::wstring VolulmeButtonControl::getText() { return std::to_wstring(getValue()) + L"%"; }

void VolulmeButtonControl::setValue(std::int32_t start, std::int32_t delta) {
    // Summed wide: a volume far past 100 from a hand-edited settings file must not wrap round to silence.
    const std::int64_t value = std::clamp<std::int64_t>(std::int64_t{start} + delta, 0, 100);
    // After the clamp the value lies in 0 to 100, so narrowing loses nothing. Without a player the
    // change is dropped.
    if (Render::MoviePlayer* p = moviePlayer) p->setVolume(static_cast<std::int32_t>(value));
}

void VolulmeButtonControl::procContextMenu(int, int) {
    Render::MoviePlayer* p = moviePlayer;
    if (!p) return;
    Window::PopupMenu menu;
    for (std::int32_t v = 0; v <= 100; v += 10) {
        // The action holds the raw player pointer, so the player must outlive the menu; v is
        // copied because the loop goes on changing it.
        const Window::BaseMenu::Item item =
            menu.setRadioCheck(menu.insertItem(std::to_wstring(v) + L"%", [p, v] { p->setVolume(v); }));
        // Only an exact ten is marked: at volume 45 no entry is checked.
        Window::BaseMenu::checkItem(item, v == p->volume);
    }
    menu.show();
}

// ---- zoom ----

ZoomButtonControl::ZoomButtonControl(PreviewControl& pane, Window::WindowControlParent* parent, std::int32_t x,
                                     std::int32_t width)
    : BitmapButtonControl(parent, x, 0, width, 0, bitmapOf(parent, &Media::RenderTargetWindow::BitmapSet::IconZoomIn)),
      pane(pane) {
    acceptRightButton = true;
    acceptContextMenu = true;
}

std::wstring ZoomButtonControl::zoomText() const {
    return pane.zoom == 0 ? std::wstring(L"WindowSize") : std::to_wstring(static_cast<std::int32_t>(pane.zoom)) + L"%";
}

void ZoomButtonControl::showZoomTip() {
    int x = controlRect.left, y = controlRect.top + controlRect.height;
    Platform::Ui::clientToScreen(window(), x, y);
    Window::ToolTips::show(x, y, zoomText(), -1);
}

void ZoomButtonControl::procLeftDown(int x, int y) {
    if (Window::WindowMouseService* mouse = dispatcher()) mouse->beginCapture(x, y, &Window::CursorResource::upDown);
    procPaint();
    zoomMode = true;
    // Can be 0, the fit setting, so the drag passes the pane's fit zoom along with it.
    startZoom = pane.zoom;
    showZoomTip();
}

void ZoomButtonControl::procRightDown(int x, int y) {
    if (Window::WindowMouseService* mouse = dispatcher()) mouse->beginCapture(x, y, &Window::CursorResource::sizeAll);
    procPaint();
    zoomMode = false;
    startX = pane.scrollX();
    startY = pane.scrollY();
}

void ZoomButtonControl::procMouseDrag(int dx, int dy) {
    if (!zoomMode) {
        // Subtracting makes the picture follow the pointer: from scroll 200, a drag of 30 to the
        // right gives 170.
        pane.setScrollPosition(startX - dx, startY - dy);
        return;
    }
    // Worked out from the zoom at the press, not the current one, so rounding does not build up
    // over a long drag.
    pane.setZoom(dragPreviewZoom(startZoom, pane.getFitZoom(), dy));
    showZoomTip();
}

// Ends both kinds of drag; after a pan the hide call simply has no zoom tip from this press to
// remove.
void ZoomButtonControl::procCaptureEnd() {
    Window::ToolTips::hide();
    procPaint();
}

void ZoomButtonControl::procContextMenu(int, int) {
    Window::PopupMenu menu;
    showZoomMenu(pane, menu);
    menu.show();
}

}  // namespace Component
