/*
 * Lays out, scrolls, reorders and paints a vertical stack of rows. The bar, the wheel, the
 * right-button drag and a row dragged past an edge end up in setScrollPosition, which limits the
 * position and stores it in the bar's range and in the rows container's offset. The offset reaches
 * the rows through that container's procMove, which the callers run afterwards. After a change of
 * rows layoutItems must come first, since it measures the contentHeight that the scroll limit
 * rests on.
 */
#include "window/control/ListItemControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowMouseService.h"

namespace Control {

namespace {

// Kept above zero, because the layout below takes a width of 0 as the parent's full width.
std::int32_t scrollBarSize() { return Setting::ScrollBarSize > 0 ? Setting::ScrollBarSize : 20; }

// Percentage of the pointer's distance past the list's edge that one drag message scrolls; 50 when
// there is no settings service.
std::int32_t dragAutoScrollRatio() {
    const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    return settings ? settings->dragAutoScrollRatio.value() : 50;
}

}  // namespace

void drawListRowFace(ButtonControl& row, Brush& band, Bitmap* icon,
                     const std::shared_ptr<const Platform::Text::TextFormat>& format, const std::wstring& label,
                     std::int32_t labelWidth) {
    const std::int32_t height = Setting::ListItemHeight;
    const auto width = static_cast<float>(row.fullRect.width);
    row.fillRectangle(0.0f, 0.0f, width, static_cast<float>(height), brushOf(band));
    if (icon)
        row.drawBitmap(*icon->createResource(), 3, 3, height - 3, height - 3, 1.0f,
                       Platform::Draw2d::Interpolation::Linear);
    if (format) {
        const std::shared_ptr<Platform::Text::TextLayout> layout = makeTextLayout(format, label);
        layout->setMaxWidth(static_cast<float>(std::max(labelWidth, 0)));
        layout->setTrimming(true);
        // Centred on the text's whole pixels: a fraction of a pixel of line height does not lift the label.
        const auto textHeight = static_cast<std::int32_t>(std::floor(layout->metrics().height));
        // The label starts one band height from the left with or without an icon, so labels line
        // up. A band of 30 and a text height of 18.6 give 18 whole pixels and a top of 6.
        row.drawTextLayout(*layout, static_cast<float>(height), static_cast<float>((height - textHeight) / 2),
                           brushOf(row.enabled ? row.brushSet->Text : row.brushSet->TextDisable));
    }
    if (row.fullRect.height > height)
        row.fillRectangle(0.0f, static_cast<float>(height), width, static_cast<float>(row.fullRect.height),
                          brushOf(row.brushSet->Grouping));
}

// --- rows ---

void ListItemBase::dragItem(int, int y) {
    if (!dragging || !list || !control) return;
    ListItemControl& owner = *list;
    const std::int32_t listHeight = owner.fullRect.height;
    const std::int32_t r = y - owner.fullRect.top;
    if (r < 0 || r > listHeight) {
        // Negative above the list, positive below it, so the scroll speeds up with the distance:
        // 40 pixels below at a ratio of 50 scrolls forward by 20 per call.
        const std::int32_t overshoot = r < 0 ? r : r - listHeight;
        // Held to an int's range in double: a ratio edited by hand into the settings file may be huge,
        // and the list then scrolls to its end instead of wrapping round to the other.
        const double amount = std::round(overshoot * static_cast<double>(dragAutoScrollRatio()) / 100.0);
        owner.setScrollPosition(static_cast<std::int32_t>(
            std::clamp(owner.scrollBar.first + amount, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                       static_cast<double>(std::numeric_limits<std::int32_t>::max()))));
        owner.rowsContainer.procMove();
        owner.procPaint();
    }
    if (!isMovable()) return;
    // Measured after the scroll above, which may have moved the row under the pointer.
    const std::int32_t d = y - control->fullRect.top;
    const std::int32_t i = owner.indexOf(this);
    const auto count = static_cast<std::int32_t>(owner.rows.size());
    if (i < 0 || count == 1) return;
    const std::int32_t height = control->h;
    if (d < 0) {
        if (i == 0) return;
        ListItemBase& previous = *owner.rows[static_cast<std::size_t>(i - 1)];
        const std::int32_t previousHeight = previous.control ? previous.control->h : 0;
        // The limit keeps a swap from undoing itself. A row of 30 below one of 50 has the limit
        // -14: at d = -15 they swap, the row's top rises by 50 and d becomes 35, while swapping
        // back needs more than 44.
        if (d >= std::min((height - previousHeight) / 2, 0) - 4) return;
        swapOrder(previous);
    } else {
        if (i == count - 1) return;
        ListItemBase& next = *owner.rows[static_cast<std::size_t>(i + 1)];
        const std::int32_t nextHeight = next.control ? next.control->h : 0;
        // The mirror case: a row of 30 above one of 50 swaps past min(50, 40) + 4 = 44. At d = 45
        // its top drops by 50 and d becomes -5, short of the -14 for the way back.
        if (d <= std::min(nextHeight, (height + nextHeight) / 2) + 4) return;
        swapOrder(next);
    }
}

// Exchanges the order values, not the places in the vector, so that a later sortItems keeps the
// result. The sort must precede the layout, which stacks in vector order. A fixed neighbour blocks
// the swap.
void ListItemBase::swapOrder(ListItemBase& other) {
    if (!isMovable() || !other.isMovable() || !list) return;
    const std::int32_t mine = getOrder();
    setOrder(other.getOrder());
    other.setOrder(mine);
    list->sortItems();
    list->layoutItems();
    list->procMove();
    list->procPaint();
}

// --- the list ---

ListItemControl::ListItemControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(container, x, y, width, height),
      barContainer(container->owner, &controlRect, &fullRect, order()),
      rowsContainer(container->owner, &controlRect, &fullRect, order()),
      scrollBar(&barContainer, -1, -1, -1, -1) {
    acceptWheel = true;
    acceptRightButton = true;
    // The bar only requests a position; the setRange that answers it does not call back, so this
    // cannot recurse.
    scrollBar.scrollCallback = [this](ScrollBarControl&, int position) { scrollAndRedraw(position); };
    barContainer.procMove();
    rowsContainer.procMove();
}

// Members are destroyed in reverse order of declaration: the bar and the rows go before the
// containers that hold their controls.
ListItemControl::~ListItemControl() = default;

void ListItemControl::scrollAndRedraw(std::int32_t position) {
    setScrollPosition(position);
    rowsContainer.procMove();
    procPaint();
}

void ListItemControl::layoutItems() {
    std::int32_t top = 0;
    // A negative width is taken off the parent's width, and 0 is the whole of it.
    const std::int32_t width = barShown_ ? -scrollBarSize() : 0;
    for (const std::unique_ptr<ListItemBase>& row : rows) {
        Window::WindowControl* control = row->control;
        if (!control) continue;
        control->x = 0;
        control->y = top;
        control->w = width;
        control->updateLayout();
        // Rows of 30 and 50 get the tops 0 and 30 and a contentHeight of 80; a row without a
        // control takes no space.
        top += control->h;
    }
    contentHeight = top;
}

void ListItemControl::setScrollPosition(std::int32_t y) {
    const std::int32_t listHeight = fullRect.height;
    const std::int32_t maxScroll = std::max(contentHeight - listHeight, 0);
    // With 500 of content in a list of 200, a request for 400 becomes 300 and the bar shows 300 to
    // 500. Content that fits always gives 0.
    const std::int32_t position = std::clamp(y, 0, maxScroll);
    scrollBar.minimum = 0;
    scrollBar.maximum = contentHeight;
    scrollBar.setRange(scrollBar.first, scrollBar.last);
    scrollBar.setRange(position, position + listHeight);
    rowsContainer.offsetY = position;
    if (contentHeight <= listHeight) {
        if (!barShown_) return;
        // Changed before layoutItems runs, because the row width there depends on this flag.
        barShown_ = false;
        scrollBar.x = scrollBar.y = scrollBar.w = scrollBar.h = -1;
        scrollBar.updateLayout();
        scrollBar.procMove();
        layoutItems();
    } else {
        if (barShown_) return;
        barShown_ = true;
        const std::int32_t size = scrollBarSize();
        scrollBar.x = -size, scrollBar.y = 0, scrollBar.w = size, scrollBar.h = 0;
        scrollBar.updateLayout();
        // The arrows and the thumb follow the new size at once, not only at the next layout of the list.
        scrollBar.procMove();
        // Twice the content of rows a billion pixels tall (a row height edited by hand into the style) is
        // past an int: the step is held to the largest one instead of turning negative and reversing the wheel.
        scrollBar.step =
            rows.empty() ? 1
                         : static_cast<std::int32_t>(std::min<std::int64_t>(
                               2 * static_cast<std::int64_t>(contentHeight) / static_cast<std::int64_t>(rows.size()),
                               std::numeric_limits<std::int32_t>::max()));
        layoutItems();
    }
}

void ListItemControl::sortItems() {
    // Stable: rows of equal order (every row of a list without ordering) keep the order they were added in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const std::unique_ptr<ListItemBase>& a, const std::unique_ptr<ListItemBase>& b) {
                         return a->getOrder() < b->getOrder();
                     });
}

std::int32_t ListItemControl::indexOf(const ListItemBase* row) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].get() == row) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void ListItemControl::procMouseWheel(int x, int y, std::int32_t delta) {
    // The point is moved from the list's coordinates to the bar's. The bar answers through
    // scrollCallback, and when the rows fit, its range leaves no other position to ask for.
    scrollBar.procMouseWheel(x + controlRect.left - scrollBar.controlRect.left,
                             y + controlRect.top - scrollBar.controlRect.top, delta);
}

void ListItemControl::procRightDown(int x, int y) {
    if (Window::WindowMouseService* service = dispatcher()) {
        service->beginCapture(x, y, &Window::CursorResource::sizeAll);
    }
    // Stays fixed during the drag, as the base for the total distance moved.
    dragStartScroll = scrollBar.first;
}

// With a start of 100, a pointer 30 pixels up (dy = -30) scrolls to 130.
void ListItemControl::procMouseDrag(int, int dy) {
    // The content follows the pointer.
    setScrollPosition(dragStartScroll - dy);
    rowsContainer.procMove();
    procPaint();
}

void ListItemControl::procMove() {
    // Applies the limit again for the current height, before the containers pass positions on: at
    // 300 of 500, a list that grows from 200 to 300 falls back to 200.
    setScrollPosition(scrollBar.first);
    barContainer.procMove();
    rowsContainer.procMove();
}

void ListItemControl::procPaint() {
    if (!visible || !target || !brushSet || controlRect.width <= 0 || controlRect.height <= 0) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    const std::int32_t listHeight = fullRect.height;
    // Only the strip below the last row is filled here; the rows paint their own areas.
    if (contentHeight < listHeight) {
        // The scope's origin is the clipped top-left; the rows start at the full rectangle's top.
        const float top = static_cast<float>(fullRect.top - controlRect.top + contentHeight);
        fillRectangle(0.0f, top, static_cast<float>(controlRect.width), static_cast<float>(controlRect.height),
                      *brushSet->Background.createResource());
    }
    // Loops over a copy, so a paint that changes the container's children does not invalidate the
    // iteration.
    for (Window::WindowControl* child : std::vector<Window::WindowControl*>(barContainer.children)) child->procPaint();
    for (Window::WindowControl* child : std::vector<Window::WindowControl*>(rowsContainer.children)) child->procPaint();
}

}  // namespace Control
