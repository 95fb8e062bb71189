/*
 * Fills the slots through which menus, the edit preview and the window service reach dialogs and
 * services, and empties them again. acquireMenuHooks ties both halves to a guard on the service
 * stack: its constructor calls installMenuHooks, its destructor removeMenuHooks. Slots that need a
 * component or service look it up when they are called, so they can be filled before it exists and
 * do nothing useful while it is absent. The setting dialogs are registered by label from one
 * table, which drives removal too.
 */
#include "app/MenuHooks.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "component/info/HistogramComponent.h"
#include "component/preview/PreviewEditComponent.h"
#include "menu/DisplayMenuRules.h"
#include "menu/InformationLists.h"
#include "menu/PluginMenus.h"
#include "menu/SettingDialogs.h"
#include "menu/dialog/GridDialog.h"
#include "menu/dialog/InputPluginDialog.h"
#include "menu/dialog/LanguageDialog.h"
#include "menu/dialog/ListViewDialog.h"
#include "menu/dialog/MenuDefineDialogs.h"
#include "menu/dialog/SettingDialogs.h"
#include "menu/dialog/ShortcutKeyDialog.h"
#include "plugin/CommonPluginService.h"
#include "plugin/ModuleInfoLists.h"
#include "plugin/ModulePackage.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginText.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "window/WindowService.h"

namespace App {

namespace {

// The Setting menu's labels and the dialogs they open (each titles itself with its label).
struct SettingOpener {
    // Also the registration key: installMenuHooks sets the opener under this text and
    // removeMenuHooks clears it under the same text.
    const wchar_t* label;
    // The result is dropped by the wrapper in installMenuHooks, so a dialog has to store its own
    // changes.
    bool (*show)();
};
// Installation and removal both walk this table, so a new row needs no other change here. The two
// information lists are registered apart because they take the title as an argument.
constexpr SettingOpener kSettingOpeners[] = {
    {L"ショートカットキーの設定", &Dialog::showShortcutKeyDialog},
    {L"オブジェクト追加メニューの設定", &Dialog::showEffectMenuDialog},
    {L"トラックバー移動メニューの設定", &Dialog::showMovementMenuDialog},
    {L"時間制御メニューの設定", &Dialog::showMovementParamsMenuDialog},
    {L"プリセット色メニューの設定", &Dialog::showPresetColorMenuDialog},
    {L"フォントメニューの設定", &Dialog::showFontMenuDialog},
    {L"入力プラグインの設定", &Dialog::showInputPluginDialog},
    {L"キャッシュサイズの設定", &Dialog::showCacheSizeDialog},
    {L"ファイル出力の設定", &Dialog::showOutputFileSettingDialog},
    {L"共通操作の設定", &Dialog::showGeneralSettingDialog},
    {L"ログの設定", &Dialog::showLogSettingDialog},
    {L"言語の設定", &Dialog::showLanguageDialog},
};

// "プラグイン情報": one row per loaded module, in the services' order.
void showPluginInformation(const wchar_t* title) {
    Dialog::ListViewDialog dialog;
    dialog.title = title;
    dialog.searchBox = 1;
    dialog.minimumWidth = 900;
    dialog.addColumn(L"名前", 300);
    dialog.addColumn(L"プラグイン情報", 450);
    dialog.addColumn(L"種別", 150);
    // The rows are collected anew at each opening, so the list shows the modules as they are at
    // that moment.
    for (const Menu::InformationRow& row : Menu::pluginInformationRows(Menu::installedModuleLists()))
        dialog.addRow({row.name, row.information, row.kind});
    dialog.show();
}

// "パッケージ情報": one row per installed package; "アンインストール" on a row's menu asks and queues its removal.
void showPackageInformation(const wchar_t* title) {
    // May be null: the dialog then opens with an empty list, and the menu action tests the pointer
    // again.
    Plugin::ModuleService* modules = System::Singleton<Plugin::ModuleService>::instance();
    Dialog::ListViewDialog dialog;
    dialog.title = title;
    dialog.message = L"パッケージ項目の右クリックメニューからアンインストールが出来ます";
    dialog.searchBox = 1;
    dialog.minimumWidth = 1050;
    dialog.addColumn(L"名前", 250);
    dialog.addColumn(L"パッケージ情報", 400);
    dialog.addColumn(L"ファイル", 250);
    dialog.addColumn(L"日付", 150);
    // The record's path rides along as a fifth, hidden cell: the key of the removal.
    if (modules)
        for (const auto& package : modules->getInstalledPackageList())
            dialog.addRow({package.name, package.information, package.file, package.date, package.recordPath});
    // The menu action keeps references to the view and to the local dialog, so show must not
    // return while an item can still be chosen.
    dialog.show([modules, &dialog](Dialog::ListViewDialog::ListView& view) {
        view.contextMenu.insertItem(L"アンインストール", [modules, &view, &dialog] {
            // The row is read when the item is chosen, not when the menu is built. The cast gives
            // null for no row or for a row of another type.
            const auto* row = dynamic_cast<const Dialog::ListViewDialog::ListViewItem*>(view.contextRow);
            // The size test comes before cells[4]: a row with just the four visible cells has size
            // 4 and is left alone, as is one whose hidden path is empty.
            if (!modules || !row || row->cells.size() < 5 || row->cells[4].empty()) return;
            // The confirmation stays over the list it was asked from.
            modules->requestUninstallPackage(dialog.dialog, {row->cells[4]});
        });
    });
}

// Builds one menu list from a vector member of the plug-in service. Entry is deduced from the
// member pointer, so lists with different entry types share this code. The call parameter takes a
// plain function pointer, so the lambdas passed for it must capture nothing.
template <typename Entry>
Menu::PluginMenuList pluginList(std::vector<Entry> Plugin::CommonPluginService::*entries,
                                void (*call)(Plugin::CommonPluginService&, std::uint32_t)) {
    Menu::PluginMenuList list;
    // Gives one name per entry in vector order, skipping none. list.call receives just a number,
    // so position is what ties a name to its callback; filtering or sorting here would break that
    // tie.
    list.names = [entries] {
        std::vector<std::wstring> names;
        if (auto* service = Plugin::CommonPluginService::instance())
            for (const Entry& entry : service->*entries) names.push_back(Plugin::fromUtf16(entry.name));
        return names;
    };
    // A plug-in's fault is shown like a failed command of the menu's own; the editor goes on.
    list.call = [call](std::uint32_t index) {
        // The service is looked up again, because it may have gone since the names were read.
        if (auto* service = Plugin::CommonPluginService::instance()) try {
                call(*service, index);
            } catch (const std::exception& error) {
                Dialog::showException(error);
            }
    };
    return list;
}

}  // namespace

void installMenuHooks() {
    // The opener copies the function pointer and ignores the title it is handed.
    for (const SettingOpener& opener : kSettingOpeners)
        Menu::setSettingDialogOpener(opener.label, [show = opener.show](const wchar_t*) { show(); });
    Menu::setSettingDialogOpener(L"プラグイン情報", &showPluginInformation);
    Menu::setSettingDialogOpener(L"パッケージ情報", &showPackageInformation);
    // The order import, export, edit, config carries meaning: nothing else in the lists tells them
    // apart. The first three callbacks take a signed index, the last an unsigned one.
    Menu::setPluginMenus({
        pluginList(&Plugin::CommonPluginService::importMenus,
                   [](Plugin::CommonPluginService& s, std::uint32_t i) { s.importMenuCallback(std::int32_t(i)); }),
        pluginList(&Plugin::CommonPluginService::exportMenus,
                   [](Plugin::CommonPluginService& s, std::uint32_t i) { s.exportMenuCallback(std::int32_t(i)); }),
        pluginList(&Plugin::CommonPluginService::editMenus,
                   [](Plugin::CommonPluginService& s, std::uint32_t i) { s.editMenuCallback(std::int32_t(i)); }),
        pluginList(&Plugin::CommonPluginService::configMenus,
                   [](Plugin::CommonPluginService& s, std::uint32_t i) { s.callConfigMenu(i); }),
    });
    // The returned pointer leads into the component itself, so it is valid just as long as the
    // component and should be fetched anew for each use.
    Menu::DisplayRules::setEditPreviewPane([]() -> Component::PreviewControl* {
        auto* preview = System::Singleton<Component::PreviewEditComponent>::instance();
        return preview ? &preview->preview : nullptr;
    });
    // Without a histogram panel the frame is simply passed over.
    Component::PreviewEditComponent::previewImageShown = [](const Media::PreviewImage& image) {
        if (auto* histogram = System::Singleton<Component::HistogramComponent>::instance())
            histogram->updateHistogramFrame(image);
    };
    Component::PreviewEditComponent::showGridDialog = [] { Dialog::showGridDialog(); };
    // True means the files were handed to the module service, not that they are installed; false
    // means there was no service to take them.
    Component::PreviewEditComponent::installFiles = [](const std::vector<std::wstring>& files) {
        auto* modules = System::Singleton<Plugin::ModuleService>::instance();
        if (!modules) return false;
        modules->requestInstallPluginScriptFile(files);
        return true;
    };
    Plugin::setScriptModuleLister(&Menu::addScriptModules);
    Component::PreviewEditComponent::installableFile = [](const std::wstring& path) {
        return Plugin::ModuleService::getDroppedFileType(path) != 0;
    };
    // An export locks the user's input, but not the installation of dropped files: it touches no project,
    // and the restart it asks for is refused until the export has ended.
    Window::WindowService::lockedDropPasses = [](const std::vector<std::wstring>& files) {
        // One file of type 0 holds back the whole drop: types 1, 1 and 0 give false. An empty list
        // gives true.
        return std::all_of(files.begin(), files.end(), [](const std::wstring& path) {
            return Plugin::ModuleService::getDroppedFileType(path) != 0;
        });
    };
}

// Counterpart of installMenuHooks: each slot filled there is emptied here, so a slot added there
// needs its line here as well.
void removeMenuHooks() {
    for (const SettingOpener& opener : kSettingOpeners) Menu::setSettingDialogOpener(opener.label, {});
    Menu::setSettingDialogOpener(L"プラグイン情報", {});
    Menu::setSettingDialogOpener(L"パッケージ情報", {});
    Menu::setPluginMenus({});
    Menu::DisplayRules::setEditPreviewPane({});
    Component::PreviewEditComponent::previewImageShown = nullptr;
    Component::PreviewEditComponent::showGridDialog = nullptr;
    Component::PreviewEditComponent::installFiles = nullptr;
    Component::PreviewEditComponent::installableFile = nullptr;
    Window::WindowService::lockedDropPasses = nullptr;
    Plugin::setScriptModuleLister({});
}

void acquireMenuHooks(ServiceStack& services) {
    // Installing happens in the constructor, thus before the stack takes the guard; if holding it
    // fails, the destructor still empties the slots.
    struct Handover : ServiceStack::Guard {
        Handover() { installMenuHooks(); }
        ~Handover() override { removeMenuHooks(); }
    };
    services.hold(std::make_unique<Handover>());
}

}  // namespace App
