// The list view item: on-demand texts, grid lines, header sorting by the collation, hover selection and the
// pointer's cursors, ticks, in-place editing with another item, row dragging, the search row and the context
// menu.

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "window/MenuDisplay.h"
#include "window/dialog/DialogItemListView.h"
#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTestSupport.h"

namespace {

using namespace DialogTest;
using Dialog::DialogItemListViewBase;
using Dialog::DialogTemplate;
namespace Vk = Ui::VirtualKey;

class Row : public DialogItemListViewBase::Item {
public:
    explicit Row(std::vector<std::wstring> cells, bool ticked = false) : cells(std::move(cells)), ticked(ticked) {}
    const wchar_t* getText(std::int32_t column) override { return cells.at(std::size_t(column)).c_str(); }
    void loadEditor(std::int32_t column, Dialog::DialogItem& editor) override {
        static_cast<Dialog::DialogItemText&>(editor).text = cells.at(std::size_t(column));
    }
    void storeEditor(std::int32_t column, Dialog::DialogItem& editor) override {
        cells.at(std::size_t(column)) = static_cast<Dialog::DialogItemText&>(editor).text;
    }
    void setCheck(bool value) override { ticked = value; }
    bool getCheck() override { return ticked; }
    void onEdited(DialogItemListViewBase&) override { ++edits; }

    std::vector<std::wstring> cells;
    bool ticked;
    int edits = 0;
};

using List = Dialog::DialogItemListView<Row>;

// A dialog with one list of the given first-column texts (the second column repeats them with "#").
struct ListDialog {
    ListDialog(std::vector<std::wstring> names, bool drag, bool editor, int height = 200) {
        dialog.title = L"一覧";
        dialog.mode = DialogTemplate::AlwaysOk;
        list = dialog.addItem<List>(height, drag, true);
        list->addColumn(L"名前", 150);
        std::unique_ptr<Dialog::DialogItem> edit;
        if (editor) edit = std::make_unique<Dialog::DialogItemText>(nullptr, L"", true);
        list->addColumn(L"値", 150, std::move(edit));
        for (const std::wstring& name : names) list->addRow(std::make_unique<Row>(std::vector{name, L"#" + name}));
    }
    // The first-column texts in the view's order now.
    std::vector<std::wstring> shown() const {
        std::vector<std::wstring> texts;
        for (int row = 0; row < Ui::listRowCount(list->control); ++row)
            texts.push_back(reinterpret_cast<Row*>(Ui::listRowParam(list->control, row))->cells[0]);
        return texts;
    }
    void click(int row, int column, bool right = false) const {
        const Ui::Rect cell = Ui::listCellRect(list->control, row, column);
        Ui::Testing::clickControl(list->control, cell.x + cell.width / 2, cell.y + cell.height / 2, right);
    }
    Ui::Rect cell(int row, int column) const { return Ui::listCellRect(list->control, row, column); }

    DialogTemplate dialog;
    List* list = nullptr;
};

std::vector<std::wstring> namesOf(const std::vector<Row*>& rows) {
    std::vector<std::wstring> names;
    for (const Row* row : rows) names.push_back(row->cells[0]);
    return names;
}

// The system cursor of the number, as the platform loads it.
Ui::CursorHandle cursor(std::uint32_t id) {
    Ui::CursorHandle handle = 0;
    EXPECT_TRUE(Ui::loadCursor(true, id, handle)) << id;
    return handle;
}

using ListView = Fixture;

TEST_F(ListView, HeaderClicksSortAscendingThenDescendingByTheCollation) {
    ListDialog view({L"item10", L"Item2", L"ｉｔｅｍ3", L"item1"}, false, false);
    std::vector<std::wstring> before, ascending, descending;
    std::wstring header;
    run(view.dialog, [&](Ui::ControlHandle) {
        before = view.shown();
        header = Ui::listColumnText(view.list->control, 1);
        Ui::Testing::clickHeader(view.list->control, 0);
        ascending = view.shown();
        Ui::Testing::clickHeader(view.list->control, 0);
        descending = view.shown();
    });
    EXPECT_EQ(header, L"値");
    EXPECT_EQ(before, (std::vector<std::wstring>{L"item10", L"Item2", L"ｉｔｅｍ3", L"item1"}));
    // Numbers by value; case and full width ignored.
    EXPECT_EQ(ascending, (std::vector<std::wstring>{L"item1", L"Item2", L"ｉｔｅｍ3", L"item10"}));
    EXPECT_EQ(descending, (std::vector<std::wstring>{L"item10", L"ｉｔｅｍ3", L"Item2", L"item1"}));
    // After the dialog the view order stays readable; the rows keep the order of addition.
    EXPECT_EQ(namesOf(view.list->getItemViewList()), descending);
    EXPECT_EQ(namesOf(view.list->getItemList()), before);
}

// Marks count only between texts that are equal otherwise; kana kind never counts (equal texts keep their
// order).
TEST_F(ListView, MarksSortOnlyTextsThatAreEqualOtherwise) {
    using Texts = std::vector<std::wstring>;
    const struct {
        Texts rows;
        Texts ascending;
        Texts descending;
    } cases[] = {
        {{L"café", L"cafe"}, {L"cafe", L"café"}, {L"café", L"cafe"}},
        {{L"が", L"か"}, {L"か", L"が"}, {L"が", L"か"}},
        {{L"ｶﾞ", L"か"}, {L"か", L"ｶﾞ"}, {L"ｶﾞ", L"か"}},
        // The letters decide before the marks do.
        {{L"cafe2", L"café1"}, {L"café1", L"cafe2"}, {L"cafe2", L"café1"}},
        {{L"がき", L"かく"}, {L"がき", L"かく"}, {L"かく", L"がき"}},
        {{L"カ", L"か"}, {L"カ", L"か"}, {L"カ", L"か"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.rows.front());
        ListDialog view(test.rows, false, false);
        Texts ascending, descending;
        run(view.dialog, [&](Ui::ControlHandle) {
            Ui::Testing::clickHeader(view.list->control, 0);
            ascending = view.shown();
            Ui::Testing::clickHeader(view.list->control, 0);
            descending = view.shown();
        });
        EXPECT_EQ(ascending, test.ascending);
        EXPECT_EQ(descending, test.descending);
    }
}

// A column without a width of its own is as wide as the list's view (the columns after it scroll sideways);
// as the last one it fills what the columns before it leave.
TEST_F(ListView, AColumnWithoutAWidthIsAsWideAsTheList) {
    const struct {
        std::uint32_t first;
        std::uint32_t second;
    } cases[] = {{0, 150}, {150, 0}, {0, 0}, {120, 150}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.first << " " << test.second);
        ListDialog view({L"a", L"b"}, false, false);
        view.list->columns[0].width = test.first;
        view.list->columns[1].width = test.second;
        int viewWidth = 0, first = 0, second = 0;
        run(view.dialog, [&](Ui::ControlHandle) {
            viewWidth = Ui::listClientRect(view.list->control).width;
            first = view.cell(0, 0).width;
            second = view.cell(0, 1).width;
        });
        ASSERT_GT(viewWidth, 150);
        EXPECT_EQ(first, test.first ? int(test.first) : viewWidth);
        // The last one fills what the columns before it leave, the whole view where they leave nothing.
        EXPECT_EQ(second, test.second ? int(test.second) : test.first ? viewWidth - int(test.first) : viewWidth);
    }
}

TEST_F(ListView, GridLinesRuleEveryRowHeightAndColumnEnd) {
    ListDialog view({L"a", L"b"}, false, false);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0, rowHeight = 0;
    Ui::Rect list{};
    run(view.dialog, [&](Ui::ControlHandle handle) {
        pixels = Ui::Testing::grabDialog(handle, &width, &height);
        list = Ui::controlRect(view.list->control);
        rowHeight = view.cell(0, 0).height;
    });
    ASSERT_GT(width, 0);
    ASSERT_GT(rowHeight, 0);
    auto at = [&](int x, int y) { return pixels[std::size_t(y * width + x)] & 0xFFFFFFu; };
    // The empty cells' colour: the one met most often inside the list.
    std::map<std::uint32_t, int> counts;
    for (int y = list.y; y < list.y + list.height; ++y)
        for (int x = list.x; x < list.x + list.width; ++x) ++counts[at(x, y)];
    const std::uint32_t blank =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const int left = list.x + 3, right = list.x + list.width - 20;
    // Lines across the whole list, one per row height, below the last row too.
    std::vector<int> across;
    for (int y = list.y; y < list.y + list.height; ++y) {
        bool line = true;
        for (int x = left; x < right && line; ++x) line = at(x, y) != blank;
        if (line) across.push_back(y);
    }
    int longest = 0;
    for (std::size_t i = 0; i < across.size(); ++i) {
        int run = 1;
        for (int y = across[i]; std::find(across.begin(), across.end(), y + rowHeight) != across.end(); y += rowHeight)
            ++run;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 6) << rowHeight;
    // The end of the first column: a line down through the rows and the empty space beneath them.
    int tallest = 0;
    for (int x = left; x < right; ++x) {
        int run = 0;
        for (int y = list.y; y < list.y + list.height; ++y) {
            run = at(x, y) != blank ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
    }
    EXPECT_GE(tallest, 6 * rowHeight);
}

// A cell text with line breaks (a name from a hand-edited file) stays on its row's one line: the rows keep
// the height of rows of plain texts, and the whole text is drawn along the row.
TEST_F(ListView, TextsWithLineBreaksStayOnOneLine) {
    const auto measure = [](const std::wstring& first, int& rowHeight, int& inkWidth) {
        ListDialog view({first, L"b"}, false, false);
        view.list->header = 0;  // the rows start right below the list's frame
        run(view.dialog, [&](Ui::ControlHandle handle) {
            const Ui::Rect cell = view.cell(0, 0);
            rowHeight = cell.height;
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Ui::Testing::grabDialog(handle, &width, &height);
            const Ui::Rect list = Ui::controlRect(view.list->control);
            // The dark pixels of the first row's first cell.
            int left = -1, right = -1;
            for (int y = list.y + 1 + cell.y + 1; y < list.y + 1 + cell.y + cell.height - 1; ++y)
                for (int x = list.x + 1 + cell.x + 1; x < list.x + 1 + cell.x + cell.width - 2; ++x) {
                    const std::uint32_t p = pixels[std::size_t(y * width + x)];
                    if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60) {
                        if (left < 0 || x < left) left = x;
                        right = std::max(right, x);
                    }
                }
            inkWidth = left < 0 ? 0 : right - left;
        });
    };
    int plainHeight = 0, plainInk = 0, brokenHeight = 0, brokenInk = 0, firstLineInk = 0, unused = 0;
    measure(L"one two three", plainHeight, plainInk);
    measure(L"one\ntwo\r\nthree", brokenHeight, brokenInk);
    measure(L"one", unused, firstLineInk);
    ASSERT_GT(plainHeight, 0);
    ASSERT_GT(firstLineInk, 0);
    ASSERT_GT(plainInk, firstLineInk);
    EXPECT_EQ(brokenHeight, plainHeight);
    // Each break shows as one space: the row reads as the plain one.
    EXPECT_EQ(brokenInk, plainInk);
}

TEST_F(ListView, ThePointerSelectsAClickChangesNothingAndTheFocusStaysOff) {
    ListDialog view({L"a", L"b", L"c"}, false, false);
    bool selectedByHover = false, othersClear = false;
    Ui::ControlHandle focusBefore = 0, focusAfter = 0;
    std::vector<std::wstring> afterClick;
    run(view.dialog, [&](Ui::ControlHandle) {
        const Ui::Rect cell = view.cell(1, 0);
        Ui::Testing::moveMouse(view.list->control, cell.x + 2, cell.y + 2, false);
        selectedByHover = Ui::listSelected(view.list->control, 1);
        othersClear = !Ui::listSelected(view.list->control, 0) && !Ui::listSelected(view.list->control, 2);
        focusBefore = Ui::focusedControl();
        view.click(2, 0);
        afterClick = view.shown();
        focusAfter = Ui::focusedControl();
    });
    EXPECT_TRUE(selectedByHover);
    EXPECT_TRUE(othersClear);
    EXPECT_EQ(afterClick, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(focusAfter, focusBefore);
    EXPECT_NE(focusAfter, view.list->control);
}

TEST_F(ListView, AClickTogglesTheTickOnTheWholeRowOnlyWhenTheListIsNeitherDraggableNorEdited) {
    struct Case {
        bool drag;
        bool editor;
        int column;
        bool onBox;
        bool toggles;
    };
    const Case cases[] = {
        {false, false, 1, false, true}, {false, false, 0, true, true},  {true, false, 1, false, false},
        {true, false, 0, true, true},   {false, true, 1, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.drag << test.editor << test.column << test.onBox);
        ListDialog view({L"a", L"b"}, test.drag, test.editor);
        view.list->tickBoxes = 1;
        Row* second = view.list->getItemList()[1];
        bool imageFollows = false;
        run(view.dialog, [&](Ui::ControlHandle) {
            const Ui::Rect cell = Ui::listRowRect(view.list->control, 1);
            if (test.onBox) {
                // The tick box sits at the left end of the first column.
                Ui::Testing::clickControl(view.list->control, 8, cell.y + cell.height / 2);
            } else {
                view.click(1, test.column);
            }
            imageFollows = Ui::listTick(view.list->control, 1) == second->ticked;
        });
        EXPECT_EQ(second->ticked, test.toggles);
        EXPECT_TRUE(imageFollows);
    }
}

// Only the left button ticks, edits and drags; the middle one does none of it.
TEST_F(ListView, TheMiddleButtonNeitherTicksNorEditsNorDrags) {
    const struct {
        bool drag;
        bool editor;
    } cases[] = {{false, false}, {false, true}, {true, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.drag << test.editor);
        ListDialog view({L"a", L"b", L"c"}, test.drag, test.editor);
        view.list->tickBoxes = 1;
        bool editorShown = true;
        std::vector<std::wstring> order;
        run(view.dialog, [&](Ui::ControlHandle) {
            const Ui::Rect from = view.cell(2, 1);
            const Ui::Rect to = view.cell(0, 1);
            // A click on the row's tick box, then a press on the row's cell moved to another row.
            Ui::Testing::middleButtonDrag(view.list->control, 8, from.y + from.height / 2, 8, from.y + from.height / 2);
            Ui::Testing::middleButtonDrag(view.list->control, from.x + 4, from.y + from.height / 2, to.x + 4,
                                          to.y + to.height / 2);
            editorShown = test.editor && Ui::isControlVisible(view.list->columns[1].editor->control);
            order = view.shown();
        });
        for (Row* row : view.list->getItemList()) EXPECT_FALSE(row->ticked) << row->cells[0];
        EXPECT_FALSE(editorShown);
        EXPECT_EQ(order, (std::vector<std::wstring>{L"a", L"b", L"c"}));
        EXPECT_EQ(view.list->dragging, 0);
    }
}

TEST_F(ListView, ACellIsEditedInPlaceAndStoredWhenTheEditEnds) {
    ListDialog view({L"a", L"b"}, false, true);
    Row* first = view.list->getItemList()[0];
    Dialog::DialogItem* editor = view.list->columns[1].editor.get();
    bool shownOnCell = false, focused = false, hiddenAfter = false;
    std::wstring loaded;
    bool openAfterRefusedOk = false;
    const bool ok = run(view.dialog, [&](Ui::ControlHandle handle) {
        EXPECT_FALSE(Ui::isControlVisible(editor->control));
        view.click(0, 1);
        const Ui::Rect cell = view.cell(0, 1);
        const Ui::Rect at = Ui::controlRect(editor->control);
        shownOnCell = Ui::isControlVisible(editor->control) && at.x == cell.x && at.y == cell.y;
        focused = Ui::focusedControl() == editor->control;
        loaded = Ui::controlText(editor->control);
        // A required editor left empty keeps the edit and the dialog open.
        Ui::setControlText(editor->control, L"");
        Ui::Testing::clickControl(view.dialog.okButton);
        openAfterRefusedOk = Ui::isControlVisible(handle);
        Ui::setControlText(editor->control, L"新");
        view.click(1, 0);
        hiddenAfter = !Ui::isControlVisible(editor->control);
        Ui::Testing::clickControl(view.dialog.okButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(shownOnCell);
    EXPECT_TRUE(focused);
    EXPECT_EQ(loaded, L"#a");
    EXPECT_TRUE(openAfterRefusedOk);
    EXPECT_TRUE(hiddenAfter);
    EXPECT_EQ(first->cells[1], L"新");
    EXPECT_EQ(first->edits, 1);
}

// While an editor refuses its value the edit keeps going on its row: a header click does not sort and a
// right click opens no menu whose commands could move rows, so the value lands on the row it was typed for.
TEST_F(ListView, RowsStayInPlaceWhileARefusedEditKeepsGoing) {
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header click" : "right click");
        ListDialog view({L"b", L"a"}, false, true);
        // The command the menu would offer: the row under the pointer to the top.
        view.list->contextMenu.insertItem(L"先頭に移動", [&view] {
            if (view.list->contextRow) view.list->moveItem(view.list->getItemLine(view.list->contextRow), 0);
        });
        int menus = 0;
        Window::PopupMenu::setTracker([&menus](const Window::PopupMenu& menu, Window::MenuPoint) {
            ++menus;
            return menu.model().entries.front().id;
        });
        Row* b = view.list->getItemList()[0];
        Row* a = view.list->getItemList()[1];
        Dialog::DialogItem* editor = view.list->columns[1].editor.get();
        std::vector<std::wstring> during;
        bool stillEditing = false;
        run(view.dialog, [&](Ui::ControlHandle) {
            view.click(1, 1);
            Ui::setControlText(editor->control, L"");
            if (header) {
                Ui::Testing::clickHeader(view.list->control, 0);
            } else {
                view.click(1, 0, true);
            }
            during = view.shown();
            stillEditing = Ui::isControlVisible(editor->control);
            Ui::setControlText(editor->control, L"新");
            view.click(0, 0);
            Ui::Testing::clickControl(view.dialog.okButton);
        });
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(during, (std::vector<std::wstring>{L"b", L"a"}));
        EXPECT_TRUE(stillEditing);
        EXPECT_EQ(menus, 0);
        EXPECT_EQ(a->cells[1], L"新");
        EXPECT_EQ(b->cells[1], L"#b");
        // The click that did not sort leaves the next direction as it was.
        EXPECT_EQ(view.list->columns[0].ascending, 1);
    }
}

// Scrolling either way moves the cell away from under its editor: the edit ends and keeps what was typed.
TEST_F(ListView, ScrollingEitherWayEndsACellEdit) {
    for (const bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "sideways" : "up and down");
        std::vector<std::wstring> names;
        for (int i = 0; i < 30; ++i) names.push_back(std::to_wstring(i));
        ListDialog view(names, false, true, 120);
        view.list->columns[1].width = 900;  // wider than the list: it scrolls sideways too
        Row* first = view.list->getItemList()[0];
        Dialog::DialogItem* editor = view.list->columns[1].editor.get();
        bool editing = false, scrolled = false, hiddenAfter = false;
        run(view.dialog, [&](Ui::ControlHandle) {
            // The cell's left end: its middle lies beyond the list's right edge.
            const Ui::Rect cell = view.cell(0, 1);
            Ui::Testing::clickControl(view.list->control, cell.x + 4, cell.y + cell.height / 2);
            editing = Ui::isControlVisible(editor->control);
            Ui::setControlText(editor->control, L"新");
            const Ui::Rect before = view.cell(0, 1);
            Ui::Testing::wheel(view.list->control, -240, horizontal);
            const Ui::Rect after = view.cell(0, 1);
            scrolled = horizontal ? after.x < before.x : after.y < before.y;
            hiddenAfter = !Ui::isControlVisible(editor->control);
        });
        EXPECT_TRUE(editing);
        EXPECT_TRUE(scrolled);
        EXPECT_TRUE(hiddenAfter);
        EXPECT_EQ(view.list->editRow, -1);
        EXPECT_EQ(first->cells[1], L"新");
    }
}

TEST_F(ListView, DraggingARowUpShiftsTheRowsBetweenDown) {
    ListDialog view({L"0", L"1", L"2", L"3", L"4", L"5"}, true, false);
    std::vector<std::wstring> afterDrag;
    bool draggingDuring = false, draggingAfter = true;
    run(view.dialog, [&](Ui::ControlHandle) {
        const Ui::Rect from = view.cell(5, 0);
        const Ui::Rect to = view.cell(2, 0);
        Ui::Testing::pressMouse(view.list->control, from.x + 2, from.y + 2);
        Ui::Testing::moveMouse(view.list->control, to.x + 2, to.y + 2, true);
        draggingDuring = view.list->dragging == 1 && Ui::Testing::controlShowsCursor(view.list->control, cursor(32652));
        Ui::Testing::releaseMouse(view.list->control, to.x + 2, to.y + 2);
        draggingAfter = view.list->dragging == 1;
        afterDrag = view.shown();
    });
    EXPECT_TRUE(draggingDuring);
    EXPECT_FALSE(draggingAfter);
    EXPECT_EQ(afterDrag, (std::vector<std::wstring>{L"0", L"1", L"5", L"2", L"3", L"4"}));
    EXPECT_EQ(namesOf(view.list->getItemViewList()), afterDrag);
    EXPECT_EQ(namesOf(view.list->getItemList()), (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4", L"5"}));
}

// moveItem keeps to the rows it has; a row index or an object the list does not hold is reported.
TEST_F(ListView, MovesKeepToTheRowsAndMissingRowsAreReported) {
    ListDialog view({L"0", L"1", L"2", L"3"}, true, false);
    std::vector<std::vector<std::wstring>> orders;
    std::vector<std::string> errors;
    Row stranger({L"x", L"y"});
    run(view.dialog, [&](Ui::ControlHandle) {
        const auto record = [&](auto call) {
            try {
                call();
                errors.push_back("");
            } catch (const std::runtime_error& error) {
                errors.push_back(error.what());
            }
        };
        view.list->moveItem(-1, 2);
        view.list->moveItem(1, -1);
        orders.push_back(view.shown());
        view.list->moveItem(1, 99);  // to the last row
        orders.push_back(view.shown());
        view.list->moveItem(99, 0);  // the last row to the first
        orders.push_back(view.shown());
        record([&] { view.list->getItem(4); });
        record([&] { view.list->getItem(-1); });
        record([&] { view.list->getItemLine(&stranger); });
        record([&] { EXPECT_EQ(view.list->getItemLine(view.list->getItem(3)), 3); });
    });
    EXPECT_EQ(orders, (std::vector<std::vector<std::wstring>>{
                          {L"0", L"1", L"2", L"3"}, {L"0", L"2", L"3", L"1"}, {L"1", L"0", L"2", L"3"}}));
    const std::string getItem = "ListView_GetItem failed.\n\n[Place]\nDialog::DialogItemListViewBase::getItem()";
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  getItem, getItem,
                  "ListView_FindItem not found.\n\n[Place]\nDialog::DialogItemListViewBase::getItemLine()", ""}));
}

// A menu opened while a row is held takes the mouse, as any menu does: the drag ends there, so the row
// neither follows the pointer once the menu has gone nor reaches for a row that the menu's command replaced.
TEST_F(ListView, AMenuOpenedDuringADragEndsTheDrag) {
    Window::installPopupMenuDisplay();
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "the command shows the rows again" : "the command leaves the rows");
        ListDialog view({L"0", L"1", L"2", L"3", L"4"}, true, false);
        int chosen = 0;
        view.list->contextMenu.insertItem(L"並べ直し", [&] {
            ++chosen;
            if (reload) view.list->reloadRows();
        });
        Ui::Testing::scriptPopupMenuChoice(
            [](const Ui::MenuItems& items) -> std::uint32_t { return items.empty() ? 0 : items.front().id; });
        std::vector<std::wstring> whileHeld, afterMenu;
        bool draggingAfterMenu = true;
        run(view.dialog, [&](Ui::ControlHandle) {
            const Ui::Rect first = view.cell(0, 0);
            const Ui::Rect second = view.cell(1, 0);
            Ui::Testing::pressMouse(view.list->control, first.x + 2, first.y + 2);
            Ui::Testing::moveMouse(view.list->control, second.x + 2, second.y + 2, true);
            whileHeld = view.shown();
            view.click(1, 0, true);
            draggingAfterMenu = view.list->dragging != 0;
            const Ui::Rect later = view.cell(3, 0);
            Ui::Testing::moveMouse(view.list->control, later.x + 2, later.y + 2, false);
            afterMenu = view.shown();
        });
        EXPECT_EQ(chosen, 1);
        EXPECT_EQ(whileHeld, (std::vector<std::wstring>{L"1", L"0", L"2", L"3", L"4"}));
        EXPECT_FALSE(draggingAfterMenu);
        EXPECT_EQ(afterMenu, reload ? (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4"}) : whileHeld);
    }
    Window::removePopupMenuDisplay();
}

TEST_F(ListView, TheHandShowsOnlyWhereAPressEditsOrDrags) {
    const struct {
        bool drag;
        bool editor;
        int column;  // -1: below the rows
        bool hand;
    } cases[] = {
        {false, true, 1, true}, {false, true, 0, false},  {false, true, -1, false},
        {true, false, 0, true}, {true, false, -1, false}, {false, false, 1, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.drag << test.editor << test.column);
        ListDialog view({L"a", L"b"}, test.drag, test.editor);
        bool handShown = false, arrowShown = false;
        run(view.dialog, [&](Ui::ControlHandle) {
            // The pointer comes from a cell that shows the hand in every list that has one.
            const Ui::Rect from = view.cell(0, test.drag ? 0 : 1);
            Ui::Testing::moveMouse(view.list->control, from.x + 2, from.y + 2, false);
            const Ui::Rect client = Ui::listClientRect(view.list->control);
            const Ui::Rect to = test.column >= 0 ? view.cell(1, test.column) : Ui::Rect{5, client.height - 3, 1, 1};
            Ui::Testing::moveMouse(view.list->control, to.x + 2, to.y, false);
            handShown = Ui::Testing::controlShowsCursor(view.list->control, cursor(32649));
            arrowShown = Ui::Testing::controlShowsCursor(view.list->control, cursor(32512));
        });
        EXPECT_EQ(handShown, test.hand);
        EXPECT_EQ(arrowShown, !test.hand);
    }
}

// Outside the list the pointer is over no row: the held row stays where it was while the list scrolls
// (it does not jump to a row out of sight), and follows again once the pointer is back over a row.
TEST_F(ListView, DraggingBelowTheListScrollsByTheDistanceOutside) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 30; ++i) names.push_back(std::to_wstring(i));
    ListDialog view(names, true, false, 120);
    int topBefore = -1, topAfter = -1, lastShown = -1;
    std::vector<std::wstring> outside, back;
    run(view.dialog, [&](Ui::ControlHandle) {
        const Ui::Rect from = view.cell(0, 0);
        const int rowHeightPx = from.height;
        const Ui::Rect client = Ui::listClientRect(view.list->control);
        Ui::Testing::pressMouse(view.list->control, from.x + 2, from.y + 2);
        topBefore = Ui::listTopRow(view.list->control);
        Ui::Testing::moveMouse(view.list->control, from.x + 2, client.height + 3 * rowHeightPx, true);
        topAfter = Ui::listTopRow(view.list->control);
        outside = view.shown();
        int row = -1, column = -1;
        bool onTick = false;
        Ui::listHitTest(view.list->control, from.x + 2, client.height - 2, row, column, onTick);
        lastShown = row;
        Ui::Testing::moveMouse(view.list->control, from.x + 2, client.height - 2, true);
        back = view.shown();
        Ui::Testing::releaseMouse(view.list->control, from.x + 2, client.height - 2);
    });
    EXPECT_EQ(topBefore, 0);
    EXPECT_EQ(topAfter, 3);
    EXPECT_EQ(outside, names);
    ASSERT_GT(lastShown, 3);
    EXPECT_EQ(back[std::size_t(lastShown)], L"0");
    EXPECT_EQ(back[std::size_t(lastShown) - 1], std::to_wstring(lastShown));
}

// A press on a row of a tick list released outside the list (where rows out of sight lie) ticks nothing.
TEST_F(ListView, AReleaseOutsideTheListTicksNoRow) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 30; ++i) names.push_back(std::to_wstring(i));
    ListDialog view(names, false, false, 120);
    view.list->tickBoxes = 1;
    run(view.dialog, [&](Ui::ControlHandle) {
        const Ui::Rect cell = view.cell(1, 1);
        const Ui::Rect client = Ui::listClientRect(view.list->control);
        Ui::Testing::pressMouse(view.list->control, cell.x + 4, cell.y + 2);
        Ui::Testing::releaseMouse(view.list->control, cell.x + 4, client.height + 2 * cell.height);
    });
    for (Row* row : view.list->getItemList()) EXPECT_FALSE(row->ticked) << row->cells[0];
}

TEST_F(ListView, DraggingAboveTheListScrollsUpByTheDistanceOutside) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 30; ++i) names.push_back(std::to_wstring(i));
    ListDialog view(names, true, false, 120);
    int topBefore = -1, topAfter = -1;
    run(view.dialog, [&](Ui::ControlHandle) {
        const int rowHeightPx = view.cell(0, 0).height;
        Ui::listScroll(view.list->control, 10 * rowHeightPx);
        topBefore = Ui::listTopRow(view.list->control);
        const Ui::Rect from = view.cell(topBefore + 1, 0);
        Ui::Testing::pressMouse(view.list->control, from.x + 2, from.y + 2);
        Ui::Testing::moveMouse(view.list->control, from.x + 2, -2 * rowHeightPx, true);
        topAfter = Ui::listTopRow(view.list->control);
        Ui::Testing::releaseMouse(view.list->control, from.x + 2, from.y + 2);
    });
    EXPECT_EQ(topBefore, 10);
    EXPECT_EQ(topAfter, 8);
}

TEST_F(ListView, TheSearchRowHighlightsHitsAndStepsThroughThemWithoutConfirming) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 30; ++i) names.push_back((i == 4 || i == 20) ? L"key" + std::to_wstring(i) : L"row");
    ListDialog view(names, false, false, 120);
    view.list->searchRow = 1;
    bool buttonsOn = false, buttonsOffWhenEmpty = false, buttonsOffWhenMissing = false;
    std::vector<int> tops;
    std::vector<int> lit;
    bool openAfterEnter = false;
    run(view.dialog, [&](Ui::ControlHandle handle) {
        Ui::ControlHandle box = view.list->searchBox;
        EXPECT_EQ(Ui::cueBanner(box), L"検索");
        Ui::setControlText(box, L"key");
        buttonsOn = Ui::isControlEnabled(view.list->previousButton) && Ui::isControlEnabled(view.list->nextButton);
        for (int row = 0; row < 30; ++row)
            if (Ui::listHighlighted(view.list->control, row)) lit.push_back(row);
        tops.push_back(Ui::listTopRow(view.list->control));
        Ui::setControlFocus(box);
        Ui::Testing::pressKey(Vk::Return);
        tops.push_back(Ui::listTopRow(view.list->control));
        Ui::Testing::pressKey(Vk::Return);  // past the last hit: back to the first
        tops.push_back(Ui::listTopRow(view.list->control));
        Ui::Testing::pressKey(Vk::Return, true);  // above the first: wraps to the last
        tops.push_back(Ui::listTopRow(view.list->control));
        Ui::Testing::clickControl(view.list->previousButton);
        tops.push_back(Ui::listTopRow(view.list->control));
        openAfterEnter = Ui::isControlVisible(handle);
        Ui::setControlText(box, L"none");
        buttonsOffWhenMissing =
            !Ui::isControlEnabled(view.list->previousButton) && !Ui::listHighlighted(view.list->control, 4);
        Ui::setControlText(box, L"");
        buttonsOffWhenEmpty =
            !Ui::isControlEnabled(view.list->nextButton) && !Ui::listHighlighted(view.list->control, 20);
    });
    EXPECT_TRUE(buttonsOn);
    EXPECT_EQ(lit, (std::vector<int>{4, 20}));
    EXPECT_EQ(tops, (std::vector<int>{4, 20, 4, 20, 4}));
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(buttonsOffWhenMissing);
    EXPECT_TRUE(buttonsOffWhenEmpty);
}

// The search row takes the top of the list's cell: the box and the two square buttons at its right end are
// as tall as a text line and its margin, and the list keeps the rest, two pixels below them. The buttons
// wait for a hit.
TEST_F(ListView, TheSearchRowTakesTheTopOfTheCellAndItsButtonsStartDisabled) {
    ListDialog plain({L"a", L"b"}, false, false);
    Ui::Rect cell{};
    run(plain.dialog, [&](Ui::ControlHandle) { cell = Ui::controlRect(plain.list->control); });
    ListDialog view({L"a", L"b"}, false, false);
    view.list->searchRow = 1;
    Ui::Rect box{}, previous{}, next{}, list{};
    bool previousOn = true, nextOn = true;
    int b = 0;
    run(view.dialog, [&](Ui::ControlHandle) {
        b = Dialog::dialogTextHeight + 6;
        box = Ui::controlRect(view.list->searchBox);
        previous = Ui::controlRect(view.list->previousButton);
        next = Ui::controlRect(view.list->nextButton);
        list = Ui::controlRect(view.list->control);
        previousOn = Ui::isControlEnabled(view.list->previousButton);
        nextOn = Ui::isControlEnabled(view.list->nextButton);
    });
    ASSERT_GT(b, 6);
    expectRect(box, cell.x, cell.y, cell.width - 2 * b, b);
    expectRect(previous, cell.x + cell.width - 2 * b, cell.y, b, b);
    expectRect(next, cell.x + cell.width - b, cell.y, b, b);
    expectRect(list, cell.x, cell.y + b + 2, cell.width, cell.height - b - 2);
    EXPECT_FALSE(previousOn);
    EXPECT_FALSE(nextOn);
}

// Typed text finds rows by any column, case counting; a step forward towards a hit the list cannot bring to
// the top goes as far as the list scrolls, and the next one starts over at the first hit. Enter with nothing
// found still stays in the search box.
TEST_F(ListView, TheSearchFindsTypedTextCaseSensitivelyAndStartsOverWhereTheListEnds) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 30; ++i) names.push_back(i == 2 ? L"key2" : i == 28 ? L"key28" : i == 10 ? L"Key10" : L"row");
    ListDialog view(names, false, false, 120);
    view.list->searchRow = 1;
    std::vector<int> lit, litBySecondColumn, tops;
    int lastTop = -1;
    bool openAfterEnter = false, buttonsOff = false;
    run(view.dialog, [&](Ui::ControlHandle handle) {
        const auto litRows = [&] {
            std::vector<int> rows;
            for (int row = 0; row < 30; ++row)
                if (Ui::listHighlighted(view.list->control, row)) rows.push_back(row);
            return rows;
        };
        Ui::listScroll(view.list->control, 100000);
        lastTop = Ui::listTopRow(view.list->control);
        Ui::listScroll(view.list->control, -100000);
        Ui::setControlFocus(view.list->searchBox);
        Ui::Testing::typeText(L"key");
        lit = litRows();
        tops.push_back(Ui::listTopRow(view.list->control));
        for (const bool forward : {true, true, false}) {
            Ui::Testing::clickControl(forward ? view.list->nextButton : view.list->previousButton);
            tops.push_back(Ui::listTopRow(view.list->control));
        }
        Ui::setControlText(view.list->searchBox, L"#key2");
        litBySecondColumn = litRows();
        Ui::setControlText(view.list->searchBox, L"");
        Ui::setControlFocus(view.list->searchBox);
        Ui::Testing::typeText(L"zzz");
        buttonsOff = !Ui::isControlEnabled(view.list->nextButton) && litRows().empty();
        Ui::Testing::pressKey(Vk::Return);
        openAfterEnter = Ui::isControlVisible(handle);
    });
    ASSERT_GT(lastTop, 2);
    ASSERT_LT(lastTop, 28);
    EXPECT_EQ(lit, (std::vector<int>{2, 28}));
    EXPECT_EQ(tops, (std::vector<int>{2, lastTop, 2, lastTop}));
    EXPECT_EQ(litBySecondColumn, (std::vector<int>{2, 28}));
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(openAfterEnter);
}

// A menu command that shows the rows in another order keeps the search standing: the hits stay lit on
// their rows' new lines and the buttons step through them, without moving the list.
TEST_F(ListView, ASearchStaysWithItsRowsWhenACommandReordersThem) {
    Window::installPopupMenuDisplay();
    std::vector<std::wstring> names;
    for (int i = 0; i < 30; ++i) names.push_back((i == 4 || i == 20) ? L"key" + std::to_wstring(i) : L"row");
    ListDialog view(names, false, false, 120);
    view.list->searchRow = 1;
    view.list->contextMenu.insertItem(L"逆順", [&] {
        std::vector<DialogItemListViewBase::Item*> order;
        for (Row* row : view.list->getItemViewList()) order.insert(order.begin(), row);
        view.list->setViewOrder(order);
    });
    Ui::Testing::scriptPopupMenuChoice(
        [](const Ui::MenuItems& items) -> std::uint32_t { return items.empty() ? 0 : items.front().id; });
    std::vector<int> lit;
    bool buttonsOn = false;
    int topBeforeMenu = -1, topAfterMenu = -1;
    std::vector<int> tops;
    run(view.dialog, [&](Ui::ControlHandle) {
        Ui::setControlText(view.list->searchBox, L"key");
        topBeforeMenu = Ui::listTopRow(view.list->control);
        view.click(topBeforeMenu, 0, true);
        for (int row = 0; row < 30; ++row)
            if (Ui::listHighlighted(view.list->control, row)) lit.push_back(row);
        buttonsOn = Ui::isControlEnabled(view.list->previousButton) && Ui::isControlEnabled(view.list->nextButton);
        topAfterMenu = Ui::listTopRow(view.list->control);
        Ui::Testing::clickControl(view.list->nextButton);
        tops.push_back(Ui::listTopRow(view.list->control));
        Ui::Testing::clickControl(view.list->nextButton);
        tops.push_back(Ui::listTopRow(view.list->control));
    });
    Window::removePopupMenuDisplay();
    EXPECT_EQ(lit, (std::vector<int>{9, 25}));
    EXPECT_TRUE(buttonsOn);
    EXPECT_EQ(topBeforeMenu, 4);
    EXPECT_EQ(topAfterMenu, topBeforeMenu);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0], 9);
    EXPECT_GT(tops[1], 9) << "towards the hit on line 25";
}

TEST_F(ListView, ARightClickOpensTheMenuOnlyWithCommandsAndNamesTheRowUnderThePointer) {
    for (const bool withCommand : {false, true}) {
        ListDialog view({L"a", L"b"}, false, false);
        int callbacks = 0;
        view.list->menuCallback = [&] { ++callbacks; };
        if (withCommand) view.list->contextMenu.insertItem(L"削除", [] {});
        DialogItemListViewBase::Item* onRow = nullptr;
        DialogItemListViewBase::Item* onEmpty = view.list->getItemList()[0];
        run(view.dialog, [&](Ui::ControlHandle) {
            view.click(1, 0, true);
            onRow = view.list->contextRow;
            const Ui::Rect client = Ui::listClientRect(view.list->control);
            Ui::Testing::clickControl(view.list->control, 5, client.height - 3, true);
            onEmpty = view.list->contextRow;
        });
        EXPECT_EQ(callbacks, withCommand ? 2 : 0);
        if (withCommand) {
            EXPECT_EQ(onRow, view.list->getItemList()[1]);
            EXPECT_EQ(onEmpty, nullptr);
        }
    }
}

}  // namespace
