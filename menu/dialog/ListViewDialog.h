#pragma once
// Dialog::ListViewDialog: an information table (columns with titles and widths, rows of cell texts) in a
// list view with a header and, when asked, a search row. The rows move into the list view when shown.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/dialog/DialogItemListView.h"

namespace Dialog {

class ListViewDialog : public DialogTemplate {
public:
    class ListViewItem : public DialogItemListViewBase::Item {
    public:
        explicit ListViewItem(std::vector<std::wstring> cells) : cells(std::move(cells)) {}
        const wchar_t* getText(std::int32_t column) override {
            return column >= 0 && static_cast<std::size_t>(column) < cells.size() ? cells[std::size_t(column)].c_str()
                                                                                  : L"";
        }
        void loadEditor(std::int32_t, DialogItem&) override {}
        void storeEditor(std::int32_t, DialogItem&) override {}

        std::vector<std::wstring> cells;
    };
    struct Column {
        std::wstring title;
        std::uint32_t width = 0;
    };
    using ListView = DialogItemListView<ListViewItem>;

    static constexpr std::int32_t kListHeight = 720;

    void addColumn(const std::wstring& columnTitle, std::uint32_t columnWidth);
    void addRow(std::vector<std::wstring> cells);
    // prepare sees the list view before the dialog opens (a context menu, for instance). True on OK.
    bool show(const std::function<void(ListView&)>& prepare = {});

    std::vector<Column> columns;
    std::vector<std::vector<std::wstring>> rows;
    std::uint32_t minimumWidth = 0;
    std::uint8_t searchBox = 0;
};

}  // namespace Dialog
