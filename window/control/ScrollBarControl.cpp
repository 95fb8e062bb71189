#include "window/control/ScrollBarControl.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "window/WindowMouseService.h"
#include "window/control/EditControl.h"

namespace Control {

namespace {

// The state brush of a button body or a thumb.
Platform::Draw2d::Brush& stateBrush(Media::RenderTargetWindow::BrushSet& set, const Window::WindowMouse& object) {
    if (!object.enabled) return *set.ButtonBodyDisable.createResource();
    if (object.captured) return *set.ButtonBodyPress.createResource();
    if (object.hovered) return *set.ButtonBodyHover.createResource();
    return *set.ButtonBody.createResource();
}

}  // namespace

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
    const auto span = static_cast<float>(static_cast<std::int64_t>(bar->maximum) - bar->minimum);
    // A range that ends before it begins has nothing to drag over (and no bounds to limit the offset by).
    if (bar->trackLength < 1 || span < 0.0f) return;
    // Worked out in single precision, as the thumb's own geometry is; held to the span, so that a pointer
    // far off the bar asks for an end.
    const auto moved = static_cast<float>(bar->vertical ? dy : dx);
    const float offset = std::clamp(span * moved / static_cast<float>(bar->trackLength), -span, span);
    bar->scrollTo(static_cast<std::int64_t>(bar->dragStartFirst) + static_cast<std::int64_t>(offset));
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
    decrementArrow.clickCallback = [this](ButtonControl&) { scrollTo(static_cast<std::int64_t>(first) - step); };
    incrementArrow.clickCallback = [this](ButtonControl&) { scrollTo(static_cast<std::int64_t>(first) + step); };
}

void ScrollBarControl::setRange(std::int32_t newFirst, std::int32_t newLast) {
    first = std::max(minimum, std::min(newFirst, maximum));
    last = std::max(first, std::min(newLast, maximum));
    const float total = static_cast<float>(static_cast<std::int64_t>(maximum) - minimum + 1);
    if (total > 0.0f) {
        firstFraction = static_cast<float>(static_cast<std::int64_t>(first) - minimum) / total;
        lastFraction = static_cast<float>(static_cast<std::int64_t>(last) - minimum + 1) / total;
    } else {
        firstFraction = 0.0f;
        lastFraction = 1.0f;
    }
    updateThumb();
}

void ScrollBarControl::scrollTo(std::int64_t position) {
    const std::int64_t limit = static_cast<std::int64_t>(maximum) - (static_cast<std::int64_t>(last) - first);
    // The start wins over the end: a range that ends before it begins asks for its start.
    if (position > limit) position = limit;
    if (position < minimum) position = minimum;
    if (position != first) scrollCallback(*this, static_cast<std::int32_t>(position));
}

void ScrollBarControl::scrollToRatio(float ratio) {
    // No number names no place: rounding it would give an arbitrary position far outside the range.
    if (std::isnan(ratio)) return;
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    const std::int64_t visibleSpan = static_cast<std::int64_t>(last) - first;
    if (span <= visibleSpan) return;
    const double wanted =
        static_cast<double>(span + 1) * static_cast<double>(ratio) - static_cast<double>(visibleSpan) * 0.5;
    const double clamped = std::clamp(wanted, 0.0, static_cast<double>(span - visibleSpan));
    const std::int64_t position = minimum + static_cast<std::int64_t>(std::llround(clamped));
    setRange(static_cast<std::int32_t>(position), static_cast<std::int32_t>(position + visibleSpan));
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
    // A relative size of 0 would mean the whole bar: with no room for them the arrows are not there. They
    // are input objects of their own: a bar its owner hides must not leave them to catch the pointer over
    // what lies below.
    decrementArrow.visible = incrementArrow.visible = visible && arrowSize > 0;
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
    scrollTo(static_cast<std::int64_t>(first) + (delta < 1 ? step : -static_cast<std::int64_t>(step)));
}

void ScrollBarControl::procLeftDown(int x, int y) {
    const std::int32_t p = (vertical ? y : x) - arrowSize;
    if (p >= static_cast<std::int32_t>((thumbStart + thumbEnd) * 0.5f)) {
        scrollTo(last);
    } else {
        scrollTo(2 * static_cast<std::int64_t>(first) - last);
    }
}

// --- the bar of a text field ---

EditScrollBarControl::EditScrollBarControl(Window::WindowControlParent* container, EditControl* edit, std::int32_t x,
                                           std::int32_t y, std::int32_t width, std::int32_t)
    : ScrollBarControl(container, x, y, width, 0), edit(edit) {
    edit->scrollBar = this;
    step = 2 * static_cast<std::int32_t>(std::ceil(edit->lineHeight()));
    edit->scrollCallback = [this](EditControl&) { syncWithEdit(); };
    scrollCallback = [this](ScrollBarControl&, int position) {
        this->edit->scrollY = position;
        this->edit->procPaint();
        syncWithEdit();
    };
    syncWithEdit();
}

EditScrollBarControl::~EditScrollBarControl() {
    // The field may outlive its bar: it must not pass its wheel or its scrolling to a bar that is gone.
    if (edit && edit->scrollBar == this) {
        edit->scrollBar = nullptr;
        edit->scrollCallback = nullptr;
    }
}

void EditScrollBarControl::syncWithEdit() {
    const std::int32_t height = edit->fullRect.height;
    const std::int32_t page = std::max(height - 8, 0);
    const std::int32_t lineHeight = static_cast<std::int32_t>(std::ceil(edit->lineHeight()));
    const std::int32_t extent = page == 0 ? 0 : std::min(height / 4, lineHeight) + edit->contentHeight;
    minimum = 0;
    maximum = std::max(extent, 0);
    setRange(first, last);
    setRange(edit->scrollY, edit->scrollY + page);
    procPaint();
}

}  // namespace Control
