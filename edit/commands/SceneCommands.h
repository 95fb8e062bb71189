#pragma once
// Edit::SceneCommands: the edit service's commands on whole scenes: making a scene current, creating,
// renaming, setting up, duplicating, deleting, copying and pasting scenes, walking the scene display
// history, and reading and writing scene files.
//
// The menus and panels call them with a scene id. Each asks its dialog first (Edit::EditDialogs) and
// then changes the model as an edit command: edit counter + 1 and the player stopped, a section on the
// current scene that raises the scene-changed event with the id stated, no undo. A command that changes
// the project's scenes marks the project modified, so that closing it asks to save. A scene switch always
// goes through Edit::EditService::switchScene, so the current scene, the display scene id and the undo
// history change together. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "edit/commands/EditDialogs.h"
#include "edit/file/ProjectFiles.h"

namespace Effect {
class EffectBase;
}

namespace Edit {

class EditService;
class Object;
class Project;
class Scene;

class SceneCommands {
public:
    SceneCommands(EditService& edit, EditDialogs& dialogs, ProjectFiles& files);

    // The folder the scene file dialogs open in (ends with a separator); none: the dialogs' own default.
    std::function<std::wstring()> dialogFolder;

    // Makes the scene current (made when missing) and records it in the display history.
    void setCurrentScene(std::uint32_t id);
    // The name dialog "シーン名を変更", starting with name (the scene's own name when empty).
    void renameScene(std::uint32_t id, const std::wstring& name = {});
    // The scene dialog "シーンの設定" with the scene's current values.
    void showSceneSetting(std::uint32_t id);
    void settingScene(std::uint32_t id, SceneSettings values);
    // A new scene with the current scene's size and rates and the default name of the next free id.
    bool createSceneLikeCurrent(std::int32_t referenceId);
    // The scene dialog "シーンを作成"; on OK the new scene becomes current and takes the place of the
    // reference scene in the list (last without one: a negative id). False when cancelled.
    bool createScene(SceneSettings values, std::int32_t referenceId);
    // The name dialog "シーンを複製"; the copy comes right after its source; the current scene stays.
    void duplicateScene(std::uint32_t id, const std::wstring& name = {});
    // Removes a scene (never the root). A scene that holds objects is removed only after the user agreed.
    // When the current scene goes, the next one in the list (else the one before, else the root) follows.
    void deleteScene(std::uint32_t id);
    void copyScene(std::uint32_t id);
    // A copy of the copied scene, placed like a created one; nothing when that scene is gone.
    void pasteScene(std::int32_t referenceId);
    // Makes current the scene that the first enabled scene-naming effect of the object names.
    void selectObjectScene(const std::shared_ptr<Object>& object);
    void selectEffectScene(const std::shared_ptr<Effect::EffectBase>& effect);
    // Back and forward through the display history, skipping removed scenes and the current one.
    void selectPreviousScene();
    void selectNextScene();
    // Reads a scene file into a new scene that becomes current; a failed read changes nothing.
    bool loadScene(const std::wstring& path, std::int32_t referenceId);
    // Asks for a file (starting with the scene's name) and writes the scene to it.
    bool saveScene(std::uint32_t id);

    // Whether a scene holds no objects.
    static bool isEmptyScene(const Scene& scene);
    // Whether the name is a figure's: a mask that names a scene so would read back as the figure once the
    // project is saved and opened again, so no scene may take such a name.
    static bool isFigureName(const std::wstring& name);

    Project& project() const;

private:
    std::shared_ptr<Scene> referenceScene(std::int32_t referenceId) const;
    void logCurrentScene() const;
    // Marks the project changed since it was last saved.
    void markModified() const;
    // Whether a scene may take the name. A saved mask or media item finds its scene again by the name, and
    // a mask reads a figure's name as that figure: a scene with such a name would be lost when the project
    // is opened again. A name the scene already has stays acceptable (a project of before may hold one,
    // and its other settings must still be editable). A refused name is said in a box.
    static bool acceptsName(const std::wstring& name, const std::wstring& current = {});

    EditService& edit_;
    EditDialogs& dialogs_;
    ProjectFiles& files_;
};

}  // namespace Edit
