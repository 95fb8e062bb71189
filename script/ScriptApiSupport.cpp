#include "script/ScriptApiSupport.h"

#include <stdexcept>

#include "effects/ScriptLock.h"
#include "effects/ScriptPlugin.h"
#include "media/ResourceBuffer.h"
#include "script/LuaInstance.h"

namespace Plugin::ScriptApiSupport {

ScriptPluginInstance& currentInstance() {
    ScriptPluginInstance* instance = ScriptLock::globals().currentInstance;
    if (!instance) throw std::runtime_error("no script run.");
    return *instance;
}

const std::wstring& scriptName(const ScriptPluginInstance& instance) {
    static const std::wstring none;
    return instance.scriptSource ? instance.scriptSource->name : none;
}

void refreshObjectSize(ScriptPluginInstance& instance) {
    auto* lua = dynamic_cast<LuaInstance*>(&instance);
    if (!lua) return;
    LuaInstance::VariableAccessSection access(*lua);
    lua->setFieldNumber("w", instance.objectImage ? instance.objectImage->width : 0);
    lua->setFieldNumber("h", instance.objectImage ? instance.objectImage->height : 0);
}

}  // namespace Plugin::ScriptApiSupport

namespace Plugin::ScriptApiSupport {

std::wstring resolveScriptPath(const ScriptPluginInstance& instance, const std::wstring& path) {
    std::wstring result = path;
    const bool absolute = (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) ||
                          path.find(L":\\") != std::wstring::npos || path.find(L":/") != std::wstring::npos;
    for (wchar_t& c : result)
        if (c == L'\\') c = L'/';
    if (absolute || !instance.scriptSource) return result;
    std::wstring folder = instance.scriptSource->folder;
    for (wchar_t& c : folder)
        if (c == L'\\') c = L'/';
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    return folder + result;
}

}  // namespace Plugin::ScriptApiSupport
