/*
 * Runs the commands on whole scenes, most of which share one course. The scene is looked up and
 * the user asked first, so a cancelled or refused command returns before anything changes. Then
 * beginEdit and an update section, which is told the scene id to announce, enclose the change to
 * the project, and markModified records what a later close must save. The current scene changes
 * through EditService::switchScene, whose second argument says whether the display history records
 * the switch. The two history walks pass false there and move the history position themselves.
 */
#include "edit/commands/SceneCommands.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/file/SceneFile.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemSources.h"
#include "system/FileName.h"
#include "system/Log.h"

namespace Edit {

namespace {

// Zero cannot stand for "no scene", because it is the root scene's id. This value is what -1
// becomes when cast to unsigned.
constexpr std::uint32_t kNoScene = 0xFFFFFFFFu;

// Ids are logged with %d, so they are turned signed first; kNoScene would print as -1.
std::int32_t logId(std::uint32_t id) { return static_cast<std::int32_t>(id); }

// The scene an effect names, or kNoScene.
std::uint32_t namedScene(const Effect::EffectBase& effect) {
    // The id may belong to a scene that is gone, so both callers look it up in the project before
    // they switch.
    return static_cast<std::uint32_t>(effect.getReferenceScene());
}

// Shows the scene of a display history entry without recording it again in the history.
void switchToHistoryEntry(EditService& edit, std::int32_t pos, std::uint32_t id) {
    // The switch below is not recorded, so the position has to be moved here; the entries
    // themselves stay as they are, which lets the user walk back the other way.
    edit.project.displayHistoryPos = pos;
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.notifySceneChanged = 1;
    section.sceneId = id;
    edit.switchScene(id, false);
}

// Posts the error box of a scene file, naming the file and the reason.
void postFileError(const wchar_t* what, const std::wstring& path, const std::exception& error) {
    EditDialogs::postError(SceneFile::failureText(what, path, error).c_str());
}

}  // namespace

// Only references are kept, so all three must outlive this object. ProjectCommands ensures that by
// declaring dialogs and files ahead of scenes: members are built in that order and destroyed in
// reverse.
SceneCommands::SceneCommands(EditService& edit, EditDialogs& dialogs, ProjectFiles& files)
    : edit_(edit), dialogs_(dialogs), files_(files) {}

Project& SceneCommands::project() const { return edit_.project; }

// Objects on a negative layer do not count: a scene whose one object has layer -1 is empty, one
// with an object on layer 0 is not. Null object entries are skipped, but every lane pointer must
// be set.
bool SceneCommands::isEmptyScene(const Scene& scene) {
    for (const std::unique_ptr<LayerLane>& lane : scene.lanes)
        for (const std::shared_ptr<Object>& object : lane->objects)
            if (object && object->layer >= 0) return false;
    return true;
}

std::shared_ptr<Scene> SceneCommands::referenceScene(std::int32_t referenceId) const {
    // The sign is tested before the cast, since -1 would otherwise be looked up as scene
    // 4294967295. An unknown id gives null as well, and callers hand that null on to
    // moveSceneBefore as "no reference".
    if (referenceId < 0) return nullptr;
    return edit_.project.findScene(static_cast<std::uint32_t>(referenceId));
}

void SceneCommands::markModified() const {
    // These commands record no undo step, so no commit marks the project: without this a close after
    // them would not ask to save, and the scenes made, renamed or removed since the last save would be lost.
    if (edit_.undoService) edit_.undoService->setModified(true);
}

bool SceneCommands::isFigureName(const std::wstring& name) {
    // The list is fetched anew for each check. While there is none, no name counts as a figure's.
    const auto figures = Effect::EffectItemSources::current().figureList();
    return figures && figures->containsName(name);
}

// A refusal ends the calling command. The callers test this right after their dialog and before
// beginEdit, so the scenes are untouched, but what the user entered is dropped and the dialog does
// not come back.
bool SceneCommands::acceptsName(const std::wstring& name, const std::wstring& current) {
    if (name == current || !isFigureName(name)) return true;
    System::Log::warn("Edit::SceneCommands::acceptsName", L"scene name is a figure name : %s", name);
    EditDialogs::showWarning(L"図形と同じ名前はシーン名に使えません\n" + name);
    return false;
}

void SceneCommands::logCurrentScene() const {
    // Reads the current scene, not an id passed in, so it belongs after switchScene; before it,
    // the scene being left would be logged.
    const Scene& scene = *edit_.currentScene;
    System::Log::info("Edit::EditService::updateScene", L"set current scnene [%s](%d)", scene.name, logId(scene.id));
}

void SceneCommands::setCurrentScene(std::uint32_t id) {
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    section.notifySceneChanged = 1;
    section.sceneId = id;
    edit_.switchScene(id, true);
    logCurrentScene();
}

void SceneCommands::renameScene(std::uint32_t id, const std::wstring& name) {
    const std::shared_ptr<Scene> scene = edit_.project.findScene(id);
    if (!scene) return;
    std::wstring text = name.empty() ? scene->name : name;
    // The dialog puts the user's answer into text, so the name check has to come second.
    if (!dialogs_.askName(L"シーン名を変更", text) || !acceptsName(text, scene->name)) return;
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    section.notifySceneChanged = 1;
    // Renaming does not change which scene is shown, so the event carries the displayed scene's id
    // even when another scene was renamed.
    section.sceneId = edit_.project.displaySceneId;
    // Compared before the assignment below, after which the two would always be equal. Confirming
    // the old name leaves the modified flag alone.
    if (scene->name != text) markModified();
    scene->name = text;
    System::Log::info("Edit::EditService::renameScene", L"update scnene name [%s](%d)", text, logId(id));
}

void SceneCommands::showSceneSetting(std::uint32_t id) {
    const std::shared_ptr<Scene> scene = edit_.project.findScene(id);
    if (!scene) return;
    settingScene(id, SceneSettings::of(*scene));
}

void SceneCommands::settingScene(std::uint32_t id, SceneSettings values) {
    const std::shared_ptr<Scene> scene = edit_.project.findScene(id);
    if (!scene) return;
    // The dialog works on this method's own copy of the values, so cancelling leaves the scene as
    // it was.
    if (!dialogs_.askScene(L"シーンの設定", true, values) || !acceptsName(values.name, scene->name)) return;
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    section.notifySceneChanged = 1;
    section.sceneId = edit_.project.displaySceneId;
    const SceneSettings before = SceneSettings::of(*scene);
    values.applyTo(*scene, true);
    // Compares the scene before and after, not the dialog's values, so only a setting that really
    // changed in the scene marks the project.
    if (!(SceneSettings::of(*scene) == before)) markModified();
    System::Log::info("Edit::EditService::settingScene", L"update scnene setting [%s](%d)", scene->name, logId(id));
}

bool SceneCommands::createSceneLikeCurrent(std::int32_t referenceId) {
    SceneSettings values = SceneSettings::of(*edit_.currentScene);
    // The name is made from the next free id before the dialog opens, so the user sees it as a
    // proposal and can change it.
    values.name = Scene::getDefaultName(edit_.project.getFreeSceneId());
    return createScene(std::move(values), referenceId);
}

bool SceneCommands::createScene(SceneSettings values, std::int32_t referenceId) {
    // Output settings are not inherited. Values taken from the current scene by
    // createSceneLikeCurrent carry that scene's output file and size, which must not pass to the
    // new one.
    values.outputFile.clear();
    values.outputWidth = 0;
    values.outputHeight = 0;
    values.outputAudio = 1;
    if (!dialogs_.askScene(L"シーンを作成", true, values) || !acceptsName(values.name)) return false;
    // Taken only after the dialog was confirmed, directly before its use.
    const std::uint32_t id = edit_.project.getFreeSceneId();
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    section.notifySceneChanged = 1;
    section.sceneId = id;
    // No scene has this id yet, so the switch itself makes the scene. Only after it does
    // currentScene refer to the new scene, which then gets its settings and its place in the list.
    edit_.switchScene(id, true);
    Scene& scene = *edit_.currentScene;
    values.applyTo(scene, true);
    edit_.project.moveSceneBefore(scene, referenceScene(referenceId).get());
    markModified();
    System::Log::info("Edit::EditService::createScene", L"set current scnene (create) [%s](%d)", scene.name, logId(id));
    return true;
}

void SceneCommands::duplicateScene(std::uint32_t id, const std::wstring& name) {
    const std::shared_ptr<Scene> source = edit_.project.findScene(id);
    if (!source) return;
    std::wstring text = name;
    if (!dialogs_.askName(L"シーンを複製", text) || !acceptsName(text)) return;
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    section.notifySceneChanged = 1;
    section.sceneId = edit_.project.displaySceneId;
    // The id is free, so this always makes a new scene. There is no switch here, which is why the
    // section above names the displayed scene.
    const std::shared_ptr<Scene> copy = edit_.project.findOrCreateScene(edit_.project.getFreeSceneId());
    // The copy goes right after its source in the scene list.
    edit_.project.moveSceneAfter(*copy, source.get());
    copy->name = text;
    copy->copyFrom(*source);
    markModified();
    System::Log::info("Edit::EditService::duplicateScene", L"duplicate scnene [%s]", text);
}

void SceneCommands::deleteScene(std::uint32_t id) {
    // The root stays for good, which is what makes 0 a valid last choice for the successor below.
    if (id == 0) return;
    const std::shared_ptr<Scene> scene = edit_.project.findScene(id);
    if (!scene) return;
    const bool current = id == edit_.project.displaySceneId;
    // The scene being deleted decides whether there is anything to lose.
    if (!isEmptyScene(*scene) &&
        !EditDialogs::confirm(current ? L"現在のシーンを削除しますか？" : L"シーンを削除しますか？", false))
        return;
    System::Log::info("Edit::EditService::deleteScene", L"delete scnene (%d)", logId(id));
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    section.notifySceneChanged = 1;
    // Another scene than the displayed one can go without a switch.
    if (!current) {
        section.sceneId = edit_.project.displaySceneId;
        edit_.project.removeScene(id);
        markModified();
        return;
    }
    // The successor is picked while the scene is still in the list. With ids 0, 4, 7 in list
    // order, deleting 4 shows 7 and deleting 7, the last, shows 4. A scene that is not found or
    // stands alone leaves the successor at 0.
    const std::vector<std::shared_ptr<Scene>> list = edit_.project.getSceneList();
    std::uint32_t successor = 0;
    const auto found = std::find(list.begin(), list.end(), scene);
    if (found != list.end()) {
        if (found + 1 != list.end())
            successor = (*(found + 1))->id;
        else if (found != list.begin())
            successor = (*(found - 1))->id;
    }
    section.sceneId = successor;
    // The switch comes before the removal, so that the current scene is never one that has already
    // left the project.
    edit_.switchScene(successor, true);
    logCurrentScene();
    edit_.project.removeScene(id);
    markModified();
}

void SceneCommands::copyScene(std::uint32_t id) {
    const std::shared_ptr<Scene> scene = edit_.project.findScene(id);
    if (!scene) return;
    System::Log::info("Edit::EditService::copyScene", L"copy scnene (%d)", logId(id));
    // Keeps the scene itself, not a snapshot: edits made between copying and pasting show up in
    // the pasted scene.
    edit_.project.copiedScene = scene;
}

void SceneCommands::pasteScene(std::int32_t referenceId) {
    // Only the very scene that was copied: a later scene may have taken a removed scene's id.
    const std::shared_ptr<Scene> copied = edit_.project.getCopiedScene();
    if (!copied || copied != edit_.project.copiedScene) return;
    const std::uint32_t id = edit_.project.getFreeSceneId();
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    section.notifySceneChanged = 1;
    const std::shared_ptr<Scene> scene = edit_.project.findOrCreateScene(id);
    scene->name = copied->name;
    scene->copyFrom(*copied);
    edit_.project.moveSceneBefore(*scene, referenceScene(referenceId).get());
    markModified();
    section.sceneId = id;
    // The pasted scene already has its name, content and place when it becomes current.
    edit_.switchScene(id, true);
    logCurrentScene();
    System::Log::info("Edit::EditService::pasteScene", L"paste scnene [%s](%d)", scene->name, logId(id));
}

void SceneCommands::selectObjectScene(const std::shared_ptr<Object>& object) {
    if (!object) return;
    for (const std::shared_ptr<Effect::EffectBase>& effect : object->effects) {
        if (!effect) continue;
        // A disabled filter is passed over, but any other disabled effect ends the search. With a
        // disabled filter followed by an enabled effect naming scene 3, scene 3 is shown; if the
        // first effect is disabled and no filter, nothing happens.
        if (effect->disable) {
            if (effect->kind == Effect::EffectBase::kFilter) continue;
            return;
        }
        const std::uint32_t id = namedScene(*effect);
        // An effect naming a removed scene does not stop the search. The lookup is needed because
        // setCurrentScene would make the missing scene anew.
        if (id == kNoScene || !edit_.project.findScene(id)) continue;
        setCurrentScene(id);
        return;
    }
}

void SceneCommands::selectEffectScene(const std::shared_ptr<Effect::EffectBase>& effect) {
    if (!effect) return;
    // Unlike selectObjectScene, this does not look at whether the effect is disabled.
    const std::uint32_t id = namedScene(*effect);
    if (id != kNoScene && edit_.project.findScene(id)) setCurrentScene(id);
}

void SceneCommands::selectPreviousScene() {
    Project& project = edit_.project;
    const std::int32_t size = static_cast<std::int32_t>(project.displayHistory.size());
    // Going back means going up in the list. With history 5, 2, 9 at position 0 and scene 5 shown,
    // this shows 2 at position 1, or 9 at position 2 if scene 2 was removed. The max makes any
    // negative position start at entry 0. When nothing fits, the position stays put.
    for (std::int32_t pos = std::max(project.displayHistoryPos, -1) + 1; pos < size; ++pos) {
        const std::uint32_t id = project.displayHistory[static_cast<std::size_t>(pos)];
        if (id == project.displaySceneId || !project.findScene(id)) continue;
        switchToHistoryEntry(edit_, pos, id);
        System::Log::info("Edit::EditService::selectPreviousScene", L"move previous scnene (%d)", logId(id));
        return;
    }
}

void SceneCommands::selectNextScene() {
    Project& project = edit_.project;
    const std::int32_t size = static_cast<std::int32_t>(project.displayHistory.size());
    // The mirror of selectPreviousScene, going down to entry 0. The min guards against a position
    // past the end: with three entries and position 7, the search starts at entry 2.
    for (std::int32_t pos = std::min(project.displayHistoryPos, size) - 1; pos >= 0; --pos) {
        const std::uint32_t id = project.displayHistory[static_cast<std::size_t>(pos)];
        if (id == project.displaySceneId || !project.findScene(id)) continue;
        switchToHistoryEntry(edit_, pos, id);
        System::Log::info("Edit::EditService::selectNextScene", L"move next scnene (%d)", logId(id));
        return;
    }
}

bool SceneCommands::loadScene(const std::wstring& path, std::int32_t referenceId) {
    const std::uint32_t id = edit_.project.getFreeSceneId();
    // The file is read into a scene outside the table, so a failed read leaves nothing behind and the edit
    // lock is not held while the file is parsed.
    const auto scene = std::make_shared<Scene>(id, 0);
    const std::wstring opened = System::FileName::expanded(path);
    try {
        files_.loadSceneFile(opened, scene);
    } catch (const std::exception& error) {
        scene->clear();
        postFileError(SceneFile::kSceneLoadFailed, opened, error);
        return false;
    }
    // A file may hold a name no scene of a project can take; the content is still wanted, so the scene
    // comes in under the name a new scene of its id gets.
    if (isFigureName(scene->name)) {
        System::Log::warn("Edit::EditService::loadScene", L"scene name is a figure name, loaded as [%s] : %s",
                          Scene::getDefaultName(id), scene->name);
        scene->name = Scene::getDefaultName(id);
    }
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    section.notifySceneChanged = 1;
    // The scene was built with order 0 and outside the table, so it gets its order here, before it
    // is inserted and could count as the last one itself.
    scene->displayOrder = edit_.project.orderAfterLast();
    // The scene must be in the table before switchScene runs, which would otherwise make an empty
    // one under this id.
    edit_.project.scenes.emplace(id, scene);
    edit_.project.moveSceneBefore(*scene, referenceScene(referenceId).get());
    markModified();
    section.sceneId = id;
    edit_.switchScene(id, true);
    logCurrentScene();
    System::Log::info("Edit::EditService::loadScene", L"load scene [%s](%d)", scene->name, logId(id));
    return true;
}

bool SceneCommands::saveScene(std::uint32_t id) {
    const std::shared_ptr<Scene> scene = edit_.project.findScene(id);
    if (!scene) return false;
    // The name proposes a file, not a place: a separator in it would open the dialog in a folder of that
    // name (or fail when there is none).
    std::wstring fileName = scene->name;
    std::replace_if(
        fileName.begin(), fileName.end(), [](wchar_t c) { return c == L'/' || c == L'\\'; }, L'_');
    // Without a folder the dialog would open wherever the process happens to run.
    std::wstring path =
        (dialogFolder ? dialogFolder() : std::wstring()) + System::FileName::expanded(fileName + L".scene");
    // The dialog replaces path with the user's choice. Cancelling returns false just as a failed
    // write does, only without an error box.
    if (!EditDialogs::saveFile(path, kSceneFileFilter)) return false;
    const std::wstring target = System::FileName::expanded(path);
    try {
        // The scene is only read, so there is no beginEdit and no section. The project's modified
        // flag stays as it was, since a scene file does not save the project.
        files_.saveSceneFile(target, scene);
    } catch (const std::exception& error) {
        postFileError(SceneFile::kSceneSaveFailed, target, error);
        return false;
    }
    System::Log::info("Edit::EditService::saveScene", L"save scene [%s](%d)", scene->name, logId(id));
    return true;
}

}  // namespace Edit
