#pragma once
// Script modules: native functions scripts call by name through obj.module(key), which receive their
// arguments and return their results through the host's callback table (SCRIPT_MODULE_PARAM) instead of
// the Lua C API, so a module needs no Lua library and works on both engines. Modules come from .mod2
// files in %Script% and its sub-folders (one level) and from common plug-ins (registerPlugin with a table).
//
// The trust check of the plug-in host decides which files load; until it is installed no file loads. The
// plug-in initialisation protocol runs through the installed hooks (nothing until then).
// Made and released on the main thread; calls run under the script lock.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/SharedLibrary.h"
#include "plugin/sdk/ScriptModuleSdk.h"
#include "script/LuaApi.h"

namespace Plugin {

class ScriptModule {
public:
    ScriptModule() = default;
    ~ScriptModule();
    ScriptModule(const ScriptModule&) = delete;
    ScriptModule& operator=(const ScriptModule&) = delete;

    std::u16string key;
    std::u16string information;
    std::vector<SCRIPT_MODULE_FUNCTION> functions;
    std::unique_ptr<Platform::Os::SharedLibrary> library;  // null: the table came from a common plug-in
    std::wstring path;
};

class ScriptModuleService {
public:
    ScriptModuleService();
    ~ScriptModuleService();
    ScriptModuleService(const ScriptModuleService&) = delete;
    ScriptModuleService& operator=(const ScriptModuleService&) = delete;

    // Loads one module file and registers it; failures show "Failed to register script module.\n\n%s".
    void registerPlugin(const std::wstring& path);
    // Registers the table a common plug-in hands over (its key is the plug-in's file name). A null table, or
    // one without information or functions, throws: an error of the plug-in's registration. Other failures
    // show "Failed to register script module.\n\n%s".
    void registerPlugin(const SCRIPT_MODULE_TABLE* table, const std::wstring& path);

    struct ModuleListEntry {
        std::wstring name;
        std::wstring information;
        std::wstring kindName;
        std::wstring fourth;
        int kind = 5;
    };
    std::vector<ModuleListEntry> getModuleInfo() const;
    const ScriptModule* find(const std::u16string& key) const;

    // The plug-in host's hooks. trust: whether the file (in the sub-folder, empty for the root) may load.
    using TrustCheck = std::function<bool(const std::wstring& path, const std::wstring& subFolder)>;
    using Initialize = std::function<void(Platform::Os::SharedLibrary& library, const std::wstring& path)>;
    using Uninitialize = std::function<void(Platform::Os::SharedLibrary& library)>;
    static void setHostHooks(TrustCheck trust, Initialize initialize, Uninitialize uninitialize);

    // obj.module(key): a table of the module's functions (installed into the script API while the service
    // lives).
    static int luaModule(Lua::lua_State* L);

private:
    // Shows the duplicate-key error and answers true when a module of the key is registered already.
    bool refuseDuplicate(const std::u16string& key) const;
    void insert(std::shared_ptr<ScriptModule> module);

    std::map<std::u16string, std::shared_ptr<ScriptModule>> modules_;
};

}  // namespace Plugin
