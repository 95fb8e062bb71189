#include "script/ScriptService.h"

#include "script/LuaBase.h"
#include "script/ScriptLimits.h"
#include "system/Exception.h"
#include "system/Utf8.h"

namespace Plugin {

ScriptService::ScriptService() {
    ScriptLimits::follow(&runTimeLimit, &memoryLimit);
    // A program that ended the runs of one before it (in the same process) runs scripts again.
    ScriptLimits::clearAbort();
    registerPlugin<LuaScript>();
    registerPlugin<LuaJitScript>();
    try {
        defaultPlugin_ = findScriptPlugin(nullptr).get();
    } catch (const std::exception&) {
        defaultPlugin_ = nullptr;  // the calculator then takes plain numbers only
    }
}

ScriptService::~ScriptService() {
    // The engines go with the map, after this body: their runs fall back to the defaults.
    ScriptLimits::follow(nullptr, nullptr);
}

std::shared_ptr<ScriptPlugin> ScriptService::findScriptPlugin(const char* name) const {
    const std::string key = name ? name : "luaJIT";
    const auto found = plugins_.find(key);
    if (found == plugins_.end())
        throw System::Exception::fromMessage("Plugin::ScriptService::findScriptPlugin", "not found script plugin.",
                                             key);
    return found->second;
}

double ScriptService::executeCalc(const std::wstring& text) const {
    if (!defaultPlugin_)
        throw System::Exception::fromMessage("Plugin::ScriptService::executeCalc", "no default script plugin.",
                                             nullptr);
    return defaultPlugin_->executeScript("return " + System::wideToUtf8(text));
}

}  // namespace Plugin
