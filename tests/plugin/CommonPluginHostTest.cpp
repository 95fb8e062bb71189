// Common plug-ins through the program's own service table: the fixture library copied into the program
// folder's %Plugin% beside a module.ini that trusts it, loaded by the installed service, its registrations,
// its menu entries' edit sections, its edit handle from its own thread, and the release while that thread
// still asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

#include "component/CommonWindowClient.h"
#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/file/ProjectFile.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effects/ScriptPlugin.h"
#include "menu/PluginMenus.h"
#include "platform/os/CrashGuard.h"
#include "platform/os/SharedLibrary.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/InputService.h"
#include "plugin/InstalledProgramFixture.h"
#include "plugin/ModuleInfoLists.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "plugin/PluginText.h"
#include "plugin/sdk/FilterPluginSdk.h"
#include "plugin/sdk/InputPluginSdk.h"
#include "plugin/sdk/OutputPluginSdk.h"
#include "plugin/sdk/ScriptModuleSdk.h"
#include "script/ScriptModuleService.h"
#include "support/LogCapture.h"
#include "support/Sanitizers.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Timer.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

class CommonPluginHostTest : public PluginTesting::InstalledProgramTest {
protected:
    // The log window keeps every line of the run: a few error boxes with their notes outgrow its default.
    void keepEveryLogLine() { dir.write("data/mobrix2.ini", "[Logger]\r\nMaxViewLine=100000\r\n"); }
    void start() {
        startServices();
        service = Plugin::CommonPluginService::instance();
        ASSERT_NE(service, nullptr);
    }
    void stop() override {
        InstalledProgramTest::stop();
        service = nullptr;
    }
    // Runs once the program's threads are stopped, before its services are released.
    void beforeRelease() override {
        if (whileReleasing) std::exchange(whileReleasing, nullptr)();
    }
    std::function<void()> whileReleasing;
    // The common fixture's control functions, from the copy the service loaded (the first plug-in when
    // none is the common fixture).
    template <typename F>
    F control(const char* name) {
        const auto& plugins = service->plugins();
        const auto found = std::find_if(plugins.begin(), plugins.end(),
                                        [](const auto& plugin) { return plugin->fileStem == L"fixture_common"; });
        Platform::Os::SharedLibrary& loaded =
            library((found != plugins.end() ? *found : plugins.front())->library.filePath());
        return loaded.function<F>(name);
    }
    int counter(const char* name) { return control<int (*)(const char*)>("fixture_counter")(name); }
    // The faulting fixture in the root beside the working one in a folder: the root loads first, so the
    // faulting plug-in's entries and handlers come first in every list.
    void startFaultingBesideWorking() {
        install("fixture_fault.mbx2");
        install("fixture_common.mbx2", "later");
        start();
        ASSERT_EQ(service->plugins().size(), 2u);
        ASSERT_EQ(service->plugins().front()->fileStem, L"fixture_fault");
    }
    Edit::Scene& scene() { return *System::Singleton<Edit::EditService>::instance()->getCurrentScene(); }
    // The entry of the main window's menu bar at the path of labels (the shortcut text cut off), as the bar
    // shows it now; null when there is none.
    static const Window::MenuEntry* barEntry(const std::vector<std::wstring>& path) {
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        if (!windows) return nullptr;
        windows->refresh();
        const Window::MenuModel* menu = &windows->model();
        const Window::MenuEntry* found = nullptr;
        for (const std::wstring& label : path) {
            found = nullptr;
            if (!menu) return nullptr;
            for (const Window::MenuEntry& entry : menu->entries)
                if (entry.text.substr(0, entry.text.find(L'\t')) == label) found = &entry;
            if (!found) return nullptr;
            menu = found->subMenu.get();
        }
        return found;
    }
    // Shows the plug-in's panel and right-clicks its middle through the main window; returns the labels of
    // the menu that opened ("-" for a separator) and chooses its "設定" when there is one.
    std::vector<std::wstring> rightClickPanel(const wchar_t* name) {
        std::vector<std::wstring> shown;
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        auto* panel = windows ? dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(name)) : nullptr;
        if (!panel) {
            ADD_FAILURE() << "no panel " << System::wideToUtf8(name);
            return shown;
        }
        panel->setVisible(true);
        windows->relayout();
        EXPECT_FALSE(panel->isHidden());
        EXPECT_GT(panel->rect[2], 0);
        EXPECT_GT(panel->rect[3], 0);
        Platform::Ui::Testing::scriptPopupMenuChoice([&shown](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            std::uint32_t settings = 0;
            for (const Platform::Ui::MenuItem& item : items) {
                shown.push_back(item.kind == Platform::Ui::MenuItem::Kind::Separator ? L"-" : item.text);
                if (item.text == L"設定") settings = item.id;
            }
            return settings;
        });
        int x = panel->rect[0] + panel->rect[2] / 2, y = panel->rect[1] + panel->rect[3] / 2;
        Platform::Ui::clientToScreen(windows->mainWindow, x, y);
        Platform::Ui::sendMessage(windows->mainWindow, Platform::Ui::Message::ContextMenu, 0,
                                  Platform::Ui::packPoint(x, y));
        return shown;
    }
    // The error boxes of failed registrations, as the running logger wrote them (one line per text line);
    // all: every logged line.
    static std::size_t registrationBoxes(std::string& all) {
        std::size_t boxes = 0;
        for (const std::string& line : ::Test::loggedLines()) {
            if (line.find("message box [Mobrix Tavlek2] Failed to register common plugin.") != std::string::npos)
                ++boxes;
            all += line + "\n";
        }
        return boxes;
    }

    Plugin::CommonPluginService* service = nullptr;
};

TEST_F(CommonPluginHostTest, TheInstalledProgramLoadsTheTrustedPluginAndKeepsItsRegistrations) {
    install("fixture_common.mbx2");
    start();
    ASSERT_EQ(service->plugins().size(), 1u);
    EXPECT_TRUE(Plugin::CommonPluginService::initializationOver());

    // The running logger's lines.
    const auto logged = [](const std::string& text) { return testing::Contains(HasSubstr(text)); };
    const std::string path = (dir.path() / "data" / "Plugin" / "fixture_common.mbx2").string();
    EXPECT_THAT(::Test::loggedLines(), logged("register common plugin [" + path + "]"));
    EXPECT_THAT(::Test::loggedLines(), logged("register layer menu [Fixture: add object]"));
    EXPECT_THAT(::Test::loggedLines(), logged("register window client [Fixture panel]"));
    EXPECT_THAT(::Test::loggedLines(), logged("create edit handle [fixture_common]"));
    // Each registration's line names what it registered, at the table function's own place.
    const std::pair<const char*, const char*> lines[] = {
        {"registerLayerMenu", "register layer menu [Fixture: add object]"},
        {"registerObjectMenu", "register object menu [Fixture: rename]"},
        {"registerEditMenu", "register edit menu [Fixture: two changes]"},
        {"registerImportMenuParam", "register import menu param [Fixture: counter]"},
        {"registerExportMenu", "register export menu [Fixture: export]"},
        {"registerConfigMenu", "register config menu [Fixture settings]"},
        {"registerClearCacheHandler", "register cache clear handler [fixture_common]"},
        {"registerChangeSceneHandler", "register change scene handler [fixture_common]"},
        {"registerProjectLoadHandler", "register project load handler [fixture_common]"},
        {"registerProjectSaveHandler", "register project save handler [fixture_common]"},
        {"createEditHandle", "create edit handle [fixture_common]"},
        {"registerWindowClient", "register window client [Fixture panel]"},
    };
    for (const auto& [function, text] : lines) {
        SCOPED_TRACE(text);
        const std::string line = std::string("[INFO] [Plugin::CommonPluginService::") + function + "] " + text;
        const std::vector<std::string> all = ::Test::loggedLines();
        EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                [&](const std::string& l) {
                                    return l.size() >= line.size() &&
                                           l.compare(l.size() - line.size(), line.size(), line) == 0;
                                }),
                  1);
    }
    // The entries with a null name or callback were refused.
    std::size_t refused = 0;
    for (const std::string& line : ::Test::loggedLines())
        if (line.find("invalid entry (name or callback is null)") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 2u);

    ASSERT_EQ(service->layerMenus.size(), 1u);
    EXPECT_EQ(Plugin::fromUtf16(service->layerMenus[0].name), L"Fixture: add object");
    EXPECT_EQ(service->importMenus.size(), 1u);
    EXPECT_EQ(service->exportMenus.size(), 1u);
    EXPECT_EQ(service->editMenus.size(), 1u);
    EXPECT_EQ(service->objectMenus.size(), 1u);
    ASSERT_EQ(service->configMenus.size(), 1u);
    EXPECT_EQ(service->plugins()[0]->configEntry, &service->configMenus[0]);
    EXPECT_EQ(service->windowClients.size(), 1u);
    // Its edit handle listed no effect and no module while it registered: start-up was not over.
    EXPECT_EQ(counter("startup listed"), 0);

    const auto list = service->getModuleInfoList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].name, L"Fixture Plugin");
    EXPECT_STREQ(list[0].information, L"Fixture registered information");
    EXPECT_EQ(list[0].kind, 9);

    // After start-up every table function refuses.
    HOST_APP_TABLE* host = control<HOST_APP_TABLE* (*)()>("fixture_host")();
    ASSERT_EQ(host, &service->hostTable);
    host->register_edit_menu(
        u"late", +[](EDIT_SECTION*) {});
    EXPECT_EQ(host->create_edit_handle(), nullptr);
    EXPECT_EQ(service->editMenus.size(), 1u);
    EXPECT_THAT(::Test::loggedLines(), logged("not register except initialize"));
    EXPECT_THAT(::Test::loggedLines(), logged("not create except initialize"));
}

// Each of the ten menu slots puts its entry in its own list, after what the plug-in registered there before,
// with a plain callback or with the user pointer, and logs it at its own place.
TEST_F(CommonPluginHostTest, EveryMenuSlotJoinsItsOwnListInRegistrationOrder) {
    install("fixture_every_menu.mbx2");
    start();
    ASSERT_EQ(service->plugins().size(), 1u);
    struct Entry {
        const char* function;
        const char* text;
        const wchar_t* name;
        bool withParam;
    };
    struct Slot {
        const std::vector<Plugin::CommonMenuEntry>& list;
        std::vector<Entry> entries;
    };
    const Slot slots[] = {
        {service->importMenus,
         {{"registerImportMenuParam", "register import menu param", L"Fixture: counter", true},
          {"registerImportMenu", "register import menu", L"Fixture: import", false}}},
        {service->exportMenus,
         {{"registerExportMenu", "register export menu", L"Fixture: export", false},
          {"registerExportMenuParam", "register export menu param", L"Fixture: export param", true}}},
        {service->layerMenus,
         {{"registerLayerMenu", "register layer menu", L"Fixture: add object", false},
          {"registerLayerMenuParam", "register layer menu param", L"Fixture: layer param", true}}},
        {service->objectMenus,
         {{"registerObjectMenu", "register object menu", L"Fixture: rename", false},
          {"registerObjectMenuParam", "register object menu param", L"Fixture: object param", true}}},
        {service->editMenus,
         {{"registerEditMenu", "register edit menu", L"Fixture: two changes", false},
          {"registerEditMenuParam", "register edit menu param", L"Fixture: edit param", true}}},
    };
    const std::vector<std::string> all = ::Test::loggedLines();
    for (const Slot& slot : slots) {
        ASSERT_EQ(slot.list.size(), slot.entries.size());
        for (std::size_t i = 0; i < slot.entries.size(); ++i) {
            const Entry& expected = slot.entries[i];
            const Plugin::CommonMenuEntry& entry = slot.list[i];
            SCOPED_TRACE(expected.function);
            EXPECT_EQ(Plugin::fromUtf16(entry.name), expected.name);
            EXPECT_EQ(entry.owner, service->plugins().front());
            EXPECT_EQ(entry.callback == nullptr, expected.withParam);
            EXPECT_EQ(entry.callbackParam != nullptr, expected.withParam);
            EXPECT_EQ(entry.param != nullptr, expected.withParam);
            const std::string line = std::string("[INFO] [Plugin::CommonPluginService::") + expected.function + "] " +
                                     expected.text + " [" + System::wideToUtf8(expected.name) + "]";
            EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                    [&](const std::string& l) {
                                        return l.size() >= line.size() &&
                                               l.compare(l.size() - line.size(), line.size(), line) == 0;
                                    }),
                      1);
        }
    }
}

TEST_F(CommonPluginHostTest, AReceivingServicesErrorIsShownWithItsOwnTextAfterRegisterPluginReturns) {
    install("fixture_common.mbx2");
    Plugin::CommonPluginService::hooks().registerInputPlugin = [](INPUT_PLUGIN_TABLE*, const std::wstring&) {
        throw std::runtime_error("reader refused by the input service");
    };
    start();
    std::string all;
    for (const std::string& line : ::Test::loggedLines()) all += line + "\n";
    EXPECT_THAT(all, HasSubstr("Failed to register common plugin."));
    EXPECT_THAT(all, HasSubstr("reader refused by the input service"));
    EXPECT_THAT(all, testing::Not(HasSubstr("0xE06D7363")));
    // The plug-in went on registering after the refused table; what it registered stays.
    ASSERT_EQ(service->plugins().size(), 1u);
    EXPECT_EQ(service->windowClients.size(), 1u);
}

// The module table a plug-in hands over registers under the plug-in's file stem, and scripts reach it by that
// key; a null table, or one without functions, fails the plug-in's registration with its own box and
// registers nothing, and the plug-in goes on (its next table registers).
TEST_F(CommonPluginHostTest, APluginsModuleTableRegistersUnderItsFileStemAndABrokenOneFailsTheRegistration) {
    install("fixture_common.mbx2");
    install("fixture_null_module.mbx2");
    install("fixture_bare_module.mbx2");
    (void)Platform::Ui::Testing::takeMessageBoxes();
    start();
    ASSERT_EQ(service->plugins().size(), 3u);
    std::vector<std::wstring> shown;
    for (const auto& record : Platform::Ui::Testing::takeMessageBoxes()) shown.push_back(record.request.text);
    const auto boxWith = [&shown](const std::wstring& start, const std::wstring& part) {
        return std::count_if(shown.begin(), shown.end(), [&](const std::wstring& text) {
            return text.rfind(start, 0) == 0 && text.find(part) != std::wstring::npos;
        });
    };
    EXPECT_EQ(boxWith(L"Failed to register common plugin.\n\n", L"invalid table (null)"), 1);
    EXPECT_EQ(boxWith(L"Failed to register common plugin.\n\n", L"invalid script module table."), 1);
    EXPECT_EQ(boxWith(L"Failed to register script module.", L""), 0);

    auto* modules = System::Singleton<Plugin::ScriptModuleService>::instance();
    ASSERT_NE(modules, nullptr);
    for (const char16_t* key : {u"fixture_common", u"fixture_null_module", u"fixture_bare_module"}) {
        const Plugin::ScriptModule* module = modules->find(key);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->information, u"Fixture module");
        EXPECT_EQ(module->library, nullptr);
        EXPECT_EQ(module->functions.size(), 1u);
    }
    std::vector<std::wstring> listed;
    for (const auto& entry : modules->getModuleInfo()) listed.push_back(entry.name);
    EXPECT_THAT(listed,
                testing::UnorderedElementsAre(L"fixture_common", L"fixture_null_module", L"fixture_bare_module"));

    // A script of the running program calls the module by the plug-in's stem, letter case included.
    const std::shared_ptr<Plugin::ScriptPlugin> engine = Plugin::ScriptPlugin::find(nullptr);
    ASSERT_NE(engine, nullptr);
    const Plugin::ScriptSourceRecord source;
    const auto runScript = [&](const std::string& chunk) {
        engine->createEffectInstance(source, nullptr, nullptr, false)->executeEffect(chunk);
    };
    EXPECT_NO_THROW(runScript("if obj.module('fixture_common').answer() ~= 42 then error('wrong answer') end"));
    try {
        runScript("obj.module('FIXTURE_COMMON')");
        ADD_FAILURE() << "the key in other letters was found";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("module not found"));
    }
}

// The box's limit counts characters, not the bytes they take: an error text of many non-ASCII characters
// is shown whole while it fits, and one longer than the limit is cut at 1023 characters.
TEST_F(CommonPluginHostTest, TheRegistrationErrorBoxCountsCharactersNotBytes) {
    install("fixture_common.mbx2");
    static std::string reason;
    const std::wstring prefix = L"Failed to register common plugin.\n\n";
    struct Case {
        std::size_t characters;
        std::size_t shownCharacters;
    };
    for (const Case& c : {Case{600, 600}, Case{1100, 1023 - prefix.size()}}) {
        SCOPED_TRACE(c.characters);
        reason.clear();
        for (std::size_t i = 0; i < c.characters; ++i) reason += "長";
        // The release takes the service's hooks back: each run sets its own.
        Plugin::CommonPluginService::hooks().registerInputPlugin = [](INPUT_PLUGIN_TABLE*, const std::wstring&) {
            throw std::runtime_error(reason);
        };
        (void)Platform::Ui::Testing::takeMessageBoxes();
        start();
        std::vector<std::wstring> shown;
        for (const auto& record : Platform::Ui::Testing::takeMessageBoxes())
            if (record.request.text.rfind(prefix, 0) == 0) shown.push_back(record.request.text);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].size() - prefix.size(), c.shownCharacters);
        EXPECT_EQ(shown[0].find_first_not_of(L'長', prefix.size()), std::wstring::npos);
        stop();
    }
}

TEST_F(CommonPluginHostTest, TheWindowClientIsADockedPanelWhoseMenuOffersThePluginsSettings) {
    // The settings get the main window as their dialog's parent: its id, as the window system would give.
    struct NativeIds {
        NativeIds() { Platform::Ui::Testing::nativeIdsWithoutWindowSystem(true); }
        ~NativeIds() { Platform::Ui::Testing::nativeIdsWithoutWindowSystem(false); }
    } nativeIds;
    install("fixture_common.mbx2");
    start();
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_NE(windows, nullptr);
    auto* panel = dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(L"Fixture panel"));
    ASSERT_NE(panel, nullptr);
    // A new panel starts hidden in the centre area's band along the bottom; a saved layout would win.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->layout.area, Window::DockArea::kCenter);
    const auto fractions = panel->layout.fractions();
    EXPECT_EQ((std::array<float, 4>{fractions.left, fractions.top, fractions.right, fractions.bottom}),
              (std::array<float, 4>{0.0f, 0.7f, 1.0f, 1.0f}));
    // Offscreen nothing can be embedded: an empty panel, said once.
    EXPECT_FALSE(panel->embedded());
    EXPECT_THAT(::Test::loggedLines(), testing::Contains(HasSubstr("cannot be embedded here [Fixture panel]")));
    // The Display menu lists the panel among the editor's own windows and shows it from there.
    const Window::MenuEntry* item = barEntry({L"表示", L"Fixture panel"});
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->checked);
    ASSERT_TRUE(windows->runCommand(item->id));
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(barEntry({L"表示", L"Fixture panel"})->checked);
    // A right click on the shown panel opens its window menu, which ends with the plug-in's settings after
    // a separator; they run its callback with the main window and the plug-in's own module instance.
    EXPECT_EQ(rightClickPanel(L"Fixture panel"), (std::vector<std::wstring>{L"ウィンドウ配置", L"-", L"設定"}));
    EXPECT_EQ(counter("config"), 1);
    const WINDOW_HANDLE mainWindow = Platform::Ui::ForeignWindow::nativeId(windows->mainWindow);
    ASSERT_NE(mainWindow, WINDOW_HANDLE{0});
    EXPECT_EQ(control<WINDOW_HANDLE (*)()>("fixture_config_window")(), mainWindow);
    EXPECT_EQ(control<MODULE_INSTANCE (*)()>("fixture_config_module")(), service->plugins().front()->library.handle());
    EXPECT_NE(service->plugins().front()->library.handle(), nullptr);
    stop();  // the panel goes before the plug-in
}

// A plug-in's settings and menu entries may open a dialog of the plug-in's own, whose event loop runs while
// the callback does: chosen from the bar (a common plug-in's settings, a reader's settings, the import and
// export entries) and from the plug-in panel's menu, they run with the editor's windows disabled, so nothing
// can be edited, closed or quit underneath the dialog, and the windows are enabled again afterwards.
std::vector<bool> mainWindowEnabledInDialog;
void recordMainWindowInDialog() {
    mainWindowEnabledInDialog.push_back(Platform::Ui::isWindowEnabled(Window::WindowService::mainWindowHandle()));
}

TEST_F(CommonPluginHostTest, APluginsSettingsAndMenuEntriesRunWithTheEditorsWindowsDisabled) {
    install("fixture_common.mbx2");
    install("fixture_input.mbi2");
    start();
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_NE(windows, nullptr);
    mainWindowEnabledInDialog.clear();
    control<void (*)(void (*)())>("fixture_set_dialog_probe")(&recordMainWindowInDialog);
    InstalledProgramTest::control<void (*)(void (*)())>("fixture_input_set_config_probe",
                                                        "fixture_input.mbi2")(&recordMainWindowInDialog);
    const std::vector<std::vector<std::wstring>> paths = {
        {L"設定", L"プラグイン設定", L"Fixture settings"},
        {L"設定", L"プラグイン設定", L"Fixture input"},
        {L"ファイル", L"インポート", L"Fixture: counter"},
        {L"ファイル", L"エクスポート", L"Fixture: export"},
    };
    for (const std::vector<std::wstring>& path : paths) {
        SCOPED_TRACE(System::wideToUtf8(path.back()));
        const Window::MenuEntry* entry = barEntry(path);
        ASSERT_NE(entry, nullptr);
        const std::size_t before = mainWindowEnabledInDialog.size();
        ASSERT_TRUE(Platform::Ui::Testing::chooseMenuBarItem(windows->mainWindow, entry->id));
        Platform::Ui::processPendingMessages();
        ASSERT_EQ(mainWindowEnabledInDialog.size(), before + 1) << "the plug-in ran once";
        EXPECT_FALSE(mainWindowEnabledInDialog.back());
        EXPECT_TRUE(Platform::Ui::isWindowEnabled(windows->mainWindow));
    }
    EXPECT_EQ(rightClickPanel(L"Fixture panel"), (std::vector<std::wstring>{L"ウィンドウ配置", L"-", L"設定"}));
    Platform::Ui::processPendingMessages();
    ASSERT_EQ(mainWindowEnabledInDialog.size(), paths.size() + 1) << "the panel's settings ran";
    EXPECT_FALSE(mainWindowEnabledInDialog.back());
    EXPECT_TRUE(Platform::Ui::isWindowEnabled(windows->mainWindow));
    control<void (*)(void (*)())>("fixture_set_dialog_probe")(nullptr);
    InstalledProgramTest::control<void (*)(void (*)())>("fixture_input_set_config_probe",
                                                        "fixture_input.mbi2")(nullptr);
    stop();  // the panel goes before the plug-in
}

// The plug-in's window follows its panel: hidden while the panel is, shown below the title bar over the
// rest of the panel once it shows, moved and resized with it, hidden again with it and shown again where
// the panel is. Nothing can be embedded offscreen, so the window system's part is left out: what is seen
// is where and whether the panel puts the window.
TEST_F(CommonPluginHostTest, ThePluginsWindowIsShownMovedAndHiddenWithItsPanel) {
    install("fixture_common.mbx2");
    start();
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_NE(windows, nullptr);
    struct Embedding {
        Embedding() { Platform::Ui::Testing::embedWithoutWindowSystem(true); }
        ~Embedding() { Platform::Ui::Testing::embedWithoutWindowSystem(false); }
    } embedding;
    auto panel = std::make_unique<Plugin::CommonWindowClient>(
        Plugin::CommonWindowClientRequest{service->plugins().front(), L"Embedded panel", 0x2a}, nullptr);
    ASSERT_TRUE(panel->embedded());
    const Platform::Ui::ForeignWindow& window = panel->foreignWindow();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(window.isVisible()) << "hidden from the start";

    const auto belowTitle = [&panel] {
        const Window::ControlRect bar = panel->titleBar().fullRect;
        const int top = bar.top + bar.height;
        return std::array<int, 4>{panel->rect[0], top, panel->rect[2], panel->rect[1] + panel->rect[3] - top};
    };
    const auto placed = [&window] {
        const Platform::Ui::Rect r = window.geometry();
        return std::array<int, 4>{r.x, r.y, r.width, r.height};
    };
    panel->setVisible(true);
    windows->relayout();
    Platform::Ui::processPendingMessages();
    ASSERT_FALSE(panel->isHidden());
    ASSERT_GT(panel->rect[3], panel->titleBar().fullRect.height);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(placed(), belowTitle());
    EXPECT_GT(placed()[1], panel->rect[1]) << "the title bar stays above the window";

    // The panel moves and grows: the window goes with it.
    const std::array<int, 4> before = placed();
    panel->layout.setFractions({0.0f, 0.4f, 1.0f, 1.0f});
    windows->relayout();
    EXPECT_NE(placed(), before);
    EXPECT_EQ(placed(), belowTitle());
    EXPECT_TRUE(window.isVisible());

    panel->setVisible(false);
    windows->relayout();
    EXPECT_FALSE(window.isVisible());
    panel->setVisible(true);
    windows->relayout();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(placed(), belowTitle());
    panel.reset();
    stop();
}

TEST_F(CommonPluginHostTest, APanelOfAPluginWithoutSettingsOffersNone) {
    install("fixture_common.mbx2");
    install("fixture_no_config.mbx2", "plain");
    start();
    ASSERT_EQ(service->plugins().size(), 2u);
    EXPECT_EQ(rightClickPanel(L"Fixture plain panel"), std::vector<std::wstring>{L"ウィンドウ配置"});
    EXPECT_EQ(rightClickPanel(L"Fixture panel"), (std::vector<std::wstring>{L"ウィンドウ配置", L"-", L"設定"}));
    stop();
}

// A panel's place is saved under "Window." and its name; a name with a line break would split that
// section's header over two lines, and its keys would land in the section before it. Such a panel keeps
// its place for the run only (a rebuild to float it still finds it), and the other panels' sections read
// back whole.
TEST_F(CommonPluginHostTest, APanelNameWithALineBreakLeavesTheSettingsFileWhole) {
    install("fixture_common.mbx2");
    install("fixture_split_panel.mbx2", "split");
    start();
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_NE(windows, nullptr);
    const wchar_t* const splitName = L"Fixture\r\nsplit panel";
    auto* split = dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(splitName));
    ASSERT_NE(split, nullptr);
    split->setVisible(true);
    split->setFloating(true);  // rebuilds the panel from its section
    split = dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(splitName));
    ASSERT_NE(split, nullptr);
    EXPECT_NE(split->floatingWindow(), nullptr);
    EXPECT_FALSE(split->isHidden());
    auto* panel = dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(L"Fixture panel"));
    ASSERT_NE(panel, nullptr);
    panel->setVisible(true);
    stop();

    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    EXPECT_EQ(ini.find("split panel"), std::string::npos) << ini;
    const std::size_t at = ini.find("[Window.Fixture panel]\r\n");
    ASSERT_NE(at, std::string::npos) << ini;
    EXPECT_NE(ini.find("hide=0\r\n", at), std::string::npos) << ini;
    // Every line of the file reads as a section header or a key.
    std::size_t start = 0;
    while (start < ini.size()) {
        const std::size_t end = ini.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "unended last line";
        const std::string line = ini.substr(start, end - start);
        EXPECT_TRUE(!line.empty() &&
                    ((line.front() == '[' && line.back() == ']') || line.find('=') != std::string::npos))
            << line;
        start = end + 2;
    }
}

// Two plug-ins may name their panels alike: floating one of them rebuilds that very panel around its own
// plug-in's window, never the other of the same name.
TEST_F(CommonPluginHostTest, RebuildingOneOfTwoPanelsOfTheSameNameRebuildsThatOne) {
    install("fixture_common.mbx2", "first");
    install("fixture_common.mbx2", "second");
    start();
    ASSERT_EQ(service->plugins().size(), 2u);
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_NE(windows, nullptr);
    const auto panels = [windows] {
        std::vector<Plugin::CommonWindowClient*> found;
        for (Window::WindowClient* client : windows->dockedClients)
            if (auto* panel = dynamic_cast<Plugin::CommonWindowClient*>(client)) found.push_back(panel);
        return found;
    };
    ASSERT_EQ(panels().size(), 2u);
    for (std::size_t chosen = 0; chosen < 2; ++chosen) {
        SCOPED_TRACE(chosen);
        const std::vector<Plugin::CommonWindowClient*> before = panels();
        ASSERT_EQ(before.size(), 2u);
        const Plugin::CommonPlugin* owner = before[chosen]->request().owner.get();
        const Plugin::CommonPlugin* other = before[1 - chosen]->request().owner.get();
        ASSERT_NE(owner, other);
        before[chosen]->setVisible(true);
        before[chosen]->setFloating(true);
        const std::vector<Plugin::CommonWindowClient*> docked = panels();
        ASSERT_EQ(docked.size(), 1u);
        EXPECT_EQ(docked[0]->request().owner.get(), other);
        auto* floating = dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(L"Fixture panel"));
        ASSERT_NE(floating, nullptr);
        EXPECT_EQ(floating->request().owner.get(), owner);
        ASSERT_NE(floating->floatingWindow(), nullptr);
        EXPECT_FALSE(floating->isHidden()) << "the rebuilt panel is shown";
        floating->setFloating(false);
        ASSERT_EQ(panels().size(), 2u);
        auto* back = dynamic_cast<Plugin::CommonWindowClient*>(
            panels()[0]->request().owner.get() == owner ? panels()[0] : panels()[1]);
        EXPECT_FALSE(back->isHidden()) << "docked again, still shown";
    }
    stop();
}

TEST_F(CommonPluginHostTest, AFloatingPanelOffersThePluginsSettingsInItsTitleBarsPopup) {
    struct NativeIds {
        NativeIds() { Platform::Ui::Testing::nativeIdsWithoutWindowSystem(true); }
        ~NativeIds() { Platform::Ui::Testing::nativeIdsWithoutWindowSystem(false); }
    } nativeIds;
    install("fixture_common.mbx2");
    start();
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_NE(windows, nullptr);
    auto* docked = dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(L"Fixture panel"));
    ASSERT_NE(docked, nullptr);
    docked->setFloating(true);  // rebuilds the panel in a window of its own
    auto* panel = dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(L"Fixture panel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->floatingWindow(), nullptr);

    // The title bar's icon opens the floating window's commands, the settings after a separator.
    std::vector<std::wstring> shown;
    const auto labels = [&shown](const Platform::Ui::MenuItems& items) {
        shown.clear();
        for (const Platform::Ui::MenuItem& item : items)
            shown.push_back(item.kind == Platform::Ui::MenuItem::Kind::Separator ? L"-" : item.text);
    };
    Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
        labels(items);
        for (const Platform::Ui::MenuItem& item : items)
            if (item.text == L"設定") return item.id;
        return 0;
    });
    Control::BitmapButtonControl& icon = panel->titleBar().iconButton;
    ASSERT_TRUE(icon.clickCallback);
    icon.clickCallback(icon);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"ウィンドウを統合", L"-", L"設定"}));
    EXPECT_EQ(counter("config"), 1);
    // Floating or not, the settings' parent is the main window, never the panel's own window.
    const WINDOW_HANDLE mainWindow = Platform::Ui::ForeignWindow::nativeId(windows->mainWindow);
    ASSERT_NE(mainWindow, WINDOW_HANDLE{0});
    EXPECT_NE(Platform::Ui::ForeignWindow::nativeId(panel->floatingWindow()->window()), mainWindow);
    EXPECT_EQ(control<WINDOW_HANDLE (*)()>("fixture_config_window")(), mainWindow);

    // The panel's own menu leaves them to the window while it floats.
    Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
        labels(items);
        return 0;
    });
    Window::PopupMenu menu;
    panel->fillWindowMenu(menu);
    menu.show();
    EXPECT_THAT(shown, testing::Not(testing::Contains(std::wstring(L"設定"))));
    stop();
}

TEST_F(CommonPluginHostTest, AnUntrustedPluginIsAskedAboutAndLoadsOnlyWhenTrusted) {
    const fs::path folder = dir.path() / "data" / "Plugin";
    fs::create_directories(folder);
    fs::copy_file(PluginTesting::fixtureFile("fixture_common.mbx2"), folder / "fixture_common.mbx2");
    // Unattended, the question takes its default: not used, nothing stored.
    start();
    EXPECT_TRUE(service->plugins().empty());
    EXPECT_EQ(Platform::Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"スクリプト・プラグインの追加"});
    stop();
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "module.ini"));
    // Confirmed: loaded, and the answer is written once every service exists.
    Platform::Ui::Testing::scriptDialogAnswer([](Platform::Ui::ControlHandle dialog) {
        for (Platform::Ui::ControlHandle control : Platform::Ui::Testing::childControls(dialog)) {
            if (Platform::Ui::kindOf(control) == Platform::Ui::ControlKind::Button) {
                Platform::Ui::Testing::clickControl(control);  // the confirm button comes first
                return;
            }
        }
    });
    start();
    EXPECT_EQ(service->plugins().size(), 1u);
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "data" / "module.ini"), "[fixture_common.mbx2]\r\ntrust=1\r\n");
}

// Names with brackets and an equals sign are kept in the trust list as they read back: a plug-in trusted
// once is not asked about at the next start.
TEST_F(CommonPluginHostTest, PluginsWithBracketsInTheirNamesStayTrustedAcrossARestart) {
    const fs::path folder = dir.path() / "data" / "Plugin";
    fs::create_directories(folder / "[FX]");
    fs::copy_file(PluginTesting::fixtureFile("fixture_common.mbx2"), folder / "c[1].mbx2");
    fs::copy_file(PluginTesting::fixtureFile("fixture_no_register.mbx2"), folder / "[FX]" / "effect=v2.mbx2");
    std::vector<std::wstring> asked;
    const auto confirmAndNote = [&asked](Platform::Ui::ControlHandle dialog) {
        for (Platform::Ui::ControlHandle control : Platform::Ui::Testing::childControls(dialog))
            if (Platform::Ui::kindOf(control) == Platform::Ui::ControlKind::Label)
                asked.push_back(Platform::Ui::controlText(control));
        for (Platform::Ui::ControlHandle control : Platform::Ui::Testing::childControls(dialog)) {
            if (Platform::Ui::kindOf(control) == Platform::Ui::ControlKind::Button) {
                Platform::Ui::Testing::clickControl(control);  // the confirm button comes first
                return;
            }
        }
    };
    (void)Platform::Ui::Testing::takeDialogs();  // what tests before this one showed
    Platform::Ui::Testing::scriptDialogAnswer(confirmAndNote);
    Platform::Ui::Testing::scriptDialogAnswer(confirmAndNote);
    start();
    EXPECT_EQ(service->plugins().size(), 2u);
    EXPECT_EQ(Platform::Ui::Testing::takeDialogs(),
              (std::vector<std::wstring>{L"スクリプト・プラグインの追加", L"スクリプト・プラグインの追加"}));
    EXPECT_THAT(asked, testing::Contains(std::wstring(L"c[1].mbx2")));
    EXPECT_THAT(asked, testing::Contains(std::wstring(L"[FX]\\effect=v2.mbx2")));
    stop();
    const std::string trustList = ::Test::TempDir::read(dir.path() / "data" / "module.ini");
    EXPECT_THAT(trustList, HasSubstr("[c[1].mbx2]\r\ntrust=1\r\n"));
    EXPECT_THAT(trustList, HasSubstr("[[FX]\\effect=v2.mbx2]\r\ntrust=1\r\n"));
    // The next start, as the program makes it: no question (unattended, one would decline), both loaded.
    start();
    EXPECT_EQ(service->plugins().size(), 2u);
    EXPECT_TRUE(Platform::Ui::Testing::takeDialogs().empty());
}

// A backslash is the key's own folder separator: a file whose name holds one has no key of its own, and
// must neither pass as the trusted file of its last part nor reach the untrusted sub-folder file it spells.
TEST_F(CommonPluginHostTest, AFileWithABackslashInItsNameIsNeverLoadedOnAnotherFilesTrust) {
    const fs::path folder = dir.path() / "data" / "Plugin";
    install("fixture_common.mbx2");
    install("fixture_no_register.mbx2", "sub");
    // The root's x.mbx2 is trusted; the sub-folder's copy and the root's "sub\\x.mbx2" are not.
    fs::copy_file(PluginTesting::fixtureFile("fixture_no_register.mbx2"), folder / "x.mbx2");
    fs::rename(folder / "sub" / "fixture_no_register.mbx2", folder / "sub" / "x.mbx2");
    fs::copy_file(folder / "x.mbx2", folder / "sub\\x.mbx2");
    dir.write("data/module.ini", "[fixture_common.mbx2]\r\ntrust=1\r\n[x.mbx2]\r\ntrust=1\r\n");
    (void)Platform::Ui::Testing::takeDialogs();
    start();
    std::vector<std::wstring> paths;
    for (const auto& plugin : service->plugins()) paths.push_back(plugin->path);
    // Only the two trusted root files; the sub-folder file is asked about (and, unattended, declined).
    EXPECT_EQ(paths.size(), 2u);
    for (const std::wstring& path : paths) EXPECT_EQ(path.find(L"sub"), std::wstring::npos) << System::wideToUtf8(path);
    EXPECT_EQ(Platform::Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"スクリプト・プラグインの追加"});
}

TEST_F(CommonPluginHostTest, ScanTakesTheRootAndOneFolderLevelAndReportsEachFailureOnce) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_common.mbx2", "one");
    install("fixture_no_register.mbx2");
    install("fixture_register_fault.mbx2");
    install("fixture_table_fault.mbx2", "one");     // faults before it is listed: reported, not kept
    install("fixture_null_table.mbx2", "one/two");  // two levels down: never loaded
    keepEveryLogLine();
    start();
    std::string all;
    const std::size_t boxes = registrationBoxes(all);
    std::vector<std::wstring> names;
    for (const auto& plugin : service->plugins()) names.push_back(plugin->fileStem);
    EXPECT_THAT(names,
                testing::UnorderedElementsAre(L"fixture_common", L"fixture_no_register", L"fixture_register_fault"));
    EXPECT_EQ(boxes, 3u);
    EXPECT_THAT(all, HasSubstr("GetProcAddress"));
    EXPECT_THAT(all, HasSubstr("(void(*)(HOST_APP_TABLE*))proc() structured exception"));
    EXPECT_THAT(all, HasSubstr("(COMMON_PLUGIN_TABLE*(*)())proc() structured exception"));
    EXPECT_THAT(all, HasSubstr("Code: 0xC0000005"));
    // The faulting plug-in keeps what it registered before the fault.
    std::size_t faultingEntries = 0;
    for (const auto& entry : service->layerMenus)
        if (entry.owner->fileStem == L"fixture_register_fault") ++faultingEntries;
    EXPECT_EQ(faultingEntries, 1u);
}

// A plug-in that fails an assertion in RegisterPlugin ends only its registration: one box tells the abort,
// the plug-in keeps what it registered before it, and the next file loads whole.
TEST_F(CommonPluginHostTest, AnAbortInRegisterPluginIsReportedAndTheNextPluginLoads) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_register_abort.mbx2");
    install("fixture_common.mbx2", "later");
    start();
    std::string all;
    EXPECT_EQ(registrationBoxes(all), 1u);
    EXPECT_THAT(all, HasSubstr("(void(*)(HOST_APP_TABLE*))proc() structured exception"));
    EXPECT_THAT(all, HasSubstr("Code: 0x40000015"));
    std::vector<std::wstring> names;
    for (const auto& plugin : service->plugins()) names.push_back(plugin->fileStem);
    EXPECT_THAT(names, testing::ElementsAre(L"fixture_register_abort", L"fixture_common"));
    std::vector<std::wstring> layer;
    for (const auto& entry : service->layerMenus) layer.push_back(entry.owner->fileStem);
    EXPECT_THAT(layer, testing::ElementsAre(L"fixture_register_abort", L"fixture_common"));
    std::size_t objectEntries = 0;
    for (const auto& entry : service->objectMenus) objectEntries += entry.owner->fileStem == L"fixture_common";
    EXPECT_EQ(objectEntries, service->objectMenus.size());
    EXPECT_EQ(objectEntries, 1u);
    EXPECT_TRUE(Plugin::CommonPluginService::initializationOver());
}

// A plug-in folder with nothing to load (only an empty sub-folder) still ends start-up: the table refuses.
TEST_F(CommonPluginHostTest, AnEmptyPluginFolderLoadsNothingAndStillEndsStartUp) {
    std::filesystem::create_directories(dir.path() / "data" / "Plugin" / "empty");
    start();
    EXPECT_TRUE(service->plugins().empty());
    EXPECT_TRUE(service->getModuleInfoList().empty());
    EXPECT_TRUE(Plugin::CommonPluginService::initializationOver());
    ::Test::LogCapture capture;
    service->hostTable.register_edit_menu(
        u"late", +[](EDIT_SECTION*) {});
    EXPECT_TRUE(service->editMenus.empty());
    const auto errors = capture.ofType("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "not register except initialize in Plugin::CommonPluginService::registerEditMenu()");
}

// The information list names each loaded plug-in by its table, else by its file stem and file name; one
// that failed in registration is listed all the same, as it stays loaded. A file that is no library is
// reported and left out.
TEST_F(CommonPluginHostTest, TheModuleListNamesEveryLoadedPluginByItsTableOrItsFile) {
    install("fixture_bare.mbx2");               // neither a table nor RegisterPlugin
    install("fixture_null_table.mbx2", "one");  // no table; RegisterPlugin sets the information
    install("fixture_no_register.mbx2", "two");
    dir.write("data/Plugin/broken.mbx2", "not a library");
    trust += "[broken.mbx2]\r\ntrust=1\r\n";
    dir.write("data/module.ini", trust);
    keepEveryLogLine();
    start();
    // One error box for each of the two without RegisterPlugin and for the broken file.
    std::string all;
    const std::size_t boxes = registrationBoxes(all);
    EXPECT_EQ(boxes, 3u);
    EXPECT_THAT(all, HasSubstr("LoadLibrary: " + (dir.path() / "data" / "Plugin" / "broken.mbx2").string()));
    EXPECT_THAT(all, HasSubstr("LoadLibrary() failed in Plugin::CommonPlugin::CommonPlugin() ["));
    EXPECT_EQ(service->plugins().size(), 3u);
    std::vector<std::pair<std::wstring, std::wstring>> listed;
    for (const Plugin::ModuleListEntry& entry : service->getModuleInfoList()) {
        EXPECT_EQ(entry.kind, 9);
        listed.emplace_back(entry.name, entry.information);
    }
    using Row = std::pair<std::wstring, std::wstring>;
    EXPECT_THAT(listed, testing::ElementsAre(Row{L"fixture_bare", L"fixture_bare.mbx2"},
                                             Row{L"fixture_null_table", L"Fixture registered information"},
                                             Row{L"Fixture Plugin", L"Fixture information"}));
}

// An empty information text, from the table or from set_plugin_information, keeps a loaded plug-in out of
// the information list and out of the edit handle's module list.
TEST_F(CommonPluginHostTest, APluginWithAnEmptyInformationTextIsNotListed) {
    install("fixture_common.mbx2");
    install("fixture_empty_info.mbx2");               // the table's and the registered text are empty
    install("fixture_empty_table_info.mbx2", "one");  // an empty table text and no RegisterPlugin
    start();
    ASSERT_EQ(service->plugins().size(), 3u);
    std::vector<std::wstring> listed;
    for (const Plugin::ModuleListEntry& entry : service->getModuleInfoList()) listed.emplace_back(entry.information);
    EXPECT_EQ(listed, std::vector<std::wstring>{L"Fixture registered information"});

    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    std::vector<std::wstring> common;
    handle->enum_module_info(
        &common, +[](void* param, MODULE_INFO* info) {
            if (info->type == 9)
                static_cast<std::vector<std::wstring>*>(param)->push_back(Plugin::fromUtf16(info->information));
        });
    EXPECT_EQ(common, std::vector<std::wstring>{L"Fixture registered information"});
    stop();
}

// Each scene switch raises the scene-changed notice once, and the plug-in's handler runs on it.
TEST_F(CommonPluginHostTest, ASceneSwitchCallsThePluginsChangeSceneHandler) {
    install("fixture_common.mbx2");
    start();
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(counter("scene"), 0);
    commands->scenes.setCurrentScene(1);
    EXPECT_EQ(scene().id, 1u);
    EXPECT_EQ(counter("scene"), 1);
    commands->scenes.setCurrentScene(0);
    EXPECT_EQ(scene().id, 0u);
    EXPECT_EQ(counter("scene"), 2);
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);
}

// A handler that changes the scene itself (it keeps the scene's name) is not called again for that change,
// which would call it again without end; the next switch calls it again.
TEST_F(CommonPluginHostTest, AChangeSceneHandlerIsNotCalledAgainForItsOwnChange) {
    install("fixture_common.mbx2");
    start();
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    ASSERT_NE(commands, nullptr);
    control<void (*)(int)>("fixture_set_scene_echo")(1);
    commands->scenes.setCurrentScene(1);
    EXPECT_EQ(scene().id, 1u);
    EXPECT_EQ(scene().name, L"fixture scene");
    EXPECT_EQ(counter("scene"), 1);
    commands->scenes.setCurrentScene(0);
    EXPECT_EQ(scene().name, L"fixture scene");
    EXPECT_EQ(counter("scene"), 2);
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);
}

// A plug-in whose initialisation refuses, or lets an exception of its own escape, is reported once and
// not kept; the next file still loads.
TEST_F(CommonPluginHostTest, APluginWhoseInitialisationFailsIsReportedAndNotKept) {
    install("init_refuse.mbx2");
    install("init_version_next.mbx2");
    install("init_raise4.mbx2");
    install("fixture_common.mbx2", "later");
    start();
    std::string all;
    EXPECT_EQ(registrationBoxes(all), 3u);
    EXPECT_THAT(all, HasSubstr("initialize plugin failed"));
    EXPECT_THAT(all, HasSubstr("version not supported"));
    EXPECT_THAT(all, HasSubstr("(bool (*)(DWORD))initializeProc() structured exception"));
    ASSERT_EQ(service->plugins().size(), 1u);
    EXPECT_EQ(service->plugins().front()->fileStem, L"fixture_common");
    EXPECT_EQ(service->getModuleInfoList().size(), 1u);
}

// The log and config handles that the running program hands a plug-in as it loads: its lines reach the
// program's log under its file name, its config handle reads the program's own style and data folder, and
// both handles still answer while its UninitializePlugin runs at release.
TEST_F(CommonPluginHostTest, APluginsLogAndConfigHandlesServeTheRunningProgramUntilItsRelease) {
    dir.write("data/style.conf",
              "[Color]\r\nFixtureList=102030,405060\r\n[Layout]\r\nFixtureWidth=37\r\n[Font]\r\n"
              "FixtureTitle=18,Fixture Serif\r\nFixtureSize=15\r\nFixtureNoFamily=20,\r\n");
    install("init_logger_uninit_log.mbx2");  // no RegisterPlugin: reported, and it stays loaded
    start();
    ASSERT_EQ(service->plugins().size(), 1u);
    const std::string place = "[PLUGIN] [Plugin::init_logger_uninit_log.mbx2] ";
    EXPECT_TRUE(PluginTesting::logged(place + "fixture logger ready"));

    CONFIG_HANDLE* config =
        InstalledProgramTest::control<CONFIG_HANDLE* (*)()>("fixture_config", "init_logger_uninit_log.mbx2")();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(Plugin::fromUtf16(config->app_data_path), System::FileName::expanded(L"%AppData%") + L"/");
    EXPECT_EQ(System::FileName::expanded(L"%AppData%"), System::utf8ToWide((dir.path() / "data").string()));
    const char16_t* text = u"設定";
    EXPECT_EQ(config->translate(config, text), text);

    // The values as the program holds them (the display's scale applied to sizes), the user's keys and the
    // shipped ones alike.
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(config->get_color_code(config, "FixtureList"), 0x102030);
    EXPECT_EQ(config->get_color_code_index(config, "FixtureList", -1), 2);
    EXPECT_EQ(config->get_color_code_index(config, "FixtureList", 1), 0x405060);
    EXPECT_EQ(config->get_color_code(config, "Background"), 0x202020);  // only in the shipped style
    EXPECT_EQ(config->get_layout_size(config, "FixtureWidth"), settings->layout.findOrAddValue("FixtureWidth").toInt());
    EXPECT_EQ(config->get_layout_size(config, "FooterHeight"), Setting::FooterHeight);
    const float titleSize = settings->font.findOrAddValue("FixtureTitle").split(",").at(0).toFloat();
    FONT_INFO* title = config->get_font_info(config, "FixtureTitle");
    ASSERT_EQ(title, &config->font);
    EXPECT_EQ(Plugin::fromUtf16(title->name), L"Fixture Serif");
    EXPECT_FLOAT_EQ(title->size, titleSize);
    // One record for the handle: the second call's values show through the first call's pointer.
    FONT_INFO* sizeOnly = config->get_font_info(config, "FixtureSize");
    EXPECT_EQ(sizeOnly, title);
    EXPECT_EQ(Plugin::fromUtf16(title->name), Setting::DefaultFamily);
    EXPECT_FLOAT_EQ(title->size, settings->font.findOrAddValue("FixtureSize").toFloat());
    // A size with an empty family keeps its size in the default family, as the program's own text styles
    // read it.
    FONT_INFO* noFamily = config->get_font_info(config, "FixtureNoFamily");
    EXPECT_EQ(Plugin::fromUtf16(noFamily->name), Setting::DefaultFamily);
    EXPECT_FLOAT_EQ(noFamily->size, settings->font.findOrAddValue("FixtureNoFamily").split(",").at(0).toFloat());
    EXPECT_GT(noFamily->size, 13.0f);
    FONT_INFO* family = config->get_font_info(config, "DefaultFamily");
    EXPECT_EQ(Plugin::fromUtf16(family->name), Setting::DefaultFamily);
    EXPECT_FLOAT_EQ(family->size, 13.0f);

    // The plug-in's clean-up writes through both handles: they outlive the plug-in services' release.
    ::Test::LogCapture capture;
    stop();
    std::vector<std::string> done;
    for (const auto& line : capture.ofType("PLUGIN"))
        if (line.place == "Plugin::init_logger_uninit_log.mbx2") done.push_back(line.message);
    EXPECT_EQ(done, std::vector<std::string>{"fixture logger done"});
}

// A plug-in that refuses this host's version is dropped untouched: none of its other exports runs, not even
// its clean-up, as nothing of it was started.
TEST_F(CommonPluginHostTest, APluginRefusingTheHostVersionIsNeverUninitialised) {
    install("init_version_next_uninit.mbx2");
    // The test's own handle keeps the library mapped after the host let it go, so its count can be read.
    const auto uninitialized =
        InstalledProgramTest::control<int (*)()>("fixture_uninitialized", "init_version_next_uninit.mbx2");
    ASSERT_NE(uninitialized, nullptr);
    start();
    std::string all;
    EXPECT_EQ(registrationBoxes(all), 1u);
    EXPECT_THAT(all, HasSubstr("version not supported"));
    EXPECT_TRUE(service->plugins().empty());
    EXPECT_EQ(uninitialized(), 0);
    EXPECT_THAT(all, testing::Not(HasSubstr("fixture logger ready")));
}

// A plug-in that fails after its initialisation ran is dropped with its own clean-up: UninitializePlugin
// runs before the library is let go, as at every unload.
TEST_F(CommonPluginHostTest, APluginDroppedAfterItsInitialisationIsUninitialisedFirst) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("fixture_table_fault.mbx2");
    // The test's own handle keeps the library mapped after the host let it go, so its count can be read.
    const auto count =
        InstalledProgramTest::control<int (*)(const char*)>("fixture_counter", "fixture_table_fault.mbx2");
    ASSERT_NE(count, nullptr);
    start();
    EXPECT_TRUE(service->plugins().empty());
    EXPECT_EQ(count("uninit"), 1);
}

// At release a plug-in whose UninitializePlugin faults is logged, and the release goes on with the rest.
TEST_F(CommonPluginHostTest, AFaultInUninitializePluginIsLoggedAndTheReleaseGoesOn) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    install("init_fault5.mbx2");  // initialises, has no RegisterPlugin and stays loaded
    install("fixture_no_register.mbx2", "later");
    start();
    ASSERT_EQ(service->plugins().size(), 2u);
    ::Test::LogCapture capture;
    stop();
    std::vector<std::string> released;
    for (const auto& entry : capture.ofType("ERROR"))
        if (entry.place == "Plugin::CommonPlugin::~CommonPlugin") released.push_back(entry.message);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_THAT(released[0], HasSubstr("uninitializeProc() structured exception"));
    EXPECT_THAT(released[0], HasSubstr("init_fault5.mbx2"));
}

// An exception of the plug-in's own language that its UninitializePlugin lets escape is no C++ exception
// of the host: at release it is logged in the plain form of a fault, and the release goes on.
TEST_F(CommonPluginHostTest, AnExceptionEscapingUninitializePluginIsLoggedAndTheReleaseGoesOn) {
    install("init_raise5.mbx2");  // initialises, has no RegisterPlugin and stays loaded
    install("fixture_no_register.mbx2", "later");
    // A handle of the test's own, which stop() leaves open, keeps the library mapped to read its count.
    Platform::Os::SharedLibrary own;
    ASSERT_TRUE(own.open((dir.path() / "data" / "Plugin" / "init_raise5.mbx2").string()));
    const auto released = own.function<int (*)()>("fixture_raised_released");
    ASSERT_NE(released, nullptr);
    start();
    ASSERT_EQ(service->plugins().size(), 2u);
    ::Test::LogCapture capture;
    stop();
    std::vector<std::string> errors;
    for (const auto& entry : capture.ofType("ERROR"))
        if (entry.place == "Plugin::CommonPlugin::~CommonPlugin") errors.push_back(entry.message);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("uninitializeProc() structured exception\n\n[Note]\nCode: 0xE06D7363"));
    EXPECT_THAT(errors[0], HasSubstr("[Place]\nPlugin::ModuleService::UninitializePlugin()"));
    EXPECT_THAT(errors[0], testing::Not(HasSubstr("[Plugin]")));
    // The host took the exception and let it go while the library was still there.
    EXPECT_EQ(released(), 1);
}

// Once start-up is over every one of the 24 table functions refuses with its own place: nothing joins a
// list, a service or a handler list, the information stays and create_edit_handle gives no handle.
TEST_F(CommonPluginHostTest, EveryTableFunctionRefusesAfterStartUp) {
    install("fixture_common.mbx2");
    start();
    HOST_APP_TABLE* host = control<HOST_APP_TABLE* (*)()>("fixture_host")();
    ASSERT_EQ(host, &service->hostTable);
    Event::EventService* events = System::Singleton<Event::EventService>::instance();
    ASSERT_NE(events, nullptr);

    static int lateCalls;
    lateCalls = 0;
    const auto section = +[](EDIT_SECTION*) { ++lateCalls; };
    const auto param = +[](void*) { ++lateCalls; };
    const auto project = +[](PROJECT_FILE*) { ++lateCalls; };
    const auto config = +[](WINDOW_HANDLE, MODULE_INSTANCE) { ++lateCalls; };
    const auto drop = +[](EDIT_SECTION*, const char16_t*) { ++lateCalls; };
    const auto dropParam = +[](void*, const char16_t*) { ++lateCalls; };
    // A late call hands over texts and tables that the plug-in may have freed since: here, an unreadable
    // page. The refusal comes before any of them is read.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* unreadable = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unreadable, MAP_FAILED);
    const auto* late = static_cast<const char16_t*>(unreadable);

    const auto snapshot = [this] {
        std::vector<std::size_t> sizes = {service->importMenus.size(),
                                          service->exportMenus.size(),
                                          service->layerMenus.size(),
                                          service->objectMenus.size(),
                                          service->editMenus.size(),
                                          service->configMenus.size(),
                                          service->clearCacheHandlers.size(),
                                          service->windowClients.size(),
                                          service->editHandles.size(),
                                          Plugin::InputService::instance()->readers().size(),
                                          Plugin::installedModuleLists().inReportOrder().size()};
        return sizes;
    };
    const std::vector<std::size_t> before = snapshot();
    const std::wstring information = service->plugins()[0]->information;

    struct Case {
        const char* function;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"setPluginInformation", [&] { host->set_plugin_information(late); }},
        {"registerInputPlugin", [&] { host->register_input_plugin(static_cast<INPUT_PLUGIN_TABLE*>(unreadable)); }},
        {"registerOutputPlugin", [&] { host->register_output_plugin(static_cast<OUTPUT_PLUGIN_TABLE*>(unreadable)); }},
        {"registerFilterPlugin", [&] { host->register_filter_plugin(static_cast<FILTER_PLUGIN_TABLE*>(unreadable)); }},
        {"registerScriptModule", [&] { host->register_script_module(static_cast<SCRIPT_MODULE_TABLE*>(unreadable)); }},
        {"registerImportMenu", [&] { host->register_import_menu(late, section); }},
        {"registerExportMenu", [&] { host->register_export_menu(late, section); }},
        {"registerWindowClient", [&] { host->register_window_client(late, 0); }},
        {"createEditHandle", [&] { EXPECT_EQ(host->create_edit_handle(), nullptr); }},
        {"registerProjectLoadHandler", [&] { host->register_project_load_handler(project); }},
        {"registerProjectSaveHandler", [&] { host->register_project_save_handler(project); }},
        {"registerLayerMenu", [&] { host->register_layer_menu(late, section); }},
        {"registerObjectMenu", [&] { host->register_object_menu(late, section); }},
        {"registerConfigMenu", [&] { host->register_config_menu(late, config); }},
        {"registerEditMenu", [&] { host->register_edit_menu(late, section); }},
        {"registerClearCacheHandler", [&] { host->register_clear_cache_handler(section); }},
        {"registerChangeSceneHandler", [&] { host->register_change_scene_handler(section); }},
        {"registerImportMenuParam", [&] { host->register_import_menu_param(late, nullptr, param); }},
        {"registerExportMenuParam", [&] { host->register_export_menu_param(late, nullptr, param); }},
        {"registerLayerMenuParam", [&] { host->register_layer_menu_param(late, nullptr, param); }},
        {"registerObjectMenuParam", [&] { host->register_object_menu_param(late, nullptr, param); }},
        {"registerEditMenuParam", [&] { host->register_edit_menu_param(late, nullptr, param); }},
        {"registerFileDropHandler", [&] { host->register_file_drop_handler(late, late, drop); }},
        {"registerFileDropParamHandler",
         [&] { host->register_file_drop_param_handler(late, late, nullptr, dropParam); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        ::Test::LogCapture capture;
        std::function<void()> call = c.call;
        Platform::Os::CrashRecord fault;
        EXPECT_TRUE(Platform::Os::CrashGuard::run(call, fault)) << "fault at " << fault.dataAddress;
        const std::string refusal =
            std::string(std::string_view(c.function) == "createEditHandle" ? "not create except initialize"
                                                                           : "not register except initialize") +
            " in Plugin::CommonPluginService::" + c.function + "()";
        const auto errors = capture.ofType("ERROR");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message, refusal);
        EXPECT_EQ(capture.count("INFO"), 0u);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(service->plugins()[0]->information, information);
    // The refused handlers were not added to the event lists either.
    events->callListeners(events->loadProjectHandlers);
    events->callListeners(events->saveProjectHandlers);
    events->callListeners(events->changeSceneHandlers, 0);
    EXPECT_EQ(lateCalls, 0);
    munmap(unreadable, page);
}

TEST_F(CommonPluginHostTest, AMenuEntryEditsInOneUndoStepAndAParamEntryRunsWithoutASection) {
    install("fixture_common.mbx2");
    start();
    Edit::Scene& s = scene();
    s.cursorLayer = 2;
    s.cursorFrame = 30;
    ASSERT_TRUE(service->callEditSection(service->layerMenus[0]));
    auto last = control<OBJECT_HANDLE (*)()>("fixture_last_object")();
    ASSERT_NE(last, nullptr);
    const auto made = s.getLayerLane(2).findObject(30);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, L"fixture object");
    EXPECT_EQ(made->start, 30);

    // The edit entry renames, moves and renames again: one undo step restores all of it.
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    ASSERT_NE(undo, nullptr);
    {
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        s.createObject(L"図形", 0, 0, 9)->name = L"original";
        section.close();
    }
    service->editMenuCallback(0);
    const auto moved = s.getLayerLane(1).findObject(10);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->name, L"second");
    undo->undo();
    const auto back = s.getLayerLane(0).findObject(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, L"original");
    EXPECT_EQ(s.getLayerLane(1).findObject(10), nullptr);

    // The user-pointer entry runs without a section, so the section it asks for through its handle opens.
    service->importMenuCallback(0);
    EXPECT_EQ(counter("param"), 1);
    EXPECT_EQ(counter("param sections"), 1);
    // An entry past the registered ones of each list names its list and place and touches nothing.
    const std::size_t steps = undo->history->steps.size();
    Plugin::CommonPluginService* const plugins = service;
    const struct {
        std::function<void(std::int32_t)> choose;
        const std::vector<Plugin::CommonMenuEntry>* list;
        const char* message;
        const char* place;
    } outside[] = {
        {[plugins](std::int32_t i) { plugins->importMenuCallback(i); }, &plugins->importMenus, "not found import menu.",
         "[Place]\nPlugin::CommonPluginService::importMenuCallback()"},
        {[plugins](std::int32_t i) { plugins->exportMenuCallback(i); }, &plugins->exportMenus, "not found export menu.",
         "[Place]\nPlugin::CommonPluginService::exportMenuCallback()"},
        {[plugins](std::int32_t i) { plugins->editMenuCallback(i); }, &plugins->editMenus, "not found edit menu.",
         "[Place]\nPlugin::CommonPluginService::editMenuCallback()"},
    };
    for (const auto& c : outside) {
        for (const std::int32_t index : {std::int32_t(c.list->size()), -1}) {
            try {
                c.choose(index);
                ADD_FAILURE() << c.message << " entry " << index << " ran";
            } catch (const std::exception& error) {
                EXPECT_THAT(error.what(), testing::StartsWith(c.message));
                EXPECT_THAT(error.what(), HasSubstr(c.place));
            }
        }
    }
    EXPECT_EQ(counter("param"), 1);
    EXPECT_EQ(undo->history->steps.size(), steps);
    EXPECT_EQ(undo->history->undone, 1u);
    service->callConfigMenu(0);
    EXPECT_EQ(counter("config"), 1);
}

// The registered edit menu is an entry of the bar's Edit menu under "プラグイン", with a shortcut command of
// no key; choosing it from the bar edits in one undo step, which the bar's "元に戻す" takes back. A refused
// registration has no entry.
TEST_F(CommonPluginHostTest, TheEditMenuEntryOfTheBarRunsTheRegisteredEditMenu) {
    install("fixture_common.mbx2");
    start();
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_NE(windows, nullptr);
    const auto entryOf = &CommonPluginHostTest::barEntry;
    EXPECT_EQ(entryOf({L"編集", L"プラグイン", L"Fixture: no callback"}), nullptr);
    const Window::MenuEntry* entry = entryOf({L"編集", L"プラグイン", L"Fixture: two changes"});
    ASSERT_NE(entry, nullptr);
    std::size_t commands = 0;
    for (const Window::Shortcut& shortcut : Window::ShortcutTable::instance()->shortcuts)
        if (shortcut.name == L"編集:Fixture: two changes") {
            ++commands;
            EXPECT_EQ(shortcut.defaultCode, 0u);
        }
    EXPECT_EQ(commands, 1u);

    Edit::Scene& s = scene();
    {
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        s.createObject(L"図形", 0, 0, 9)->name = L"original";
        section.close();
    }
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    const std::size_t steps = undo->history->steps.size();
    ASSERT_TRUE(windows->runCommand(entry->id));
    const auto moved = s.getLayerLane(1).findObject(10);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->name, L"second");
    EXPECT_EQ(undo->history->steps.size(), steps + 1);
    const Window::MenuEntry* undoEntry = entryOf({L"編集", L"元に戻す"});
    ASSERT_NE(undoEntry, nullptr);
    ASSERT_TRUE(windows->runCommand(undoEntry->id));
    const auto back = s.getLayerLane(0).findObject(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, L"original");
}

// The automatic backup that falls due while a plug-in's entry shows its own dialog inside its edit section
// (the backup timer ticks in that dialog's loop) waits until the section has closed: written in the middle
// it would hold the model without the entry's edit and count that edit as backed up, so the edit would be
// in no backup until the next one.
std::uintptr_t gBackupTimer = 0;
void tickBackupTimer() { System::Timer::timerProc(gBackupTimer); }

TEST_F(CommonPluginHostTest, ABackupDueWhileAPluginsEntryEditsWaitsUntilItsSectionHasClosed) {
    install("fixture_common.mbx2");
    start();
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    ASSERT_NE(commands, nullptr);
    Edit::BackupHistory& backups = commands->backupHistory;
    commands->edit.options().autoBackup = 1;
    commands->edit.options().autoBackupInterval = 1;
    commands->edit.options().autoBackupFileMax = 10;
    backups.clear();
    backups.updateTimer();
    gBackupTimer = backups.timer.id();
    ASSERT_NE(gBackupTimer, 0u);
    control<void (*)(void (*)())>("fixture_set_dialog_probe")(&tickBackupTimer);
    const Window::MenuEntry* entry = barEntry({L"ファイル", L"エクスポート", L"Fixture: export"});
    ASSERT_NE(entry, nullptr);
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_TRUE(Platform::Ui::Testing::chooseMenuBarItem(windows->mainWindow, entry->id));
    Platform::Ui::processPendingMessages();
    control<void (*)(void (*)())>("fixture_set_dialog_probe")(nullptr);
    ASSERT_EQ(counter("calls"), 1);
    ASSERT_NE(control<OBJECT_HANDLE (*)()>("fixture_last_object")(), nullptr);
    EXPECT_TRUE(backups.paths.empty()) << "written while the entry's section was open";
    EXPECT_GE(backups.elapsedMinutes, 1) << "the minute was counted";

    tickBackupTimer();
    ASSERT_EQ(backups.paths.size(), 1u);
    EXPECT_THAT(::Test::TempDir::read(System::wideToUtf8(backups.paths[0])), HasSubstr("fixture object"));
    backups.stopTimer();
}

// The settings entry of the bar is a command of the plug-in like its menu entries: its dialog keeps its
// values in the project, reading and writing them after the section through which it took its data.
TEST_F(CommonPluginHostTest, TheSettingsEntryOfTheBarKeepsWhatItsDialogStoresInTheProject) {
    install("fixture_common.mbx2");
    start();
    control<void (*)(int)>("fixture_set_config_stores")(1);
    const Window::MenuEntry* entry = barEntry({L"設定", L"プラグイン設定", L"Fixture settings"});
    ASSERT_NE(entry, nullptr);
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ::Test::LogCapture capture;
    ASSERT_TRUE(windows->runCommand(entry->id));
    EXPECT_EQ(counter("config"), 1);
    EXPECT_STREQ(control<const char* (*)()>("fixture_config_seen")(), "(none)");
    EXPECT_EQ(capture.count("WARN"), 0u);
    Edit::Project& project = System::Singleton<Edit::EditService>::instance()->project;
    EXPECT_EQ(project.pluginData["fixture_common"]["dialog"], "kept");
    EXPECT_EQ(project.pluginData["fixture_common"]["dialog.bytes"], "7f80");
    // Opened again, the dialog finds what it stored.
    ASSERT_TRUE(windows->runCommand(entry->id));
    EXPECT_STREQ(control<const char* (*)()>("fixture_config_seen")(), "kept");
    // Storing is no edit: no undo step.
    EXPECT_TRUE(scene().undoHistory.steps.empty());
    // The panel's own 設定 is the same entry: its dialog stores as well.
    project.pluginData["fixture_common"].clear();
    EXPECT_EQ(rightClickPanel(L"Fixture panel"), (std::vector<std::wstring>{L"ウィンドウ配置", L"-", L"設定"}));
    EXPECT_EQ(counter("config"), 3);
    EXPECT_EQ(project.pluginData["fixture_common"]["dialog"], "kept");
    EXPECT_EQ(capture.count("WARN"), 0u);
}

// A plug-in whose entries and handlers fault beside one whose entries work: every fault is shown in an error
// box and the editor goes on; a save keeps the working plug-in's data and names the faulting one. The
// faulting plug-in loads first (the root before the folders), so its entry and handler of each list run
// before the working one's: a fault that stopped the list would leave the working plug-in's undone.
TEST_F(CommonPluginHostTest, FaultingEntriesAndHandlersAreShownAndTheOtherPluginsDataIsSaved) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    ASSERT_NO_FATAL_FAILURE(startFaultingBesideWorking());
    const auto boxTexts = [] {
        Platform::Ui::processPendingMessages();
        std::vector<std::wstring> texts;
        for (const auto& record : Platform::Ui::Testing::takeMessageBoxes()) texts.push_back(record.request.text);
        return texts;
    };
    (void)boxTexts();
    const auto isFault = [](const std::wstring& text) {
        return text.find(L"structured exception") != std::wstring::npos &&
               text.find(L"Code: 0xC0000005") != std::wstring::npos &&
               text.find(L"fixture_fault.mbx2") != std::wstring::npos;
    };

    // File > インポート / エクスポート, 編集 > プラグイン and 設定 > プラグイン設定, as the menus call them:
    // each list holds one entry of each plug-in, and only the faulting one's shows a box.
    const Menu::PluginMenus& menus = Menu::pluginMenus();
    struct Case {
        const char* menu;
        const Menu::PluginMenuList* list;
        std::size_t entries;
    };
    const Case cases[] = {{"import", &menus.importMenus, 2},
                          {"export", &menus.exportMenus, 2},
                          {"edit", &menus.editMenus, 2},
                          {"settings", &menus.configMenus, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ASSERT_EQ(c.list->list().size(), c.entries);
        for (std::uint32_t i = 0; i < c.entries; ++i) EXPECT_NO_THROW(c.list->call(i));
        const std::vector<std::wstring> shown = boxTexts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(isFault(shown.front())) << System::wideToUtf8(shown.front());
    }
    EXPECT_EQ(counter("config"), 1);  // the working plug-in's settings still ran

    // The faulting panel's "設定" shows the fault; the panel stays.
    Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    auto* panel = dynamic_cast<Plugin::CommonWindowClient*>(windows->findClient(L"Fixture fault panel"));
    ASSERT_NE(panel, nullptr);
    Platform::Ui::Testing::scriptPopupMenuChoice([](const Platform::Ui::MenuItems& items) -> std::uint32_t {
        return !items.empty() && items.back().text == L"設定" ? items.back().id : 0;
    });
    {
        Window::PopupMenu menu;
        panel->fillWindowMenu(menu);
        menu.show();
    }
    std::vector<std::wstring> shown = boxTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isFault(shown.front()));
    EXPECT_NE(windows->findClient(L"Fixture fault panel"), nullptr);

    // A save writes the working plug-in's data and names the one whose data was not saved.
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    ASSERT_NE(commands, nullptr);
    const std::wstring path = System::utf8ToWide((dir.path() / "faults.mbp2").string());
    EXPECT_TRUE(commands->saveProject(path, false));
    Edit::Project saved;
    Edit::ProjectFile::loadFile(saved, path, false);
    ASSERT_EQ(saved.pluginData.count("fixture_common"), 1u);
    EXPECT_EQ(saved.pluginData["fixture_common"]["saved"], "yes");
    shown = boxTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(), L"次のプラグインのデータを保存できませんでした\nfixture_fault");
    // An automatic backup only logs it.
    ::Test::LogCapture capture;
    EXPECT_TRUE(commands->saveProject(System::utf8ToWide((dir.path() / "backup.mbp2").string()), true));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(capture.count("ERROR"), 2u);  // the fault's own line and the note
    bool noted = false;
    for (const auto& line : capture.ofType("ERROR"))
        noted = noted || line.message.find("fixture_fault") != std::string::npos;
    EXPECT_TRUE(noted);
    // Loading calls both handlers too and names the faulting one.
    EXPECT_TRUE(commands->loadProject(path, false, false, false));
    EXPECT_EQ(counter("load"), 1);
    shown = boxTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(), L"次のプラグインのデータを読み込めませんでした\nfixture_fault");
    stop();  // the panels go before the plug-ins
}

// "キャッシュを破棄" calls each plug-in's clear-cache handler once, inside the one edit section of the
// command, which leaves no undo step.
TEST_F(CommonPluginHostTest, DiscardingTheCachesCallsThePluginsClearCacheHandler) {
    install("fixture_common.mbx2");
    start();
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    ASSERT_NE(edit, nullptr);
    edit->refreshAll();
    EXPECT_EQ(counter("cache"), 1);
    edit->refreshAll();
    EXPECT_EQ(counter("cache"), 2);
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);
    EXPECT_TRUE(scene().undoHistory.steps.empty());
}

// A handler that faults ends the command with the fault's error: the handlers registered after it are not
// called, and the section is closed again, so the next edit goes through.
TEST_F(CommonPluginHostTest, AFaultingClearCacheHandlerStopsTheHandlersAfterItAndFreesTheSection) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    ASSERT_NO_FATAL_FAILURE(startFaultingBesideWorking());
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    ASSERT_NE(edit, nullptr);
    try {
        edit->refreshAll();
        ADD_FAILURE() << "the fault did not end the command";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("fixture_fault.mbx2"));
        EXPECT_THAT(error.what(), HasSubstr("Plugin::CommonPluginService::callEditSection"));
    }
    EXPECT_EQ(counter("cache"), 0);
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);
    EXPECT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));
}

// The edit handle lists every module in its groups' order, script modules and script files included, and
// the effects with their kinds and media; a copy of the handle still finds its plug-in's project data.
TEST_F(CommonPluginHostTest, TheEditHandleListsEveryModuleAndACopiedHandleFindsItsProjectData) {
    install("fixture_common.mbx2");
    const fs::path script = dir.path() / "data" / "Script";
    fs::create_directories(script);
    fs::copy_file(MOBRIX_TEST_MODULE, script / "TestModule.mod2");
    dir.write("data/Script/fixture.anm2", "--track0:size,0,100,50\nobj.zoom = obj.track0 / 50\n");
    dir.write("data/Script/wipe_fixture.scn2", "--track0:width,0,100,10\n");
    dir.write("data/Script/cam_fixture.cam2", "--track0:depth,0,100,10\n");
    trust += "[TestModule.mod2]\r\ntrust=1\r\n[fixture.anm2]\r\ntrust=1\r\n";
    trust += "[wipe_fixture.scn2]\r\ntrust=1\r\n[cam_fixture.cam2]\r\ntrust=1\r\n";
    dir.write("data/module.ini", trust);
    start();
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);

    struct Row {
        std::int32_t type;
        std::wstring name;
    };
    std::vector<Row> rows;
    handle->enum_module_info(
        &rows, +[](void* param, MODULE_INFO* info) {
            static_cast<std::vector<Row>*>(param)->push_back({info->type, Plugin::fromUtf16(info->name)});
        });
    // Groups by kind: readers 6, writers 7, filter plug-ins 8, script modules 5, common plug-ins 9, then
    // the script files 1 to 4.
    const auto group = [](std::int32_t kind) {
        switch (kind) {
            case 6:
                return 0;
            case 7:
                return 1;
            case 8:
                return 2;
            case 5:
                return 3;
            case 9:
                return 4;
            default:
                return kind >= 1 && kind <= 4 ? 5 : 6;
        }
    };
    std::vector<int> groups;
    for (const Row& row : rows) groups.push_back(group(row.type));
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 6), 0);
    const auto has = [&rows](std::int32_t kind, const std::wstring& name) {
        return std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.type == kind && r.name == name; });
    };
    EXPECT_TRUE(has(5, L"TestModule"));
    EXPECT_TRUE(has(5, L"fixture_common")) << "the plug-in's module, under the plug-in's file name";
    EXPECT_TRUE(has(9, L"Fixture Plugin"));
    EXPECT_TRUE(has(1, L"fixture")) << "the script filter file";

    // The effects by kind (1 filter, 2 input, 3 scene change) and media (1 video, 2 audio, 3 both, +4 usable
    // as a filter object); a control effect that is no scene change is left out.
    static std::map<std::wstring, std::pair<int, int>> effects;
    effects.clear();
    handle->enum_effect_name(
        nullptr, +[](void*, const char16_t* name, std::int32_t type, std::int32_t flag) {
            effects[Plugin::fromUtf16(name)] = {type, flag};
        });
    const std::pair<const wchar_t*, std::pair<int, int>> expected[] = {
        {L"図形", {2, 1}},     {L"音声ファイル", {2, 2}},   {L"動画ファイル", {2, 3}}, {L"ぼかし", {1, 5}},
        {L"音量調整", {1, 6}}, {L"シーンチェンジ", {3, 1}}, {L"wipe_fixture", {3, 1}},
    };
    for (const auto& [name, row] : expected) {
        SCOPED_TRACE(System::wideToUtf8(name));
        ASSERT_EQ(effects.count(name), 1u);
        EXPECT_EQ(effects[name], row);
    }
    EXPECT_EQ(effects.count(L"グループ制御"), 0u);
    EXPECT_EQ(effects.count(L"cam_fixture"), 0u) << "a camera script is neither video nor audio";
    // A copy of the handle names the same plug-in: its project data is the plug-in's own.
    const EDIT_HANDLE copy = *handle;
    static const EDIT_HANDLE* asked;
    static PROJECT_FILE* project;
    asked = &copy;
    project = nullptr;
    ASSERT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) {
        project = e->get_project_file(const_cast<EDIT_HANDLE*>(asked));
        if (project) project->set_param_string("copied", "yes");
    }));
    ASSERT_NE(project, nullptr);
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    EXPECT_EQ(edit->project.pluginData["fixture_common"]["copied"], "yes");
    // A handle the service never made names no plug-in.
    static EDIT_HANDLE forged;
    forged = copy;
    forged.owner = &forged;
    asked = &forged;
    project = reinterpret_cast<PROJECT_FILE*>(1);
    ASSERT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) { project = e->get_project_file(&forged); }));
    EXPECT_EQ(project, nullptr);
}

// While an export runs the project is the export's: a section asked for through the handle is refused at
// once and its callback never runs, and the same request goes through once the run has ended.
TEST_F(CommonPluginHostTest, TheEditHandleRefusesASectionWhileAnExportRuns) {
    install("fixture_common.mbx2");
    start();
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
    ASSERT_NE(output, nullptr);
    struct QuickRun : Plugin::OutputFile {
        QuickRun(const Edit::Scene& scene, Plugin::OutputService* service)
            : OutputFile(L"x", scene, Plugin::OutputPlugin::kVideo, service) {}
        bool save() override { return true; }
    };
    static int ran;
    ran = 0;
    const auto section = +[](EDIT_SECTION*) { ++ran; };
    ASSERT_TRUE(output->startRun(std::make_shared<QuickRun>(scene(), output)));
    ASSERT_TRUE(output->isOutputting());
    EXPECT_FALSE(handle->call_edit_section(section));
    EXPECT_EQ(ran, 0);
    output->flushWorker();
    output->outputFileEnd();
    ASSERT_FALSE(output->isOutputting());
    EXPECT_TRUE(handle->call_edit_section(section));
    EXPECT_EQ(ran, 1);
}

// A section asked for while the plug-in registers is refused and its callback never runs; the log says
// start-up is not over, not that the host shuts down. Once the host has gone, the same handle is refused
// for that reason.
TEST_F(CommonPluginHostTest, TheEditHandleTellsStartUpFromShutdownWhenItRefuses) {
    install("fixture_startup_section.mbx2");
    start();
    EXPECT_EQ(counter("startup section"), 0);
    EXPECT_EQ(counter("calls"), 0);
    const auto logged = [](const char* why) {
        const std::vector<std::string> all = ::Test::loggedLines();
        return std::count_if(all.begin(), all.end(), [&](const std::string& l) {
            return l.find("[Plugin::CommonEditHandle::call_edit_section] refused (" + std::string(why) + ")") !=
                   std::string::npos;
        });
    };
    EXPECT_EQ(logged("start-up is not over"), 1);
    EXPECT_EQ(logged("the host is shutting down"), 0);

    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->call_edit_section(+[](EDIT_SECTION*) {}));
    stop();
    ::Test::LogCapture capture;
    EXPECT_FALSE(handle->call_edit_section(+[](EDIT_SECTION*) {}));
    ASSERT_EQ(capture.count("WARN"), 1u);
    EXPECT_EQ(capture.ofType("WARN")[0].message, "refused (the host is shutting down)");
}

// The plug-ins register before the effect registry and the built-in readers are made: a plug-in thread
// that lists while the rest of the program starts (here while a script's trust question stands) gets
// nothing, as during its own registration, and a listing after start-up holds every effect and module,
// the script trusted in that question among them.
TEST_F(CommonPluginHostTest, AListingWhileTheProgramStillStartsGivesNothingAndALaterOneEverything) {
    install("fixture_common.mbx2");
    dir.write("data/Script/probe.anm2", "--track0:size,0,100,50\n");  // not trusted yet: its question opens
    struct Counts {
        bool over = false;
        bool asked = false;
        int effects = -1, modules = -1;
    };
    static Counts midway;
    midway = Counts{};
    const auto countEffects =
        +[](void* param, const char16_t*, std::int32_t, std::int32_t) { ++*static_cast<int*>(param); };
    const auto countModules = +[](void* param, MODULE_INFO*) { ++*static_cast<int*>(param); };
    Platform::Ui::Testing::scriptDialogAnswer([&](Platform::Ui::ControlHandle dialog) {
        Plugin::CommonPluginService* common = Plugin::CommonPluginService::instance();
        midway.asked = true;
        midway.over = Plugin::CommonPluginService::initializationOver();
        if (common && !common->editHandles.empty()) {
            EDIT_HANDLE* handle = &common->editHandles.front()->abi;
            std::thread plugin([&] {
                midway.effects = midway.modules = 0;
                handle->enum_effect_name(&midway.effects, countEffects);
                handle->enum_module_info(&midway.modules, countModules);
            });
            plugin.join();
        }
        for (Platform::Ui::ControlHandle control : Platform::Ui::Testing::childControls(dialog)) {
            if (Platform::Ui::kindOf(control) == Platform::Ui::ControlKind::Button) {
                Platform::Ui::Testing::clickControl(control);  // the confirm button comes first
                return;
            }
        }
    });
    start();
    ASSERT_TRUE(midway.asked);
    ASSERT_TRUE(midway.over) << "the plug-ins had registered";
    EXPECT_EQ(midway.effects, 0);
    EXPECT_EQ(midway.modules, 0);

    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    static std::vector<std::wstring> names;
    names.clear();
    handle->enum_effect_name(
        nullptr,
        +[](void*, const char16_t* name, std::int32_t, std::int32_t) { names.push_back(Plugin::fromUtf16(name)); });
    EXPECT_NE(std::find(names.begin(), names.end(), L"probe"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L"ぼかし"), names.end());
    static std::vector<std::pair<std::int32_t, std::wstring>> modules;
    modules.clear();
    handle->enum_module_info(
        nullptr, +[](void*, MODULE_INFO* info) { modules.emplace_back(info->type, Plugin::fromUtf16(info->name)); });
    EXPECT_NE(std::find(modules.begin(), modules.end(), std::make_pair(1, std::wstring(L"probe"))), modules.end());
    EXPECT_NE(std::find(modules.begin(), modules.end(), std::make_pair(9, std::wstring(L"Fixture Plugin"))),
              modules.end());
    stop();
}

// The program releases the services made after the plug-ins (the registry, the project) before it unloads
// the plug-ins, whose threads still run then: from the start of the release the handle gives no summary
// and no listing, and refuses a section, so that nothing reads what is being taken down.
TEST_F(CommonPluginHostTest, OnceTheProgramGoesTheHandleGivesNoSummaryListingOrSection) {
    install("fixture_common.mbx2");
    start();
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    struct Seen {
        int effects = 0, modules = 0, sections = 0;
        bool summaryWritten = false;
        bool sectionGranted = false;
    };
    const auto look = [handle](Seen& seen) {
        std::thread plugin([&] {
            handle->enum_effect_name(
                &seen.effects,
                +[](void* param, const char16_t*, std::int32_t, std::int32_t) { ++*static_cast<int*>(param); });
            handle->enum_module_info(
                &seen.modules, +[](void* param, MODULE_INFO*) { ++*static_cast<int*>(param); });
            EDIT_INFO info;
            std::memset(&info, 0x5a, sizeof info);
            handle->get_edit_info(&info, sizeof info);
            const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
            seen.summaryWritten = std::any_of(bytes, bytes + sizeof info, [](unsigned char b) { return b != 0x5a; });
        });
        plugin.join();
        static int* sections;
        sections = &seen.sections;
        seen.sectionGranted = handle->call_edit_section(+[](EDIT_SECTION*) { ++*sections; });
    };
    Seen running;
    look(running);
    EXPECT_GT(running.effects, 0);
    EXPECT_GT(running.modules, 0);
    EXPECT_TRUE(running.summaryWritten);
    EXPECT_TRUE(running.sectionGranted);
    EXPECT_EQ(running.sections, 1);

    Seen going;
    bool looked = false;
    whileReleasing = [&] {
        looked = true;
        look(going);
    };
    stop();
    ASSERT_TRUE(looked);
    EXPECT_EQ(going.effects, 0);
    EXPECT_EQ(going.modules, 0);
    EXPECT_FALSE(going.summaryWritten);
    EXPECT_FALSE(going.sectionGranted);
    EXPECT_EQ(going.sections, 0);
}

// A plug-in whose enumeration callback fails is told as a failing section callback is: the failure is shown
// with the callback and the place of the enumeration, and the editor goes on.
TEST_F(CommonPluginHostTest, AFailingEnumerationCallbackIsShown) {
    install("fixture_common.mbx2");
    start();
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    Platform::Ui::processPendingMessages();
    (void)Platform::Ui::Testing::takeMessageBoxes();
    struct Case {
        const char* callback;
        const char* place;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"enum_effect_name_callback", "Plugin::CommonEditSection::enum_effect_name",
         [handle] {
             handle->enum_effect_name(
                 nullptr, +[](void*, const char16_t*, std::int32_t, std::int32_t) {
                     throw std::runtime_error("enumeration failed");
                 });
         }},
        {"enum_module_info_callback", "Plugin::CommonEditSection::enum_module_info",
         [handle] {
             handle->enum_module_info(
                 nullptr, +[](void*, MODULE_INFO*) { throw std::runtime_error("enumeration failed"); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        EXPECT_NO_THROW(c.call());
        Platform::Ui::processPendingMessages();
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        const std::string text = System::wideToUtf8(boxes.front().request.text);
        EXPECT_THAT(text, HasSubstr(c.callback));
        EXPECT_THAT(text, HasSubstr(c.place));
    }
}

// A script effect whose name ends in a colon and a number is found by its whole name, as the object has
// no second effect of the shorter name; with an index of its own it is found as well.
TEST_F(CommonPluginHostTest, AnEffectNameWithAColonAndANumberIsFoundWhole) {
    dir.write("data/Script/fx:1.anm2", "--track0:size,0,100,50\n");
    trust += "[fx:1.anm2]\r\ntrust=1\r\n";
    dir.write("data/module.ini", trust);
    start();
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    std::shared_ptr<Edit::Object> object;
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        object = scene().createObject(L"図形", 0, 0, 9);
        object->setEffectByName(L"fx:1");
        section.close();
    }
    const auto named = std::find_if(object->effects.begin(), object->effects.end(),
                                    [](const auto& effect) { return effect->name == std::wstring(L"fx:1"); });
    ASSERT_NE(named, object->effects.end());
    static bool whole, indexed, missing;
    ASSERT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) {
        OBJECT_HANDLE h = e->find_object(0, 0);
        whole = e->set_object_item_value(h, u"fx:1", u"size", "70");
        indexed = e->set_object_item_value(h, u"fx:1:0", u"size", "71");
        missing = e->get_object_item_value(h, u"fx:2", u"size") != nullptr;
    }));
    EXPECT_TRUE(whole);
    EXPECT_TRUE(indexed);
    EXPECT_FALSE(missing);
    EXPECT_EQ((*named)->findItem(L"size")->toString(), "71.0");
}

TEST_F(CommonPluginHostTest, APluginThreadsSectionRunsOnTheMainThreadAndReleaseRefusesTheRest) {
    install("fixture_common.mbx2");
    start();
    {
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        scene().createObject(L"図形", 0, 0, 9);
        section.close();
    }
    control<void (*)(int)>("fixture_start_thread")(0);
    const auto result = control<int (*)(int)>("fixture_thread_result");
    // The thread waits until the main thread has run its section.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (result(0) + result(1) == 0 && std::chrono::steady_clock::now() < until)
        Platform::Ui::processPendingMessages();
    control<void (*)()>("fixture_stop_thread")();
    EXPECT_EQ(result(0), 1);
    EXPECT_NE(scene().getLayerLane(1).findObject(10), nullptr);

    // On the main thread inside a section callback the handle refuses at once.
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    static EDIT_HANDLE* nested;
    static bool nestedResult;
    nested = handle;
    nestedResult = true;
    ASSERT_TRUE(service->callEditSection(
        +[](EDIT_SECTION*) { nestedResult = nested->call_edit_section(+[](EDIT_SECTION*) {}); }));
    EXPECT_FALSE(nestedResult);

    // Inside a section callback the summary is read from the current scene without taking the lock again.
    static EDIT_INFO inside;
    inside = EDIT_INFO{};
    ASSERT_TRUE(service->callEditSection(+[](EDIT_SECTION*) { nested->get_edit_info(&inside, sizeof inside); }));
    EXPECT_EQ(inside.width, scene().width);
    EXPECT_EQ(inside.height, scene().height);

    // The size of the summary copy; a negative size copies the whole summary and never more.
    struct {
        EDIT_INFO info;
        unsigned char after[16];
    } copy;
    EDIT_INFO& info = copy.info;
    for (const int size : {0, 8, 75, 100, -1}) {
        std::memset(&copy, 0x5a, sizeof copy);
        handle->get_edit_info(&info, size);
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&copy);
        const std::size_t written = size < 0 || size >= 76 ? 76 : static_cast<std::size_t>(size);
        if (written >= 8) {
            EXPECT_EQ(info.width, scene().width);
            EXPECT_EQ(info.height, scene().height);
        }
        if (written == 76) {
            EXPECT_EQ(info.scene_id, static_cast<std::int32_t>(scene().id)) << size;
        }
        for (std::size_t i = written; i < sizeof copy; ++i) ASSERT_EQ(bytes[i], 0x5a) << size;
    }

    // The thread keeps asking while the program goes: its requests are refused, none hangs, and the
    // plug-in's own clean-up joins it.
    control<void (*)(int)>("fixture_start_thread")(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    libraries.clear();  // the service's release is the last one
    stop();
}

// The param form hands the plug-in's own pointer to its callback, which runs in a section on the main
// thread whichever thread asked; a thread gets its answer only once the callback has run. A failing
// callback is shown on the main thread and answered false on both paths.
TEST_F(CommonPluginHostTest, TheEditHandlesParamSectionRunsOnTheMainThreadWithItsParam) {
    install("fixture_common.mbx2");
    start();
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    Platform::Ui::processPendingMessages();
    (void)Platform::Ui::Testing::takeMessageBoxes();
    struct Seen {
        bool fail = false;
        int runs = 0;
        std::thread::id thread;
        bool inSection = false;
        std::int32_t width = 0;
    };
    const auto callback = +[](void* param, EDIT_SECTION* edit) {
        auto* seen = static_cast<Seen*>(param);
        ++seen->runs;
        seen->thread = std::this_thread::get_id();
        seen->inSection = Edit::heldSectionCount() > 0;
        seen->width = edit && edit->info ? edit->info->width : 0;
        if (seen->fail) throw std::runtime_error("section failed");
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    for (const bool fromThread : {false, true}) {
        for (const bool fail : {false, true}) {
            SCOPED_TRACE(std::string(fromThread ? "another thread" : "main thread") + (fail ? ", failing" : ""));
            Seen seen;
            seen.fail = fail;
            std::atomic<int> answer{-1};
            std::atomic<int> runsWhenAnswered{-1};
            const auto ask = [&] {
                const bool result = handle->call_edit_section_param(&seen, callback);
                runsWhenAnswered = seen.runs;
                answer = result ? 1 : 0;
            };
            if (fromThread) {
                std::thread asker(ask);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (answer.load() < 0 && std::chrono::steady_clock::now() < until)
                    Platform::Ui::processPendingMessages();
                asker.join();
            } else {
                ask();
            }
            EXPECT_EQ(answer.load(), fail ? 0 : 1);
            EXPECT_EQ(runsWhenAnswered.load(), 1);
            EXPECT_EQ(seen.thread, mainThread);
            EXPECT_TRUE(seen.inSection);
            EXPECT_EQ(seen.width, scene().width);
            Platform::Ui::processPendingMessages();
            const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
            ASSERT_EQ(boxes.size(), fail ? 1u : 0u);
            if (fail) {
                EXPECT_THAT(System::wideToUtf8(boxes.front().request.text), HasSubstr("params->callback"));
            }
        }
    }
    stop();
}

// Asking for a restart only posts the request: it is the main thread's, once it takes its messages, and
// it comes once per request from whichever thread asked.
TEST_F(CommonPluginHostTest, TheEditHandleAsksTheMainThreadForARestart) {
    install("fixture_common.mbx2");
    start();
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    Event::EventService* events = System::Singleton<Event::EventService>::instance();
    ASSERT_NE(events, nullptr);
    Event::EventInstance owner;
    int restarts = 0;
    std::thread::id ranOn;
    events->setCommandHook(events->applicationRestartHook, &owner, [&] {
        ++restarts;
        ranOn = std::this_thread::get_id();
    });
    handle->restart_host_app();
    EXPECT_EQ(restarts, 0) << "not run inside the plug-in's call";
    std::thread asker([handle] { handle->restart_host_app(); });
    asker.join();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (restarts < 2 && std::chrono::steady_clock::now() < until) Platform::Ui::processPendingMessages();
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    events->setCommandHook(events->applicationRestartHook, &owner, nullptr);
    stop();
}

// A plug-in's own thread finds the main window as its registration and its main-thread calls do: the same
// native id, asked for before the main thread ever was and again later.
TEST_F(CommonPluginHostTest, TheEditHandleGivesTheMainWindowOnEveryThread) {
    struct NativeIds {
        NativeIds() { Platform::Ui::Testing::nativeIdsWithoutWindowSystem(true); }
        ~NativeIds() { Platform::Ui::Testing::nativeIdsWithoutWindowSystem(false); }
    } nativeIds;
    install("fixture_common.mbx2");
    start();
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    const Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    ASSERT_NE(windows, nullptr);
    const WINDOW_HANDLE expected = Platform::Ui::ForeignWindow::nativeId(windows->mainWindow);
    ASSERT_NE(expected, WINDOW_HANDLE{0});
    const auto askOnAThread = [handle] {
        WINDOW_HANDLE found = 0;
        std::thread asker([handle, &found] { found = handle->get_host_app_window(); });
        asker.join();
        return found;
    };
    EXPECT_EQ(askOnAThread(), expected);
    EXPECT_EQ(handle->get_host_app_window(), expected);
    EXPECT_EQ(askOnAThread(), expected);
    stop();
}

}  // namespace

// The load handler runs once the file's project is in place: what the save handler stored is the plug-in's
// own data by then, and the load raises the scene-changed notice once, which the plug-in hears too.
TEST_F(CommonPluginHostTest, TheLoadHandlerReadsWhatTheSaveHandlerStoredInTheFile) {
    install("fixture_common.mbx2");
    start();
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    ASSERT_NE(commands, nullptr);
    const std::wstring path = System::utf8ToWide((dir.path() / "handlers.mbp2").string());
    ASSERT_TRUE(commands->saveProject(path, false));
    EXPECT_EQ(counter("save"), 1);
    System::Singleton<Edit::EditService>::instance()->project.pluginData.clear();
    const int scenes = counter("scene");
    ASSERT_TRUE(commands->loadProject(path, false, false, false));
    EXPECT_EQ(counter("load"), 1);
    EXPECT_STREQ(control<const char* (*)()>("fixture_load_seen")(), "yes");
    EXPECT_EQ(counter("scene"), scenes + 1);
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);
}

// A thread that renders (it holds the read side of the edit lock) is refused a section at once instead of
// waiting for a lock it keeps itself (were it sent on, the main thread would block on that lock and the
// run would hang), and reads the summary without taking the lock again.
TEST_F(CommonPluginHostTest, ARenderingThreadIsRefusedASectionAndStillReadsTheSummary) {
    install("fixture_common.mbx2");
    start();
    EDIT_HANDLE* handle = control<EDIT_HANDLE* (*)()>("fixture_edit_handle")();
    ASSERT_NE(handle, nullptr);
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    static std::atomic<int> ran;
    ran = 0;
    std::atomic<int> answer{-1};
    EDIT_INFO info{};
    std::thread renderer([&] {
        Edit::EditReadSection section = edit->beginReadSection();
        handle->get_edit_info(&info, sizeof info);
        answer = handle->call_edit_section(+[](EDIT_SECTION*) { ++ran; }) ? 1 : 0;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answer.load() < 0 && std::chrono::steady_clock::now() < until) Platform::Ui::processPendingMessages();
    ASSERT_GE(answer.load(), 0) << "the request hangs";
    renderer.join();
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(info.width, scene().width);
    EXPECT_EQ(info.height, scene().height);
    EXPECT_EQ(info.scene_id, static_cast<std::int32_t>(scene().id));
    stop();
}
