#pragma once
// The guarded call of foreign code supplied by plug-ins: every call from the host into a plug-in's entry
// point, table function or registered callback goes through callPluginProc, so that a fault inside the
// plug-in becomes an ordinary error of the host (one ERROR line and a thrown exception naming the call,
// the place, the code, the address, the module and the plug-in) instead of ending the program.
//
//     bool ok = Plugin::CommonPluginService::callPluginProc([&] { return table.func_proc(&info); },
//                                                           "table.func_proc", "Plugin::X::run", name);
//
// A C++ exception that leaves the callable (the plug-in's own, or one the host threw into a plug-in
// that did not catch it) is reported the same way with the code 0xE06D7363, under which such exceptions
// travel as structured exceptions; its own text is not kept. Host callbacks handed to foreign code must
// catch their exceptions themselves: unwinding through frames of C code is not defined.
// Re-entrant and thread-safe: the guard keeps its state on the calling thread's stack.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "plugin/sdk/PluginSdk.h"
#include "system/Exception.h"

namespace Edit {
class UpdateSection;
}

namespace Plugin {

class CommonFileDropHandle;
class CommonPlugin;
struct ModuleListEntry;

// A menu entry or handler a common plug-in registered. The name is the plug-in's own text (kept, not
// copied). Registered with a user pointer: callbackParam and param are set and callback is null.
struct CommonMenuEntry {
    std::shared_ptr<CommonPlugin> owner;
    const char16_t* name = nullptr;
    void (*callback)(EDIT_SECTION*) = nullptr;
    void (*callbackParam)(void*) = nullptr;
    void* param = nullptr;
};

struct CommonConfigEntry {
    std::shared_ptr<CommonPlugin> owner;
    const char16_t* name = nullptr;
    void (*callback)(WINDOW_HANDLE, MODULE_INSTANCE) = nullptr;
};

// A panel a common plug-in asked for around its own window.
struct CommonWindowClientRequest {
    std::shared_ptr<CommonPlugin> owner;
    std::wstring name;
    WINDOW_HANDLE window = 0;
};

// Plugin::CommonPluginService: loads the common plug-ins ("%Plugin%/*.mbx2" and one folder level below)
// that the trust list allows, hands each the host table and keeps what they register: the menu lists
// (import, export, layer, object, edit, settings: plain lists in registration order, read by the menus),
// the handlers, the panels and the edit handles. Registration works only while the service loads; every
// table function refuses afterwards. No host exception crosses a plug-in's frames: a table function's
// error during RegisterPlugin is kept and raised after RegisterPlugin returns, so the error dialog shows
// its own text; later ones are logged.
// Main thread only, except the guarded call and the edit handles (see their comments).
// The box of a plug-in that failed to register: the heading, a blank line and the error's text, cut to the
// box's limit in characters (cut as bytes, a text of non-ASCII characters would lose its end far earlier);
// given to the reporter when there is one, else shown.
void showRegistrationError(const wchar_t* heading, const std::exception& error,
                           const std::function<void(const std::string& text)>& reporter);

class CommonPluginService {
public:
    // The code a C++ exception carries when it travels as a structured exception.
    static constexpr std::uint32_t kCppExceptionCode = 0xE06D7363;

    // Runs call() inside the guard and returns its result unchanged. An empty callable counts as a fault
    // inside the guard.
    template <typename F>
    static auto callPluginProc(F&& call, const char* description, const char* place, const std::wstring& pluginName)
        -> std::invoke_result_t<F&> {
        // The callable and the result stay where they are: the guard only takes their address, so a call
        // that does not fault allocates nothing.
        // An exception of another language than C++ is caught too but leaves no exception_ptr: threw tells.
        using R = std::invoke_result_t<F&>;
        std::exception_ptr escaped;
        bool threw = false;
        if constexpr (std::is_void_v<R>) {
            auto body = catching(call, escaped, threw);
            System::Exception::guardedPluginCall(description, place, pluginName, body);
            if (threw) throw escapedException(escaped, description, place, pluginName);
        } else {
            std::optional<R> result;
            auto body = [&call, &escaped, &threw, &result] {
                try {
                    result.emplace(call());
                } catch (...) {
                    threw = true;
                    escaped = std::current_exception();
                }
            };
            System::Exception::guardedPluginCall(description, place, pluginName, body);
            if (threw) throw escapedException(escaped, description, place, pluginName);
            return std::move(*result);
        }
    }
    // The same guard without a plug-in name, for a call whose report names none (the plain form): a fault
    // or an exception that leaves call() becomes fromStructuredException. Only for calls without a result.
    template <typename F>
    static void callPlainProc(F&& call, const char* description, const char* place) {
        std::exception_ptr escaped;
        bool threw = false;
        auto body = catching(call, escaped, threw);
        System::Exception::guardedCall(description, place, body);
        if (threw) throw escapedPlainException(escaped, description, place);
    }

    // The file name (without folder) of the module holding the address, or "unknown". Keeps no state and
    // does not change the module's reference count.
    static std::wstring resolveModuleName(const void* address);

    // What the services above provide, installed from app/ or by the services that receive the tables;
    // an unset hook refuses its registration with a WARN.
    struct Hooks {
        std::function<void(INPUT_PLUGIN_TABLE* table, const std::wstring& path)> registerInputPlugin;
        std::function<void(OUTPUT_PLUGIN_TABLE* table, const std::wstring& path)> registerOutputPlugin;
        std::function<void(FILTER_PLUGIN_TABLE* table, const std::wstring& path)> registerFilterPlugin;
        std::function<void(SCRIPT_MODULE_TABLE* table, const std::wstring& path)> registerScriptModule;
        // Makes the panel of a registered window client.
        std::function<void(const CommonWindowClientRequest& request)> registerWindowClient;
        // The main window's handle (0 without one).
        std::function<WINDOW_HANDLE()> mainWindow;
        // Handles the main thread's pending messages (the edit requests of plug-in threads), so that none
        // waits on the main thread while the service goes.
        std::function<void()> processPendingMessages;
        // Shows a registration failure; by default the error dialog.
        std::function<void(const std::string& text)> showError;
    };
    static Hooks& hooks();

    // Loads every trusted common plug-in, then refuses further registrations.
    CommonPluginService();
    ~CommonPluginService();
    CommonPluginService(const CommonPluginService&) = delete;
    CommonPluginService& operator=(const CommonPluginService&) = delete;
    static CommonPluginService* instance();

    // Loads and registers one library; a failure shows "Failed to register common plugin.\n\n%s".
    void registerPlugin(const std::wstring& path);
    // The loaded plug-ins with an information text, in load order (kind 9).
    std::vector<ModuleListEntry> getModuleInfoList() const;

    // The trust tests of every plug-in and script-module scan: the file name (and folder) to the module
    // service's checkTrust as a plug-in; false without a module service.
    static bool isTrustedFile(const std::wstring& path);
    static bool isTrustedFileInFolder(const std::wstring& path, const std::wstring& folder);
    // Hands each trusted plug-in file with the extension (".mbf2") to load, expanded: those directly in
    // %Plugin% first, then those of each of its first-level folders.
    static void forEachTrustedPluginFile(const std::wstring& extension,
                                         const std::function<void(const std::wstring& path)>& load);

    // True once the constructor has loaded every plug-in.
    static bool initializationOver();

    // Runs a callback in an edit section of the current scene (counted edit, player stopped, one undo
    // step); its fault propagates after the section closed. With an entry: one with a user pointer runs
    // without a section. False when no section can be opened now (a section is held on this thread).
    bool callEditSection(void (*callback)(EDIT_SECTION*));
    bool callEditSection(void* param, void (*callback)(void*, EDIT_SECTION*));
    bool callEditSection(const CommonMenuEntry& entry);
    // The same section around host code that makes the guarded calls into the plug-in itself (a filter's
    // button), so that a fault there is reported as the plug-in's own and not as the host code's.
    bool runHostInEditSection(const std::function<void(EDIT_SECTION*)>& hostCode);
    // Makes the section the one the EDIT_SECTION functions act on and fills EDIT_INFO from its scene; what
    // an earlier callback recorded for undo in it is not taken as recorded by the next one. Its undo group
    // opens with the first change recorded in it.
    static void setupEditSection(Edit::UpdateSection& section);
    // A file dropped at a layer and frame for a file-drop handler: get_mouse_layer_frame reads that place
    // while the handler runs (also when it fails). A user-pointer handler runs without a section.
    bool callEditSection(const CommonFileDropHandle& handle, const std::wstring& path, std::int32_t layer,
                         std::int32_t frame);
    // Choosing the n-th entry of the import, export or edit list; an index outside throws.
    void importMenuCallback(std::int32_t index);
    void exportMenuCallback(std::int32_t index);
    void editMenuCallback(std::int32_t index);
    // The cache-clear handlers, in registration order, in the section of the clear-caches command.
    void callClearCacheHandlers(Edit::UpdateSection& section);
    // A settings entry: its callback with the main window and the owner's module instance, without a
    // section; PROJECT_FILE works in it as in the other entries.
    void callConfigMenu(std::size_t index);

    const std::vector<std::shared_ptr<CommonPlugin>>& plugins() const { return plugins_; }
    // The owner of an edit handle this service made, or null.
    static CommonPlugin* pluginOfEditHandle(const EDIT_HANDLE* handle);

    std::vector<CommonMenuEntry> importMenus;
    std::vector<CommonMenuEntry> exportMenus;
    std::vector<CommonMenuEntry> layerMenus;
    std::vector<CommonMenuEntry> objectMenus;
    std::vector<CommonMenuEntry> editMenus;
    std::vector<CommonConfigEntry> configMenus;
    std::vector<CommonMenuEntry> clearCacheHandlers;
    std::vector<CommonWindowClientRequest> windowClients;

    struct EditHandleRecord {
        EDIT_HANDLE abi{};
        std::shared_ptr<CommonPlugin> owner;  // empty once the service is released
    };
    std::vector<std::unique_ptr<EditHandleRecord>> editHandles;

    HOST_APP_TABLE hostTable{};

    // The plug-in whose RegisterPlugin runs, and the first error a table function raised in it.
    struct Registering {
        std::shared_ptr<CommonPlugin> plugin;
        std::wstring path;
        std::exception_ptr error;
    };
    static Registering& registering();

    // A new edit handle owned by the plug-in (create_edit_handle).
    EDIT_HANDLE* makeEditHandle(const std::shared_ptr<CommonPlugin>& owner);

private:
    std::vector<std::shared_ptr<CommonPlugin>> plugins_;

    // Reports the exception that escaped the callable; escaped is null for one of another language, whose
    // raising module is then unknown.
    static System::Exception::Error escapedException(std::exception_ptr escaped, const char* description,
                                                     const char* place, const std::wstring& pluginName);
    static System::Exception::Error escapedPlainException(std::exception_ptr escaped, const char* description,
                                                          const char* place);
    // call() as the guard runs it: an exception that leaves it is kept in escaped (none for one of another
    // language than C++) and marked in threw, so that it never crosses the guard's frames.
    template <typename F>
    static auto catching(F& call, std::exception_ptr& escaped, bool& threw) {
        return [&call, &escaped, &threw] {
            try {
                call();
            } catch (...) {
                threw = true;
                escaped = std::current_exception();
            }
        };
    }
};

}  // namespace Plugin
