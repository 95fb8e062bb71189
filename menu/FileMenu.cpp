/*
 * Builds the File menu: project actions, two history lists, the output writers and the plug-ins'
 * import and export entries. Project actions fetch the ProjectCommands singleton each time they
 * run and do nothing without it, since a shortcut key can fire them at any time. Creating, opening
 * and closing a project stop when confirmSaveModified answers false. The histories are read again
 * at every opening, while writers and plug-in names are fixed when the menu is built.
 */
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/file/ProjectFiles.h"
#include "menu/MainMenus.h"
#include "menu/PluginMenus.h"
#include "platform/ui/Window.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "system/FileDialog.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/WindowService.h"

namespace Menu {

namespace {

Edit::ProjectCommands* projects() { return System::Singleton<Edit::ProjectCommands>::instance(); }

// A close request to the main window: its own close handling asks to save a modified project.
void postClose() {
    // The request is queued, so the menu action that asked for it returns before the window starts
    // to close.
    if (const Platform::Ui::WindowHandle main = Window::WindowService::mainWindowHandle())
        Platform::Ui::postMessage(main, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
}

void newProject() {
    Edit::ProjectCommands* commands = projects();
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    // The question about unsaved changes comes last in the test, so it is not asked when a service
    // needed further on is absent.
    if (!commands || !settings || !commands->confirmSaveModified()) return;
    // The settings as a new scene takes them: a value edited by hand into mobrix2.ini that no scene can
    // have (a rate of 0/0) is shown as its default, not as "-nan" in a dialog whose OK then does nothing.
    const Edit::Scene::ProjectDefaults defaults = Edit::Scene::ProjectDefaults::current();
    Edit::SceneSettings values;
    values.width = defaults.width;
    values.height = defaults.height;
    values.videoRate = defaults.videoRate;
    values.videoScale = defaults.videoScale;
    values.audioRate = defaults.audioRate;
    values.background = {0.0f, 0.0f, 0.0f, 0.0f};
    // On false the stored project settings stay as they were.
    if (!commands->createProject(values)) return;
    // The next new project starts from what this one was made with.
    const Edit::Scene* scene = commands->edit.getCurrentScene().get();
    // The numbers are taken from the scene that was made, not from values, which holds what was
    // filled in before the call.
    if (!scene) return;
    settings->projectWidth = scene->width;
    settings->projectHeight = scene->height;
    settings->projectVideoRate = scene->videoRate;
    settings->projectVideoScale = scene->videoScale;
    settings->projectAudioRate = scene->audioRate;
}

void openProject() {
    Edit::ProjectCommands* commands = projects();
    if (!commands || !commands->confirmSaveModified()) return;
    // The current project's path is where the dialog starts. One with a slash or backslash is
    // kept; a bare name gets the dialog folder put in front.
    std::wstring path = commands->edit.project.path;
    // A project that was never saved has no folder to start in.
    if (path.find_first_of(L"\\/") == std::wstring::npos) path = commands->projectDialogFolder() + path;
    if (!Dialog::openFileDialog(path, Edit::kProjectFileFilter)) return;
    commands->loadProject(path, false, true, false);
}

// The history hands out views; the copies own their text, so the menu can keep them whatever later
// happens to the history.
std::vector<std::wstring> namesOf(const Edit::FileHistory& history) {
    std::vector<std::wstring> names;
    for (const std::wstring_view path : history.getList()) names.emplace_back(path);
    return names;
}

}  // namespace

void FileMenu::build() {
    Window::WindowMenu& menu = slot();
    // 0x404E is 0x4000 (Ctrl) plus 0x4E (N), so Ctrl+N; 0x404F below is Ctrl+O.
    item(menu, L"プロジェクトを新規作成", 0x404E, &newProject);
    item(menu, L"プロジェクトを開く", 0x404F, &openProject);
    item(menu, L"プロジェクトを閉じる", 0, [] {
        if (Edit::ProjectCommands* commands = projects(); commands && commands->confirmSaveModified())
            commands->newProject();
    });
    // BackupDialog::apply caps both histories at 100 entries, so each entry has a command. Raising
    // that cap needs a higher count here too.
    constexpr std::uint32_t kHistoryCommands = 100;
    Window::WindowMenu recent(menu, L"最近使ったプロジェクト");
    dynamicList(
        recent, kHistoryCommands,
        [] { return projects() ? namesOf(projects()->projectHistory) : std::vector<std::wstring>(); },
        [](std::uint32_t index) {
            if (Edit::ProjectCommands* commands = projects()) {
                // The path is a copy, so it stays valid even if loading changes the history. The
                // index is resolved when the entry is chosen, and an empty path loads nothing.
                const std::wstring path = commands->projectHistory.getPath(static_cast<std::int32_t>(index));
                if (!path.empty()) commands->loadProject(path, true, true, false);
            }
        });
    Window::WindowMenu backups(menu, L"バックアップしたプロジェクト");
    dynamicList(
        backups, kHistoryCommands,
        [] { return projects() ? namesOf(projects()->backupHistory) : std::vector<std::wstring>(); },
        [](std::uint32_t index) {
            if (Edit::ProjectCommands* commands = projects()) {
                const std::wstring path = commands->backupHistory.getPath(static_cast<std::int32_t>(index));
                // The last argument is what sets a backup apart: the recent list and openProject
                // pass false there.
                if (!path.empty()) commands->loadProject(path, true, true, true);
            }
        });
    menu.insertSeparator();
    item(menu, L"プロジェクトを保存", 0x4053, [] {
        if (Edit::ProjectCommands* commands = projects()) commands->saveProjectOrAs();
    });
    // 0x6053 is Ctrl (0x4000) plus Shift (0x2000) plus S (0x53).
    item(menu, L"プロジェクトを別名で保存", 0x6053, [] {
        if (Edit::ProjectCommands* commands = projects()) commands->saveProjectAs();
    });
    menu.insertSeparator();
    Window::WindowMenu output(menu, L"ファイル出力");
    std::vector<std::wstring> writers;
    // Without an output service the sub-menu is still made, but with no entries.
    if (const Plugin::OutputService* service = System::Singleton<Plugin::OutputService>::instance()) {
        for (const auto& writer : service->writers()) writers.push_back(Window::BaseMenu::translateText(writer->name));
    }
    // The index is the writer's position at build time and goes to outputFile as it is, so the
    // order of the writers must hold until the next build.
    fixedList(output, std::move(writers), [](std::uint32_t index) {
        if (Plugin::OutputService* service = System::Singleton<Plugin::OutputService>::instance())
            service->outputFile(static_cast<std::int32_t>(index));
    });
    // The common plug-ins' import and export menus, untranslated; without registrations no sub-menu.
    for (const auto& [label, list] : {std::pair{L"インポート", &pluginMenus().importMenus},
                                      std::pair{L"エクスポート", &pluginMenus().exportMenus}}) {
        std::vector<std::wstring> names = list->list();
        // This test has to precede the WindowMenu, which is created under the parent and would
        // leave an empty sub-menu.
        if (names.empty()) continue;
        Window::WindowMenu sub(menu, label);
        // The pointer leads into the one static PluginMenus object. setPluginMenus assigns new
        // content to that same object, so the pointer stays valid, but call may have become empty
        // by then and is tested at each use.
        const PluginMenuList* source = list;
        fixedList(sub, std::move(names), [source](std::uint32_t index) {
            if (source->call) source->call(index);
        });
    }
    menu.insertSeparator();
    item(menu, L"プロジェクトを保存して終了", 0, [] {
        if (Edit::ProjectCommands* commands = projects()) commands->saveProjectOrAs();
        postClose();
    });
    item(menu, L"終了", 0, &postClose);
}

}  // namespace Menu
