// The row list: the scroll bar that appears only while the rows overflow, scrolling by wheel, bar and
// right-button drag, row reordering by drag with its thresholds and auto-scroll, and what it draws.

#include <limits>
#include <memory>

#include "ControlTestHost.h"
#include "window/control/ListItemControl.h"
#include "window/control/RectControl.h"

namespace {

using Control::ListItemControl;

// A row as the panels make them: a control in the rows container that starts a drag on its press, with
// the drag origin at the window's corner.
class Row : public Control::RectControl, public Control::ListItemBase {
public:
    Row(ListItemControl& owner, int height, int order, bool movable)
        : RectControl(&owner.rowsContainer, 0, 0, 0, height), order_(order), movable_(movable) {
        list = &owner;
        control = this;
    }
    std::int32_t getOrder() const override { return order_; }
    void setOrder(std::int32_t order) override { order_ = order; }
    bool isMovable() const override { return movable_; }
    void procLeftDown(int, int) override {
        dragging = true;
        dispatcher()->beginCapture(-controlRect.left, -controlRect.top, &Window::CursorResource::arrow);
    }
    void procMouseDrag(int x, int y) override { dragItem(x, y); }
    void procCaptureEnd() override { dragging = false; }

private:
    std::int32_t order_;
    bool movable_;
};

class ListItemControlTest : public ControlTest::Host {
protected:
    // The list at (10, 10), 200 x 200.
    ListItemControl& makeList() {
        list.emplace(&container, 10, 10, 200, 200);
        list->procMove();
        return *list;
    }
    // Rows of 20 pixels with orders 0, 1, ..., alternating two fills; the first is fixed in place.
    std::vector<Row*> addRows(int count) {
        std::vector<Row*> made;
        for (int i = 0; i < count; ++i) {
            auto row = std::make_unique<Row>(*list, 20, i, i > 0);
            auto& set = target.brushSet;
            row->fillBrush = (i % 2 ? set.ButtonBodyHover : set.ButtonBody).createResource().get();
            made.push_back(row.get());
            list->rows.push_back(std::move(row));
        }
        list->layoutItems();
        list->setScrollPosition(0);
        return made;
    }
    void TearDown() override {
        list.reset();
        Host::TearDown();
    }

    std::optional<ListItemControl> list;
};

TEST_F(ListItemControlTest, ScrollBarAppearsWhileRowsOverflowAndTheRowsMakeRoomForIt) {
    ListItemControl& l = makeList();
    std::vector<Row*> rows = addRows(15);  // 300 pixels in a list of 200
    EXPECT_TRUE(l.isScrollBarShown());
    EXPECT_EQ(l.contentHeight, 300);
    EXPECT_EQ(l.scrollBar.controlRect, (Window::ControlRect{190, 10, 20, 200}));
    EXPECT_EQ(rows[3]->controlRect, (Window::ControlRect{10, 70, 180, 20}));
    EXPECT_EQ(l.scrollBar.step, 600 / 15);
    EXPECT_EQ(l.scrollBar.maximum, 300);
    EXPECT_EQ(l.scrollBar.last, 200);
    l.rows.resize(10);  // exactly fits
    l.layoutItems();
    l.setScrollPosition(0);
    EXPECT_FALSE(l.isScrollBarShown());
    EXPECT_EQ(l.scrollBar.controlRect.width, 0);
    EXPECT_EQ(l.rows[3]->control->controlRect, (Window::ControlRect{10, 70, 200, 20}));
}

TEST_F(ListItemControlTest, WheelBarAndRightDragScrollTheRowsWithinTheContent) {
    ListItemControl& l = makeList();
    std::vector<Row*> rows = addRows(15);
    struct Step {
        const char* what;
        std::function<void(ListItemControlTest&)> input;
        int scroll;
    };
    const Step steps[] = {
        {"wheel toward the user over a row", [](auto& t) { t.wheel(50, 50, -120); }, 40},
        {"again", [](auto& t) { t.wheel(50, 50, -120); }, 80},
        {"the content ends at 100", [](auto& t) { t.wheel(50, 50, -120); }, 100},
        {"wheel away over the bar", [](auto& t) { t.wheel(200, 100, 120); }, 60},
        {"right drag: the content follows the pointer",
         [](auto& t) {
             t.at(Platform::Ui::Message::RButtonDown, 50, 150);
             t.move(50, 170);
         },
         40},
        {"past the start", [](auto& t) { t.move(50, 260); }, 0},
        {"back up, from where the drag began",
         [](auto& t) {
             t.move(50, 140);
             t.at(Platform::Ui::Message::RButtonUp, 50, 140);
         },
         70},
        {"the bar's page press", [](auto& t) { t.click(200, 200); }, 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.input(*this);
        EXPECT_EQ(l.scrollBar.first, s.scroll);
        EXPECT_EQ(l.rowsContainer.offsetY, s.scroll);
        EXPECT_EQ(rows[0]->controlRect.top + rows[0]->controlRect.height, std::max(10, 30 - s.scroll));
        EXPECT_EQ(rows[14]->fullRect.top, 10 + 280 - s.scroll);
    }
    // The right-button drag shows the four-way cursor while it lasts.
    at(Platform::Ui::Message::RButtonDown, 50, 150);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::sizeAll);
    at(Platform::Ui::Message::RButtonUp, 50, 150);
    EXPECT_NE(dispatcher->cursor.requestedCursor, &Window::CursorResource::sizeAll);
}

// The list's own bar under the window system's events: its thumb dragged down, back up and past both ends,
// and its arrows, scroll the rows with it.
TEST_F(ListItemControlTest, BarThumbAndArrowsScrollTheRowsBothWays) {
    namespace T = Platform::Ui::Testing;
    using Kind = T::MouseEventKind;
    ListItemControl& l = makeList();
    std::vector<Row*> rows = addRows(15);  // the bar: x 190..210, arrows of 20, a track of 160 for 0..300
    const auto expectScroll = [&](int scroll) {
        EXPECT_EQ(l.scrollBar.first, scroll);
        EXPECT_EQ(l.rowsContainer.offsetY, scroll);
        EXPECT_EQ(rows[14]->fullRect.top, 10 + 280 - scroll);
    };
    T::sendMouseEvent(window, Kind::Move, 200, 60, T::NoButton, 0);
    T::sendMouseEvent(window, Kind::Press, 200, 60, T::LeftButton, 0);
    ASSERT_EQ(dispatcher->pressed(), &l.scrollBar.thumb);
    struct Step {
        int x, y, scroll;
    };
    // 300 × dy / 160 from the press, truncated, within 0..100.
    const Step steps[] = {{200, 100, 75}, {200, 80, 37}, {120, 400, 100}, {200, 0, 0}, {200, 61, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        T::sendMouseEvent(window, Kind::Move, s.x, s.y, T::LeftButton, 0);
        expectScroll(s.scroll);
    }
    T::sendMouseEvent(window, Kind::Release, 200, 61, T::LeftButton, 0);
    EXPECT_EQ(dispatcher->pressed(), nullptr);
    for (const Step& s : {Step{200, 205, 41}, Step{200, 205, 81}, Step{200, 15, 41}}) {
        now += 1000;
        T::sendMouseEvent(window, Kind::Press, s.x, s.y, T::LeftButton, 0);
        T::sendMouseEvent(window, Kind::Release, s.x, s.y, T::LeftButton, 0);
        expectScroll(s.scroll);
    }
}

// No rows at all, from the start or after every row is gone: no bar, nothing to scroll, the background.
TEST_F(ListItemControlTest, EmptyListHasNoBarAndScrollsNowhere) {
    using namespace ControlTest;
    namespace T = Platform::Ui::Testing;
    using Kind = T::MouseEventKind;
    ListItemControl& l = makeList();
    for (const bool hadRows : {false, true}) {
        SCOPED_TRACE(hadRows);
        if (hadRows) {
            addRows(15);
            l.setScrollPosition(60);
            ASSERT_TRUE(l.isScrollBarShown());
            l.rows.clear();
        }
        l.layoutItems();
        l.setScrollPosition(0);
        l.procMove();
        EXPECT_FALSE(l.isScrollBarShown());
        EXPECT_EQ(l.contentHeight, 0);
        EXPECT_EQ(l.scrollBar.controlRect.width, 0);
        now += 1000;
        T::sendWheelEvent(window, 100, 100, -120, 0);
        T::sendMouseEvent(window, Kind::Press, 100, 100, T::RightButton, 0);
        T::sendMouseEvent(window, Kind::Move, 100, 20, T::RightButton, 0);
        T::sendMouseEvent(window, Kind::Release, 100, 20, T::RightButton, 0);
        EXPECT_EQ(l.scrollBar.first, 0);
        EXPECT_EQ(l.rowsContainer.offsetY, 0);
        // The hidden bar's thumb is nowhere: a press in the list's far corner reaches the list.
        now += 1000;
        T::sendMouseEvent(window, Kind::Press, 209, 209, T::LeftButton, 0);
        EXPECT_EQ(dispatcher->pressed(), &l);
        T::sendMouseEvent(window, Kind::Release, 209, 209, T::LeftButton, 0);
        l.procPaint();
        EXPECT_EQ(pixel(15, 15), kBackground);
        EXPECT_EQ(pixel(205, 205), kBackground);
    }
}

TEST_F(ListItemControlTest, WheelOverRowsTallerThanHalfAnIntScrollsForward) {
    namespace T = Platform::Ui::Testing;
    // Rows this tall come from a row height edited by hand into the style: twice their content is past an
    // int, and the wheel toward the user must still scroll on, to the end, not stand still or go back.
    struct Case {
        int rows, height;
    };
    const Case cases[] = {{1, 1'500'000'000}, {2, 800'000'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ListItemControl& l = makeList();
        for (int i = 0; i < c.rows; ++i) {
            l.rows.push_back(std::make_unique<Row>(l, c.height, i, false));
        }
        l.layoutItems();
        l.setScrollPosition(0);
        ASSERT_TRUE(l.isScrollBarShown());
        EXPECT_GT(l.scrollBar.step, 0);
        now += 1000;
        ASSERT_TRUE(T::sendWheelEvent(window, 50, 50, -120, 0));
        EXPECT_EQ(l.scrollBar.first, c.rows * c.height - 200);
        EXPECT_EQ(l.rowsContainer.offsetY, c.rows * c.height - 200);
        now += 1000;
        ASSERT_TRUE(T::sendWheelEvent(window, 50, 50, 120, 0));
        EXPECT_EQ(l.scrollBar.first, 0);
        list.reset();
    }
}

TEST_F(ListItemControlTest, DraggedRowSwapsPastTheThresholdAndFixedRowsStay) {
    ListItemControl& l = makeList();
    std::vector<Row*> rows = addRows(5);  // rows at y 10, 30, 50, 70, 90
    press(50, 55);                        // row 2
    move(50, 74);                         // 24 below its top: not yet
    EXPECT_EQ(l.indexOf(rows[2]), 2);
    move(50, 75);  // past the next row's threshold
    EXPECT_EQ(l.indexOf(rows[2]), 3);
    EXPECT_EQ(rows[2]->controlRect.top, 70);
    EXPECT_EQ(rows[3]->controlRect.top, 50);
    EXPECT_EQ(rows[2]->getOrder(), 3);
    EXPECT_EQ(rows[3]->getOrder(), 2);
    move(50, 66);  // 4 above its new top: stays
    EXPECT_EQ(l.indexOf(rows[2]), 3);
    move(50, 65);
    EXPECT_EQ(l.indexOf(rows[2]), 2);
    move(50, 0);  // up to row 1, then the fixed first row does not give way
    move(51, 0);
    move(52, 0);
    release(52, 0);
    EXPECT_EQ(l.indexOf(rows[2]), 1);
    EXPECT_EQ(l.indexOf(rows[0]), 0);
    EXPECT_FALSE(rows[2]->dragging);
    // The fixed row itself never moves.
    press(50, 15);
    move(50, 150);
    release(50, 150);
    EXPECT_EQ(l.indexOf(rows[0]), 0);
}

// Rows of different heights: the point of a swap depends on both rows' heights, not only the neighbour's.
TEST_F(ListItemControlTest, RowsOfDifferentHeightsSwapWhereBothHeightsPutTheThreshold) {
    namespace T = Platform::Ui::Testing;
    using Kind = T::MouseEventKind;
    struct Case {
        const char* what;
        std::vector<int> heights;  // from the list's top at y 10; the first row is fixed
        int dragged, pressY, stayY, swapY, index;
    };
    const Case cases[] = {
        // below: past min(40, (20 + 40) / 2) + 4 = 34 under its top at 30
        {"short row down past a tall one", {20, 20, 40, 20}, 1, 40, 64, 65, 2},
        // above: past min((20 - 40) / 2, 0) - 4 = -14 over its top at 70
        {"short row up past a tall one", {20, 40, 20, 20}, 2, 80, 56, 55, 1},
        // above: past min((40 - 20) / 2, 0) - 4 = -4 over its top at 50
        {"tall row up past a short one", {20, 20, 40, 20}, 2, 70, 46, 45, 1},
        // below: past min(20, (40 + 20) / 2) + 4 = 24 under its top at 50
        {"tall row down past a short one", {20, 20, 40, 20}, 2, 60, 74, 75, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListItemControl& l = makeList();
        std::vector<Row*> rows;
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            auto row = std::make_unique<Row>(l, c.heights[i], static_cast<int>(i), i > 0);
            rows.push_back(row.get());
            l.rows.push_back(std::move(row));
        }
        l.layoutItems();
        l.setScrollPosition(0);
        Row* dragged = rows[static_cast<std::size_t>(c.dragged)];
        now += 1000;
        T::sendMouseEvent(window, Kind::Move, 50, c.pressY, T::NoButton, 0);
        T::sendMouseEvent(window, Kind::Press, 50, c.pressY, T::LeftButton, 0);
        ASSERT_TRUE(dragged->dragging);
        T::sendMouseEvent(window, Kind::Move, 50, c.stayY, T::LeftButton, 0);
        EXPECT_EQ(l.indexOf(dragged), c.dragged);
        T::sendMouseEvent(window, Kind::Move, 50, c.swapY, T::LeftButton, 0);
        EXPECT_EQ(l.indexOf(dragged), c.index);
        EXPECT_EQ(dragged->getOrder(), c.index);
        T::sendMouseEvent(window, Kind::Release, 50, c.swapY, T::LeftButton, 0);
        // Laid out again in the new order, from the top.
        int top = 10;
        for (const std::unique_ptr<Control::ListItemBase>& row : l.rows) {
            EXPECT_EQ(row->control->fullRect.top, top);
            top += row->control->fullRect.height;
        }
        list.reset();
    }
}

TEST_F(ListItemControlTest, DragAboveOrBelowTheListScrollsByTheRatioOfTheOvershoot) {
    ListItemControl& l = makeList();
    std::vector<Row*> rows = addRows(15);
    l.setScrollPosition(50);
    l.rowsContainer.procMove();
    Row& fixed = *rows[0];  // not movable: only the scrolling acts
    fixed.dragging = true;
    struct Case {
        int y, scroll;
    };
    const Case cases[] = {{-10, 40}, {-10, 30}, {100, 30}, {230, 40}, {210, 40}, {211, 41}, {-11, 30}};
    for (const Case& c : cases) {
        fixed.dragItem(50, c.y);
        EXPECT_EQ(l.scrollBar.first, c.scroll) << c.y;
    }
    fixed.dragging = false;
    fixed.dragItem(50, -100);  // only while dragging
    EXPECT_EQ(l.scrollBar.first, 30);
    // A ratio edited by hand into the settings file, far past what the dialog offers: the list goes to the
    // end the pointer is past instead of wrapping round to the other.
    Setting::SettingService& service = *System::Singleton<Setting::SettingService>::instance();
    service.dragAutoScrollRatio = std::numeric_limits<std::int32_t>::max();
    fixed.dragging = true;
    fixed.dragItem(50, 1000);
    const std::int32_t end = l.scrollBar.first;
    EXPECT_GT(end, 30);
    fixed.dragItem(50, -1000);
    EXPECT_EQ(l.scrollBar.first, 0);
    fixed.dragItem(50, 1000);
    EXPECT_EQ(l.scrollBar.first, end);
    service.dragAutoScrollRatio = 50;
}

// The same through the window system's events: a row held and dragged out above the list and then below it.
TEST_F(ListItemControlTest, RowHeldOutsideTheListScrollsItOnEveryMove) {
    namespace T = Platform::Ui::Testing;
    using Kind = T::MouseEventKind;
    ListItemControl& l = makeList();
    std::vector<Row*> rows = addRows(15);
    l.setScrollPosition(50);
    l.rowsContainer.procMove();
    T::sendMouseEvent(window, Kind::Move, 50, 50, T::NoButton, 0);
    T::sendMouseEvent(window, Kind::Press, 50, 50, T::LeftButton, 0);  // row 4, at y 10 + 80 - 50
    ASSERT_TRUE(rows[4]->dragging);
    struct Step {
        int x, y, scroll;
    };
    // lround(overshoot × 50 / 100): 20 above the top, 20, 21 above, then 21 below the bottom at 210.
    const Step steps[] = {{50, -10, 40}, {51, -10, 30}, {52, -11, 19}, {53, 231, 30}, {54, 150, 30}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        T::sendMouseEvent(window, Kind::Move, s.x, s.y, T::LeftButton, 0);
        EXPECT_EQ(l.scrollBar.first, s.scroll);
        EXPECT_EQ(l.rowsContainer.offsetY, s.scroll);
    }
    T::sendMouseEvent(window, Kind::Release, 54, 150, T::LeftButton, 0);
    EXPECT_FALSE(rows[4]->dragging);
    T::sendMouseEvent(window, Kind::Move, 55, -50, T::NoButton, 0);  // released: no more scrolling
    EXPECT_EQ(l.scrollBar.first, 30);
}

TEST_F(ListItemControlTest, PaintShowsTheVisibleRowsAndTheBackgroundBelowThem) {
    using namespace ControlTest;
    ListItemControl& l = makeList();
    addRows(3);
    l.procPaint();
    EXPECT_EQ(pixel(50, 15), kButtonBody);
    EXPECT_EQ(pixel(50, 35), kButtonHover);
    EXPECT_EQ(pixel(50, 80), kBackground);
    EXPECT_EQ(pixel(205, 15), kButtonBody);  // no bar: the rows take the full width
    addRows(12);
    l.setScrollPosition(20);
    l.rowsContainer.procMove();
    l.procPaint();
    EXPECT_EQ(pixel(50, 15), kButtonHover);  // row 1 at the top now
    EXPECT_EQ(pixel(50, 205), kButtonHover);
    EXPECT_EQ(pixel(191, 12), kBackground);  // the bar's arrow where the rows were
}

// A list laid out again at a new size scrolls back into its content and shows or hides the bar to match.
TEST_F(ListItemControlTest, ResizedListKeepsItsScrollInsideTheContentAndItsBarToTheNeed) {
    ListItemControl& l = makeList();
    std::vector<Row*> rows = addRows(15);  // 300 pixels
    l.setScrollPosition(100);
    l.rowsContainer.procMove();
    ASSERT_EQ(l.scrollBar.first, 100);
    l.h = 250;  // the last 50 pixels of content now show at a scroll of 50
    container.procMove();
    EXPECT_EQ(l.scrollBar.first, 50);
    EXPECT_EQ(l.scrollBar.last, 300);
    EXPECT_EQ(rows[14]->fullRect.top, 10 + 280 - 50);
    EXPECT_TRUE(l.isScrollBarShown());
    l.h = 300;  // everything fits: no bar, full-width rows from the top
    container.procMove();
    EXPECT_FALSE(l.isScrollBarShown());
    EXPECT_EQ(l.scrollBar.first, 0);
    EXPECT_EQ(l.rowsContainer.offsetY, 0);
    EXPECT_EQ(rows[0]->controlRect, (Window::ControlRect{10, 10, 200, 20}));
    EXPECT_EQ(l.scrollBar.controlRect.width, 0);
    l.h = 100;  // too small again: the bar returns at the right edge
    container.procMove();
    EXPECT_TRUE(l.isScrollBarShown());
    EXPECT_EQ(l.scrollBar.controlRect, (Window::ControlRect{190, 10, 20, 100}));
    EXPECT_EQ(rows[0]->controlRect, (Window::ControlRect{10, 10, 180, 20}));
    EXPECT_EQ(l.scrollBar.last, 100);
}

// In a scrolled list the thresholds are measured from where the rows stand on the screen.
TEST_F(ListItemControlTest, RowsOfAScrolledListSwapWhereTheyAreShown) {
    ListItemControl& l = makeList();
    std::vector<Row*> rows = addRows(15);
    l.setScrollPosition(50);
    l.rowsContainer.procMove();
    ASSERT_EQ(rows[5]->controlRect.top, 10 + 100 - 50);  // row 5 shown at y 60
    press(50, 65);
    move(50, 84);  // 24 below its top: not yet
    EXPECT_EQ(l.indexOf(rows[5]), 5);
    move(50, 85);
    EXPECT_EQ(l.indexOf(rows[5]), 6);
    EXPECT_EQ(rows[5]->controlRect.top, 80);
    EXPECT_EQ(l.scrollBar.first, 50);  // inside the list: no scrolling
    move(50, 75);                      // 5 above its new top
    EXPECT_EQ(l.indexOf(rows[5]), 5);
    release(50, 75);
}

}  // namespace
