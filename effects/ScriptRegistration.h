#pragma once
// Registration of the script files: the default files beside the program, then %Script% and each of its
// sub-folders (one level), the ten patterns in order (the current kinds first, then the older ones). Each
// entry becomes a script object, filter, camera, scene change or movement mode. On a refresh (the
// registry is ready) entries already registered get their file's current text and nothing is added.
// Main thread, while the registry is built or inside the edit section of the cache-discard command.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Effect {

class EffectService;

namespace ScriptRegistration {

// Script kinds as the trust list knows them.
enum class Kind { object, filter, camera, sceneChange, movement };

// Whether a file of %Script% may run (installed by the plug-in host; it may ask the user). While none is
// installed no file of %Script% is registered: only the default files.
using TrustCheck = std::function<bool(const std::wstring& path, const std::wstring& subFolder, Kind kind)>;
void setTrustCheck(TrustCheck check);

void registerScriptFiles(EffectService& registry);

// One row of the script information list: a registered script filter, object, camera script or movement
// mode whose file lies in %Script% (the default files beside the program are not listed).
struct ScriptFileInfo {
    std::wstring name;
    std::wstring information;
    std::wstring kindText;  // フィルタ効果, オブジェクト, カメラ効果, トラックバー
    std::int32_t kind = 0;  // 1, 2, 3, 4 in that order
};
// The filters, then the objects, then the camera scripts, each by name, then the movement modes.
// Scene-change scripts are not listed.
std::vector<ScriptFileInfo> getScriptEffectFiles(const EffectService& registry);

}  // namespace ScriptRegistration

}  // namespace Effect
