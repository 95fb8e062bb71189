#pragma once
// What the API functions share about the run that called them: the run context, the name its log lines
// carry, and how a replaced object image shows in obj.w and obj.h at once. Only under the script lock.

#include <string>

namespace Plugin {
class ScriptPluginInstance;
}

namespace Plugin::ScriptApiSupport {

// The current run context; throws "no script run." outside a run.
ScriptPluginInstance& currentInstance();
// The script's name (the place of its log lines); empty when the run has no source.
const std::wstring& scriptName(const ScriptPluginInstance& instance);
// After the object image was replaced: obj.w and obj.h written again from it.
void refreshObjectSize(ScriptPluginInstance& instance);

}  // namespace Plugin::ScriptApiSupport

namespace Plugin::ScriptApiSupport {

// A script path with "\" read as "/", taken relative to the script's folder unless it is absolute (begins
// with "/" or "\", or has a drive form such as "C:\").
std::wstring resolveScriptPath(const ScriptPluginInstance& instance, const std::wstring& path);

}  // namespace Plugin::ScriptApiSupport
