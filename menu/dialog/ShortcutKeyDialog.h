#pragma once
// Dialog::ShortcutKeyDialog: every command of the shortcut table with its key. A click on a key cell
// captures the next key in place (right release clears it, Escape keeps it), keys used twice are marked,
// the context menu resets one key or all; OK stores the changed keys, rewrites their menu items' key texts
// and saves keyboard.ini. Main thread only.

#include <cstdint>
#include <string>

#include "window/Shortcut.h"
#include "window/dialog/DialogItemListView.h"

namespace Dialog {

class ShortcutKeyDialog : public DialogTemplate {
public:
    class ShortcutItem : public DialogItemListViewBase::Item {
    public:
        explicit ShortcutItem(Window::Shortcut* entry);
        const wchar_t* getText(std::int32_t column) override;
        void loadEditor(std::int32_t column, DialogItem& editor) override;
        void storeEditor(std::int32_t column, DialogItem& editor) override;
        void onEdited(DialogItemListViewBase& list) override;
        // The key and its display name (no duplicate marker).
        void setCode(std::uint32_t code);

        Window::Shortcut* entry;
        const std::wstring* name;
        std::wstring keyText;
        std::uint32_t keyCode;
    };
    using ListView = DialogItemListView<ShortcutItem>;

    static constexpr const wchar_t* kTitle = L"ショートカットキーの設定";

    // Over the program's shortcut table (nothing without one); true on OK, when the keys were applied and
    // keyboard.ini saved.
    bool show();
    // Marks the rows whose key another row also holds, and redraws.
    static void markDuplicates(ListView& list);

    ListView* list = nullptr;
};

bool showShortcutKeyDialog();

}  // namespace Dialog
