#include "edit/file/ProjectConvert.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <limits>
#include <stdexcept>
#include <vector>

#include "edit/EditService.h"
#include "edit/EffectRegistry.h"
#include "edit/EffectServiceRegistry.h"
#include "edit/LayerLane.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/SceneCommands.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectIniSection.h"
#include "edit/file/ObjectRemap.h"
#include "edit/file/ProjectFile.h"
#include "edit/file/SceneFile.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "platform/os/CodePage.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Edit {

namespace {

constexpr const char* kLoadScenePlace = "Edit::ProjectConvert::loadSceneFromTxo";
constexpr const char* kSceneSectionPlace = "Edit::Scene::loadTxoSection";
constexpr const char* kLoadObjectPlace = "Edit::LayerObjectManager::loadObjectTxoFile";
constexpr const char* kLoadEffectPlace = "Edit::Object::loadEffectTxoFile";
constexpr const char* kTrackModePlace = "Edit::ProjectConvert::convertTrackMode";

// The predecessor's script kinds whose sections name a script (or a built-in script by number).
constexpr const wchar_t* kScriptKinds[] = {L"アニメーション効果", L"カスタムオブジェクト", L"カメラ効果"};

[[noreturn]] void failValue(const char* place, const char* message, const System::IniFile::VALUE& value) {
    throw System::Exception::fromMessage(place, message, System::wideToUtf8(value.describe()));
}

// A section of effect.conf, or the shared empty section while there is no such document.
System::IniFile::SectionRef effectConfSection(std::string_view name) {
    if (System::IniFile* conf = Effect::effectSettingsDocument()) return conf->getSection(name);
    return {};
}

// The registry entry of a predecessor effect name: a registered name as it stands, otherwise the name
// its [OldScript] row gives.
const Effect::EffectDefine& findOldScriptEffect(EffectRegistry& registry, const std::wstring& name) {
    // The registry service knows the rule itself (and tests a name without raising an error for it).
    if (dynamic_cast<EffectServiceRegistry*>(&registry))
        if (Effect::EffectService* service = Effect::EffectService::instance())
            return service->findOldScriptEffect(name);
    const System::IniFile::VALUE* renamed = effectConfSection("OldScript").section->find(System::wideToUtf8(name));
    if (!renamed) return registry.findEffect(name);
    try {
        return registry.findEffect(name);
    } catch (const std::exception&) {
        return registry.findEffect(System::utf8ToWide(renamed->text.view()));
    }
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One line of a file in the predecessor's code page as UTF-8. A byte that starts no Shift-JIS character
// becomes U+FFFD, as the system's own conversion gives it, and the rest of the line still converts.
void appendShiftJisLine(std::string& out, std::string_view line) {
    if (isAscii(line)) {
        out.append(line);
        return;
    }
    std::wstring wide;
    if (!Platform::Os::decodeCodePageReplacing(line, 932, wide)) wide = System::ansiToWide(line);
    out += System::wideToUtf8(wide);
}

}  // namespace

// ---- the file ---------------------------------------------------------------------------------------

void ProjectConvert::readTxoDocument(System::IniFile& document, const std::wstring& path) {
    std::wstring target;
    std::string bytes = ProjectFile::readFileBytes(path, target, kLoadScenePlace);
    // Text after a zero byte is no part of an ini file.
    if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);

    std::string_view text(bytes);
    std::string converted;
    if (System::isValidUtf8(text)) {
        // Saved again by a UTF-8 editor: take it as it is (without a byte-order mark, which would spoil
        // the first section line).
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        converted.assign(text);
    } else {
        // Every line is converted before it is parsed: a Shift-JIS trail byte may be "[", "]" or "=".
        // Line feeds never occur inside a Shift-JIS character.
        converted.reserve(text.size() + text.size() / 2);
        for (std::size_t from = 0; from <= text.size();) {
            const std::size_t lineFeed = std::min(text.find('\n', from), text.size());
            appendShiftJisLine(converted, text.substr(from, lineFeed - from));
            if (lineFeed == text.size()) break;
            converted += '\n';
            from = lineFeed + 1;
        }
    }
    document.clear();
    document.loadMemory(std::string_view(converted), target);
    document.path = target;
}

// ---- the scene --------------------------------------------------------------------------------------

void ProjectConvert::loadTxoSection(Scene& scene, const System::IniFile::SectionRef& section, const wchar_t* name) {
    using namespace IniValueCheck;
    scene.name = name && *name ? std::wstring(name) : Scene::getDefaultName(scene.id);
    scene.width = requiredIntInRange(section.getValue("width"), scene.width, 1, kMaxFrameSize, kSceneSectionPlace);
    scene.height = requiredIntInRange(section.getValue("height"), scene.height, 1, kMaxFrameSize, kSceneSectionPlace);
    const std::int32_t previousRate = scene.videoRate;
    const std::int32_t previousScale = scene.videoScale;
    scene.videoRate = requiredIntInRange(section.getValue("rate"), scene.videoRate, 1, INT32_MAX, kSceneSectionPlace);
    scene.videoScale =
        requiredIntInRange(section.getValue("scale"), scene.videoScale, 1, INT32_MAX, kSceneSectionPlace);
    // The same bounds as the scene dialog and the project reader: a scene saved from here reads back.
    const double fps = static_cast<double>(scene.videoRate) / static_cast<double>(scene.videoScale);
    if (fps < kMinFrameRate || fps > kMaxFrameRate) {
        System::Log::warn(kSceneSectionPlace, L"frame rate %d/%d out of range, the scene's rate kept : %s",
                          scene.videoRate, scene.videoScale, section.getValue("rate").describe());
        scene.videoRate = previousRate;
        scene.videoScale = previousScale;
    }
    scene.audioRate = intInRange(section.findValue("audio_rate"), 48000, 1, kMaxAudioRate, kSceneSectionPlace);
}

void ProjectConvert::loadSceneFromTxo(Scene& scene, const std::wstring& path) {
    System::IniFile document;
    readTxoDocument(document, path);
    const System::IniFile::SectionRef settings = document.getSection("tavlek");
    if (settings.empty())
        throw System::Exception::fromMessageFormat(kLoadScenePlace, "tavlek section not found", L"%s", document.path);
    const std::wstring name = System::FileName::getStem(path);
    loadTxoSection(scene, settings, name.c_str());

    ObjectRemap groups;
    std::shared_ptr<Object> previous;
    bool failed = false;
    bool skipped = false;  // an object lost an effect that it cannot carry
    for (std::int32_t n = 0;; ++n) {
        const System::IniFile::SectionRef section = document.getSection(std::to_string(n));
        if (section.empty()) break;
        // The same number twice (two files joined into one): the later objects' keys were merged into the
        // first one's and are lost.
        if (const std::uint32_t repeats = section.section->repeats(); repeats != 0) {
            failed = true;
            System::Log::warn(kLoadScenePlace,
                              L"object section [%d] appears %d times; only the first is read : file=%s", n,
                              static_cast<std::int32_t>(repeats + 1), document.path);
        }
        try {
            // Read before the object is placed, so that a bad value drops nothing but this object.
            const bool chained = section.findValue("chain").toInt(0) != 0;
            const std::shared_ptr<Object> object = loadObjectTxoFile(scene, document, section, groups, &skipped);
            if (chained && previous && Object::mergeInto(*object, *previous)) {
                // The previous object now covers this one, which leaves the timeline.
                object->leaveGroup();
                scene.detachObject(*object);
                scene.markObjectChanged(*previous);
            } else {
                previous = object;
            }
        } catch (const std::exception& error) {
            failed = true;
            System::Log::warn(kLoadScenePlace, L"object [%d] not loaded : %s : file=%s", n,
                              System::utf8ToWide(error.what()), document.path);
        }
    }

    // The predecessor kept one object per frame and layer; a file edited by hand may not. An overlapping
    // object moves to the first layer below where its frames are free, so the lanes stay in order; one
    // that finds no such layer is not loaded, and is reported as a failed object.
    ObjectIniSection::resolveOverlaps(scene, [&](const Object& object, std::int32_t from) {
        if (object.layer < 0) {
            failed = true;
            System::Log::warn(kLoadScenePlace,
                              L"object overlaps another object on layer %d and no layer is free; "
                              L"it is not loaded : file=%s",
                              from, document.path);
        } else {
            System::Log::warn(kLoadScenePlace,
                              L"object overlaps another object on layer %d; moved to layer %d : "
                              L"file=%s",
                              from, object.layer, document.path);
        }
    });
    scene.updateLayerLanes();
    if (failed || skipped) CommandDialogs::instance().postError(L"一部のオブジェクトの読み込みに失敗しました");
}

// ---- objects ----------------------------------------------------------------------------------------

std::shared_ptr<Object> ProjectConvert::loadObjectTxoFile(LayerObjectManager& scene, System::IniFile& document,
                                                          const System::IniFile::SectionRef& section,
                                                          ObjectRemap& groups, bool* effectSkipped) {
    // Counted from 1 in the file; 64 bits, so that the lowest integer does not overflow.
    const System::IniFile::VALUE& layerValue = section.getValue("layer");
    const std::int64_t layer = static_cast<std::int64_t>(layerValue.toInt()) - 1;
    const System::IniFile::VALUE& startValue = section.getValue("start");
    const std::int64_t start = static_cast<std::int64_t>(startValue.toInt()) - 1;
    const System::IniFile::VALUE& endValue = section.getValue("end");
    const std::int64_t end = static_cast<std::int64_t>(endValue.toInt()) - 1;
    // A layer below 1 has no lane; one beyond the limit would make millions of them.
    if (layer < 0 || layer > LayerObjectManager::kMaxLayer)
        failValue(kLoadObjectPlace, "invalid layer index.", layerValue);
    if (start > end) failValue(kLoadObjectPlace, "invalid frame number list.", endValue);
    if (start < 0) failValue(kLoadObjectPlace, "invalid frame number list.", startValue);

    const auto laneIndex = static_cast<std::int32_t>(layer);
    const std::shared_ptr<Object> object =
        scene.createEmptyObject(laneIndex, static_cast<std::int32_t>(start), static_cast<std::int32_t>(end));
    try {
        const std::int32_t group = section.findValue("group").toInt(0);
        // Every non-zero number is a group of its own, negative ones too.
        if (group != 0) object->joinGroup(groups.findOrCreateGroup(static_cast<std::uint32_t>(group)));
        if (!loadEffectTxoFile(*object, document, section) && effectSkipped) *effectSkipped = true;
    } catch (const std::exception& error) {
        if (LayerLane* lane = scene.findLayerLane(laneIndex)) lane->removeObject(object.get());
        object->layer = -1;
        object->leaveGroup();
        throw std::runtime_error(error.what());
    }
    return object;
}

bool ProjectConvert::loadEffectTxoFile(Object& object, System::IniFile& document,
                                       const System::IniFile::SectionRef& section) {
    object.camera = section.findValue("camera").toInt(1) != 0 ? 1 : 0;
    const bool overlay = section.findValue("overlay").toInt(0) != 0;
    if (!object.effectService)
        throw System::Exception::fromMessage(kLoadEffectPlace, "not found effect.", "no effect registry");
    EffectRegistry& registry = *object.effectService;

    bool complete = true;
    for (std::int32_t m = 0;; ++m) {
        const System::IniFile::SectionRef effectSection = document.getIndexedSection(section.name, m);
        if (effectSection.empty()) {
            if (m == 0)
                throw System::Exception::fromMessage(kLoadEffectPlace, "no effect defined.", std::string(section.name));
            return complete;
        }
        const std::wstring name = getTxoEffectName(effectSection);
        const Effect::EffectDefine& define = findOldScriptEffect(registry, name);
        const Effect::EffectBase& prototype = registry.getPrototype(define);
        if (m == 0 && !overlay && prototype.kind == Effect::EffectBase::kFilter &&
            prototype.media != Effect::EffectBase::kCameraLight)
            throw System::Exception::fromMessage(kLoadEffectPlace, "filter object not support",
                                                 std::string(effectSection.name));
        // A filter the object cannot carry (a sound filter on a picture, say) costs that filter only, as
        // in the project reader: the object keeps its other effects.
        if (!ObjectIniSection::fitsObject(object, prototype, name, effectSection.getValue("_name"), kLoadEffectPlace)) {
            complete = false;
            continue;
        }
        const std::shared_ptr<Effect::EffectBase> effect = object.setEffectByDefine(define);
        effect->loadTxoSectionParameter(effectSection);
        const auto sectionCount = static_cast<std::uint32_t>(object.sections.size() + 1);
        for (Effect::EffectItem* item : effect->items) item->setSectionCount(sectionCount);
    }
}

// ---- names and values -------------------------------------------------------------------------------

std::wstring ProjectConvert::getTxoEffectName(const System::IniFile::SectionRef& section) {
    const std::wstring oldName = section.getValue("_name").toString();
    if (std::find(std::begin(kScriptKinds), std::end(kScriptKinds), oldName) == std::end(kScriptKinds)) return oldName;
    std::wstring scriptName = section.findValue("name").toString(L"");
    if (!scriptName.empty()) return scriptName;
    const System::IniFile::VALUE& type = section.getValue("type");
    const System::IniFile::SectionRef table = effectConfSection("OldScript." + System::wideToUtf8(oldName));
    return table.getValue(type.text.view()).toString();
}

std::string ProjectConvert::convertTrackMode(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (parts.size() < 3) return std::string(text);

    // "15", " 79@name": the number up to a control character or the at sign, the script name after it.
    const std::string_view modePart = parts[2];
    std::size_t begin = 0;
    while (begin < modePart.size() && (modePart[begin] == ' ' || modePart[begin] == '\t')) ++begin;
    std::size_t stop = begin;
    while (stop < modePart.size() && static_cast<unsigned char>(modePart[stop]) >= 32 && modePart[stop] != '@') ++stop;
    std::size_t numberEnd = stop;
    while (numberEnd > begin && modePart[numberEnd - 1] == ' ') --numberEnd;
    const std::size_t at = modePart.find('@');
    const std::string_view scriptName = at == std::string_view::npos ? std::string_view() : modePart.substr(at + 1);
    const auto mode = static_cast<std::uint32_t>(
        ObjectIniSection::parseFrame(modePart.substr(begin, numberEnd - begin), kTrackModePlace));

    const std::uint32_t movementNumber = mode & 15u;
    std::uint32_t flags = ((mode & 64u) ? Effect::EffectItemNumber::kAccelerate : 0u) +
                          ((mode & 32u) ? Effect::EffectItemNumber::kDecelerate : 0u);
    const System::IniFile::SectionRef table = effectConfSection("OldScript.trackmode");
    const System::IniFile::VALUE& row = table.findValue(std::to_string(movementNumber));
    const std::string_view movement = row.text.empty() ? scriptName : row.text.view();
    if (movement.empty()) {
        // No movement of that number here and no script named: the start value stays, as a fixed value,
        // rather than the item losing the value altogether.
        System::Log::warn(kTrackModePlace, "track mode %d has no movement, start value kept : %s",
                          static_cast<std::int32_t>(movementNumber), std::string(text));
        return std::string(parts[0]);
    }
    if (static_cast<std::int64_t>(movementNumber) == table.findValue("SingleSection").toInt(-1))
        flags += Effect::EffectItemNumber::kIgnoreMidpoints;

    std::string result;
    result.reserve(text.size() + movement.size() + 8);
    result.append(parts[0]).append(",").append(parts[1]).append(",").append(movement).append(",");
    result += std::to_string(flags);
    if (parts.size() >= 4) result.append("|").append(parts[3]);
    return result;
}

void ProjectConvert::installTrackConverter() {
    Effect::EffectItemNumber::setTrackConverter([](const std::string& text) { return convertTrackMode(text); });
}

void ProjectConvert::removeTrackConverter() { Effect::EffectItemNumber::setTrackConverter(nullptr); }

// ---- the command ------------------------------------------------------------------------------------

bool EditService::loadSceneFromTxoFile(const std::wstring& path) {
    const std::uint32_t id = project.getFreeSceneId();
    // The file is converted into a scene outside the table: a failed import leaves nothing behind, and the
    // edit lock is not held while the file is read.
    const auto scene = std::make_shared<Scene>(id, 0);
    try {
        ProjectConvert::loadSceneFromTxo(*scene, path);
    } catch (const std::exception& error) {
        scene->clear();
        CommandDialogs::instance().postError(
            SceneFile::failureText(SceneFile::kSceneLoadFailed, System::FileName::expanded(path), error));
        return false;
    }
    // The scene is named after the file: a figure's name would make a mask naming the scene read back as the
    // figure, so such a scene comes in under its id's default name.
    if (SceneCommands::isFigureName(scene->name)) {
        System::Log::warn("Edit::EditService::loadSceneFromTxoFile",
                          L"scene name is a figure name, loaded as [%s] : %s", Scene::getDefaultName(id), scene->name);
        scene->name = Scene::getDefaultName(id);
    }
    beginEdit();
    UpdateSection section = beginUpdateSection();
    section.notifySceneChanged = 1;
    section.sceneId = id;
    // Last in the scene list.
    std::int32_t last = -1;
    for (const auto& [sceneId, other] : project.scenes) last = std::max(last, other->displayOrder);
    scene->displayOrder = last < INT32_MAX ? last + 1 : INT32_MAX;
    project.scenes.emplace(id, scene);
    // No undo step records the import, so nothing else marks the project: a close would not ask to save.
    if (undoService) undoService->setModified(true);
    switchScene(id, true);
    System::Log::info("Edit::EditService::updateScene", L"set current scnene [%s](%d)", scene->name,
                      static_cast<std::int32_t>(id));
    return true;
}

}  // namespace Edit
