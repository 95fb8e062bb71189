#pragma once
// Control::ListItemControl: a vertical list of rows that scrolls with a scroll bar shown only while the
// rows are taller than the list, with the wheel and with a right-button drag, and whose rows can be
// reordered by dragging. Control::ListItemBase is the row side: a row class derives from a control class
// (made in the list's rows container) and from ListItemBase, and the list owns it through this base.
//
// The owner adds rows by making their controls in rowsContainer and appending them to rows, then calls
// layoutItems and setScrollPosition. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "window/WindowControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/ScrollBarControl.h"

namespace Control {

class ListItemControl;

// The face of a list row that is a button, inside the row's open draw scope: the top band (ListItemHeight
// high) in the band brush, the icon in the band's left square (none without one), the label after it
// trimmed to labelWidth and centred in the band by its height rounded down, and the "Grouping" colour
// below the band when the row is taller.
void drawListRowFace(ButtonControl& row, Brush& band, Bitmap* icon,
                     const std::shared_ptr<const Platform::Text::TextFormat>& format, const std::wstring& label,
                     std::int32_t labelWidth);

class ListItemBase {
public:
    virtual ~ListItemBase() = default;
    virtual std::int32_t getOrder() const { return 0; }
    virtual void setOrder(std::int32_t /*order*/) {}
    virtual bool isMovable() const { return false; }

    // From the row's drag, with the pointer in client coordinates of the window (a movable row takes the
    // capture with its drag origin at the window's corner): scrolls the list while the pointer is above
    // or below it, and swaps a movable row with its neighbour once the pointer is well past it.
    void dragItem(int x, int y);
    // Exchanges the orders of two movable rows and lays the list out again in the new order.
    void swapOrder(ListItemBase& other);

    ListItemControl* list = nullptr;
    Window::WindowControl* control = nullptr;
    bool dragging = false;
};

class ListItemControl : public Window::WindowControlRenderTarget {
public:
    ListItemControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height);
    ~ListItemControl() override;

    // Stacks the rows from the top in vector order at their own heights, as wide as the list less the
    // scroll bar when it is shown.
    void layoutItems();
    // Scrolls to y (limited to the content), shows the bar's range, and shows or hides the bar as the
    // rows need it (laying the rows out again when it changes).
    void setScrollPosition(std::int32_t y);
    // Orders the rows by getOrder; rows of equal order keep their places.
    void sortItems();
    // The row's index in rows, or -1.
    std::int32_t indexOf(const ListItemBase* row) const;
    bool isScrollBarShown() const { return barShown_; }

    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procRightDown(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;
    void procMove() override;
    void procPaint() override;

    std::int32_t contentHeight = 0;
    std::int32_t dragStartScroll = 0;
    Window::WindowControlParent barContainer;
    Window::WindowControlParent rowsContainer;
    std::vector<std::unique_ptr<ListItemBase>> rows;
    ScrollBarControl scrollBar;

private:
    // The scroll bar's request: scroll there and show it.
    void scrollAndRedraw(std::int32_t position);

    bool barShown_ = false;
};

}  // namespace Control
