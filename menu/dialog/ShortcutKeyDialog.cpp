/*
 * Shows the shortcut table as a two-column list, edits the keys on copies and writes them back
 * after the dialog is confirmed. Each row keeps its own key code and text beside a pointer to its
 * table entry, so cancelling leaves the table as it was. A key edit goes from the cell's editor
 * into the row and then through a count over all rows that marks shared keys. After confirmation
 * the changed codes reach the table and the menus, and then the table is saved.
 */
#include "menu/dialog/ShortcutKeyDialog.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "system/Exception.h"
#include "system/FileName.h"
#include "system/MessageBox.h"
#include "system/Translation.h"
#include "system/Utf8.h"
#include "window/dialog/DialogItems.h"
#include "window/model/BaseMenu.h"

namespace Dialog {

namespace {

std::wstring duplicateMarker() { return L" (" + translate(L"重複") + L")"; }

}  // namespace

// The row points into the table entry for the name and the later write-back, so the entries must
// stay in place while the dialog lives.
ShortcutKeyDialog::ShortcutItem::ShortcutItem(Window::Shortcut* shortcut)
    : entry(shortcut), name(&shortcut->name), keyCode(shortcut->code) {
    keyText = Window::Shortcut::getCodeName(keyCode);
}

const wchar_t* ShortcutKeyDialog::ShortcutItem::getText(std::int32_t column) {
    if (column == 0) return name->c_str();
    if (column == 1) return keyText.c_str();
    return L"";
}

void ShortcutKeyDialog::ShortcutItem::setCode(std::uint32_t code) {
    keyCode = code;
    keyText = Window::Shortcut::getCodeName(code);
}

void ShortcutKeyDialog::ShortcutItem::loadEditor(std::int32_t column, DialogItem& editor) {
    // The cast holds because show() gives a DialogItemKeyCode editor to column 1 only.
    if (column == 1) static_cast<DialogItemKeyCode&>(editor).keyCode = keyCode;
}

void ShortcutKeyDialog::ShortcutItem::storeEditor(std::int32_t column, DialogItem& editor) {
    if (column == 1) setCode(static_cast<DialogItemKeyCode&>(editor).keyCode);
}

void ShortcutKeyDialog::ShortcutItem::onEdited(DialogItemListViewBase& view) {
    markDuplicates(static_cast<ListView&>(view));
}

// Counts first and marks second, since a row cannot know about a later one. With codes 0x41, 0x41
// and 0 the count for 0x41 is 2, so the first two rows get the marker; the row without a key is
// neither counted nor marked.
void ShortcutKeyDialog::markDuplicates(ListView& view) {
    const std::vector<ShortcutItem*> rows = view.getItemList();
    std::unordered_map<std::uint32_t, int> uses;
    for (const ShortcutItem* row : rows)
        if (row->keyCode) ++uses[row->keyCode];
    const std::wstring marker = duplicateMarker();
    for (ShortcutItem* row : rows) {
        if (!row->keyCode) continue;
        // Starting from the plain name keeps markers from piling up and removes one that no longer
        // applies.
        row->keyText = Window::Shortcut::getCodeName(row->keyCode);
        if (uses[row->keyCode] > 1) row->keyText += marker;
    }
    // show() calls this before create(), when there is no control to redraw yet.
    if (view.control) view.update();
}

bool ShortcutKeyDialog::show() {
    Window::ShortcutTable* table = Window::ShortcutTable::instance();
    if (!table) return false;
    list = addListView<ShortcutItem>(600, false, true);
    list->searchRow = 1;
    list->addColumn(L"操作", 400);
    list->addColumn(L"ショートカットキー", 200, std::make_unique<DialogItemKeyCode>(nullptr, 0));
    for (Window::Shortcut& shortcut : table->shortcuts) list->addRow(std::make_unique<ShortcutItem>(&shortcut));
    markDuplicates(*list);
    // The resets set the default keys' names only; the markers follow at the next key edit.
    list->contextMenu.insertItem(L"ショートカットキーを標準に戻す", [this] {
        if (auto* row = dynamic_cast<ShortcutItem*>(list->contextRow)) {
            row->setCode(row->entry->defaultCode);
            list->update();
        }
    });
    list->contextMenu.insertSeparator();
    list->contextMenu.insertItem(L"全てのショートカットキーを標準に戻す", [this] {
        for (ShortcutItem* row : list->getItemList()) row->setCode(row->entry->defaultCode);
        list->update();
    });
    message = L"キーの設定時にマウスの右クリックで設定を解除出来ます";
    // Up to here only the rows have changed; a false result leaves the table, the menus and the
    // saved file alone.
    if (!create(600)) return false;
    for (ShortcutItem* row : list->getItemList()) {
        Window::Shortcut& entry = *row->entry;
        if (row->keyCode == entry.code) continue;
        entry.code = row->keyCode;
        // An entry without a menu has no item text to rewrite; its new code is already stored.
        if (entry.menu)
            Window::BaseMenu::setItemShortcutText(Window::BaseMenu::Item{entry.menu, entry.menuCommandId},
                                                  Window::Shortcut::getCodeName(entry.code));
    }
    std::string reason;
    if (!table->saveKeyboardIni(&reason)) {
        // The keys hold for this run; the box says that they will not come back at the next start, and why.
        const std::wstring file = System::FileName::expanded(table->path);
        Dialog::showErrorText(Window::translateMessage(L"ショートカットキーの保存に失敗しました") + L"\n\n" + file +
                              L"\n\n" +
                              System::utf8ToWide(System::Exception::readableText(reason, System::wideToUtf8(file))));
    }
    return true;
}

bool showShortcutKeyDialog() {
    ShortcutKeyDialog dialog;
    dialog.title = ShortcutKeyDialog::kTitle;
    return dialog.show();
}

}  // namespace Dialog
