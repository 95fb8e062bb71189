/*
 * Runs a list whose rows are Item objects: each row of the control carries a pointer to its Item,
 * and texts, ticks and edits go through that pointer. The rows vector owns the items, while the
 * control alone holds the order on screen, which sorting and dragging change. listProcedure
 * handles pointer and focus events, notify answers the list's notices, and two further procedures
 * serve the search row. One cell edit can be open at a time; it is remembered by row number, so it
 * has to end before rows change places.
 */
#include "window/dialog/DialogItemListView.h"

#include <algorithm>

#include "platform/ui/Input.h"
#include "system/Exception.h"

namespace Dialog {

namespace Ui = Platform::Ui;
using Event = Ui::ControlEvent;

namespace {

// The pointer is the control's only link to the row, so an Item must outlive its row in the
// control.
std::uintptr_t paramOf(const DialogItemListViewBase::Item* item) { return reinterpret_cast<std::uintptr_t>(item); }

DialogItemListViewBase::Item* itemOf(std::uintptr_t param) {
    return reinterpret_cast<DialogItemListViewBase::Item*>(param);
}

// An item may return null for a column; it counts as an empty text, since a wstring cannot be
// built from null.
std::wstring textOf(DialogItemListViewBase::Item* item, int column) {
    const wchar_t* text = item->getText(column);
    return text ? std::wstring(text) : std::wstring();
}

}  // namespace

DialogItemListViewBase::DialogItemListViewBase(std::int32_t listHeight, bool dragRows, bool showHeader)
    : DialogItem(nullptr, listHeight), header(showHeader ? 1 : 0), drag(dragRows ? 1 : 0) {}

// Both procedures capture this, so they are removed before the members they use are destroyed.
DialogItemListViewBase::~DialogItemListViewBase() {
    searchSubclass.removeProc();
    dialogSubclass.removeProc();
}

// A width of 0 makes the column fill the remaining space, and a null editor makes its cells
// read-only. Columns have to be added before create, which inserts them into the control.
void DialogItemListViewBase::addColumn(const wchar_t* name, std::uint32_t columnWidth,
                                       std::unique_ptr<DialogItem> editor) {
    Column column;
    column.name = name;
    column.width = columnWidth;
    column.editor = std::move(editor);
    columns.push_back(std::move(column));
}

void DialogItemListViewBase::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    dialog_ = parent;
    if (searchRow) {
        // With a text height of 15 the search row is 21 high, so the list starts 23 pixels lower
        // and is 23 shorter.
        const int b = dialogTextHeight + 6;
        createSearchRow(parent, x, y, cellWidth);
        y += b + 2;
        cellHeight -= b + 2;
    }
    std::uint32_t style = Ui::StyleBorder;
    if (!header) style |= Ui::StyleNoHeader;
    if (tickBoxes) style |= Ui::StyleCheckBoxes;
    control =
        createControl(parent, Ui::ControlKind::ListView, style, nullptr, 0, x, y, cellWidth, std::max(cellHeight, 0));
    subclass.registerProc(control, [this](Window::Subclass&, ControlHandle list, const Event& event) {
        return listProcedure(list, event);
    });
    for (Column& column : columns) {
        Ui::listInsertColumn(control, translate(column.name),
                             column.width ? static_cast<int>(column.width) : Ui::kListFillWidth);
        if (column.editor) {
            // Each editor is a hidden child of the list with no size until pressCell places it
            // over a cell. As a child it reports its loss of focus to listProcedure.
            column.editor->create(control, 0, 0, 0, 0);
            Ui::showControl(column.editor->control, false);
        }
    }
    // The insertions above are not checked one by one, so a failure shows only in the final count.
    if (Ui::listColumnCount(control) != static_cast<int>(columns.size()))
        throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::create", "ListView_InsertColumn failed.",
                                             nullptr);
    createListViewItem();
}

void DialogItemListViewBase::createListViewItem() { reloadRows(); }

// Returns the list to the order of the rows vector and so drops an order made by sorting or
// dragging.
void DialogItemListViewBase::reloadRows() {
    std::vector<Item*> order;
    order.reserve(rows.size());
    for (const std::unique_ptr<Item>& row : rows) order.push_back(row.get());
    setViewOrder(order);
}

// Replaces the rows of the control. When a search stands, every matching item in rows must also be
// in the given order, because markHits looks up each hit with getItemLine, which throws for an
// item that is not listed.
void DialogItemListViewBase::setViewOrder(const std::vector<Item*>& order) {
    if (!control) return;
    std::vector<std::uintptr_t> params;
    std::vector<bool> ticks;
    params.reserve(order.size());
    for (Item* row : order) {
        params.push_back(paramOf(row));
        ticks.push_back(tickBoxes && row->getCheck());
    }
    // Rows of a drag or a search may be gone (end a cell edit before replacing rows).
    searchHits.clear();
    dragRow = nullptr;
    contextRow = nullptr;
    Ui::listResetRows(control, params, ticks);
    if (Ui::listRowCount(control) != static_cast<int>(order.size()))
        throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::createListViewItem",
                                             "ListView_InsertItem failed.", nullptr);
    // A search that stands finds its rows again on their new lines; the list stays where it is.
    if (searchBox) markHits();
}

void DialogItemListViewBase::createSearchRow(ControlHandle parent, int x, int y, int cellWidth) {
    const int b = dialogTextHeight + 6;
    // With a cell width of 200 and a button size of 21, the box is 158 wide and the buttons start
    // at 158 and 179.
    searchBox = createControl(parent, Ui::ControlKind::Edit, Ui::StyleBorder | Ui::StyleTabStop, nullptr, 0, x, y,
                              std::max(cellWidth - 2 * b, 0), b);
    Ui::setCueBanner(searchBox, translate(L"検索"));
    previousButton =
        createControl(parent, Ui::ControlKind::Button, Ui::StyleBorder, L"▲", 0, x + cellWidth - 2 * b, y, b, b);
    nextButton = createControl(parent, Ui::ControlKind::Button, Ui::StyleBorder, L"▼", 0, x + cellWidth - b, y, b, b);
    // markHits enables the buttons once there is a hit to step to.
    Ui::enableControl(previousButton, false);
    Ui::enableControl(nextButton, false);
    // The dialog sees the row's clicks and text changes first; they go on to the dialog afterwards.
    dialogSubclass.registerProc(parent, [this](Window::Subclass&, ControlHandle, const Event& event) {
        if (event.kind != Event::Kind::ChildCommand) return false;
        if (event.key == Ui::NotifyClicked && event.child == previousButton) searchStep(false);
        if (event.key == Ui::NotifyClicked && event.child == nextButton) searchStep(true);
        if (event.key == Ui::NotifyTextChanged && event.child == searchBox) search();
        return false;
    });
    // Enter in the search box goes to the next hit (Shift: the previous one) and never confirms the dialog.
    searchSubclass.registerProc(searchBox, [this](Window::Subclass&, ControlHandle, const Event& event) {
        if (event.kind == Event::Kind::KeyDown && event.key == Ui::VirtualKey::Return) {
            searchStep(!event.shift);
            return true;
        }
        return false;
    });
}

void DialogItemListViewBase::update() {
    for (int row = 0; row < Ui::listRowCount(control); ++row) Ui::listRedraw(control, row);
}

DialogItemListViewBase::Item* DialogItemListViewBase::getItem(int row) const {
    if (row < 0 || row >= Ui::listRowCount(control))
        throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::getItem", "ListView_GetItem failed.",
                                             nullptr);
    return itemOf(Ui::listRowParam(control, row));
}

// Looks the line up anew on each call, because sorting and dragging change it. An item that is not
// listed throws.
int DialogItemListViewBase::getItemLine(const Item* item) const {
    const int line = Ui::listFindParam(control, paramOf(item));
    if (line < 0)
        throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::getItemLine",
                                             "ListView_FindItem not found.", nullptr);
    return line;
}

// Swaps the item pointers of neighbouring rows step by step, so the rows in between shift by one:
// moving row 0 to 2 turns A B C D into B A C D and then B C A D. Negative lines are ignored and
// lines past the end mean the last row. Neither the rows vector nor the number of an edited row
// follows the move.
void DialogItemListViewBase::moveItem(int from, int to) {
    if (from < 0 || to < 0) return;
    const int count = Ui::listRowCount(control);
    if (count == 0) return;
    from = std::min(from, count - 1);
    to = std::min(to, count - 1);
    if (from == to) return;
    const int step = from < to ? 1 : -1;
    for (int row = from; row != to; row += step) {
        const std::uintptr_t a = Ui::listRowParam(control, row);
        const std::uintptr_t b = Ui::listRowParam(control, row + step);
        Ui::listSetRowParam(control, row, b);
        Ui::listSetRowParam(control, row + step, a);
    }
}

// Copies the order on screen into viewList, where it can still be read after the control is gone.
void DialogItemListViewBase::updateItemViewList() {
    if (!control) return;
    viewList.clear();
    for (int row = 0; row < Ui::listRowCount(control); ++row) viewList.push_back(getItem(row));
}

// Returns true when no edit is open or its value has been stored. It returns false when the editor
// refuses its value; the edit then stays open, and a caller about to change the rows must stop.
bool DialogItemListViewBase::endCellEdit() {
    if (editRow < 0 || editColumn < 0) return true;
    Column& column = columns[static_cast<std::size_t>(editColumn)];
    if (!column.editor) {
        editRow = editColumn = -1;
        return true;
    }
    if (!column.editor->submit()) return false;
    Item* item = getItem(editRow);
    item->storeEditor(editColumn, *column.editor);
    Ui::listRedraw(control, editRow);
    // Cleared before the editor is hidden, because hiding it can report a focus loss that leads
    // back here; the nested call then finds no edit and returns at once.
    editRow = editColumn = -1;
    // The focus leaves the hidden editor; where a click already gave it to another control (a button
    // being pressed, another row's editor), it stays there, so that the click does its own work.
    const Ui::ControlHandle focused = Ui::focusedControl();
    Ui::showControl(column.editor->control, false);
    if (focused == column.editor->control || focused == 0) Ui::setControlFocus(dialog_);
    // Comes last, so that an item reacting to the change finds the edit already closed.
    item->onEdited(*this);
    return true;
}

bool DialogItemListViewBase::editorHasFocus() const {
    if (editRow < 0 || editColumn < 0) return false;
    const DialogItem* editor = columns[static_cast<std::size_t>(editColumn)].editor.get();
    return editor && editor->control && Ui::focusedControl() == editor->control;
}

void DialogItemListViewBase::setTickImage(int row) { Ui::listSetTick(control, row, getItem(row)->getCheck()); }

bool DialogItemListViewBase::notify(Ui::ListViewNotify& notification) {
    switch (notification.event) {
        case Ui::ListViewEvent::BeginScroll:
            // The editor lies at fixed coordinates over its cell and would not scroll along with
            // it.
            endCellEdit();
            break;
        case Ui::ListViewEvent::GetText:
            // The text is fetched from the item on request, so a redraw is enough to show a
            // changed value.
            if (notification.param && notification.column >= 0)
                notification.text = textOf(itemOf(notification.param), notification.column);
            break;
        case Ui::ListViewEvent::ColumnClick: {
            // A sort under an edit that keeps going would leave the edit's row number on another row, which
            // would then receive the edited value.
            if (!endCellEdit()) break;
            const int column = notification.column;
            if (column < 0 || column >= static_cast<int>(columns.size())) break;
            // The flag holds the direction for this click and is turned over after the sort, so
            // repeated clicks on one column alternate.
            const bool ascending = columns[static_cast<std::size_t>(column)].ascending != 0;
            Ui::listSort(control, [&](std::uintptr_t a, std::uintptr_t b) {
                const int result = Ui::compareForSort(textOf(itemOf(a), column), textOf(itemOf(b), column));
                return ascending ? result : -result;
            });
            columns[static_cast<std::size_t>(column)].ascending = ascending ? 0 : 1;
            break;
        }
        // Setting the tick can raise this notice again; the comparison then finds both sides
        // equal, which ends the chain.
        case Ui::ListViewEvent::ItemChanged:
            // The row object is the authority for the tick.
            if (tickBoxes && notification.row >= 0 && notification.row < Ui::listRowCount(control) &&
                Ui::listTick(control, notification.row) != getItem(notification.row)->getCheck())
                setTickImage(notification.row);
            break;
    }
    return false;
}

// A left press on a cell: an editor column opens its editor over the cell; elsewhere a sortable list starts
// dragging the row.
void DialogItemListViewBase::pressCell(ControlHandle list, int row, int column, bool onTick) {
    DialogItem* editor = columns[static_cast<std::size_t>(column)].editor.get();
    if (editor) {
        if (editRow == row && editColumn == column) return;
        if (!endCellEdit()) return;
        editRow = row;
        editColumn = column;
        editHit = onTick ? 1 : 0;
        // The editor gets the cell's value and place before it is shown, so it never appears with
        // those of the previous cell.
        getItem(row)->loadEditor(column, *editor);
        editor->update();
        const Ui::Rect cell = Ui::listCellRect(list, row, column);
        if (cell.width <= 0 || cell.height <= 0)
            throw System::Exception::fromMessage("Dialog::DialogItemListViewBase::setFocus",
                                                 "ListView_GetItemIndexRect failed.", nullptr);
        Ui::moveControl(editor->control, cell);
        Ui::showControl(editor->control, true);
        Ui::setControlFocus(editor->control);
    } else if (drag) {
        // Kept as a pointer, since the row's line changes while it is dragged.
        dragRow = getItem(row);
        dragging = 1;
        // The capture keeps moves coming when the pointer leaves the list, which dragTo needs for
        // scrolling.
        Ui::setControlCapture(list);
        Ui::setControlCursor(list, Ui::ControlCursor::Drag);
    }
}

// The dragged row follows the pointer; beyond the top or bottom the list scrolls by the overshoot.
void DialogItemListViewBase::dragTo(ControlHandle list, int x, int y) {
    const Ui::Rect client = Ui::listClientRect(list);
    if (y < 0) {
        // A y of -5 scrolls up by 5; in a list 200 high, a y of 212 scrolls down by 12.
        Ui::listScroll(list, y);
    } else if (y > client.height) {
        Ui::listScroll(list, y - client.height);
    }
    int row = -1;
    int column = -1;
    bool onTick = false;
    // Tested after the scroll, so the row found is the one now under the pointer. Where there is
    // no row the dragged one stays in place.
    Ui::listHitTest(list, x, y, row, column, onTick);
    if (row >= 0 && column >= 0) {
        moveItem(getItemLine(dragRow), row);
        Ui::listSetSelected(list, row, true);
    }
    Ui::setControlCursor(list, Ui::ControlCursor::Drag);
}

bool DialogItemListViewBase::listProcedure(ControlHandle list, const Event& event) {
    int row = -1;
    int column = -1;
    bool onTick = false;
    const bool pointed = event.kind == Event::Kind::LButtonDown || event.kind == Event::Kind::LButtonUp ||
                         event.kind == Event::Kind::MouseMove || event.kind == Event::Kind::RButtonUp;
    // For other kinds of event the row and column stay -1, so onCell is false.
    if (pointed) Ui::listHitTest(list, event.x, event.y, row, column, onTick);
    const bool onCell = row >= 0 && column >= 0 && column < static_cast<int>(columns.size());
    switch (event.kind) {
        case Event::Kind::LButtonDown:
            // The edit is ended first for a press anywhere in the list, and a refused value
            // swallows the press. A press on a tick box does nothing more here, because the tick
            // changes on release.
            if (endCellEdit() && onCell && !(onTick && tickBoxes)) pressCell(list, row, column, onTick);
            return true;
        case Event::Kind::MouseMove:
            if (dragging) {
                dragTo(list, event.x, event.y);
            } else {
                // The cursor stays as set until it is set again: the hand shows only where a press starts a
                // drag or an edit.
                const bool active = onCell && (drag || columns[static_cast<std::size_t>(column)].editor);
                Ui::setControlCursor(list, active ? Ui::ControlCursor::Hand : Ui::ControlCursor::Arrow);
                if (onCell) Ui::listSetSelected(list, row, true);
            }
            return true;
        case Event::Kind::LButtonUp:
            // A click beside the tick box also toggles it, but only where a press has no other
            // meaning: no row dragging and no editor in that column.
            if (tickBoxes && onCell && (onTick || (!drag && !columns[static_cast<std::size_t>(column)].editor))) {
                Item* item = getItem(row);
                item->setCheck(!item->getCheck());
                setTickImage(row);
            }
            // The drag is not ended here directly: losing the capture raises CaptureChanged, which
            // clears dragging and also covers a capture taken away by something else.
            Ui::releaseControlCapture(list);
            return true;
        case Event::Kind::CaptureChanged:
            dragging = 0;
            Ui::setControlCursor(list, Ui::ControlCursor::Arrow);
            return true;
        case Event::Kind::RButtonDown:
            endCellEdit();
            return true;
        case Event::Kind::RButtonUp:
            // The menu's commands may move rows; while the edit keeps going its row number must stay true.
            if (!endCellEdit()) return true;
            if (contextMenu.getCommandCount() > 0) {
                // Set before menuCallback and the menu run, so both can tell which row was
                // clicked; null means the click was below the rows.
                contextRow = row >= 0 ? getItem(row) : nullptr;
                if (menuCallback) menuCallback();
                contextMenu.show();
            }
            return true;
        // Swallowed because the menu opens on the button's release.
        case Event::Kind::ContextMenu:
            return true;
        case Event::Kind::FocusIn:
            // The list does not keep the focus itself but passes it to the dialog.
            Ui::setControlFocus(dialog_);
            return true;
        case Event::Kind::ChildCommand:
            // The notice follows the focus loss later: by then a click may have opened the editor on
            // another cell, which keeps its edit.
            if (event.key == Ui::NotifyKillFocus && !editorHasFocus()) endCellEdit();
            return false;
        case Event::Kind::Destroy:
            // Has to come before the handle is cleared, since updateItemViewList does nothing
            // without a control.
            updateItemViewList();
            control = 0;
            return false;
        default:
            return false;
    }
}

// Sorts the hits by their present lines, because a column sort or a drag may have moved them since
// they were found.
void DialogItemListViewBase::orderHits() {
    std::stable_sort(searchHits.begin(), searchHits.end(),
                     [this](Item* a, Item* b) { return getItemLine(a) < getItemLine(b); });
}

void DialogItemListViewBase::scrollToTop(int row) {
    const int count = Ui::listRowCount(control);
    for (int i = 0; i < count; ++i) Ui::listSetSelected(control, i, false);
    const int top = Ui::listTopRow(control);
    int distance = 0;
    for (int i = std::min(top, row); i < std::max(top, row); ++i) distance += Ui::listRowRect(control, i).height;
    Ui::listScroll(control, row >= top ? distance : -distance);
}

void DialogItemListViewBase::search() {
    // The hits are in screen order, so the front one is the topmost.
    if (markHits()) scrollToTop(getItemLine(searchHits.front()));
}

// Marks each row that has the search text in any column and returns whether there is one, without
// scrolling. The match is case-sensitive, and an empty text clears the marks.
bool DialogItemListViewBase::markHits() {
    const std::wstring text = Ui::controlText(searchBox);
    searchHits.clear();
    if (!text.empty()) {
        for (const std::unique_ptr<Item>& row : rows) {
            for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
                if (textOf(row.get(), column).find(text) != std::wstring::npos) {
                    searchHits.push_back(row.get());
                    // One matching column is enough; going on could list the same row twice.
                    break;
                }
            }
        }
        // The loop above follows the rows vector, whose order may differ from the screen's.
        orderHits();
    }
    const bool found = !searchHits.empty();
    Ui::enableControl(previousButton, found);
    Ui::enableControl(nextButton, found);
    for (int i = 0; i < Ui::listRowCount(control); ++i) {
        Ui::listSetSelected(control, i, false);
        Ui::listSetHighlighted(control, i, false);
    }
    if (!found) return false;
    for (Item* hit : searchHits) Ui::listSetHighlighted(control, getItemLine(hit), true);
    return true;
}

void DialogItemListViewBase::searchStep(bool forward) {
    if (searchHits.empty()) return;
    orderHits();
    const int top = Ui::listTopRow(control);
    if (!forward) {
        // The last hit is the default, so stepping back from above the first hit wraps round to
        // the end.
        Item* target = searchHits.back();
        for (auto hit = searchHits.rbegin(); hit != searchHits.rend(); ++hit) {
            if (getItemLine(*hit) < top) {
                target = *hit;
                break;
            }
        }
        scrollToTop(getItemLine(target));
        return;
    }
    Item* target = searchHits.front();
    for (Item* hit : searchHits) {
        if (getItemLine(hit) > top) {
            target = hit;
            break;
        }
    }
    scrollToTop(getItemLine(target));
    // Near the end the list cannot scroll far enough to bring the target to the top. If the top
    // line did not move, the step goes to the first hit, as it would otherwise choose the same
    // target again and again.
    if (Ui::listTopRow(control) == top) scrollToTop(getItemLine(searchHits.front()));
}

}  // namespace Dialog
