#include "edit/commands/AliasCommands.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/ObjectList.h"
#include "edit/commands/SceneQuery.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectAliasFile.h"
#include "edit/file/ObjectIniSection.h"
#include "edit/file/ObjectRemap.h"
#include "edit/file/SceneFile.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/UserFileName.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/TextUtil.h"
#include "system/Translation.h"

namespace Edit {

namespace {

constexpr const wchar_t* kOverwriteQuestion = L"同名のエイリアスが存在しています\n上書きしますか？";
constexpr const wchar_t* kSaveFailed = L"エイリアスの保存に失敗しました";
constexpr const wchar_t* kLoadFailed = L"エイリアスの読み込みに失敗しました";

// What the user entered in the name dialog, kept across its rounds.
struct AliasName {
    std::wstring name;
    std::wstring label;
    std::wstring path;  // %Alias%/<name>.<extension>, expanded
};

// The alias file in the folder whose name equals name.extension but for case; empty when there is none.
std::wstring findAliasFile(const std::wstring& folder, const std::wstring& name, const wchar_t* extension) {
    for (const System::File::FileInfo& file : System::File::findFiles(folder + L"*." + extension, folder.c_str())) {
        if (System::equalsIgnoringCase(System::FileName::getStem(file.path), name)) return file.path;
    }
    return {};
}

// The name dialog with the overwrite prompt: false when the user cancelled. A refused name or a declined
// overwrite shows the dialog again with what was entered.
bool askAliasName(const std::wstring& subject, const wchar_t* extension, AliasName& entered) {
    const CommandDialogs& dialogs = CommandDialogs::instance();
    for (;;) {
        NameLabelRequest request;
        request.subject = subject;
        request.title = Window::translateDialog(L"エイリアスを作成") + L" - " + subject;
        request.caption = L"エイリアス名";
        request.name = entered.name;
        request.label = entered.label;
        if (Effect::EffectService* service = Effect::EffectService::instance())
            request.labels = service->getEffectLabelList();
        if (!dialogs.askNameLabel(request)) return false;
        entered.name = request.name;
        entered.label = request.label;

        // The name becomes a file name in %Alias%: it may not lead out of the folder or name another file.
        if (const std::wstring problem = Effect::UserFileName::problem(entered.name, true); !problem.empty()) {
            dialogs.showError(Effect::UserFileName::message(L"alias name", entered.name, problem));
            continue;
        }
        // The folder is expanded on its own: expanding the whole path would also replace a "%Alias%" typed
        // inside the name and write the file into folders made below the alias folder.
        const std::wstring folder = System::FileName::expanded(L"%Alias%\\");
        entered.path = folder + entered.name + L"." + extension;
        if (!System::File::exists(entered.path)) {
            // The menus list alias files whatever the case of their names, so a file that differs from the
            // name only in case is this alias: it is asked about and overwritten, not joined by a second
            // entry of the same name.
            const std::wstring existing = findAliasFile(folder, entered.name, extension);
            if (existing.empty()) return true;
            entered.path = existing;
        }
        if (dialogs.confirm(kOverwriteQuestion, true)) return true;
    }
}

// Writes the file through a temporary beside it, so a failed write keeps the alias that was there.
void writeAliasFile(const char* place, const std::wstring& path, const std::function<void(IniTextWriter&)>& body) {
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path);
    // %Alias% is always defined once the path variables are built; an unexpanded path must not make a
    // folder of that name wherever the program happens to run.
    if (path.starts_with(L"%")) throw System::Exception::fromMessageFormat(place, "failed to open file.", L"%s", path);
    System::File::createDirectory(System::FileName::getDirectory(path));
    System::File file(path, System::File::kReplace);
    IniTextWriter out(file);
    body(out);
    out.flush();
    file.commit();
}

// The registry's alias entries are read again, so the menus offer the new file, under the entered label.
void reloadAliases(const AliasName& entered, const wchar_t* extension) {
    Effect::EffectService* service = Effect::EffectService::instance();
    if (!service) return;
    service->reloadAliases();
    // The entry is named as the file that was written, which keeps the case of a file it replaced.
    service->setAliasLabel(System::FileName::getStem(entered.path), entered.label, extension);
}

// The box of a failed alias: the first line says what failed, the file and the readable reason follow, so
// that the user knows which file in the alias folder to mend or remove.
std::wstring failureText(const wchar_t* what, const std::wstring& path, const std::exception& error) {
    return SceneFile::failureText(what, path, error);
}

void saveAlias(const char* place, const std::wstring& subject, const wchar_t* extension,
               const std::function<void(IniTextWriter&)>& body) {
    AliasName entered;
    if (!askAliasName(subject, extension, entered)) return;
    try {
        writeAliasFile(place, entered.path, body);
    } catch (const std::exception& error) {
        CommandDialogs::instance().showError(failureText(kSaveFailed, entered.path, error));
    }
    reloadAliases(entered, extension);
}

// Marks the lane's control ranges when the object acts on layers below it (before or after a change of its
// effect list), so the closing section rebuilds them.
void markControlRanges(UpdateSection& section, const Object& object, bool controlledBefore) {
    if (!controlledBefore && object.controlsLayers == 0) return;
    if (LayerLane* lane = section.scene->findLayerLane(object.layer)) lane->rangesDirty = 1;
    section.refreshLanes = 1;
}

void readAliasDocument(System::IniFile& document, const std::wstring& path, const char* place) {
    if (!System::File::exists(System::FileName::expanded(path)))
        throw System::Exception::fromMessageFormat(place, "failed to open file.", L"%s", path);
    document.loadFile(path);
}

}  // namespace

void AliasCommands::saveObjectAlias() {
    const std::shared_ptr<Scene> scene = editService().getCurrentScene();
    if (!scene) return;
    const std::vector<std::shared_ptr<Object>> targets = getTargetObjects(*scene);
    if (targets.empty()) return;
    saveAlias("Edit::EditCommand::saveObjectAlias", Window::translateDialog(L"オブジェクト"), L"object",
              [&targets](IniTextWriter& out) {
                  if (targets.size() == 1) {
                      const Object& object = *targets.front();
                      out.header("Object");
                      ObjectIniSection::saveFrame(object, out);
                      ObjectIniSection::saveFlags(object, out);
                      ObjectIniSection::saveEffectSection(object, out, "Object");
                      return;
                  }
                  ObjectRemap groups;
                  for (std::size_t i = 0; i < targets.size(); ++i) {
                      const Object& object = *targets[i];
                      const std::string name = std::to_string(i);
                      out.header(name);
                      out.line("layer", object.layer);
                      ObjectIniSection::saveFrame(object, out);
                      ObjectIniSection::saveFlags(object, out);
                      if (object.group) out.line("group", groups.getGroupNumber(object.group.get()));
                      ObjectIniSection::saveEffectSection(object, out, name);
                  }
              });
}

void AliasCommands::saveObjectAliasAll(const std::shared_ptr<Object>& object) {
    if (!object) return;
    saveAlias("Edit::EditCommand::saveObjectAliasAll", Window::translateDialog(L"全体"), L"object",
              [&object](IniTextWriter& out) {
                  out.header("Object");
                  ObjectIniSection::saveFlags(*object, out);
                  ObjectIniSection::saveEffectSection(*object, out, "Object");
              });
}

void AliasCommands::saveEffectAlias(const std::shared_ptr<Effect::EffectBase>& effect) {
    if (!effect) return;
    saveAlias("Edit::EditCommand::saveEffectAlias", effect->getDisplayName(), L"effect", [&effect](IniTextWriter& out) {
        out.header("Effect.0");
        out.effectLines(*effect);
    });
}

std::int32_t AliasCommands::loadObjectAlias(const std::wstring& path, std::int32_t layer, std::int32_t frame) {
    constexpr const char* kPlace = "Edit::EditCommand::loadObjectAlias";
    System::Log::info(kPlace, L"load object [%s] layer=%d frame=%d", path, layer, frame);
    try {
        if (layer < 0) throw System::Exception::fromMessage(kPlace, "invalid layer index.", nullptr);
        System::IniFile document;
        readAliasDocument(document, path, kPlace);
        const bool effectFile = System::FileName::getExtension(path) == L"effect";
        if (effectFile || document.hasSection("Object")) {
            EditService& edit = editService();
            edit.beginEdit();
            UpdateSection section = edit.beginUpdateSection();
            setObjectListFlags(section);
            Scene& scene = *section.scene;
            // The default length shows 80 pixels wide on the timeline.
            const std::int64_t defaultEnd =
                static_cast<std::int64_t>(frame) + 800000 / std::max<std::int32_t>(scene.frameZoom.zoom, 1);
            const auto end = static_cast<std::int32_t>(std::min<std::int64_t>(defaultEnd, IniValueCheck::kMaxFrame));
            const std::shared_ptr<Object> object =
                effectFile ? ObjectAliasFile::loadObjectAliasFileEffect(scene, document, layer, frame, end)
                           : ObjectAliasFile::loadObjectAliasFile(scene, document, layer, frame, end, true);
            section.openUndoGroup().pushObjectCreate(object);
            if (scene.getFocusObject() != object) {
                scene.setFocusObjectValue(object);
                section.notifyFocusChanged = 1;
            }
            return std::max(layer, object->layer);
        }

        ObjectList list = ObjectAliasFile::readObjectAliasList(document);
        if (list.empty()) throw System::Exception::fromMessage(kPlace, "no object section.", nullptr);
        const ObjectRange& range = list.computeRange();
        const std::int32_t layerOffset = layer - range.minLayer;
        const std::int32_t lastEnd = range.maxEnd;
        std::int32_t frameOffset = frame - range.minStart;
        frameOffset =
            ClipboardCommands::findFreeFrameOffset(*editService().getCurrentScene(), list, layerOffset, frameOffset);
        if (static_cast<std::int64_t>(lastEnd) + frameOffset > IniValueCheck::kMaxFrame)
            throw System::Exception::fromMessage(kPlace, "invalid frame number list.", nullptr);
        const std::int32_t lowest = range.maxLayer + layerOffset;
        ClipboardCommands::createObjectsFromList(list, layerOffset, frameOffset, true);
        return std::max(layer, lowest);
    } catch (const std::exception& error) {
        CommandDialogs::instance().postError(failureText(kLoadFailed, path, error));
    }
    return layer;
}

void AliasCommands::loadEffectAlias(const std::shared_ptr<Object>& object, const std::wstring& path,
                                    Effect::EffectBase* at, bool replace) {
    constexpr const char* kPlace = "Edit::EditCommand::loadEffectAlias";
    if (!object) return;
    System::Log::info(kPlace, L"load effect [%s] layer=%d frame=%d", path, object->layer, object->start);
    try {
        std::shared_ptr<Effect::EffectBase> position;
        if (at) {
            const auto found = std::find_if(object->effects.begin(), object->effects.end(),
                                            [at](const auto& effect) { return effect.get() == at; });
            if (found == object->effects.end())
                throw System::Exception::fromMessage(kPlace, "not found effect.", nullptr);
            position = *found;
        }
        System::IniFile document;
        readAliasDocument(document, path, kPlace);

        EditService& edit = editService();
        edit.beginEdit();
        UpdateSection section = edit.beginUpdateSection();
        section.targetObject = object;
        setEffectListFlags(section);
        const Scene& scene = *section.scene;

        std::vector<ObjectEffectPair> targets{{object, position}};
        const std::vector<ObjectEffectPair> others = position ? SceneQuery::getSameEffects(scene, object, position)
                                                              : SceneQuery::getSameKindObjects(scene, object);
        targets.insert(targets.end(), others.begin(), others.end());

        Undo::UndoService& undo = section.openUndoGroup();
        for (const auto& [target, effect] : targets) {
            const bool controlledBefore = target->controlsLayers != 0;
            undo.pushObjectEffect(target);
            try {
                ObjectAliasFile::loadEffectAliasFile(*target, document, effect);
                if (replace && effect) target->removeEffect(effect);
                target->validateEffects();
            } catch (...) {
                markControlRanges(section, *target, controlledBefore);
                throw;
            }
            markControlRanges(section, *target, controlledBefore);
        }
    } catch (const std::exception& error) {
        CommandDialogs::instance().postError(failureText(kLoadFailed, path, error));
    }
}

}  // namespace Edit
