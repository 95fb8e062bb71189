#pragma once
// Dialog::InputPluginDialog: the media readers in priority order, dragged into a new order, with the file
// extensions each one claims edited in place and each reader's own settings a right click away. OK gives
// the readers their new priorities and extensions and drops every cached and open media file, so that
// files are read again by the new order. Main thread only.

#include <string>

#include "plugin/InputPlugin.h"
#include "window/dialog/DialogItemListView.h"
#include "window/model/BaseMenu.h"

namespace Dialog {

class InputPluginDialog : public DialogTemplate {
public:
    class InputPluginItem : public DialogItemListViewBase::Item {
    public:
        explicit InputPluginItem(Plugin::InputPlugin* reader);
        const wchar_t* getText(std::int32_t column) override;
        void loadEditor(std::int32_t column, DialogItem& editor) override;
        void storeEditor(std::int32_t column, DialogItem& editor) override;

        std::wstring displayName;
        std::wstring extensions;
        Plugin::InputPlugin* reader;
    };
    using ListView = DialogItemListView<InputPluginItem>;

    static constexpr const wchar_t* kTitle = L"入力プラグインの設定";

    // Keeps letters, digits, ",", "_" and "-": "*.MP4, *.Mov" is "MP4,Mov".
    static std::wstring filterExtensions(const std::wstring& text);
    // The reader's file filter's extensions, lower case, joined by "," and filtered.
    static std::wstring resetExtensions(const Plugin::InputPlugin& reader);

    // Over the input service's readers (nothing without the service); true on OK.
    bool show();

    ListView* list = nullptr;
    Window::BaseMenu::Item settingItem;
};

bool showInputPluginDialog();

}  // namespace Dialog
