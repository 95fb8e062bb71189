/*
 * Collects the columns and rows in vectors, builds the list view from them in show, and lets the
 * caller adjust it just before the dialog runs.
 */
#include "menu/dialog/ListViewDialog.h"

#include <memory>

namespace Dialog {

void ListViewDialog::addColumn(const std::wstring& columnTitle, std::uint32_t columnWidth) {
    columns.push_back(Column{columnTitle, columnWidth});
}

void ListViewDialog::addRow(std::vector<std::wstring> cells) { rows.push_back(std::move(cells)); }

bool ListViewDialog::show(const std::function<void(ListView&)>& prepare) {
    ListView* view = addListView<ListViewItem>(kListHeight, false, true);
    view->searchRow = searchBox;
    for (const Column& column : columns) view->addColumn(column.title.c_str(), column.width);
    for (std::vector<std::wstring>& cells : rows) view->addRow(std::make_unique<ListViewItem>(std::move(cells)));
    // The cell texts were moved into the list's items above, leaving only emptied vectors to drop.
    rows.clear();
    if (prepare) prepare(*view);
    return create(static_cast<std::int32_t>(minimumWidth));
}

}  // namespace Dialog
