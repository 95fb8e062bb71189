#include "edit/file/ProjectFile.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <map>
#include <set>

#include "edit/EffectItemSourceService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectIniSection.h"
#include "edit/file/ObjectRemap.h"
#include "edit/file/SceneIniSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "system/EventCommandType.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Edit {

const wchar_t ProjectFile::kMovedPathQuestion[] =
    L"プロジェクトファイルのパスが変更されています。\n\n以前のプロジェクトパスの配下の指定ファイルが存在しない場合は\n"
    L"現在のプロジェクトパスの配下に変更しますか？";
const wchar_t ProjectFile::kObjectLoadFailed[] = L"一部のオブジェクトの読み込みに失敗しました";

namespace {

constexpr const char* kLoadPlace = "Edit::Project::loadFile";
constexpr const char* kSavePlace = "Edit::Project::saveFile";

bool isWritableValue(std::string_view value) { return value.find_first_of("\r\n") == std::string_view::npos; }

// Whether the line key "=" value reads back as that key and value: a line break splits the line, "=" ends
// a key early, ";" at the start makes a comment, and "[" at the start with "]" at the end makes a section
// header. A key that only begins with "[" reads back as it is.
bool isWritableLine(std::string_view key, std::string_view value) {
    if (key.empty() || key.front() == ';' || (key.front() == '[' && value.ends_with(']'))) return false;
    return key.find_first_of("=\r\n") == std::string_view::npos && isWritableValue(value);
}

// A section number as the writer writes it: decimal digits without a sign or a leading zero.
bool sectionNumber(std::string_view text, std::int32_t& out) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text.front() == '0')) return false;
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number > INT32_MAX) return false;
    out = static_cast<std::int32_t>(number);
    return true;
}

// Every section named prefix + number (the object sections have no prefix: "[k]"), in number order. A gap
// in the numbers (a damaged header, a hand-edited file) ends nothing: what follows is still read.
std::vector<std::pair<std::int32_t, System::IniFile::SectionRef>> numberedSections(const System::IniFile& document,
                                                                                   std::string_view prefix) {
    std::vector<std::pair<std::int32_t, System::IniFile::SectionRef>> found;
    for (System::IniFile::Section* section : document.sections()) {
        const std::string_view name = section->name();
        std::int32_t number = 0;
        if (section->empty() || !name.starts_with(prefix) || !sectionNumber(name.substr(prefix.size()), number))
            continue;
        System::IniFile::SectionRef ref;
        ref.name = name;
        ref.section = section;
        found.emplace_back(number, ref);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

// Sections named by digits that no object number reads ("[01]", a number past the integer range): objects
// of a file edited by hand that cannot be read.
std::vector<System::IniFile::Section*> unnumberedObjectSections(const System::IniFile& document) {
    std::vector<System::IniFile::Section*> found;
    std::int32_t number = 0;
    for (System::IniFile::Section* section : document.sections()) {
        const std::string_view name = section->name();
        if (section->empty() || name.empty() || sectionNumber(name, number) ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found.push_back(section);
    }
    return found;
}

// The objects whose effect sections "[k.m]" are in the file without their object section "[k]" (its header
// was damaged or lost): objects that could not be read.
std::set<std::int32_t> objectsWithoutSection(System::IniFile& document) {
    std::set<std::int32_t> missing;
    for (System::IniFile::Section* section : document.sections()) {
        const std::string_view name = section->name();
        const std::size_t dot = name.find('.');
        std::int32_t object = 0;
        std::int32_t effect = 0;
        if (dot == std::string_view::npos || !sectionNumber(name.substr(0, dot), object) ||
            !sectionNumber(name.substr(dot + 1), effect))
            continue;
        if (document.getSection(name.substr(0, dot)).empty()) missing.insert(object);
    }
    return missing;
}

// The scene a layer or object section names by its key "scene" (default 0); -1 for a value that is no id.
std::int32_t sceneKey(const System::IniFile::SectionRef& section, const char* place) {
    const System::IniFile::VALUE& value = section.findValue("scene");
    const std::int32_t id = value.toInt(0);
    if (id >= 0) return id;
    IniValueCheck::warn(place, L"invalid scene id, section skipped", value);
    return -1;
}

bool sameSeparatorFreeChar(wchar_t a, wchar_t b) {
    if (System::FileName::isSeparator(a) && System::FileName::isSeparator(b)) return true;
    return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
}

// Values that are not UTF-8 text (a file saved by a text editor in another encoding, a file cut off inside
// a character) are read with their bad bytes replaced, and the next save writes the replacements: the
// user hears of it, with the first such value's place, before saving over the file. Plug-in data is left
// out: it is the plug-ins' own bytes, kept as they gave them.
void warnTextNotUtf8(const System::IniFile& document) {
    const System::IniFile::VALUE* first = nullptr;
    std::size_t count = 0;
    for (const System::IniFile::Section* section : document.sections()) {
        if (section->name().starts_with("plugin.")) continue;
        for (const System::IniFile::Entry& entry : *section) {
            if (System::isValidUtf8(entry.value.text.view())) continue;
            if (!first) first = &entry.value;
            ++count;
        }
    }
    if (!first) return;
    std::wstring what = L"text is not UTF-8, unreadable characters replaced";
    if (count > 1) what += L" (" + std::to_wstring(count) + L" values)";
    IniValueCheck::warn(kLoadPlace, what.c_str(), *first);
}

// The expanded folder of a path, followed by a separator.
std::wstring folderOf(const std::wstring& path) {
    std::wstring folder = System::FileName::getDirectory(System::FileName::expanded(path));
    folder += L'\\';
    System::FileName::expand(folder);
    return folder;
}

}  // namespace

void ProjectFile::postErrorText(const std::wstring& text) {
    if (Event::postErrorCommand(text)) return;
    System::Log::error("Dialog::postError", L"show error dialog.\n%s", text);
}

// ---- writing -----------------------------------------------------------------------------------------

void ProjectFile::writeSceneBody(const Scene& scene, IniTextWriter& out, std::uint32_t sceneId, ObjectRemap& groups,
                                 std::int32_t& layerNumber, std::int32_t& objectNumber) {
    // Layers up to the last one that holds an object, and further up to the last one whose settings
    // are not default: a named or hidden layer without objects keeps its settings too.
    std::int32_t lastLayer = scene.lastUsedLayer;
    for (std::int32_t i = scene.getLaneCount() - 1; i > lastLayer; --i) {
        const LayerLane& lane = scene.getLayerLane(i);
        if (lane.layer && LayerIniSection::isWritten(*lane.layer)) {
            lastLayer = i;
            break;
        }
    }
    const std::shared_ptr<Object> focus = scene.getFocusObject();
    std::string name;
    for (std::int32_t i = 0; i <= lastLayer; ++i) {
        const LayerLane& lane = scene.getLayerLane(i);
        if (lane.layer && LayerIniSection::isWritten(*lane.layer)) {
            name = "layer." + std::to_string(layerNumber++);
            out.header(name);
            LayerIniSection::saveIniSection(*lane.layer, out, sceneId, i);
        }
        for (const std::shared_ptr<Object>& object : lane.objects) {
            if (object->layer != i) continue;  // left the lane; the next lane update drops it
            name = std::to_string(objectNumber++);
            ObjectIniSection::saveIniSection(*object, out, sceneId, name, groups, focus.get());
        }
    }
}

void ProjectFile::saveFile(const Project& project, const std::wstring& path) {
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path);
    System::File file(System::FileName::expanded(path), System::File::kReplace);
    IniTextWriter out(file);
    // Scene sources are written by the names of this project's scenes.
    const EffectItemSourceService::SceneScope sceneNames(project);

    out.header("project");
    out.line("version", kVersion);
    out.lineText("file", project.path);
    out.line("display.scene", project.displaySceneId);
    out.line("preview.scene", project.previewSceneId);

    ObjectRemap groups;
    std::int32_t layerNumber = 0;
    std::int32_t objectNumber = 0;
    const std::vector<std::shared_ptr<Scene>> scenes = project.getSceneList();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        out.header("scene." + std::to_string(i));
        SceneIniSection::saveIniSection(*scenes[i], out, scenes[i]->id);
        writeSceneBody(*scenes[i], out, scenes[i]->id, groups, layerNumber, objectNumber);
    }

    // Plug-ins and keys sorted by name, so that saving the same project twice gives the same file.
    std::map<std::string_view, const std::unordered_map<std::string, std::string>*> plugins;
    for (const auto& [name, keys] : project.pluginData) plugins.emplace(name, &keys);
    std::int32_t pluginNumber = 0;
    std::vector<std::pair<std::string_view, std::string_view>> lines;
    for (const auto& [name, keys] : plugins) {
        if (!isWritableValue(name) || name.empty()) {
            System::Log::warn(kSavePlace, "plug-in name cannot be saved: %s", std::string(name));
            continue;
        }
        lines.clear();
        for (const auto& [key, value] : *keys) {
            if (key == "plugin.name") continue;
            if (!isWritableLine(key, value)) {
                System::Log::warn(kSavePlace, "plug-in key cannot be saved: %s %s", std::string(name), key);
                continue;
            }
            lines.emplace_back(key, value);
        }
        if (lines.empty()) continue;
        std::sort(lines.begin(), lines.end());
        out.header("plugin." + std::to_string(pluginNumber++));
        out.line("plugin.name", name);
        for (const auto& [key, value] : lines) out.line(key, value);
    }
    groups.clear();
    out.flush();
    file.commit();
}

// ---- reading -----------------------------------------------------------------------------------------

std::string ProjectFile::readFileBytes(const std::wstring& path, std::wstring& target, const char* place) {
    target = System::FileName::expanded(path);
    if (System::File::isDirectory(target))
        throw System::Exception::fromMessageFormat("System::File::open", "failed to open file.", L"%s", target);
    System::File file(target, System::File::kRead);
    const std::uint64_t size = file.getSize();
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw System::Exception::fromMessageFormat(place, "file too large.", L"%s", target);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size) file.readBlock(bytes.data(), static_cast<std::uint32_t>(size));
    file.close();
    return bytes;
}

void ProjectFile::readDocument(System::IniFile& document, const std::wstring& path) {
    std::wstring target;
    const std::string bytes = readFileBytes(path, target, kLoadPlace);
    std::string_view text(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    document.clear();
    document.loadMemory(text, target);
    document.path = target;
    warnTextNotUtf8(document);
}

ProjectFile::SceneBody ProjectFile::readSceneBody(System::IniFile& document, const SceneBodyTarget& target,
                                                  const char* place) {
    // Two sections for one layer (a file edited by hand): the later one's settings are used, and the
    // user is told that the earlier ones were not.
    std::set<std::pair<std::int32_t, std::int32_t>> layersRead;
    for (const auto& [j, section] : numberedSections(document, "layer.")) {
        const std::int32_t id = target.sceneId(section);
        // A missing layer number fails the file even when the section is skipped for its scene.
        const System::IniFile::VALUE& layerValue = section.getValue("layer");
        const std::int32_t layer = layerValue.toInt();
        if (id < 0) continue;
        if (layer < 0 || layer > LayerObjectManager::kMaxLayer) {
            IniValueCheck::warn(place, L"layer out of range, section skipped", layerValue);
            continue;
        }
        if (!layersRead.emplace(id, layer).second)
            IniValueCheck::warn(place, L"second section for this layer, the earlier settings replaced", layerValue);
        Scene& scene = target.scene(static_cast<std::uint32_t>(id));
        scene.ensureLayer(layer);
        LayerIniSection::loadIniSection(*scene.lanes[static_cast<std::size_t>(layer)]->layer, section);
    }

    SceneBody body;
    ObjectRemap groups;
    ObjectIniSection::warnUnreadEffectSections(document);
    for (System::IniFile::Section* section : unnumberedObjectSections(document)) {
        System::Log::warn(place, L"object section [%s] has no object number; it is not loaded : file=%s",
                          System::utf8ToWide(section->name()), document.path);
        ++body.failed;
    }
    for (const std::int32_t k : objectsWithoutSection(document)) {
        System::Log::warn(place, L"effect sections of object [%d] without its object section : file=%s", k,
                          document.path);
        ++body.failed;
    }
    for (const auto& [k, section] : numberedSections(document, "")) {
        // The same number twice (two files joined into one): the later objects' keys were merged into the
        // first one's and are lost, so the load reports objects it could not read.
        if (section.section->repeats() != 0) {
            System::Log::warn(place, L"object section [%d] appears %d times; only the first is read : file=%s", k,
                              static_cast<int>(section.section->repeats() + 1), document.path);
            body.failed += section.section->repeats();
        }
        try {
            const std::int32_t id = target.sceneId(section);
            if (id < 0) throw System::Exception::fromMessage(place, "invalid scene id.", std::to_string(k));
            Scene& scene = target.scene(static_cast<std::uint32_t>(id));
            const std::shared_ptr<Object> object =
                ObjectIniSection::loadObjectIniFile(scene, document, section, groups);
            // The object is read by now: a focus flag that is no number leaves it loaded, only not focused.
            const System::IniFile::VALUE& focus = section.findValue("focus");
            std::int32_t focused = 0;
            if (!focus.text.empty() && !System::IniFile::parseInt(focus.text.view(), focused)) {
                IniValueCheck::warn(place, L"focus flag is no number, object not focused", focus);
                focused = 0;
            }
            if (focused != 0) scene.setFocusObjectValue(object);
            body.sections.emplace(object.get(), k);
        } catch (const std::exception& error) {
            // The error's own line may name only a value (an effect name); this one says which object of
            // which file the box's "some objects" counts.
            std::string reason = System::Exception::readableText(error.what());
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            System::Log::warn(place, L"object [%d] is not loaded (%s) : file=%s", k, System::utf8ToWide(reason),
                              document.path);
            ++body.failed;
        }
    }
    return body;
}

void ProjectFile::finishScene(Scene& scene, const std::wstring& path, const SceneBody& body) {
    ObjectIniSection::resolveOverlaps(scene, [&](const Object& object, std::int32_t from) {
        const auto found = body.sections.find(&object);
        const std::int32_t section = found != body.sections.end() ? found->second : -1;
        if (object.layer < 0 && scene.getFocusObject().get() == &object) scene.setFocusObjectValue(nullptr);
        if (object.layer < 0)
            System::Log::warn(kLoadPlace,
                              L"object [%d] overlaps another object on layer %d and no layer is free; "
                              L"it is not loaded : file=%s",
                              section, from, path);
        else
            System::Log::warn(kLoadPlace,
                              L"object [%d] overlaps another object on layer %d; moved to layer %d : "
                              L"file=%s",
                              section, from, object.layer, path);
    });
    scene.updateLayerLanes();
}

std::size_t ProjectFile::readFile(Project& staged, const std::wstring& path, bool postError) {
    const IniValueCheck::Report refused;
    System::IniFile document;
    readDocument(document, path);
    const System::IniFile::SectionRef projectSection = document.getSection("project");
    if (!document.hasSection("project") && document.getSection("scene.0").empty())
        throw System::Exception::fromMessageFormat(kLoadPlace, "project section not found.", L"%s", document.path);

    // The items name scenes of the file, which are made in the staging project before any object.
    const EffectItemSourceService::SceneScope sceneNames(staged);
    staged.path = projectSection.findValue("file").toString(L"");
    if (!staged.path.empty()) System::FileName::expand(staged.path);
    staged.displaySceneId = static_cast<std::uint32_t>(
        IniValueCheck::intInRange(projectSection.findValue("display.scene"), 0, 0, INT32_MAX, kLoadPlace));
    staged.previewSceneId = static_cast<std::uint32_t>(
        IniValueCheck::intInRange(projectSection.findValue("preview.scene"), 0, 0, INT32_MAX, kLoadPlace));

    for (std::int32_t i = 0;; ++i) {
        const System::IniFile::SectionRef section = document.getIndexedSection("scene", i);
        if (section.empty()) break;
        const System::IniFile::VALUE& idValue = section.getValue("scene");
        const std::int32_t id = idValue.toInt();
        if (id < 0) {
            IniValueCheck::warn(kLoadPlace, L"invalid scene id, section skipped", idValue);
            continue;
        }
        SceneIniSection::loadIniSection(*staged.findOrCreateScene(static_cast<std::uint32_t>(id)), section);
    }

    SceneBodyTarget target;
    target.sceneId = [](const System::IniFile::SectionRef& section) { return sceneKey(section, kLoadPlace); };
    target.scene = [&staged](std::uint32_t id) -> Scene& { return *staged.findOrCreateScene(id); };
    const SceneBody body = readSceneBody(document, target, kLoadPlace);

    for (std::int32_t p = 0;; ++p) {
        const System::IniFile::SectionRef section = document.getIndexedSection("plugin", p);
        if (section.empty()) break;
        const std::string_view name = section.findValue("plugin.name").text.view();
        if (name.empty()) continue;
        auto& keys = staged.pluginData[std::string(name)];
        for (const System::IniFile::Entry& entry : section) {
            if (entry.key == "plugin.name") continue;
            keys[std::string(entry.key)] = entry.value.text.str();
        }
    }

    // Every project has its root scene.
    staged.findOrCreateScene(0);
    for (const auto& entry : staged.scenes) finishScene(*entry.second, document.path, body);

    std::int32_t order = 1;
    for (const std::shared_ptr<Scene>& scene : staged.getSceneList())
        scene->displayOrder = scene->id == 0 ? 0 : order++;
    if (!staged.findScene(staged.displaySceneId)) {
        System::Log::warn(kLoadPlace, L"display scene %u not found, root scene shown : file=%s", staged.displaySceneId,
                          document.path);
        staged.displaySceneId = 0;
    }
    if (!staged.findScene(staged.previewSceneId)) {
        System::Log::warn(kLoadPlace, L"preview scene %u not found, root scene used : file=%s", staged.previewSceneId,
                          document.path);
        staged.previewSceneId = 0;
    }

    if (body.failed && postError) postErrorText(kObjectLoadFailed);
    if (!refused.empty() && postError) postErrorText(refused.text());
    return body.failed;
}

std::size_t ProjectFile::loadFile(Project& project, const std::wstring& path, bool postError) {
    Project staged;
    const IniValueCheck::Report refused;
    const std::size_t failed = readFile(staged, path, false);
    adopt(project, staged);
    if (failed && postError) postErrorText(kObjectLoadFailed);
    if (!refused.empty() && postError) postErrorText(refused.text());
    return failed;
}

void ProjectFile::adopt(Project& target, Project& staged) {
    target.path = std::move(staged.path);
    target.displaySceneId = staged.displaySceneId;
    target.previewSceneId = staged.previewSceneId;
    target.scenes = std::move(staged.scenes);
    target.pluginData = std::move(staged.pluginData);
    staged.scenes.clear();
    staged.pluginData.clear();
}

// ---- moved media paths -------------------------------------------------------------------------------

std::size_t ProjectFile::updateEffectItemFilePath(Project& project, const std::wstring& newPath,
                                                  const std::wstring& oldPath, const std::function<bool()>& ask) {
    const std::wstring oldFolder = folderOf(oldPath);
    // The file that was opened is where it is: a relative path names a file of the current folder.
    const std::wstring newFolder = folderOf(System::FileName::getAbsolutePath(newPath));
    // A path without a folder, or a project that is still in its folder, moves nothing and asks nothing.
    if (oldFolder.size() <= 1 || oldFolder == newFolder) return 0;
    bool asked = false;
    std::size_t changed = 0;
    for (const std::shared_ptr<Scene>& scene : project.getSceneList()) {
        for (std::int32_t i = 0; i <= scene->lastUsedLayer; ++i) {
            for (const std::shared_ptr<Object>& object : scene->getLayerLane(i).objects) {
                if (object->layer != i) continue;
                for (const auto& effect : object->effects) {
                    for (Effect::EffectItem* item : effect->items) {
                        const wchar_t* current = item->getFilePath();
                        if (!current) continue;
                        std::wstring path = current;
                        if (path.size() < oldFolder.size() ||
                            !std::equal(oldFolder.begin(), oldFolder.end(), path.begin(), sameSeparatorFreeChar))
                            continue;
                        if (System::File::exists(System::FileName::expanded(path))) continue;
                        if (!asked) {
                            asked = true;
                            if (ask && !ask()) return changed;
                        }
                        // The folder is compared by its expanded form, which has "/" separators. Only the
                        // start of the path is the old folder: an absolute folder has no drive letter here,
                        // so its text may come again further on (a copy kept below the project), and that
                        // names a folder of its own.
                        std::wstring moved = path;
                        System::FileName::normalizeSeparators(moved);
                        if (moved.starts_with(oldFolder)) moved.replace(0, oldFolder.size(), newFolder);
                        System::Log::info("Edit::Project::updateEffectItemFilePath", L"update file path [%s] -> [%s]",
                                          path, moved);
                        item->setFilePath(moved.c_str());
                        ++changed;
                    }
                }
            }
        }
    }
    return changed;
}

}  // namespace Edit
