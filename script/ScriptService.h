#pragma once
// The registry of the script language plug-ins: "lua" (Lua 5.1) and "luaJIT" (LuaJIT 2.1, the default).
// No library is loaded at start-up; each plug-in loads its own on first use. Also the calculator of the
// numeric fields: arithmetic typed by the user, evaluated on the default engine's bare state.
// Registration runs on the main thread before any script; the map is not changed afterwards.

#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "effects/ScriptPlugin.h"
#include "system/Config.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/TypeName.h"

namespace Plugin {

class ScriptService {
public:
    ScriptService();
    ~ScriptService();
    ScriptService(const ScriptService&) = delete;
    ScriptService& operator=(const ScriptService&) = delete;

    template <typename T>
    void registerPlugin() {
        try {
            std::shared_ptr<ScriptPlugin> plugin = std::make_shared<T>();
            const std::wstring version = plugin->versionText;
            plugins_[plugin->name] = std::move(plugin);
            System::Log::info("Plugin::ScriptService::registerPlugin", L"register script plugin [%s]", version);
        } catch (const std::exception& e) {
            Dialog::showError("failed to register script plugin. [%s]\n\n%s", System::className(typeid(T)), e.what());
        }
    }

    // Null means "luaJIT"; an unknown name throws "not found script plugin." with the name as the note.
    std::shared_ptr<ScriptPlugin> findScriptPlugin(const char* name) const;
    // The value of an arithmetic expression ("return " is put in front); throws when it is none.
    double executeCalc(const std::wstring& text) const;

    // Section "Script": the bounds of every run (seconds from the outermost run's start; megabytes per
    // Lua state). Read by the engines on any thread.
    System::Config::Group config{"Script"};
    System::Config::Int runTimeLimit{config, "RunTimeLimit", 3};
    System::Config::Int memoryLimit{config, "MemoryLimit", 1024};
    System::Config::GroupBinding binding{config};

private:
    std::unordered_map<std::string, std::shared_ptr<ScriptPlugin>> plugins_;
    ScriptPlugin* defaultPlugin_ = nullptr;
};

}  // namespace Plugin
