/*
 * Loads the common plug-ins, records what they register, and later runs their callbacks. During
 * construction registerPlugin hands each library the host table, whose functions go through
 * tableCall and act for the plug-in that registering() names. Once start-up is over the table
 * refuses. Menu choices, file drops and handlers then reach plug-in code through callPluginProc,
 * either in an edit section or in a plain callback scope. Constructor and destructor switch the
 * instance pointer, the start-up flag and the edit handles in a fixed order.
 */
#include "plugin/CommonPluginService.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>

#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/UpdateSection.h"
#include "platform/os/CrashGuard.h"
#include "plugin/CommonEditHandle.h"
#include "plugin/CommonEditSection.h"
#include "plugin/CommonEditSectionState.h"
#include "plugin/CommonFileDropHandle.h"
#include "plugin/CommonPlugin.h"
#include "plugin/InputService.h"
#include "plugin/LibraryError.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginText.h"
#include "system/EventCommandType.h"
#include "system/EventService.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/ModalHost.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Plugin {

// Callers pass the address of a callback, so that an error can name the module whose code was
// running.
std::wstring CommonPluginService::resolveModuleName(const void* address) {
    return System::utf8ToWide(Platform::Os::CrashGuard::moduleFileName(address));
}

namespace {

// The fault record of an exception that escaped a guarded call. The exception is gone by now; the module
// that defines its type stands for the raising routine.
System::Exception::FaultInfo escapedFault(std::exception_ptr escaped) {
    System::Exception::FaultInfo fault;
    const void* where = nullptr;
    // The exception is rethrown only to make it the current one again, which
    // __cxa_current_exception_type needs. A null pointer leaves where null.
    if (escaped) {
        try {
            std::rethrow_exception(escaped);
        } catch (...) {
            where = abi::__cxa_current_exception_type();
        }
    }
    // The module name is written after this call, so that the name found from the exception's type
    // is the one that stays.
    System::Exception::findFaultModule(CommonPluginService::kCppExceptionCode, nullptr, fault);
    const std::string module = Platform::Os::CrashGuard::moduleFileName(where);
    // std::string::copy adds no NUL, so one place is kept free and the end is set by hand. In an
    // array of 260, for example, a name of 300 characters is cut to 259 and the NUL lands at index
    // 259.
    module.copy(fault.module, sizeof fault.module - 1);
    fault.module[std::min(module.size(), sizeof fault.module - 1)] = '\0';
    return fault;
}

}  // namespace

System::Exception::Error CommonPluginService::escapedException(std::exception_ptr escaped, const char* description,
                                                               const char* place, const std::wstring& pluginName) {
    return System::Exception::fromPluginStructuredException(description, place, escapedFault(std::move(escaped)),
                                                            pluginName);
}

System::Exception::Error CommonPluginService::escapedPlainException(std::exception_ptr escaped, const char* description,
                                                                    const char* place) {
    return System::Exception::fromStructuredException(description, place, escapedFault(std::move(escaped)));
}

}  // namespace Plugin

// ---- the service ----------------------------------------------------------------------------------------

namespace Plugin {

namespace {

constexpr const char* kRegisterPlace = "Plugin::CommonPluginService::registerPlugin";
constexpr const char* kCallPlace = "Plugin::CommonPluginService::callEditSection";

// Set at the very start of the constructor, since the table functions already need the service
// while plug-ins register.
CommonPluginService* gService = nullptr;
// Read by plug-in threads (the enumerations of the edit handle) while the main thread ends start-up.
std::atomic<bool> gInitializationOver{false};

// Runs one table function for the plug-in being registered. After start-up it refuses before it reads any
// argument: a plug-in that calls a kept table late, with texts it has freed since, is refused, not read.
// An error in it is kept for registerPlugin to raise after RegisterPlugin returned (the first one), and
// never crosses the plug-in's frames.
template <typename F>
void tableCall(const char* place, const char* refusal, F&& body) noexcept {
    // The function is noexcept, so whatever body throws has to end in the handler below; an
    // exception leaving it would terminate the program.
    try {
        // The second test covers the time after the destructor, when the start-up flag is false
        // again but no service exists.
        if (gInitializationOver || !gService) throw System::Exception::fromMessage(place, refusal, nullptr);
        // registerPlugin fills the record before it hands out the table, so there is a plug-in to
        // dereference while registration runs.
        body(*gService, *CommonPluginService::registering().plugin);
    } catch (...) {
        CommonPluginService::Registering& registering = CommonPluginService::registering();
        // Only the first error is kept: if a bad table is followed by a second failure, the box
        // shows the bad table, which came first.
        if (!gInitializationOver && registering.plugin && !registering.error)
            registering.error = std::current_exception();
        // After start-up the refusal has been logged where it was made.
    }
}

constexpr const char* kRefused = "not register except initialize";

// A menu entry with a name and a callback; null ones are refused.
bool validEntry(const char* place, const void* name, const void* callback) {
    // Handlers that have no name of their own pass the plug-in's address here, so that only their
    // callback is really tested. A refusal is a WARN and not an error, so the rest of the
    // plug-in's registration goes on.
    if (name && callback) return true;
    System::Log::warn(place, "invalid entry (name or callback is null)");
    return false;
}

using MenuList = std::vector<CommonMenuEntry> CommonPluginService::*;

void addMenu(MenuList list, const char* place, const wchar_t* logText, const char16_t* name,
             void (*callback)(EDIT_SECTION*)) {
    // The entry is stored with callback set and callbackParam null; callEditSection tells the two
    // kinds of entry apart by that.
    tableCall(place, kRefused, [&](CommonPluginService& service, CommonPlugin&) {
        if (!validEntry(place, name, reinterpret_cast<const void*>(callback))) return;
        System::Log::info(place, logText, fromUtf16(name));
        (service.*list).push_back({CommonPluginService::registering().plugin, name, callback, nullptr, nullptr});
    });
}

void addMenuParam(MenuList list, const char* place, const wchar_t* logText, const char16_t* name, void* param,
                  void (*callback)(void*)) {
    // The counterpart of addMenu: callbackParam and param are set and callback stays null, so
    // callEditSection will run the entry without opening a section.
    tableCall(place, kRefused, [&](CommonPluginService& service, CommonPlugin&) {
        if (!validEntry(place, name, reinterpret_cast<const void*>(callback))) return;
        System::Log::info(place, logText, fromUtf16(name));
        (service.*list).push_back({CommonPluginService::registering().plugin, name, nullptr, callback, param});
    });
}

// nullFails: a null table is an error of the plug-in's registration (its box), not only a log line.
template <typename Table>
void registerTable(const char* place, Table* table,
                   const std::function<void(Table*, const std::wstring&)> CommonPluginService::Hooks::*hook,
                   bool nullFails) {
    tableCall(place, kRefused, [&](CommonPluginService&, CommonPlugin&) {
        if (!table) {
            // tableCall catches this and keeps it, and registerPlugin raises it once
            // RegisterPlugin has returned.
            if (nullFails) throw System::Exception::fromMessage(place, "invalid table (null)", nullptr);
            System::Log::warn(place, "invalid table (null)");
            return;
        }
        // Registration takes place in the service's constructor, so a hook has to be set before
        // the service is made or the table finds no receiver.
        const auto& receive = CommonPluginService::hooks().*hook;
        if (!receive) {
            System::Log::warn(place, "no service receives this table");
            return;
        }
        receive(table, CommonPluginService::registering().path);
    });
}

// A file-drop handler becomes a reader of the input service, which then owns it (and through it the
// plug-in); the filter is copied, the handler set after the service registered the reader.
void addFileDrop(const char* place, const wchar_t* logText, const char16_t* name, const char16_t* filter,
                 const void* callback, const std::function<void(CommonFileDropHandle&)>& setHandler) {
    tableCall(place, kRefused, [&](CommonPluginService&, CommonPlugin&) {
        if (!validEntry(place, name, callback)) return;
        const std::wstring text = fromUtf16(name);
        // A null filter is not refused: fromUtf16List turns it into an empty list.
        const std::wstring filterList = fromUtf16List(filter);
        InputService* input = InputService::instance();
        if (!input) {
            System::Log::warn(place, L"no input service takes the handler [%s]", text);
            return;
        }
        System::Log::info(place, logText, text);
        auto handle = std::make_shared<CommonFileDropHandle>(text, filterList);
        // Through this shared pointer the reader keeps the plug-in's library loaded, and with it
        // the code its callbacks point to.
        handle->owner = CommonPluginService::registering().plugin;
        // The callback is in place before the input service receives the reader, so the service
        // never holds one without a handler.
        setHandler(*handle);
        input->registerPlugin(handle);
    });
}

// ---- the host table's functions ----

// The menu slots: the list an entry joins, the place and the log line.
struct MenuRow {
    // A pointer to member and not a list, because the rows are compile-time constants and exist
    // before the service; addMenu applies it to the live one.
    MenuList list;
    const char* place;
    const wchar_t* logText;
};
constexpr MenuRow kImportMenu{&CommonPluginService::importMenus, "Plugin::CommonPluginService::registerImportMenu",
                              L"register import menu [%s]"};
constexpr MenuRow kExportMenu{&CommonPluginService::exportMenus, "Plugin::CommonPluginService::registerExportMenu",
                              L"register export menu [%s]"};
constexpr MenuRow kLayerMenu{&CommonPluginService::layerMenus, "Plugin::CommonPluginService::registerLayerMenu",
                             L"register layer menu [%s]"};
constexpr MenuRow kObjectMenu{&CommonPluginService::objectMenus, "Plugin::CommonPluginService::registerObjectMenu",
                              L"register object menu [%s]"};
constexpr MenuRow kEditMenu{&CommonPluginService::editMenus, "Plugin::CommonPluginService::registerEditMenu",
                            L"register edit menu [%s]"};
// Uses the same list as kImportMenu. Entries of both kinds therefore share one numbering in the
// order they were registered, which is the index importMenuCallback takes.
constexpr MenuRow kImportMenuParam{&CommonPluginService::importMenus,
                                   "Plugin::CommonPluginService::registerImportMenuParam",
                                   L"register import menu param [%s]"};
constexpr MenuRow kExportMenuParam{&CommonPluginService::exportMenus,
                                   "Plugin::CommonPluginService::registerExportMenuParam",
                                   L"register export menu param [%s]"};
constexpr MenuRow kLayerMenuParam{&CommonPluginService::layerMenus,
                                  "Plugin::CommonPluginService::registerLayerMenuParam",
                                  L"register layer menu param [%s]"};
constexpr MenuRow kObjectMenuParam{&CommonPluginService::objectMenus,
                                   "Plugin::CommonPluginService::registerObjectMenuParam",
                                   L"register object menu param [%s]"};
constexpr MenuRow kEditMenuParam{&CommonPluginService::editMenus, "Plugin::CommonPluginService::registerEditMenuParam",
                                 L"register edit menu param [%s]"};

// The row is a template argument because the host table holds plain function pointers, which
// cannot carry data. Each row yields a function of its own with the plug-in's expected signature.
template <const MenuRow& row>
void menuEntry(const char16_t* name, void (*callback)(EDIT_SECTION*)) noexcept {
    addMenu(row.list, row.place, row.logText, name, callback);
}
template <const MenuRow& row>
void menuParamEntry(const char16_t* name, void* param, void (*callback)(void*)) noexcept {
    addMenuParam(row.list, row.place, row.logText, name, param, callback);
}

// The table slots: the place, the hook of the service that receives the table, and whether a null table
// fails the plug-in's registration. A script module table is read as the plug-in registers: one that is not
// there is as much a failure of that registration as one that cannot be read.
template <typename Table>
struct TableRow {
    const char* place;
    std::function<void(Table*, const std::wstring&)> CommonPluginService::Hooks::*hook;
    bool nullFails;
};
constexpr TableRow<INPUT_PLUGIN_TABLE> kInputTable{"Plugin::CommonPluginService::registerInputPlugin",
                                                   &CommonPluginService::Hooks::registerInputPlugin, false};
constexpr TableRow<OUTPUT_PLUGIN_TABLE> kOutputTable{"Plugin::CommonPluginService::registerOutputPlugin",
                                                     &CommonPluginService::Hooks::registerOutputPlugin, false};
constexpr TableRow<FILTER_PLUGIN_TABLE> kFilterTable{"Plugin::CommonPluginService::registerFilterPlugin",
                                                     &CommonPluginService::Hooks::registerFilterPlugin, false};
constexpr TableRow<SCRIPT_MODULE_TABLE> kScriptTable{"Plugin::CommonPluginService::registerScriptModule",
                                                     &CommonPluginService::Hooks::registerScriptModule, true};

// Table comes first because the type of the row depends on it, so both are spelled out in the host
// table.
template <typename Table, const TableRow<Table>& row>
void tableEntry(Table* table) noexcept {
    registerTable(row.place, table, row.hook, row.nullFails);
}

// The project handler slots: the place, the log line and how the plug-in keeps the handler.
struct ProjectHandlerRow {
    const char* place;
    const wchar_t* logText;
    void (CommonPlugin::*add)(void (*)(PROJECT_FILE*));
};
constexpr ProjectHandlerRow kProjectLoad{"Plugin::CommonPluginService::registerProjectLoadHandler",
                                         L"register project load handler [%s]",
                                         &CommonPlugin::registerProjectLoadHandler};
constexpr ProjectHandlerRow kProjectSave{"Plugin::CommonPluginService::registerProjectSaveHandler",
                                         L"register project save handler [%s]",
                                         &CommonPlugin::registerProjectSaveHandler};

template <const ProjectHandlerRow& row>
void projectHandlerEntry(void (*func)(PROJECT_FILE*)) noexcept {
    // Nothing is added to the service's lists: the handler goes to the plug-in object, which
    // registers it as an event listener under its own address.
    tableCall(row.place, kRefused, [&](CommonPluginService&, CommonPlugin& plugin) {
        if (!validEntry(row.place, &plugin, reinterpret_cast<const void*>(func))) return;
        System::Log::info(row.place, row.logText, plugin.fileStem);
        (plugin.*row.add)(func);
    });
}

void setPluginInformation(const char16_t* information) noexcept {
    tableCall("Plugin::CommonPluginService::setPluginInformation", kRefused,
              [&](CommonPluginService&, CommonPlugin& plugin) {
                  // RegisterPlugin runs after the CommonPlugin constructor, so a text given here
                  // replaces the one from the plug-in's table. Null leaves that one as it is.
                  if (information) plugin.information = fromUtf16(information);
              });
}

void registerWindowClient(const char16_t* name, WINDOW_HANDLE window) noexcept {
    constexpr const char* kPlace = "Plugin::CommonPluginService::registerWindowClient";
    tableCall(kPlace, kRefused, [&](CommonPluginService& service, CommonPlugin&) {
        if (!name) {
            System::Log::warn(kPlace, "invalid entry (name or callback is null)");
            return;
        }
        const std::wstring text = fromUtf16(name);
        System::Log::info(kPlace, L"register window client [%s]", text);
        // The client is recorded first and stays recorded when no hook is set to act on it.
        service.windowClients.push_back({CommonPluginService::registering().plugin, text, window});
        if (const auto& make = CommonPluginService::hooks().registerWindowClient) make(service.windowClients.back());
    });
}

EDIT_HANDLE* createEditHandle() noexcept {
    // Assigned only at the end of the guarded body, so a refusal or an error leaves it null and
    // that is what the plug-in gets.
    EDIT_HANDLE* made = nullptr;
    tableCall("Plugin::CommonPluginService::createEditHandle", "not create except initialize",
              [&](CommonPluginService& service, CommonPlugin& plugin) {
                  System::Log::info("Plugin::CommonPluginService::createEditHandle", L"create edit handle [%s]",
                                    plugin.fileStem);
                  made = service.makeEditHandle(CommonPluginService::registering().plugin);
              });
    return made;
}

void registerConfigMenu(const char16_t* name, void (*callback)(WINDOW_HANDLE, MODULE_INSTANCE)) noexcept {
    constexpr const char* kPlace = "Plugin::CommonPluginService::registerConfigMenu";
    tableCall(kPlace, kRefused, [&](CommonPluginService& service, CommonPlugin&) {
        if (!validEntry(kPlace, name, reinterpret_cast<const void*>(callback))) return;
        System::Log::info(kPlace, L"register config menu [%s]", fromUtf16(name));
        // A plug-in may register several entries. All stay in the list for callConfigMenu, while
        // configEntry will point to the last.
        service.configMenus.push_back({CommonPluginService::registering().plugin, name, callback});
    });
}

void registerClearCacheHandler(void (*callback)(EDIT_SECTION*)) noexcept {
    constexpr const char* kPlace = "Plugin::CommonPluginService::registerClearCacheHandler";
    tableCall(kPlace, kRefused, [&](CommonPluginService& service, CommonPlugin& plugin) {
        if (!validEntry(kPlace, &plugin, reinterpret_cast<const void*>(callback))) return;
        System::Log::info(kPlace, L"register cache clear handler [%s]", plugin.fileStem);
        // Borrows the menu record with only owner and callback filled; callClearCacheHandlers
        // reads nothing but the callback.
        service.clearCacheHandlers.push_back(
            {CommonPluginService::registering().plugin, nullptr, callback, nullptr, nullptr});
    });
}

void registerChangeSceneHandler(void (*callback)(EDIT_SECTION*)) noexcept {
    constexpr const char* kPlace = "Plugin::CommonPluginService::registerChangeSceneHandler";
    tableCall(kPlace, kRefused, [&](CommonPluginService&, CommonPlugin& plugin) {
        if (!validEntry(kPlace, &plugin, reinterpret_cast<const void*>(callback))) return;
        Event::EventService* events = plugin.eventService();
        if (!events) return;
        System::Log::info(kPlace, L"register change scene handler [%s]", plugin.fileStem);
        // The notice of a change the handler made itself (its section raises it as it closes) does not call
        // it again: a handler that keeps something of the scene as it wants it would be called without end.
        auto running = std::make_shared<bool>(false);
        // The flag is shared and not captured by value, because a std::function can be copied and
        // all copies have to see the same running state.
        events->addListener(events->changeSceneHandlers, &plugin, [callback, running](int) {
            // The service is looked up when the event comes, not captured, so a listener that
            // outlives it does nothing.
            CommonPluginService* service = CommonPluginService::instance();
            if (!service || *running) return;
            // Resets the flag in its destructor, so a handler that throws is still called at the
            // next scene change.
            struct Running {
                explicit Running(bool& flag) : flag(flag) { flag = true; }
                ~Running() { flag = false; }
                Running(const Running&) = delete;
                Running& operator=(const Running&) = delete;
                bool& flag;
            } scope(*running);
            try {
                service->callEditSection(callback);
            } catch (const std::exception& error) {
                // The scene switch goes on; the failure is shown by the main thread.
                Event::postExceptionCommand(Event::EventCommandType::ShowException, error);
            }
        });
    });
}

void registerFileDropHandler(const char16_t* name, const char16_t* filter,
                             void (*callback)(EDIT_SECTION*, const char16_t*)) noexcept {
    addFileDrop("Plugin::CommonPluginService::registerFileDropHandler", L"register file drop handler [%s]", name,
                filter, reinterpret_cast<const void*>(callback),
                [callback](CommonFileDropHandle& handle) { handle.callback = callback; });
}

void registerFileDropParamHandler(const char16_t* name, const char16_t* filter, void* param,
                                  void (*callback)(void*, const char16_t*)) noexcept {
    // Sets callbackParam and param and leaves callback null, which sends the drop down the path
    // without an edit section.
    addFileDrop("Plugin::CommonPluginService::registerFileDropParamHandler", L"register file drop param handler [%s]",
                name, filter, reinterpret_cast<const void*>(callback), [callback, param](CommonFileDropHandle& handle) {
                    handle.callbackParam = callback;
                    handle.param = param;
                });
}

// Which function serves each slot of the host table.
constexpr HOST_APP_TABLE kHostTable{
    .set_plugin_information = &setPluginInformation,
    .register_input_plugin = &tableEntry<INPUT_PLUGIN_TABLE, kInputTable>,
    .register_output_plugin = &tableEntry<OUTPUT_PLUGIN_TABLE, kOutputTable>,
    .register_filter_plugin = &tableEntry<FILTER_PLUGIN_TABLE, kFilterTable>,
    .register_script_module = &tableEntry<SCRIPT_MODULE_TABLE, kScriptTable>,
    .register_import_menu = &menuEntry<kImportMenu>,
    .register_export_menu = &menuEntry<kExportMenu>,
    .register_window_client = &registerWindowClient,
    .create_edit_handle = &createEditHandle,
    .register_project_load_handler = &projectHandlerEntry<kProjectLoad>,
    .register_project_save_handler = &projectHandlerEntry<kProjectSave>,
    .register_layer_menu = &menuEntry<kLayerMenu>,
    .register_object_menu = &menuEntry<kObjectMenu>,
    .register_config_menu = &registerConfigMenu,
    .register_edit_menu = &menuEntry<kEditMenu>,
    .register_clear_cache_handler = &registerClearCacheHandler,
    .register_change_scene_handler = &registerChangeSceneHandler,
    .register_import_menu_param = &menuParamEntry<kImportMenuParam>,
    .register_export_menu_param = &menuParamEntry<kExportMenuParam>,
    .register_layer_menu_param = &menuParamEntry<kLayerMenuParam>,
    .register_object_menu_param = &menuParamEntry<kObjectMenuParam>,
    .register_edit_menu_param = &menuParamEntry<kEditMenuParam>,
    .register_file_drop_handler = &registerFileDropHandler,
    .register_file_drop_param_handler = &registerFileDropParamHandler,
};

// Plug-ins receive the address of the service's own copy, since RegisterPlugin takes a pointer to
// a table that is not const.
void fillHostTable(HOST_APP_TABLE& t) { t = kHostTable; }

// Cuts at either kind of slash, unlike listedNameOf: "a/b\c" gives "c" here and "b\c" there.
std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

void CommonPluginService::forEachTrustedPluginFile(const std::wstring& extension,
                                                   const std::function<void(const std::wstring& path)>& load) {
    for (const System::File::FileInfo& file : System::File::findFilesOfPattern(L"%Plugin%/*" + extension))
        if (isTrustedFile(file.path)) load(System::FileName::expanded(file.path));
    for (const System::File::FileInfo& folder : System::File::findDirectories(L"%Plugin%/*")) {
        // The folder's own name is needed twice: to build the search pattern and as the folder
        // given to the trust check.
        const std::wstring name = fileNameOf(folder.path);
        for (const System::File::FileInfo& file :
             System::File::findFilesOfPattern(L"%Plugin%/" + name + L"/*" + extension))
            if (isTrustedFileInFolder(file.path, name)) load(System::FileName::expanded(file.path));
    }
}

// A function-local static, so the hooks can be filled before a service exists and remain after it
// is gone.
CommonPluginService::Hooks& CommonPluginService::hooks() {
    static Hooks hooks;
    return hooks;
}

// Describes the plug-in whose RegisterPlugin runs. It is overwritten by the next one and still
// holds the last after start-up, until the destructor empties it.
CommonPluginService::Registering& CommonPluginService::registering() {
    static Registering current;
    return current;
}

bool CommonPluginService::initializationOver() { return gInitializationOver; }
CommonPluginService* CommonPluginService::instance() { return gService; }

CommonPluginService::CommonPluginService() {
    gService = this;
    gInitializationOver = false;
    CommonEditHandle::refuseUntilStarted();
    // Has to come before the first plug-in is loaded, because the calls it makes are checked
    // against this thread.
    CommonEditSection::setMainThread();
    // Must be filled before the loop below, which hands the address of this table to each plug-in.
    fillHostTable(hostTable);
    forEachTrustedPluginFile(L".mbx2", [this](const std::wstring& path) { registerPlugin(path); });
    // From here on tableCall refuses, so configMenus no longer grows and the pointers into it
    // taken below stay valid. Edit handles start to accept calls only after registration is shut.
    gInitializationOver = true;
    CommonEditHandle::startAccepting();
    // The settings entries are settled now: each plug-in points to its last one.
    for (const CommonConfigEntry& entry : configMenus)
        if (entry.owner) entry.owner->configEntry = &entry;
}

CommonPluginService::~CommonPluginService() {
    // Comes first, so that edit handles take no new calls while the lists and plug-ins below are
    // torn down.
    CommonEditHandle::stopAccepting(hooks().processPendingMessages);
    windowClients.clear();
    // A plug-in thread may still hold its handle: the records stay for the process, refusing.
    static auto* retired = new std::vector<std::unique_ptr<EditHandleRecord>>();
    for (auto& record : editHandles) {
        // The kept record must let go of its plug-in, or the library would stay loaded for the
        // rest of the process.
        record->owner.reset();
        retired->push_back(std::move(record));
    }
    editHandles.clear();
    // Each entry holds its plug-in shared, so the lists are emptied before plugins_; otherwise
    // erasing a plug-in there would not release it.
    importMenus.clear();
    exportMenus.clear();
    layerMenus.clear();
    objectMenus.clear();
    editMenus.clear();
    clearCacheHandlers.clear();
    // These pointers lead into configMenus, so they are reset before that list is cleared.
    for (const auto& plugin : plugins_) plugin->configEntry = nullptr;
    configMenus.clear();
    // The record still shares the plug-in registered last and would keep it loaded past the loop
    // below.
    registering() = {};
    // Each plug-in goes when its last holder does: the list, or the input service's file-drop readers.
    while (!plugins_.empty()) plugins_.erase(plugins_.begin());
    // Reset only after the plug-ins are gone, so that instance() still answers while their
    // clean-up code runs. From here on it is the missing service that makes tableCall refuse.
    gService = nullptr;
    gInitializationOver = false;
}

void CommonPluginService::registerPlugin(const std::wstring& path) {
    try {
        auto plugin = std::make_shared<CommonPlugin>(path);
        System::Log::info(kRegisterPlace, L"register common plugin [%s]", path);
        // Listed before RegisterPlugin runs, so a plug-in whose registration fails later stays
        // loaded, together with the entries it had already made.
        plugins_.push_back(plugin);
        // The table functions act for the plug-in named here, so this has to precede the call. It
        // also clears the error slot for the new plug-in.
        registering() = {plugin, path, nullptr};
        using RegisterProc = void (*)(HOST_APP_TABLE*);
        auto proc = plugin->library.function<RegisterProc>("RegisterPlugin");
        if (!proc) throw LibraryError::exportMissing(kRegisterPlace, "RegisterPlugin");
        callPluginProc([&] { proc(&hostTable); }, "(void(*)(HOST_APP_TABLE*))proc", kRegisterPlace, path);
        // An error kept by tableCall is raised here, where no plug-in frame is left on the stack.
        // The exchange empties the slot first, so it cannot be raised again for the next plug-in.
        if (std::exception_ptr error = std::exchange(registering().error, nullptr)) std::rethrow_exception(error);
    } catch (const std::exception& error) {
        // When RegisterPlugin itself faulted, an earlier kept error may still be in the slot. It
        // is dropped, so one plug-in shows one box, and the constructor goes on with the next
        // file.
        registering().error = nullptr;
        showRegistrationError(L"Failed to register common plugin.", error, hooks().showError);
    }
}

void showRegistrationError(const wchar_t* heading, const std::exception& error,
                           const std::function<void(const std::string& text)>& reporter) {
    // The text has the heading, a blank line and the error. An empty reporter is allowed; the
    // host's own dialog then shows it.
    const std::wstring text = System::formatLimited(Dialog::kTextLimit, std::wstring_view(L"%s\n\n%s"), heading,
                                                    System::ansiToWide(error.what()));
    if (reporter)
        reporter(System::wideToUtf8(text));
    else
        Dialog::showErrorText(text);
}

std::vector<ModuleListEntry> CommonPluginService::getModuleInfoList() const {
    std::vector<ModuleListEntry> list;
    const wchar_t* kindText = moduleKindText(9);
    for (const auto& plugin : plugins_) {
        // The information starts as the file name, so it is empty only when the plug-in gave an
        // empty text itself; that keeps it out of the list.
        if (plugin->information.empty()) continue;
        list.push_back({plugin->name.c_str(), plugin->information.c_str(), kindText, L"", 9});
    }
    return list;
}

namespace {

// The listed file's own name: what follows the listing's last "/". A backslash stays in it, so that the
// trust check sees the name as it is on disk.
std::wstring listedNameOf(const std::wstring& path) {
    // For "%Plugin%/a\b.mbx2" this gives "a\b.mbx2", with the backslash as part of the name.
    const std::size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool CommonPluginService::isTrustedFile(const std::wstring& path) {
    ModuleService* modules = System::Singleton<ModuleService>::instance();
    // Without a ModuleService the answer is false, so forEachTrustedPluginFile passes no file on.
    return modules && modules->checkTrust(listedNameOf(path), nullptr, kInstallPlugin, false);
}

bool CommonPluginService::isTrustedFileInFolder(const std::wstring& path, const std::wstring& folder) {
    ModuleService* modules = System::Singleton<ModuleService>::instance();
    return modules && modules->checkTrust(listedNameOf(path), folder.c_str(), kInstallPlugin, false);
}

namespace {

// Opens the section and runs the call in it: edit counted, player stopped, the section closed (and its
// undo step made) also when the call fails.
template <typename F>
bool inSection(F&& call) {
    // Sections do not nest. A callback that sets off another call, for instance from its dialog,
    // gets false and a WARN instead of a second section over the first.
    if (Edit::heldSectionCount() > 0 || CommonEditSection::insideSectionCallback()) {
        System::Log::warn(kCallPlace, "an edit section is already held");
        return false;
    }
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    // With no edit service or no current scene there is nothing to edit; the caller gets false and
    // the callback is not run.
    if (!edit || !edit->getCurrentScene()) return false;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    {
        // The scope sits in a block of its own so that it ends before close(). The listeners that
        // closing may set off then no longer count as running inside this callback.
        CommonEditSection::CallbackScope scope(section);
        call();
    }
    // Reached only when the call returned normally. If it throws, the section is left to its
    // destructor and the exception goes on to the caller.
    section.close();
    return true;
}

}  // namespace

void CommonPluginService::setupEditSection(Edit::UpdateSection& section) {
    SectionCalls::State& current = SectionCalls::state();
    // Only the address is kept, so the section has to outlive the callback that uses it.
    current.section = &section;
    // Starts a new round of before-states. The set holds bare addresses, so an entry left from an
    // earlier callback could match a different object later made at the same place, and its undo
    // record would be skipped.
    current.recorded.clear();
    CommonEditSection::fillEditInfo(*section.scene, *CommonEditSection::info());
}

// True means the callback ran. False means it was null or no section could be opened; an error
// inside the callback comes out as an exception, not as false.
bool CommonPluginService::callEditSection(void (*callback)(EDIT_SECTION*)) {
    if (!callback) return false;
    const std::wstring name = resolveModuleName(reinterpret_cast<const void*>(callback));
    return inSection(
        [&] { callPluginProc([&] { callback(CommonEditSection::table()); }, "callback", kCallPlace, name); });
}

// As above, but param is handed back to the callback untouched, ahead of the section table.
bool CommonPluginService::callEditSection(void* param, void (*callback)(void*, EDIT_SECTION*)) {
    if (!callback) return false;
    const std::wstring name = resolveModuleName(reinterpret_cast<const void*>(callback));
    return inSection([&] {
        callPluginProc([&] { callback(param, CommonEditSection::table()); }, "params->callback", kCallPlace, name);
    });
}

bool CommonPluginService::runHostInEditSection(const std::function<void(EDIT_SECTION*)>& hostCode) {
    if (!hostCode) return false;
    // Host code is called directly and not through callPluginProc, so its exceptions reach the
    // caller as they are, after the section has been closed.
    return inSection([&] { hostCode(CommonEditSection::table()); });
}

bool CommonPluginService::callEditSection(const CommonMenuEntry& entry) {
    // A menu entry the user chose may open the plug-in's own dialog (a file to import or export to, the
    // options of an edit), whose event loop runs inside the call: the editor's windows stay disabled until
    // it returns, so nothing is edited, closed or quit underneath it.
    bool ran = false;
    Dialog::runModal([&] {
        // This kind of callback receives only its param. It runs in a plain scope, so no section
        // is opened, no edit is begun, and an edit section held elsewhere does not stop it.
        if (entry.callbackParam) {
            const std::wstring name = resolveModuleName(reinterpret_cast<const void*>(entry.callbackParam));
            CommonEditSection::PlainCallbackScope scope;
            callPluginProc([&] { entry.callbackParam(entry.param); }, "handle->callbackparam", kCallPlace, name);
            ran = true;
            return;
        }
        // Takes the overload for a bare callback, which opens the section; false comes back when
        // that was refused.
        ran = callEditSection(entry.callback);
    });
    return ran;
}

bool CommonPluginService::callEditSection(const CommonFileDropHandle& handle, const std::wstring& path,
                                          std::int32_t layer, std::int32_t frame) {
    // Holds the drop position for the length of this function. The destructor puts back -1 and -1,
    // the values for no drop, even when the handler throws, so a later call does not see a stale
    // position.
    struct DropPosition {
        DropPosition(std::int32_t l, std::int32_t f) { CommonEditSection::setDropPosition(l, f); }
        ~DropPosition() { CommonEditSection::setDropPosition(-1, -1); }
        DropPosition(const DropPosition&) = delete;
        DropPosition& operator=(const DropPosition&) = delete;
    } position(layer, frame);
    // Lives until the modal run has ended. The handler gets a pointer into it, which is good only
    // during the call.
    const std::u16string text = toUtf16(path);
    // The user's drop may open the plug-in's own dialog for the file, whose event loop runs inside the call:
    // the editor's windows stay disabled until it returns.
    bool ran = false;
    Dialog::runModal([&] {
        // callbackParam wins when both are set, and it runs without a section; the drop position
        // is set for it all the same.
        if (handle.callbackParam) {
            const std::wstring name = resolveModuleName(reinterpret_cast<const void*>(handle.callbackParam));
            CommonEditSection::PlainCallbackScope scope;
            callPluginProc([&] { handle.callbackParam(handle.param, text.c_str()); }, "handle->callbackparam",
                           kCallPlace, name);
            ran = true;
            return;
        }
        if (!handle.callback) return;
        const std::wstring name = resolveModuleName(reinterpret_cast<const void*>(handle.callback));
        ran = inSection([&] {
            callPluginProc([&] { handle.callback(CommonEditSection::table(), text.c_str()); }, "handle->callback",
                           kCallPlace, name);
        });
    });
    return ran;
}

namespace {

const CommonMenuEntry& entryAt(const std::vector<CommonMenuEntry>& list, std::int32_t index, const char* place,
                               const char* message) {
    // The sign is tested first, because a negative index cast to size_t would turn into a huge
    // number. With three entries, 0 to 2 are accepted and 3 throws with the caller's message.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        throw System::Exception::fromMessage(place, message, nullptr);
    return list[static_cast<std::size_t>(index)];
}

}  // namespace

void CommonPluginService::importMenuCallback(std::int32_t index) {
    // The index is the entry's place in registration order. A wrong one throws, while a callback
    // that could not run is ignored here, since the result is dropped.
    callEditSection(
        entryAt(importMenus, index, "Plugin::CommonPluginService::importMenuCallback", "not found import menu."));
}
void CommonPluginService::exportMenuCallback(std::int32_t index) {
    callEditSection(
        entryAt(exportMenus, index, "Plugin::CommonPluginService::exportMenuCallback", "not found export menu."));
}
void CommonPluginService::editMenuCallback(std::int32_t index) {
    callEditSection(entryAt(editMenus, index, "Plugin::CommonPluginService::editMenuCallback", "not found edit menu."));
}

void CommonPluginService::callClearCacheHandlers(Edit::UpdateSection& section) {
    // Works in the section the caller already holds and opens none, so the caller also closes it.
    // An exception out of one handler ends the loop, and the handlers after it are not called.
    for (const CommonMenuEntry& entry : clearCacheHandlers) {
        if (!entry.callback) continue;
        const std::wstring name = resolveModuleName(reinterpret_cast<const void*>(entry.callback));
        // Made anew for each handler, so that each one counts as a callback of its own.
        CommonEditSection::CallbackScope scope(section);
        callPluginProc([&] { entry.callback(CommonEditSection::table()); }, "callback", kCallPlace, name);
    }
}

void CommonPluginService::callConfigMenu(std::size_t index) {
    // Unlike the menu callbacks, an index past the end is quietly ignored.
    if (index >= configMenus.size()) return;
    const CommonConfigEntry& entry = configMenus[index];
    // Without the hook the plug-in is given 0 as its parent window.
    const WINDOW_HANDLE window = hooks().mainWindow ? hooks().mainWindow() : 0;
    // A command of the plug-in like its menu entries, without a section: its dialog may keep its values in
    // the project while it is open.
    CommonEditSection::PlainCallbackScope scope;
    // The dialog runs its own event loop: the editor's windows stay disabled until it returns, as under every
    // dialog of the program's own, so nothing is edited, closed or quit underneath it.
    Dialog::runModal([&] {
        // The plug-in gets its own library's module handle, or null when the entry has no owner.
        callPluginProc([&] { entry.callback(window, entry.owner ? entry.owner->library.handle() : nullptr); },
                       "entry.callback", "Plugin::CommonPluginService::callConfigMenu",
                       resolveModuleName(reinterpret_cast<const void*>(entry.callback)));
    });
}

}  // namespace Plugin
