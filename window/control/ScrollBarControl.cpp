#include "window/control/ScrollBarControl.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowMouseService.h"

namespace Control {

namespace {

// The desktop's key-repeat timing as the settings service measured it at start-up.
void repeatTiming(std::uint32_t& delay, std::uint32_t& interval) {
    delay = 500;
    interval = 100;
    if (const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
        delay = static_cast<std::uint32_t>(std::max(settings->system.keyRepeatDelay, 1));
        interval = static_cast<std::uint32_t>(std::max(settings->system.keyRepeatInterval, 1));
    }
}

// The state brush of a button body or a thumb.
Platform::Draw2d::Brush& stateBrush(Media::RenderTargetWindow::BrushSet& set, const Window::WindowMouse& object) {
    if (!object.enabled) return *set.ButtonBodyDisable.createResource();
    if (object.captured) return *set.ButtonBodyPress.createResource();
    if (object.hovered) return *set.ButtonBodyHover.createResource();
    return *set.ButtonBody.createResource();
}

}  // namespace

// --- the arrows ---

ScrollBarControl::ArrowButton::ArrowButton(Window::WindowControlParent* container)
    : WindowControlRenderTarget(container, 0, 0, 0, 0) {}

ScrollBarControl::ArrowButton::~ArrowButton() {
    try {
        repeatTimer.clear();
    } catch (const std::exception& e) {
        System::Log::error("Control::ScrollBarControl::ArrowButton::~ArrowButton", "%s", e.what());
    }
}

void ScrollBarControl::ArrowButton::click() {
    if (clickCallback) clickCallback();
}

void ScrollBarControl::ArrowButton::procLeftDown(int, int) {
    Window::WindowMouseService* service = dispatcher();
    if (service && service->pressed() == this) service->holdPress();
    procPaint();
    click();
    std::uint32_t delay = 0, interval = 0;
    repeatTiming(delay, interval);
    repeatTimer.set(delay, [this, interval] {
        click();
        // From the second repeat on, the clicks follow at the interval.
        repeatTimer.set(interval, [this] { click(); });
    });
}

void ScrollBarControl::ArrowButton::procCaptureEnd() {
    repeatTimer.clear();
    procPaint();
}

void ScrollBarControl::ArrowButton::procMouseEnter() { procPaint(); }
void ScrollBarControl::ArrowButton::procMouseLeave() { procPaint(); }

void ScrollBarControl::ArrowButton::procPaint() {
    if (!visible || !target || !brushSet || controlRect.width <= 0 || controlRect.height <= 0) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    if (icon) {
        // The icon box is the full rectangle (origin at the clipped top-left).
        fillPolygon(*icon, static_cast<float>(fullRect.left - controlRect.left),
                    static_cast<float>(fullRect.top - controlRect.top), static_cast<float>(fullRect.width),
                    static_cast<float>(fullRect.height), stateBrush(*brushSet, *this));
    }
}

// --- the thumb ---

ScrollBarControl::BarMouse::BarMouse(ScrollBarControl* bar) : WindowMouse(bar->window(), rect, 300), bar(bar) {}

void ScrollBarControl::BarMouse::procLeftDown(int x, int y) {
    if (Window::WindowMouseService* service = dispatcher()) {
        service->beginCapture(x, y, service->cursor.defaultCursor);
    }
    bar->dragStartFirst = bar->first;
    bar->procPaint();
}

void ScrollBarControl::BarMouse::procMouseDrag(int dx, int dy) {
    if (bar->trackLength < 1) return;
    const float moved = static_cast<float>(bar->vertical ? dy : dx);
    const float span = static_cast<float>(bar->maximum - bar->minimum);
    bar->scrollTo(bar->dragStartFirst + static_cast<std::int32_t>(span * moved / static_cast<float>(bar->trackLength)));
}

void ScrollBarControl::BarMouse::procMouseEnter() { bar->procPaint(); }
void ScrollBarControl::BarMouse::procMouseLeave() { bar->procPaint(); }
void ScrollBarControl::BarMouse::procCaptureEnd() { bar->procPaint(); }

// --- the bar ---

ScrollBarControl::ScrollBarControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(container, x, y, width, height),
      // The arrows lie one above the bar, so that a press near an arrow's edge never reaches the track.
      arrows(container->owner, &controlRect, &fullRect, order()),
      decrementArrow(&arrows),
      incrementArrow(&arrows),
      thumb(this) {
    construct(width, height);
}

ScrollBarControl::ScrollBarControl(Window::WindowControl* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height)
    : WindowControlRenderTarget(parent, x, y, width, height),
      arrows(parent->container->owner, &controlRect, &fullRect, order()),
      decrementArrow(&arrows),
      incrementArrow(&arrows),
      thumb(this) {
    construct(width, height);
}

ScrollBarControl::~ScrollBarControl() = default;

void ScrollBarControl::construct(std::int32_t width, std::int32_t height) {
    if (brushSet) backgroundBrush = &brushSet->Background;
    initialize(width, height);
}

void ScrollBarControl::initialize(std::int32_t width, std::int32_t height) {
    acceptWheel = true;
    if (height < 1) {
        vertical = true;
        decrementArrow.icon = &IconShape::TriangleUp;
        incrementArrow.icon = &IconShape::TriangleDown;
    } else if (width < 1) {
        vertical = false;
        decrementArrow.icon = &IconShape::TriangleLeft;
        incrementArrow.icon = &IconShape::Play;  // the right-pointing triangle
    } else {
        vertical = width < height;
        decrementArrow.icon = nullptr;
        incrementArrow.icon = nullptr;
    }
    decrementArrow.clickCallback = [this] { scrollTo(first - step); };
    incrementArrow.clickCallback = [this] { scrollTo(first + step); };
}

void ScrollBarControl::setRange(std::int32_t newFirst, std::int32_t newLast) {
    first = std::max(minimum, std::min(newFirst, maximum));
    last = std::max(first, std::min(newLast, maximum));
    const float total = static_cast<float>(static_cast<std::int64_t>(maximum) - minimum + 1);
    if (total > 0.0f) {
        firstFraction = static_cast<float>(first - minimum) / total;
        lastFraction = static_cast<float>(last - minimum + 1) / total;
    } else {
        firstFraction = 0.0f;
        lastFraction = 1.0f;
    }
    updateThumb();
}

void ScrollBarControl::scrollTo(std::int32_t position) {
    const std::int32_t limit = maximum - (last - first);
    if (position > limit) {
        position = limit;
    } else if (position < minimum) {
        position = minimum;
    }
    if (position != first) scrollCallback(*this, position);
}

void ScrollBarControl::scrollToRatio(float ratio) {
    const std::int32_t span = maximum - minimum;
    const std::int32_t visibleSpan = last - first;
    if (span <= visibleSpan) return;
    std::int32_t position = minimum + static_cast<std::int32_t>(std::lround(static_cast<float>(span + 1) * ratio -
                                                                            static_cast<float>(visibleSpan) * 0.5f));
    position = std::max(minimum, std::min(position, maximum - visibleSpan));
    setRange(position, position + visibleSpan);
}

void ScrollBarControl::updateThumb() {
    thumbStart = static_cast<float>(trackLength) * firstFraction - 3.0f;
    thumbEnd = static_cast<float>(trackLength) * lastFraction + 3.0f;
    const std::int32_t start = static_cast<std::int32_t>(std::lround(thumbStart));
    const std::int32_t length = static_cast<std::int32_t>(std::lround(thumbEnd - thumbStart)) + 1;
    thumb.visible = visible;
    if (vertical) {
        thumb.rect[0] = controlRect.left;
        thumb.rect[1] = controlRect.top + arrowSize + start;
        thumb.rect[2] = controlRect.width;
        thumb.rect[3] = length;
    } else {
        thumb.rect[0] = controlRect.left + arrowSize + start;
        thumb.rect[1] = controlRect.top;
        thumb.rect[2] = length;
        thumb.rect[3] = controlRect.height;
    }
}

void ScrollBarControl::procMove() {
    const std::int32_t along = vertical ? controlRect.height : controlRect.width;
    const std::int32_t across = vertical ? controlRect.width : controlRect.height;
    arrowSize = across;
    if (across >= along / 2 - 3) arrowSize = std::max(along / 2 - 3, 0);
    trackLength = std::max(along - 2 * arrowSize, 0);
    // A relative size of 0 would mean the whole bar: with no room for them the arrows are not there.
    decrementArrow.visible = incrementArrow.visible = arrowSize > 0;
    if (vertical) {
        decrementArrow.x = 0, decrementArrow.y = 0, decrementArrow.w = 0, decrementArrow.h = arrowSize;
        incrementArrow.x = 0, incrementArrow.y = along - arrowSize, incrementArrow.w = 0, incrementArrow.h = arrowSize;
    } else {
        decrementArrow.x = 0, decrementArrow.y = 0, decrementArrow.w = arrowSize, decrementArrow.h = 0;
        incrementArrow.x = along - arrowSize, incrementArrow.y = 0, incrementArrow.w = arrowSize, incrementArrow.h = 0;
    }
    decrementArrow.updateLayout();
    incrementArrow.updateLayout();
    updateThumb();
    arrows.procMove();
}

void ScrollBarControl::procPaint() {
    if (!visible || !target || !brushSet || controlRect.width <= 0 || controlRect.height <= 0) return;
    const std::int32_t left = controlRect.left, top = controlRect.top;
    const std::int32_t right = left + controlRect.width, bottom = top + controlRect.height;
    DrawScope scope(*this, left, top, right, bottom, true);
    fillRect(*(backgroundBrush ? backgroundBrush : &brushSet->Background)->createResource());
    for (Window::WindowControl* child : std::vector<Window::WindowControl*>(arrows.children)) child->procPaint();
    const float thickness = static_cast<float>(vertical ? controlRect.width : controlRect.height);
    const float inset = std::max(0.2f * thickness, 0.5f);
    Platform::Draw2d::Brush& brush = stateBrush(*brushSet, thumb);
    if (vertical) {
        DrawScope track(*this, left, top + arrowSize, right, bottom - arrowSize, true);
        fillRectangle(inset, thumbStart, thickness - inset, thumbEnd, brush);
    } else {
        DrawScope track(*this, left + arrowSize, top, right - arrowSize, bottom, true);
        fillRectangle(thumbStart, inset, thumbEnd, thickness - inset, brush);
    }
}

void ScrollBarControl::procMouseWheel(int, int, std::int32_t delta) {
    // One step per message whatever the size of delta; a notch away from the user scrolls back.
    scrollTo(delta < 1 ? first + step : first - step);
}

void ScrollBarControl::procLeftDown(int x, int y) {
    const std::int32_t p = (vertical ? y : x) - arrowSize;
    if (p >= static_cast<std::int32_t>((thumbStart + thumbEnd) * 0.5f)) {
        scrollTo(last);
    } else {
        scrollTo(2 * first - last);
    }
}

}  // namespace Control
