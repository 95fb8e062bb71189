#pragma once
// Dialog::DialogItemListViewBase: a dialog item that shows a table of rows in a report list view. Rows are
// objects of classes derived from Item, owned by the list and asked for each cell's text on demand. Column
// headers sort on click by the user's collation (ascending, then descending), rows may carry tick boxes,
// a column with an editor (another dialog item) is edited in place on a click, rows may be dragged to a new
// position, a search row above the list highlights the rows that hold a text, and a context menu opens on a
// right click. The selection follows the pointer; the list never keeps the keyboard focus.
// Dialog::DialogItemListView<T> gives typed access to rows of one class. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/Exception.h"
#include "window/dialog/DialogTemplate.h"
#include "window/model/PopupMenu.h"

namespace Dialog {

class DialogItemListViewBase : public DialogItem {
public:
    class Item {
    public:
        virtual ~Item() = default;
        // The cell's text; the pointer stays valid until the next call.
        virtual const wchar_t* getText(std::int32_t column) = 0;
        virtual void loadEditor(std::int32_t column, DialogItem& editor) = 0;
        virtual void storeEditor(std::int32_t column, DialogItem& editor) = 0;
        virtual void setCheck(bool) {}
        virtual bool getCheck() { return false; }
        // After an edit of this row was stored (rows that mark duplicates of others, for instance).
        virtual void onEdited(DialogItemListViewBase&) {}
    };

    struct Column {
        const wchar_t* name = L"";
        std::uint32_t width = 0;  // 0: the item's full width
        std::unique_ptr<DialogItem> editor;
        std::uint8_t ascending = 1;
    };

    DialogItemListViewBase(std::int32_t listHeight, bool drag, bool header);
    ~DialogItemListViewBase() override;

    void create(ControlHandle parent, int x, int y, int width, int height) override;
    // Ends a cell edit (the dialog's OK).
    bool submit() override { return endCellEdit(); }
    void update() override;
    bool notify(Platform::Ui::ListViewNotify& notification) override;

    Item* getItem(int row) const;
    int getItemLine(const Item* item) const;
    void moveItem(int from, int to);
    void updateItemViewList();
    // Shows rows in their order again, in one update of the view (after rows changed or were reordered).
    void reloadRows();
    // Shows the rows in the given order (each of them once), in one update of the view; the creation order
    // stays.
    void setViewOrder(const std::vector<Item*>& order);
    bool endCellEdit();
    // Whether the editor of the cell being edited holds the keyboard focus.
    bool editorHasFocus() const;
    void addColumn(const wchar_t* name, std::uint32_t columnWidth = 0, std::unique_ptr<DialogItem> editor = {});
    void addRow(std::unique_ptr<Item> row) { rows.push_back(std::move(row)); }
    // Searches as a typed text does; forward false goes to the previous hit.
    void search();
    void searchStep(bool forward);

    std::int32_t editRow = -1;
    std::int32_t editColumn = -1;
    std::uint32_t editHit = 0;
    std::function<void()> menuCallback;
    Window::PopupMenu contextMenu;
    std::uint8_t searchRow = 0;
    std::uint8_t header;
    std::uint8_t tickBoxes = 0;
    std::uint8_t drag;
    std::uint8_t dragging = 0;
    Item* dragRow = nullptr;
    Item* contextRow = nullptr;
    std::vector<Column> columns;
    std::vector<std::unique_ptr<Item>> rows;
    std::vector<Item*> viewList;
    std::vector<Item*> searchHits;
    Window::Subclass dialogSubclass;
    Window::Subclass searchSubclass;
    ControlHandle searchBox = 0;
    ControlHandle previousButton = 0;
    ControlHandle nextButton = 0;

protected:
    bool listProcedure(ControlHandle list, const Platform::Ui::ControlEvent& event);

private:
    void pressCell(ControlHandle list, int row, int column, bool onTick);
    void dragTo(ControlHandle list, int x, int y);
    void createListViewItem();
    void createSearchRow(ControlHandle parent, int x, int y, int width);
    void scrollToTop(int row);
    // Finds the rows that hold the search text and lights them (the buttons follow); true with hits.
    bool markHits();
    void setTickImage(int row);
    void orderHits();

    ControlHandle dialog_ = 0;
    std::wstring textKeep_;
};

template <typename T>
class DialogItemListView : public DialogItemListViewBase {
public:
    using DialogItemListViewBase::DialogItemListViewBase;

    std::vector<T*> getItemList() const {
        std::vector<T*> list;
        for (const std::unique_ptr<Item>& row : rows)
            list.push_back(typed(row.get(), "Dialog::DialogItemListView::getItemList"));
        return list;
    }
    std::vector<T*> getItemViewList() {
        if (control) updateItemViewList();
        std::vector<T*> list;
        for (Item* row : viewList) list.push_back(typed(row, "Dialog::DialogItemListView::getItemViewList"));
        return list;
    }

private:
    // A row of another class is a fault of the dialog that filled the list: it is reported, never read.
    static T* typed(Item* row, const char* place) {
        T* result = dynamic_cast<T*>(row);
        if (!result) throw System::Exception::fromMessage(place, "invalid item class.", nullptr);
        return result;
    }
};

template <typename Row>
DialogItemListView<Row>* DialogTemplate::addListView(std::int32_t listHeight, bool drag, bool header) {
    return addItem<DialogItemListView<Row>>(listHeight, drag, header);
}

}  // namespace Dialog
