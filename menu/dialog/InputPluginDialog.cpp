#include "menu/dialog/InputPluginDialog.h"

#include <cwctype>
#include <memory>

#include "edit/EditService.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ViewCommandHooks.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Input.h"
#include "plugin/InputService.h"
#include "render/CacheService.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/dialog/DialogItems.h"

namespace Dialog {

namespace Ui = Platform::Ui;

namespace {

std::wstring menuText(const std::wstring& text) {
    const Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateMenu(text) : text;
}

}  // namespace

std::wstring InputPluginDialog::filterExtensions(const std::wstring& text) {
    std::wstring kept;
    for (const wchar_t c : text) {
        const bool allowed = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                             c == L',' || c == L'_' || c == L'-';
        if (allowed) kept += c;
    }
    return kept;
}

std::wstring InputPluginDialog::resetExtensions(const Plugin::InputPlugin& reader) {
    std::wstring text;
    for (const std::wstring& extension : System::FileName::getFilterExtensions(reader.fileFilter)) {
        if (!text.empty()) text += L',';
        text += extension;
    }
    return filterExtensions(text);
}

InputPluginDialog::InputPluginItem::InputPluginItem(Plugin::InputPlugin* plugin)
    : displayName(menuText(plugin->name)), reader(plugin) {
    std::wstring text;
    for (const std::wstring& extension : plugin->getExtList()) {
        if (!text.empty()) text += L',';
        text += extension;
    }
    extensions = filterExtensions(text);
}

const wchar_t* InputPluginDialog::InputPluginItem::getText(std::int32_t column) {
    if (column == 0) return displayName.c_str();
    if (column == 1) return extensions.c_str();
    return L"";
}

void InputPluginDialog::InputPluginItem::loadEditor(std::int32_t column, DialogItem& editor) {
    if (column == 1) static_cast<DialogItemText&>(editor).text = extensions;
}

void InputPluginDialog::InputPluginItem::storeEditor(std::int32_t column, DialogItem& editor) {
    if (column != 1) return;
    // What the user types is stored in lower case; a row shows a stored list as it stands.
    extensions = filterExtensions(static_cast<DialogItemText&>(editor).text);
    for (wchar_t& c : extensions) c = static_cast<wchar_t>(std::towlower(c));
    if (extensions.empty()) extensions = resetExtensions(*reader);
}

bool InputPluginDialog::show() {
    Plugin::InputService* input = Plugin::InputService::instance();
    if (!input) return false;
    Cache::CacheService* caches = Cache::CacheService::instance();
    // No waveform build may read through a reader while the order changes under it.
    if (caches) caches->waveform.quiesce();

    list = addListView<InputPluginItem>(400, true, true);
    list->addColumn(L"プラグイン(優先順位)", 300);
    auto editor = std::make_unique<DialogItemText>(nullptr, L"", false);
    editor->messageFilter = [this](ControlHandle, const Ui::ControlEvent& event) {
        if (event.kind == Ui::ControlEvent::Kind::KeyUp && event.key == Ui::VirtualKey::Return) list->endCellEdit();
        return false;
    };
    list->addColumn(L"拡張子", 400, std::move(editor));
    for (const std::shared_ptr<Plugin::InputPlugin>& reader : input->readers())
        list->addRow(std::make_unique<InputPluginItem>(reader.get()));
    message = L"プラグイン項目の右クリックメニューから設定が出来ます";

    const auto contextItem = [this] { return dynamic_cast<InputPluginItem*>(list->contextRow); };
    list->contextMenu.insertItem(L"先頭に移動", [this, contextItem] {
        if (InputPluginItem* row = contextItem()) list->moveItem(list->getItemLine(row), 0);
    });
    list->contextMenu.insertItem(L"最後に移動", [this, contextItem] {
        if (InputPluginItem* row = contextItem())
            list->moveItem(list->getItemLine(row), Ui::listRowCount(list->control) - 1);
    });
    list->contextMenu.insertSeparator();
    list->contextMenu.insertItem(L"拡張子を標準に戻す", [this, contextItem] {
        if (InputPluginItem* row = contextItem()) {
            row->extensions = resetExtensions(*row->reader);
            list->update();
        }
    });
    list->contextMenu.insertSeparator();
    settingItem = list->contextMenu.insertItem(L"プラグインの設定", [this, contextItem] {
        InputPluginItem* row = contextItem();
        if (row && (row->reader->flags & Plugin::InputPlugin::kSetting))
            // The reader's dialog is the plug-in's own window: it takes the native id of ours as parent.
            row->reader->showSetting(reinterpret_cast<void*>(Ui::ForeignWindow::nativeIdOfControl(list->control)));
    });
    list->menuCallback = [this, contextItem] {
        if (InputPluginItem* row = contextItem())
            Window::BaseMenu::enableItem(settingItem, (row->reader->flags & Plugin::InputPlugin::kSetting) != 0);
    };
    if (!create(700)) return false;

    const std::vector<InputPluginItem*> order = list->getItemViewList();
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i]->reader->priority = static_cast<std::int32_t>(i);
        order[i]->reader->setExtText(order[i]->extensions);
    }
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    const auto apply = [&] {
        if (caches) {
            // A load still queued or running (asked for behind this dialog) reads through the old order: each
            // cache runs its queue out before it is emptied, so that nothing it brings lands after the clear.
            // Waveform builds give up on the way.
            caches->waveform.quiesce();
            caches->waveform.store.clear();
            caches->image.store.flush();
            caches->image.store.clear();
            // The GPU copies of still pictures were made from the images just dropped: without them going too,
            // a picture would go on showing as the old reader read it.
            caches->vram.clear();
            caches->audio.store.flush();
            caches->audio.store.clear();
        }
        input->clearFileCache();
        if (const auto& advance = Edit::ViewCommandHooks::instance().advanceMediaInfoGeneration) advance();
        input->updateExtTypeList();
    };
    if (edit && edit->getCurrentScene()) {
        edit->beginEdit();
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.rebuildSetting = 1;
        section.refreshTimeSetting = 1;
        section.refreshColorSetting = 1;
        section.refreshTextSetting = 1;
        section.notifyObjectUpdated = 1;
        apply();
        section.close();
    } else {
        apply();
    }
    return true;
}

bool showInputPluginDialog() {
    InputPluginDialog dialog;
    dialog.title = InputPluginDialog::kTitle;
    return dialog.show();
}

}  // namespace Dialog
