// The report list view: a table model whose texts come from the dialog procedure on demand, its rows, and the
// collation the lists sort their texts by.
#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/DialogRegistry.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/NaturalCompare.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace DialogDetail {

// Keeps each row of a report list as a caller's value plus tick, selection and highlight flags,
// and asks the owning dialog for a cell's text whenever the view wants it. The list functions
// start from a control handle, find the model or view through its record, and change rows through
// the model so that the view repaints. Drawing thus runs through data and textOf into the dialog
// procedure, while header clicks, scrolling and some row changes reach it through sendListNotify.
// Calls with an unknown handle or a row out of range do nothing or return an empty answer.
class ListModel : public QAbstractTableModel {
public:
    // Selection and highlight live here because the view's own selection is switched off in
    // createListView.
    struct Row {
        std::uintptr_t param = 0;
        bool ticked = false;
        bool selected = false;
        bool highlighted = false;
    };
    ListModel(ControlHandle list, bool ticks) : list_(list), ticks_(ticks) {}

    // The table is flat: a valid parent has no rows, so the tree view finds nothing to expand.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(columns.size()))
            return {};
        return Detail::toQString(columns[std::size_t(section)]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(rows.size())) return {};
        const Row& row = rows[std::size_t(index.row())];
        if (role == Qt::DisplayRole) return oneLine(Detail::toQString(textOf(index.row(), index.column())));
        if (role == Qt::CheckStateRole && ticks_ && index.column() == 0)
            return row.ticked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::BackgroundRole && (row.selected || row.highlighted)) {
            const QPalette palette = QApplication::palette();
            QColor colour = palette.color(QPalette::Highlight);
            // A selected row is tinted at alpha 160 whether or not it is highlighted too; a row
            // that is only highlighted gets the weaker 90.
            colour.setAlpha(row.highlighted && !row.selected ? 90 : 160);
            return colour;
        }
        return {};
    }
    // Cells are enabled but not selectable or editable. The model has no setData, so a tick
    // changes only through listSetTick or a reset of the rows.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags result = Qt::ItemIsEnabled;
        if (ticks_ && index.column() == 0) result |= Qt::ItemIsUserCheckable;
        return result;
    }

    // Every row shows its cells on one line: a line break inside a text (a name read from a hand-edited
    // file) shows as a space instead of making the row, and with it every row, taller.
    static QString oneLine(QString text) {
        // The pair goes first so that it becomes one space: "a\r\nb" gives "a b", where the loop
        // below alone would give two spaces.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar& ch : text) {
            if (ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator) ch = u' ';
        }
        return text;
    }

    // Asks the dialog procedure synchronously and returns what it left in the notification; empty
    // when the dialog is gone. The row must exist, which data checks before calling.
    std::wstring textOf(int row, int column) const {
        DialogWidget* dialog = dialogOf(list_);
        if (!dialog) return {};
        ListViewNotify notify;
        notify.from = list_;
        notify.event = ListViewEvent::GetText;
        notify.row = row;
        notify.column = column;
        notify.param = rows[std::size_t(row)].param;
        // The notification lives on this stack frame, so a handler must not keep the pointer past
        // the call.
        dialog->call(DialogMessage::Notify, 0, reinterpret_cast<std::intptr_t>(&notify));
        return notify.text;
    }
    // Reports the whole row as changed, for example columns 0 to 2 of three, so the view repaints
    // it and fetches its texts again.
    void changed(int row) { emit dataChanged(index(row, 0), index(row, std::max(0, int(columns.size()) - 1))); }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void insertColumn(const std::wstring& text) {
        beginInsertColumns({}, int(columns.size()), int(columns.size()));
        columns.push_back(text);
        endInsertColumns();
    }
    // Replaces all rows in one reset; selection and highlight start cleared. Ticks may be shorter
    // than params: {10, 20, 30} with {true} ticks only the first row.
    void resetRows(const std::vector<std::uintptr_t>& params, const std::vector<bool>& ticks) {
        beginResetModel();
        rows.clear();
        rows.reserve(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) rows.push_back(Row{params[i], i < ticks.size() && ticks[i]});
        endResetModel();
    }
    // The position must lie between 0 and the row count, as listInsertRow ensures; Qt has to hear
    // of the insertion before the vector changes.
    void insertRow(int at, std::uintptr_t param) {
        beginInsertRows({}, at, at);
        rows.insert(rows.begin() + at, Row{param});
        endInsertRows();
    }

    std::vector<std::wstring> columns;
    std::vector<Row> rows;

private:
    ControlHandle list_;
    bool ticks_;
};

// Null for an unknown handle and for a control that is not a list view.
ListModel* modelOf(ControlHandle list) {
    Record* record = recordOf(list);
    return record ? record->model : nullptr;
}

// True also means that modelOf is not null, so callers use the model without a further test.
bool validRow(ControlHandle list, int row) {
    ListModel* model = modelOf(list);
    return model && row >= 0 && row < int(model->rows.size());
}

// A row of -1 stands for an event about no particular row; param then keeps its default.
void sendListNotify(ControlHandle list, ListViewEvent event, int row, int column) {
    DialogWidget* dialog = dialogOf(list);
    ListModel* model = modelOf(list);
    if (!dialog || !model) return;
    ListViewNotify notify;
    notify.from = list;
    notify.event = event;
    notify.row = row;
    notify.column = column;
    if (row >= 0 && row < int(model->rows.size())) notify.param = model->rows[std::size_t(row)].param;
    dialog->call(DialogMessage::Notify, 0, reinterpret_cast<std::intptr_t>(&notify));
}

// A report view with grid lines: a line under every row height of the client area (below the last row too)
// and one at the right end of every column, in the style's grid colour.
class GridListView : public QTreeView {
public:
    using QTreeView::QTreeView;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first, so that the lines lie on top of the row backgrounds.
        QTreeView::paintEvent(event);
        QPainter painter(viewport());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        painter.setPen(
            QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this))));
        const int width = viewport()->width();
        const int height = viewport()->height();
        if (model() && model()->rowCount() > 0) {
            // Rows share one height, so the first row speaks for all of them even when scrolled
            // out of sight. The minimum of 1 keeps the loop below from stepping by zero.
            const int rowHeight = std::max(1, this->rowHeight(model()->index(0, 0)));
            // Starts at the bottom edge of the row cut by the top of the view. With rows of 20 and
            // an offset of 30 the first line is at 19 - 10 = 9, the next at 29.
            for (int y = rowHeight - 1 - verticalOffset() % rowHeight; y < height; y += rowHeight)
                painter.drawLine(0, y, width, y);
        }
        for (int column = 0; column < header()->count(); ++column) {
            // The viewport position already includes sideways scrolling; a column starting at 0
            // and 80 wide gets its line at 79.
            const int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
            if (x >= 0 && x < width) painter.drawLine(x, 0, x, height);
        }
    }
};

// Hands the model back through the reference for the control's record. The view is the model's
// parent, so the pointer is good only as long as the view lives.
QWidget* createListView(QWidget* parent, ControlHandle handle, std::uint32_t style, ListModel*& model) {
    auto* view = new GridListView(parent);
    model = new ListModel(handle, style & StyleCheckBoxes);
    model->setParent(view);
    view->setModel(model);
    view->setRootIsDecorated(false);
    // The grid lines depend on this as well: they are spaced by the height of the first row.
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scroll bar values are pixels this way, which is what makes listScroll move by dy pixels.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHeaderHidden(style & StyleNoHeader);
    view->header()->setSectionsClickable(true);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    view->setMouseTracking(true);
    // The handlers capture the handle rather than a pointer, so the dialog and model are looked up
    // afresh at each event.
    QObject::connect(view->header(), &QHeaderView::sectionClicked,
                     [handle](int column) { sendListNotify(handle, ListViewEvent::ColumnClick, -1, column); });
    // Either way: a sideways scroll moves the cells away from under an open editor as much as one up or down.
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
        QObject::connect(bar, &QScrollBar::valueChanged,
                         [handle] { sendListNotify(handle, ListViewEvent::BeginScroll, -1, -1); });
    // The viewport receives the mouse input of a scroll area, so it is the object to watch.
    watch(view->viewport(), handle);
    return view;
}

}  // namespace DialogDetail

using namespace DialogDetail;

// Appends a column. The header's stretch flag doubles as the memory that the current last column
// is a filling one. A handle with a tree view is taken to have a model too.
void listInsertColumn(ControlHandle list, const std::wstring& text, int width) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view) return;
    QHeaderView* header = view->header();
    // A column without a width of its own fills the view while it is the last one (and follows the scroll
    // bars as they come and go); a column inserted after it leaves it as wide as the view.
    const bool previousFills = header->stretchLastSection();
    // Switched off before the insertion, or the new column would be stretched as the last one at
    // once.
    header->setStretchLastSection(false);
    modelOf(list)->insertColumn(text);
    const int column = modelOf(list)->columnCount({}) - 1;
    if (previousFills && column > 0) header->resizeSection(column - 1, std::max(view->contentsRect().width(), 0));
    if (width == kListFillWidth) {
        // Where the columns before it leave no room, it is as wide as the view (the list scrolls sideways);
        // else it fills the room from its smallest width up.
        int before = 0;
        for (int i = 0; i < column; ++i) before += header->sectionSize(i);
        const int full = std::max(view->contentsRect().width(), 0);
        // In a view 400 wide, earlier columns of 250 leave room, so the column starts at its
        // minimum and stretches over the remaining 150; with 420 before it, it becomes 400 wide.
        header->resizeSection(column, before >= full ? full : header->minimumSectionSize());
        header->setStretchLastSection(true);
        return;
    }
    header->resizeSection(column, std::max(width, 0));
}

int listColumnCount(ControlHandle list) {
    ListModel* model = modelOf(list);
    return model ? int(model->columns.size()) : 0;
}

std::wstring listColumnText(ControlHandle list, int column) {
    ListModel* model = modelOf(list);
    if (!model || column < 0 || column >= int(model->columns.size())) return {};
    return model->columns[std::size_t(column)];
}

// An index out of range is clamped: with three rows, -1 inserts at the front and 99 appends. The
// dialog is not notified.
void listInsertRow(ControlHandle list, int index, std::uintptr_t param) {
    ListModel* model = modelOf(list);
    if (!model) return;
    model->insertRow(std::clamp(index, 0, int(model->rows.size())), param);
}

void listResetRows(ControlHandle list, const std::vector<std::uintptr_t>& params, const std::vector<bool>& ticks) {
    if (ListModel* model = modelOf(list)) model->resetRows(params, ticks);
}

int listRowCount(ControlHandle list) {
    ListModel* model = modelOf(list);
    return model ? int(model->rows.size()) : 0;
}

// Returns 0 for a missing row as well, so a row whose param is 0 cannot be told from none.
std::uintptr_t listRowParam(ControlHandle list, int row) {
    return validRow(list, row) ? modelOf(list)->rows[std::size_t(row)].param : 0;
}

// Notifies even when the value is the same as before, unlike listSetTick.
void listSetRowParam(ControlHandle list, int row, std::uintptr_t param) {
    if (!validRow(list, row)) return;
    modelOf(list)->rows[std::size_t(row)].param = param;
    modelOf(list)->changed(row);
    sendListNotify(list, ListViewEvent::ItemChanged, row, -1);
}

// Searches from the top, so the first of several rows with the same param wins.
int listFindParam(ControlHandle list, std::uintptr_t param) {
    ListModel* model = modelOf(list);
    if (!model) return -1;
    for (std::size_t i = 0; i < model->rows.size(); ++i)
        if (model->rows[i].param == param) return int(i);
    return -1;
}

// An unchanged tick returns early, so a handler that sets the same tick again does not start
// another notification. The new value is stored before the dialog hears of it, and listTick
// already returns it then.
void listSetTick(ControlHandle list, int row, bool ticked) {
    if (!validRow(list, row) || modelOf(list)->rows[std::size_t(row)].ticked == ticked) return;
    modelOf(list)->rows[std::size_t(row)].ticked = ticked;
    modelOf(list)->changed(row);
    sendListNotify(list, ListViewEvent::ItemChanged, row, -1);
}

bool listTick(ControlHandle list, int row) {
    return validRow(list, row) && modelOf(list)->rows[std::size_t(row)].ticked;
}

void listSetSelected(ControlHandle list, int row, bool selected) {
    if (!validRow(list, row) || modelOf(list)->rows[std::size_t(row)].selected == selected) return;
    // Single selection: selecting a row clears the others.
    if (selected) {
        // The inner calls pass false, so the recursion goes one level deep, and only rows that
        // were selected repaint. Clearing comes before the flag is set below, since the loop
        // covers this row too.
        for (int i = 0; i < listRowCount(list); ++i) listSetSelected(list, i, false);
    }
    modelOf(list)->rows[std::size_t(row)].selected = selected;
    modelOf(list)->changed(row);
}

bool listSelected(ControlHandle list, int row) {
    return validRow(list, row) && modelOf(list)->rows[std::size_t(row)].selected;
}

// Independent of selection: several rows may be highlighted at once, and the dialog is not
// notified.
void listSetHighlighted(ControlHandle list, int row, bool highlighted) {
    if (!validRow(list, row) || modelOf(list)->rows[std::size_t(row)].highlighted == highlighted) return;
    modelOf(list)->rows[std::size_t(row)].highlighted = highlighted;
    modelOf(list)->changed(row);
}

bool listHighlighted(ControlHandle list, int row) {
    return validRow(list, row) && modelOf(list)->rows[std::size_t(row)].highlighted;
}

void listHitTest(ControlHandle list, int x, int y, int& row, int& column, bool& onTick) {
    row = column = -1;
    onTick = false;
    auto* view = widgetAs<QTreeView>(list);
    if (!view) return;
    // Outside the visible cells (the pointer held beyond the list's edge) the point is over no row, even
    // where a row scrolled out of sight lies in line with it.
    if (!view->viewport()->rect().contains(x, y)) return;
    const QModelIndex index = view->indexAt(QPoint(x, y));
    if (!index.isValid()) return;
    row = index.row();
    column = index.column();
    if (column == 0 && (modelOf(list)->flags(index) & Qt::ItemIsUserCheckable)) {
        // The tick area is the style's indicator plus 6 pixels, the same width listCellRect cuts
        // off. With an indicator of 13, offsets 0 to 18 from the cell's left edge hit the tick and
        // 19 hits the text.
        const int box = view->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
        onTick = x < view->visualRect(index).left() + box;
    }
}

// The rectangle is in viewport coordinates and leaves out the tick box of the first column. Only
// the left edge moves: a cell 100 wide with an indicator of 13 leaves 81.
Rect listCellRect(ControlHandle list, int row, int column) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view || !validRow(list, row)) return {};
    QRect r = view->visualRect(modelOf(list)->index(row, column));
    if (column == 0 && (modelOf(list)->flags(modelOf(list)->index(row, 0)) & Qt::ItemIsUserCheckable))
        r.setLeft(r.left() + view->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6);
    return Rect{r.x(), r.y(), r.width(), r.height()};
}

// Spans the full width of the viewport, past the last column too; only the vertical extent comes
// from the cell.
Rect listRowRect(ControlHandle list, int row) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view || !validRow(list, row)) return {};
    const QRect r = view->visualRect(modelOf(list)->index(row, 0));
    return Rect{0, r.y(), view->viewport()->width(), r.height()};
}

Rect listClientRect(ControlHandle list) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view) return {};
    return Rect{0, 0, view->viewport()->width(), view->viewport()->height()};
}

// Probes a point just inside the top left corner; 0 means the first row or that no row was found
// there.
int listTopRow(ControlHandle list) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view || listRowCount(list) == 0) return 0;
    const QModelIndex index = view->indexAt(QPoint(1, 1));
    return index.isValid() ? index.row() : 0;
}

// The scroll bar limits the value to its range. If it really changes, the BeginScroll notification
// goes out.
void listScroll(ControlHandle list, int dy) {
    auto* view = widgetAs<QTreeView>(list);
    if (!view || dy == 0) return;
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + dy);
}

// For texts that changed on the dialog's side only: the view asks for them again, and no
// ItemChanged is sent.
void listRedraw(ControlHandle list, int row) {
    if (validRow(list, row)) modelOf(list)->changed(row);
}

// Rows that compare equal keep their order, so an earlier sort by another column survives among
// them. Whole rows move, so ticks, selection and highlight stay with their params. The comparison
// must be a consistent ordering.
void listSort(ControlHandle list, const std::function<int(std::uintptr_t a, std::uintptr_t b)>& compare) {
    ListModel* model = modelOf(list);
    if (!model) return;
    std::stable_sort(model->rows.begin(), model->rows.end(),
                     [&](const ListModel::Row& a, const ListModel::Row& b) { return compare(a.param, b.param) < 0; });
    model->reset();
}

int compareForSort(const std::wstring& a, const std::wstring& b) { return compareNaturalTextWithMarks(a, b); }

}  // namespace Platform::Ui
