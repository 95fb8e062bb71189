#include "menu/MainMenus.h"
#include "menu/PluginMenus.h"
#include "menu/SettingDialogs.h"
#include "platform/ui/ForeignWindow.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "system/ModalHost.h"
#include "window/WindowService.h"

namespace Menu {

namespace {

// The plug-ins' entries show the names the plug-ins gave: the Menu table translates the program's own labels
// only.
void shownAsGiven(const Window::WindowMenu::Item& entry, const std::wstring& name) {
    if (Window::MenuEntry* shown = entry.menu->findItem(entry.id)) shown->text = name;
}

}  // namespace

void SettingMenu::build() {
    Window::WindowMenu& menu = slot();
    static const wchar_t* const kOpened[] = {
        L"ショートカットキーの設定", L"オブジェクト追加メニューの設定", L"トラックバー移動メニューの設定",
        L"時間制御メニューの設定",   L"プリセット色メニューの設定",     L"フォントメニューの設定",
        L"入力プラグインの設定",
    };
    // The dialogs that other parts bring are looked up at every use and greyed while none is set.
    auto opened = [this, &menu](const wchar_t* label) {
        item(
            menu, label, 0,
            [label] {
                if (const SettingDialogOpener* opener = findSettingDialogOpener(label)) (*opener)(label);
            },
            [label] { return findSettingDialogOpener(label) != nullptr; });
    };
    for (const wchar_t* label : kOpened) opened(label);
    item(menu, L"バックアップ履歴の設定", 0, [] {
        Dialog::BackupDialog dialog(L"バックアップ履歴の設定");
        dialog.show();
    });
    opened(L"キャッシュサイズの設定");
    opened(L"ファイル出力の設定");
    opened(L"共通操作の設定");
    item(menu, L"画面の設定", 0, [] {
        Dialog::DislpaySettingDialog dialog(L"画面の設定");
        dialog.show();
    });
    opened(L"ログの設定");
    opened(L"言語の設定");
    menu.insertSeparator();
    // The plug-ins' settings: the common plug-ins' configuration menus come with the plug-in host; the
    // readers with a settings dialog are listed here. Greyed when empty, set once per build.
    const std::int32_t position = static_cast<std::int32_t>(menu.getMenu()->entries.size());
    Window::WindowMenu plugins(menu, L"プラグイン設定");
    bool any = false;
    const PluginMenuList& configs = pluginMenus().configMenus;
    const std::vector<std::wstring> configNames = configs.list();
    for (std::uint32_t i = 0; i < configNames.size(); ++i) {
        shownAsGiven(plainItem(plugins, configNames[i],
                               [&configs, i] {
                                   if (configs.call) configs.call(i);
                               }),
                     configNames[i]);
        any = true;
    }
    if (const Plugin::InputService* input = Plugin::InputService::instance()) {
        for (const std::shared_ptr<Plugin::InputPlugin>& reader : input->readers()) {
            if ((reader->flags & Plugin::InputPlugin::kSetting) == 0) continue;
            std::weak_ptr<Plugin::InputPlugin> weak = reader;
            shownAsGiven(
                plainItem(plugins, reader->name,
                          [weak] {
                              const auto held = weak.lock();
                              if (!held) return;
                              // The reader's dialog runs its own event loop over the disabled windows.
                              Dialog::runModal([&] {
                                  held->showSetting(reinterpret_cast<void*>(Platform::Ui::ForeignWindow::nativeId(
                                      Window::WindowService::mainWindowHandle())));
                              });
                          }),
                reader->name);
            any = true;
        }
    }
    menu.enableItemAt(position, any);
}

}  // namespace Menu
