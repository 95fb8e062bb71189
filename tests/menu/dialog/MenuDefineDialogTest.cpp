// The menu definition dialog over entries of its own: the bulk moves by label from the context menu, a
// drag then Cancel, OK writing order, label and hide, and a row of another class refused.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/DialogHelpers.h"
#include "menu/dialog/MenuDefineDialog.h"
#include "system/Config.h"
#include "window/model/PopupMenu.h"

namespace {

using namespace DialogTest;

// An entry with the three stored menu settings.
struct Entry {
    // The position arrives as the index the entry is created at, so stored orders start as 0, 1, 2
    // and a test can tell a written order from an untouched one. hide stays at its default 0,
    // which the dialog shows as a ticked row.
    Entry(std::wstring name, std::wstring labelText, int position) : name(std::move(name)) {
        label = labelText;
        order = position;
    }
    std::wstring getDisplayName() const { return name; }
    std::wstring name;
    // Members are initialised in declaration order and the three settings take the group in their
    // initialisers, so it has to stand before them.
    System::Config::Group group{"Test"};
    System::Config::String label{group, "label", L""};
    System::Config::Int order{group, "order", 0};
    System::Config::Int hide{group, "hide", 0};
};

class EntryDialog : public Dialog::MenuDefineDialog<Entry> {
public:
    explicit EntryDialog(std::vector<std::unique_ptr<Entry>>& entries) : entries_(entries) {}
    // Rows are added in vector order, which makes the vector's order their creation order. The
    // dialog gets bare pointers while the unique_ptrs stay with the test, so the entries must
    // outlive the dialog.
    void fillItems() override {
        for (auto& entry : entries_) addDefine(entry.get());
    }

private:
    std::vector<std::unique_ptr<Entry>>& entries_;
};

// The position is the size before the push, so the first row gets 0, the second 1, and the stored
// orders begin without gaps.
std::vector<std::unique_ptr<Entry>> makeEntries(const std::vector<std::pair<std::wstring, std::wstring>>& rows) {
    std::vector<std::unique_ptr<Entry>> entries;
    for (const auto& [name, label] : rows)
        entries.push_back(std::make_unique<Entry>(name, label, static_cast<int>(entries.size())));
    return entries;
}

class MenuDefineDialogTest : public Fixture {
protected:
    // The tracker is static and stays set after a test ends. One of them captures a local vector
    // by reference, so an empty tracker replaces it here before the next test can open a menu.
    void TearDown() override {
        Window::PopupMenu::setTracker({});
        Fixture::TearDown();
    }
    // The context menu's command of that text at a row.
    static void choose(EntryDialog::ListView& list, int row, const std::wstring& command) {
        // The tracker answers in place of the user: it looks through the menu about to be shown
        // and returns the id of the entry with the wanted text, or 0 for no choice. The command is
        // captured by copy because the tracker stays installed after this function returns.
        Window::PopupMenu::setTracker([command](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == command) return entry.id;
            return 0;
        });
        // The right click goes to the middle of the row's first cell, so that this row becomes the
        // one the command refers to.
        const Ui::Rect cell = Ui::listCellRect(list.control, row, 0);
        Ui::Testing::clickControl(list.control, cell.x + cell.width / 2, cell.y + cell.height / 2, true);
    }
    // Joins the display names from top to bottom. With names of one letter the result reads as the
    // row order, so ACBD means that C has moved up past B.
    static std::wstring shown(EntryDialog::ListView& list) {
        std::wstring text;
        for (auto* row : list.getItemViewList()) text += row->displayName;
        return text;
    }
};

TEST_F(MenuDefineDialogTest, TheBulkMovesGroupByLabelKeepingTheRowsRelativeOrder) {
    struct Case {
        std::vector<std::pair<std::wstring, std::wstring>> rows;
        int reference;
        std::wstring command;
        std::wstring expected;
    };
    // In the first case the reference row 2 is C with label x. A and C share it, so they go to the
    // top in their old order, followed by B and D: ACBD. In the grouping case the groups follow
    // the first row of their label: y gives B and C, x gives A, the empty label gives D, hence
    // BCAD.
    const std::vector<Case> cases{
        {{{L"A", L"x"}, {L"B", L"y"}, {L"C", L"x"}, {L"D", L""}}, 2, L"同じラベルの項目を全て先頭に移動", L"ACBD"},
        {{{L"A", L"x"}, {L"B", L"y"}, {L"C", L"x"}, {L"D", L""}}, 2, L"同じラベルの項目を全て最後に移動", L"BDAC"},
        {{{L"B", L"y"}, {L"A", L"x"}, {L"D", L""}, {L"C", L"y"}}, 0, L"全ての項目をラベルのグループで纏める", L"BCAD"},
        {{{L"A", L""}, {L"B", L""}, {L"C", L"x"}}, 2, L"先頭に移動", L"CAB"},
        {{{L"A", L""}, {L"B", L""}, {L"C", L"x"}}, 0, L"最後に移動", L"BCA"},
        // Two empty labels are the same label.
        {{{L"A", L"x"}, {L"B", L""}, {L"C", L"x"}, {L"D", L""}}, 3, L"同じラベルの項目を全て先頭に移動", L"BDAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.command) + " " + testing::PrintToString(c.expected));
        // New entries for this case, since OK writes order and label into them and the next case
        // must start from its own rows.
        auto entries = makeEntries(c.rows);
        EntryDialog dialog(entries);
        std::wstring after;
        // The script is registered before show() because it runs while the dialog is open. The row
        // order has to be read inside it, ahead of OK, to see what the command alone did.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
            choose(*dialog.list, c.reference, c.command);
            after = shown(*dialog.list);
            pressOk(handle);
        });
        ASSERT_TRUE(dialog.show());
        EXPECT_EQ(after, c.expected);
        // OK writes the shown order.
        std::wstring byOrder(entries.size(), L'?');
        // Turns the stored orders back into a string: an entry with order 1 puts its letter at
        // index 1. If two entries shared an order, one place would keep its question mark and the
        // comparison would fail.
        for (const auto& entry : entries) byOrder[std::size_t(entry->order.value())] = entry->name[0];
        EXPECT_EQ(byOrder, c.expected);
    }
}

TEST_F(MenuDefineDialogTest, OkWritesLabelsAndHidingWhileADragThenCancelChangesNothing) {
    auto entries = makeEntries({{L"A", L"x"}, {L"B", L""}, {L"C", L"y"}});
    // B starts hidden, so its row must open unticked, and the command that shows all rows has
    // something to change.
    entries[1]->hide = 1;
    // The Cancel pass runs first on the same entries. Anything it wrote by mistake would also show
    // up in the ticks the OK pass reads on opening.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        EntryDialog dialog(entries);
        std::vector<bool> ticks;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
            EntryDialog::ListView& list = *dialog.list;
            // Read before the script changes anything, so these ticks reflect the stored hide
            // values 0, 1, 0.
            for (int row = 0; row < 3; ++row) ticks.push_back(Ui::listTick(list.control, row));
            // Drag C above A.
            const Ui::Rect from = Ui::listCellRect(list.control, 2, 0);
            const Ui::Rect to = Ui::listCellRect(list.control, 0, 0);
            // The press takes hold of C in the middle of its row. The move is made with the button
            // held and ends two pixels below the top edge of A's row, which puts C in front of A.
            Ui::Testing::pressMouse(list.control, from.x + 4, from.y + from.height / 2);
            Ui::Testing::moveMouse(list.control, to.x + 4, to.y + 2, true);
            Ui::Testing::releaseMouse(list.control, to.x + 4, to.y + 2);
            choose(list, 0, L"全ての項目の表示を有効にする");
            // getItemList() keeps the creation order, so index 0 is still A although C is now the
            // top row. The expected labels below rely on this.
            list.getItemList()[0]->label = L"素材\\背景";
            if (ok) {
                pressOk(handle);
            } else {
                Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            }
        });
        EXPECT_EQ(dialog.show(), ok);
        EXPECT_EQ(ticks, (std::vector<bool>{true, false, true}));
        std::vector<int> orders, hides;
        std::vector<std::wstring> labels;
        for (const auto& entry : entries) {
            orders.push_back(entry->order.value());
            hides.push_back(entry->hide.value());
            labels.push_back(entry->label.value());
        }
        if (ok) {
            // The rows now read C, A, B. The vector still runs A, B, C, so the orders collected
            // from it are 1, 2, 0.
            EXPECT_EQ(orders, (std::vector<int>{1, 2, 0}));
            EXPECT_EQ(hides, (std::vector<int>{0, 0, 0}));
            EXPECT_EQ(labels, (std::vector<std::wstring>{L"素材\\背景", L"", L"y"}));
        } else {
            // The drag, the ticks and the new label lived in the dialog's rows, so after Cancel
            // the entries still hold the values they were made with.
            EXPECT_EQ(orders, (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(hides, (std::vector<int>{0, 1, 0}));
            EXPECT_EQ(labels, (std::vector<std::wstring>{L"x", L"", L"y"}));
        }
    }
}

// The context menu lists its commands in their groups; switching every row off ticks them all off, and a
// right click below the last row has no reference row, so the moves that need one leave the rows alone
// (even right after a click on a row).
TEST_F(MenuDefineDialogTest, TheContextMenuMovesNothingWithoutARowAndSwitchesEveryRowOff) {
    auto entries = makeEntries({{L"A", L"x"}, {L"B", L""}, {L"C", L"x"}});
    EntryDialog dialog(entries);
    std::vector<std::wstring> layout;
    std::vector<std::wstring> afterMoves;
    std::vector<bool> ticks;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        EntryDialog::ListView& list = *dialog.list;
        // Choosing the command at row 2 is also a click on a row, which the later menus below the
        // rows must not take as their reference.
        choose(list, 2, L"全ての項目の表示を無効にする");
        for (int row = 0; row < 3; ++row) ticks.push_back(Ui::listTick(list.control, row));
        // A menu dismissed over the last row, then the moves below the rows.
        Window::PopupMenu::setTracker([&layout](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            // Records the menu's entries in order with a dash for a separator, so one comparison
            // checks both the commands and their grouping. Returning 0 dismisses the menu without
            // running a command.
            for (const Window::MenuEntry& entry : menu.model().entries)
                layout.push_back(entry.type == Window::MenuEntry::Type::kSeparator ? L"-" : entry.text);
            return 0;
        });
        const Ui::Rect last = Ui::listCellRect(list.control, 2, 0);
        Ui::Testing::clickControl(list.control, last.x + last.width / 2, last.y + last.height / 2, true);
        for (const wchar_t* command :
             {L"先頭に移動", L"最後に移動", L"同じラベルの項目を全て先頭に移動", L"同じラベルの項目を全て最後に移動"}) {
            // A new tracker for this command. Capturing the bare pointer is enough because string
            // literals live as long as the program, and comparing it with the entry's text
            // compares characters.
            Window::PopupMenu::setTracker([command](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                for (const Window::MenuEntry& entry : menu.model().entries)
                    if (entry.text == command) return entry.id;
                return 0;
            });
            // Five row heights below the top of the last row is well past the three rows, so the
            // click hits the list's empty part.
            Ui::Testing::clickControl(list.control, last.x + last.width / 2, last.y + last.height * 5, true);
            // Taken after each command, so a move that a later one happened to undo would still be
            // noticed.
            afterMoves.push_back(shown(list));
        }
        pressOk(handle);
    });
    ASSERT_TRUE(dialog.show());
    EXPECT_EQ(layout, (std::vector<std::wstring>{
                          L"先頭に移動", L"最後に移動", L"-", L"同じラベルの項目を全て先頭に移動",
                          L"同じラベルの項目を全て最後に移動", L"-", L"全ての項目をラベルのグループで纏める", L"-",
                          L"全ての項目の表示を有効にする", L"全ての項目の表示を無効にする"}));
    EXPECT_EQ(ticks, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(afterMoves, (std::vector<std::wstring>(4, L"ABC")));
    for (const auto& entry : entries) {
        SCOPED_TRACE(testing::PrintToString(entry->name));
        EXPECT_EQ(entry->hide.value(), 1);
        // Names run from A in creation order, so A must still hold 0, B 1 and C 2 after OK has
        // written the unmoved rows.
        EXPECT_EQ(entry->order.value(), int(entry->name[0] - L'A'));
        EXPECT_EQ(entry->label.value(), std::wstring(entry->name == L"B" ? L"" : L"x"));
    }
}

// The label cell is edited in place: its list offers the distinct labels of the rows in their creation
// order, whatever order they are shown in; a label the editor refuses keeps the dialog open and the entry
// as it was, until a label it takes is typed.
TEST_F(MenuDefineDialogTest, TheLabelCellOffersTheRowsLabelsAndTakesOnlyAValidLabel) {
    // The labels contain an empty one and x twice, so the expected offer of x and y shows that
    // both the blank and the repeat are left out.
    auto entries = makeEntries({{L"A", L"x"}, {L"B", L""}, {L"C", L"y"}, {L"D", L"x"}});
    EntryDialog dialog(entries);
    std::vector<std::wstring> offered;
    // Both flags start at the opposite of what is expected, so a script that did not run could not
    // pass the checks.
    bool openAfterRefusal = false, openAfterValid = true;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
        EntryDialog::ListView& list = *dialog.list;
        // C dragged to the top first: the offer keeps the creation order.
        const Ui::Rect from = Ui::listCellRect(list.control, 2, 0);
        const Ui::Rect to = Ui::listCellRect(list.control, 0, 0);
        Ui::Testing::pressMouse(list.control, from.x + 4, from.y + from.height / 2);
        Ui::Testing::moveMouse(list.control, to.x + 4, to.y + 2, true);
        Ui::Testing::releaseMouse(list.control, to.x + 4, to.y + 2);
        // B's label cell, now the third row.
        const Ui::Rect cell = Ui::listCellRect(list.control, 2, 1);
        // A plain left click on column 1 opens the label editor in the cell. After the drag the
        // rows read C, A, B, D, which makes B row 2.
        Ui::Testing::clickControl(list.control, cell.x + cell.width / 2, cell.y + cell.height / 2);
        const Ui::ControlHandle editor = list.columns[1].editor->control;
        offered = Ui::comboItems(editor);
        // Selects the whole text with Ctrl+A and deletes it before typing, so that the second
        // label replaces the refused one instead of being added to it.
        const auto retype = [](const std::wstring& text) {
            Ui::Testing::pressKey('A', false, true);
            Ui::Testing::pressKey(Ui::VirtualKey::Back);
            Ui::Testing::typeText(text);
        };
        retype(L"素材/背景");
        pressOk(handle);
        openAfterRefusal = Ui::isControlVisible(handle);
        retype(L"素材\\背景");
        pressOk(handle);
        openAfterValid = Ui::isControlVisible(handle);
        // Reached if the valid label was refused after all: Escape closes the dialog so that the
        // checks below report the failure.
        if (openAfterValid) Ui::Testing::pressKey(Ui::VirtualKey::Escape);
    });
    EXPECT_TRUE(dialog.show());
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"x", L"y"}));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_FALSE(openAfterValid);
    std::vector<std::wstring> labels;
    std::vector<int> orders;
    for (const auto& entry : entries) {
        labels.push_back(entry->label.value());
        orders.push_back(entry->order.value());
    }
    // B alone has changed, and to the second label. The refused text with the slash left no trace.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"x", L"素材\\背景", L"y", L"x"}));
    EXPECT_EQ(orders, (std::vector<int>{1, 2, 0, 3}));
}

// A row of another class in the typed list is refused with the program's error text, which names the
// reading that met it, and never read as an entry.
TEST_F(MenuDefineDialogTest, ARowOfAnotherClassIsRefusedNamingTheReading) {
    // Derives from the base item class, so the list accepts it as a row, but it is not the row
    // class the typed list hands out.
    struct OtherRow : Dialog::DialogItemListViewBase::Item {
        const wchar_t* getText(std::int32_t) override { return L"other"; }
        void loadEditor(std::int32_t, Dialog::DialogItem&) override {}
        void storeEditor(std::int32_t, Dialog::DialogItem&) override {}
    };
    auto entries = makeEntries({{L"A", L"x"}, {L"B", L""}});
    EntryDialog dialog(entries);
    std::vector<std::string> errors;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle) {
        EntryDialog::ListView& list = *dialog.list;
        list.addRow(std::make_unique<OtherRow>());
        list.reloadRows();
        // Both readings are wrapped as functions so that they pass through the same try block and
        // a throw from the first does not keep the second from running.
        const std::vector<std::function<void()>> readings{[&] { list.getItemList(); }, [&] { list.getItemViewList(); }};
        for (const auto& read : readings) {
            try {
                read();
                // Reached when a reading did not throw. The word then takes the place of the
                // expected error text and the comparison fails.
                errors.push_back("read");
            } catch (const std::runtime_error& error) {
                errors.push_back(error.what());
            }
        }
        Ui::Testing::pressKey(Ui::VirtualKey::Escape);
    });
    EXPECT_FALSE(dialog.show());
    // The two texts differ in their last line, which names the function that was called, so a
    // refusal can be traced to its reading.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "invalid item class.\n\n[Place]\nDialog::DialogItemListView::getItemList()",
                          "invalid item class.\n\n[Place]\nDialog::DialogItemListView::getItemViewList()"}));
    EXPECT_EQ(entries[0]->order.value(), 0);
    EXPECT_EQ(entries[1]->order.value(), 1);
}

}  // namespace
