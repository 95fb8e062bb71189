#include "effects/ScriptRegistration.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <set>

#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effects/ScriptEffectKinds.h"
#include "effects/ScriptMovement.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Translation.h"
#include "system/Utf8.h"

namespace Effect::ScriptRegistration {

namespace {

TrustCheck& trustCheck() {
    static TrustCheck check;
    return check;
}

struct FileKind {
    const wchar_t* extension;
    Kind kind;
    bool older;
};

constexpr FileKind kPatterns[] = {
    {L"obj2", Kind::object, false},      {L"anm2", Kind::filter, false},   {L"cam2", Kind::camera, false},
    {L"scn2", Kind::sceneChange, false}, {L"tra2", Kind::movement, false}, {L"obj", Kind::object, true},
    {L"anm", Kind::filter, true},        {L"cam", Kind::camera, true},     {L"scn", Kind::sceneChange, true},
    {L"tra", Kind::movement, true},
};

std::wstring folderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Whether a registered script came from the file now read again. A refresh reads every file, so a
// script refused at registration for its name (the older twin of a file, a file of another folder, or one
// of the same folder whose name differs only in case or whose section names make the same key) must not
// hand its text to the one that was registered.
bool fromSameFile(const std::wstring& registeredFile, const std::wstring& path) {
    return !registeredFile.empty() && registeredFile == path;
}

// Whether this is the first entry of its name in the file. A repeated section name was refused at
// registration, so on a refresh only the first section may give the script its text.
bool firstOfName(std::set<std::wstring>& seen, const std::wstring& name) { return seen.insert(name).second; }

template <typename T>
std::shared_ptr<EffectBase> makeEffect(const std::wstring& entryName) {
    auto effect = std::make_shared<T>();
    effect->createCommonResource();
    effect->resource->name = entryName;
    effect->name = effect->resource->name.c_str();
    return effect;
}

template <typename T>
void registerEffectEntries(EffectService& registry, const std::wstring& path, const std::wstring& subFolder,
                           bool sectionsOnly, bool older, const char* typeName) {
    const char* engine = older ? "lua" : nullptr;
    std::set<std::wstring> seen;
    for (ScriptFileParser::ScriptSource& entry : ScriptFileParser::loadScriptFile(path, older, sectionsOnly)) {
        if (registry.ready) {
            if (!firstOfName(seen, entry.name)) continue;
            EffectDefine* define = registry.tryFindEffect(entry.name);
            auto* script = define ? dynamic_cast<T*>(define->prototype.get()) : nullptr;
            if (script && script->resource && fromSameFile(script->resource->file, path))
                script->setScriptText(std::move(entry.text));
            continue;
        }
        const std::wstring entryName = entry.name;
        if (!registry.registerEffect([&] { return makeEffect<T>(entryName); }, typeName)) continue;
        EffectDefine* define = registry.tryFindEffect(entryName);
        if (!define)
            throw System::Exception::fromMessage("Effect::EffectService::registerScriptEffect",
                                                 "not found script effect.", System::wideToUtf8(entryName));
        auto& effect = static_cast<ScriptEffect&>(*define->prototype);
        // A new entry is labelled by its sub-folder (or its header); once the settings file holds a label for
        // the entry, that label is the user's and stays.
        const bool labelDefault = !define->storedLabel;
        std::wstring label = subFolder.empty() ? std::wstring(effect.menuGroup) : subFolder;
        effect.setScriptSource(std::move(entry), folderOf(path), labelDefault ? &label : nullptr, engine);
        effect.resource->file = path;
        // The header's "--label" replaced the label passed in, an empty one included (no group).
        if (labelDefault) define->label.set(effect.resource->menuLabel);
    }
}

void registerMovementEntries(EffectService& registry, const std::wstring& path, const std::wstring& subFolder,
                             bool sectionsOnly, bool older) {
    const char* engine = older ? "lua" : nullptr;
    std::set<std::wstring> seen;
    for (ScriptFileParser::ScriptSource& entry : ScriptFileParser::loadScriptFile(path, older, sectionsOnly)) {
        if (registry.ready) {
            if (!firstOfName(seen, entry.name)) continue;
            MovementDefine* define = registry.tryFindMovement(entry.name);
            auto* script = define ? dynamic_cast<ScriptMovement*>(define->movement.get()) : nullptr;
            if (script && fromSameFile(script->file, path)) script->setScriptText(std::move(entry.text));
            continue;
        }
        const std::wstring entryName = entry.name;
        auto made = registry.registerMovement(
            [&] { return std::shared_ptr<MovementBase>(std::make_shared<ScriptMovement>(entryName)); },
            "class Effect::ScriptMovement");
        if (!made) continue;
        MovementDefine* define = registry.tryFindMovement(entryName);
        if (!define)
            throw System::Exception::fromMessage("Effect::EffectService::registerScriptMovement",
                                                 "not found script movement.", System::wideToUtf8(entryName));
        auto& movement = static_cast<ScriptMovement&>(*made);
        movement.source.text = std::move(entry.text);
        movement.source.folder = folderOf(path);
        movement.file = path;
        const bool labelDefault = !define->storedLabel;
        std::wstring label = subFolder;
        movement.makeScriptParams(labelDefault ? &label : nullptr, engine);
        if (labelDefault) define->label.set(label);
    }
}

void registerFile(EffectService& registry, const std::wstring& path, const std::wstring& subFolder, Kind kind,
                  bool sectionsOnly, bool older) {
    switch (kind) {
        case Kind::object:
            registerEffectEntries<ScriptInput>(registry, path, subFolder, sectionsOnly, older,
                                               "class Effect::ScriptInput");
            break;
        case Kind::filter:
            registerEffectEntries<ScriptFilter>(registry, path, subFolder, sectionsOnly, older,
                                                "class Effect::ScriptFilter");
            break;
        case Kind::camera:
            registerEffectEntries<CameraScript>(registry, path, subFolder, sectionsOnly, older,
                                                "class Effect::CameraScript");
            break;
        case Kind::sceneChange:
            registerEffectEntries<SceneChangeScript>(registry, path, subFolder, sectionsOnly, older,
                                                     "class Effect::SceneChangeScript");
            break;
        case Kind::movement:
            registerMovementEntries(registry, path, subFolder, sectionsOnly, older);
            break;
    }
}

void registerFolder(EffectService& registry, const std::wstring& subFolder) {
    const TrustCheck& trusted = trustCheck();
    if (!trusted) return;
    // Only the script folder's own variable is expanded: a sub-folder's name is taken as it is listed, even
    // one that spells a path variable.
    std::wstring folder = System::FileName::expanded(L"%Script%");
    if (!subFolder.empty()) folder += L"/" + subFolder;
    for (const FileKind& pattern : kPatterns) {
        for (const System::File::FileInfo& file :
             System::File::findFilesOfPattern(folder + L"/*." + pattern.extension)) {
            if (!trusted(file.path, subFolder, pattern.kind)) continue;
            registerFile(registry, file.path, subFolder, pattern.kind, false, pattern.older);
        }
    }
}

}  // namespace

void setTrustCheck(TrustCheck check) { trustCheck() = std::move(check); }

void registerScriptFiles(EffectService& registry) {
    // The default files beside the program: sections only, never checked against the trust list.
    for (const FileKind& pattern : kPatterns) {
        if (pattern.older) break;
        const std::wstring path = System::FileName::expanded(std::wstring(L"%AppInstall%/script.") + pattern.extension);
        if (System::File::exists(path)) registerFile(registry, path, L"", pattern.kind, true, false);
    }
    registerFolder(registry, L"");
    if (!trustCheck()) return;
    for (const System::File::FileInfo& sub : System::File::findDirectories(System::FileName::expanded(L"%Script%/*")))
        registerFolder(registry, sub.path);
}

namespace {

// Whether the folder is the script folder or lies below it (compared without case); a sibling whose name
// only begins like it ("Script2") is not.
bool inScriptFolder(const std::wstring& folder, const std::wstring& scriptFolder) {
    if (scriptFolder.empty() || folder.size() < scriptFolder.size()) return false;
    for (std::size_t i = 0; i < scriptFolder.size(); ++i)
        if (std::towlower(folder[i]) != std::towlower(scriptFolder[i])) return false;
    return folder.size() == scriptFolder.size() || folder[scriptFolder.size()] == L'/' ||
           folder[scriptFolder.size()] == L'\\';
}

}  // namespace

std::vector<ScriptFileInfo> getScriptEffectFiles(const EffectService& registry) {
    std::wstring scriptFolder = System::FileName::expanded(L"%Script%");
    while (!scriptFolder.empty() && (scriptFolder.back() == L'/' || scriptFolder.back() == L'\\'))
        scriptFolder.pop_back();
    struct Group {
        std::int32_t kind;
        const wchar_t* text;
        bool (*matches)(const EffectBase&);
    };
    static constexpr Group kGroups[] = {
        {1, L"フィルタ効果", [](const EffectBase& e) { return dynamic_cast<const ScriptFilter*>(&e) != nullptr; }},
        {2, L"オブジェクト", [](const EffectBase& e) { return dynamic_cast<const ScriptInput*>(&e) != nullptr; }},
        {3, L"カメラ効果", [](const EffectBase& e) { return dynamic_cast<const CameraScript*>(&e) != nullptr; }},
    };
    std::vector<ScriptFileInfo> out;
    for (const Group& group : kGroups) {
        std::vector<ScriptFileInfo> rows;
        for (const auto& [name, define] : registry.effects) {
            const auto* script = define.prototype ? dynamic_cast<const ScriptEffect*>(define.prototype.get()) : nullptr;
            if (!script || !group.matches(*script) || !script->resource) continue;
            if (!inScriptFolder(script->resource->folder, scriptFolder)) continue;
            rows.push_back({script->resource->name, script->resource->information, Window::translateDialog(group.text),
                            group.kind});
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        out.insert(out.end(), rows.begin(), rows.end());
    }
    std::vector<ScriptFileInfo> modes;
    for (const auto& [name, define] : registry.movements) {
        const auto* mode = dynamic_cast<const ScriptMovement*>(define.movement.get());
        if (!mode || !inScriptFolder(mode->source.folder, scriptFolder)) continue;
        modes.push_back({mode->source.name, mode->source.information, Window::translateDialog(L"トラックバー"), 4});
    }
    std::sort(modes.begin(), modes.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    out.insert(out.end(), modes.begin(), modes.end());
    return out;
}

}  // namespace Effect::ScriptRegistration
