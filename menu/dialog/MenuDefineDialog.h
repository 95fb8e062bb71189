#pragma once
// Dialog::MenuDefineDialog<T>: the entries of a generated menu (effects, movements, time controls, preset
// colours, fonts) as rows that are dragged into order, labelled in place and ticked visible, with bulk
// moves by label in the context menu. OK writes each entry's order, label and hide value; the menus are
// built from them the next time. T carries the stored settings `label`, `order` and `hide` and a display
// name. Main thread only.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "window/dialog/DialogItemListView.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

template <typename T>
class MenuDefineDialog : public DialogTemplate {
public:
    class MenuDefineItem : public DialogItemListViewBase::Item {
    public:
        explicit MenuDefineItem(T* entry)
            : displayName(entry->getDisplayName()),
              label(entry->label.value()),
              visible(entry->hide.value() == 0 ? 1 : 0),
              define(entry) {}
        const wchar_t* getText(std::int32_t column) override {
            if (column == 0) return displayName.c_str();
            if (column == 1) return label.c_str();
            return L"";
        }
        void loadEditor(std::int32_t column, DialogItem& editor) override {
            if (column == 1) static_cast<DialogItemComboBox&>(editor).text = label;
        }
        void storeEditor(std::int32_t column, DialogItem& editor) override {
            if (column == 1) label = static_cast<DialogItemComboBox&>(editor).text;
        }
        void setCheck(bool ticked) override { visible = ticked ? 1 : 0; }
        bool getCheck() override { return visible != 0; }

        std::wstring displayName;
        std::wstring label;
        std::uint8_t visible;
        T* define;
    };
    using ListView = DialogItemListView<MenuDefineItem>;
    using Order = std::vector<MenuDefineItem*>;

    // One row per entry of the menu, in its stored order.
    virtual void fillItems() = 0;
    void addDefine(T* entry) { list->addRow(std::make_unique<MenuDefineItem>(entry)); }

    // The bulk moves on a display order; the reference row is one of them.
    static void moveFirst(Order& order, const MenuDefineItem* reference) {
        const auto at = std::find(order.begin(), order.end(), reference);
        if (at != order.end()) std::rotate(order.begin(), at, at + 1);
    }
    static void moveLast(Order& order, const MenuDefineItem* reference) {
        const auto at = std::find(order.begin(), order.end(), reference);
        if (at != order.end()) std::rotate(at, at + 1, order.end());
    }
    // The rows of the reference's label first (or last), each group keeping its relative order.
    static void moveSameLabel(Order& order, const MenuDefineItem* reference, bool first) {
        const std::wstring label = reference->label;
        const auto same = [&label](const MenuDefineItem* row) { return row->label == label; };
        if (first) {
            std::stable_partition(order.begin(), order.end(), same);
        } else {
            std::stable_partition(order.begin(), order.end(), [&](const MenuDefineItem* row) { return !same(row); });
        }
    }
    // Grouped by label, the groups in the order of their first row, the rows keeping their order.
    static void groupByLabel(Order& order) {
        std::vector<std::wstring> labels;
        std::unordered_map<std::wstring, std::size_t> rank;
        for (const MenuDefineItem* row : order)
            if (rank.emplace(row->label, labels.size()).second) labels.push_back(row->label);
        std::stable_sort(order.begin(), order.end(), [&rank](const MenuDefineItem* a, const MenuDefineItem* b) {
            return rank.at(a->label) < rank.at(b->label);
        });
    }

    // The rows in display order, rearranged by a move and shown again in one update.
    template <typename Move>
    void rearrange(Move move) {
        Order order = list->getItemViewList();
        move(order);
        list->setViewOrder(std::vector<DialogItemListViewBase::Item*>(order.begin(), order.end()));
    }

    // Builds the list and the menu, fills the rows and runs the dialog; true on OK (the entries written).
    bool show() {
        list = addListView<MenuDefineItem>(640, true, true);
        list->searchRow = 1;
        list->tickBoxes = 1;
        list->addColumn(L"項目(表示順)", 400);
        auto editor = std::make_unique<DialogItemNameFolderComboBox>(nullptr, L"");
        editor->listProvider = [this](std::vector<std::wstring>& labels) {
            labels.clear();
            for (MenuDefineItem* row : list->getItemList())
                if (!row->label.empty() && std::find(labels.begin(), labels.end(), row->label) == labels.end())
                    labels.push_back(row->label);
        };
        list->addColumn(L"ラベル", 240, std::move(editor));
        fillItems();
        addMenu();
        if (!create(600)) return false;
        const Order order = list->getItemViewList();
        for (std::size_t i = 0; i < order.size(); ++i) {
            T& entry = *order[i]->define;
            entry.order = static_cast<std::int32_t>(i);
            entry.label = order[i]->label;
            entry.hide = order[i]->visible ? 0 : 1;
        }
        return true;
    }

    ListView* list = nullptr;

private:
    MenuDefineItem* reference() const { return dynamic_cast<MenuDefineItem*>(list->contextRow); }
    void addMenu() {
        Window::PopupMenu& menu = list->contextMenu;
        menu.insertItem(L"先頭に移動", [this] {
            if (MenuDefineItem* row = reference()) rearrange([row](Order& order) { moveFirst(order, row); });
        });
        menu.insertItem(L"最後に移動", [this] {
            if (MenuDefineItem* row = reference()) rearrange([row](Order& order) { moveLast(order, row); });
        });
        menu.insertSeparator();
        menu.insertItem(L"同じラベルの項目を全て先頭に移動", [this] {
            if (MenuDefineItem* row = reference()) rearrange([row](Order& order) { moveSameLabel(order, row, true); });
        });
        menu.insertItem(L"同じラベルの項目を全て最後に移動", [this] {
            if (MenuDefineItem* row = reference()) rearrange([row](Order& order) { moveSameLabel(order, row, false); });
        });
        menu.insertSeparator();
        menu.insertItem(L"全ての項目をラベルのグループで纏める", [this] { rearrange(&groupByLabel); });
        menu.insertSeparator();
        const auto setAll = [this](bool shown) {
            for (MenuDefineItem* row : list->getItemList()) row->visible = shown ? 1 : 0;
            rearrange([](Order&) {});
        };
        menu.insertItem(L"全ての項目の表示を有効にする", [setAll] { setAll(true); });
        menu.insertItem(L"全ての項目の表示を無効にする", [setAll] { setAll(false); });
    }
};

}  // namespace Dialog
