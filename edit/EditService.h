#pragma once
// Edit::EditService: the owner of the edit model: the project, the current scene, the edit lock and the
// options of the section "Edit" of mobrix2.ini (Edit::EditOptions).
//
// Every change runs on the main thread inside an Edit::UpdateSection, which holds the edit lock
// exclusively; the render threads and plug-in read calls take it shared through beginReadSection. An edit
// command follows one pattern: an INFO log line naming the command, beginEdit (the player stopped, edit
// counter + 1), a section on the current scene with the flags the change calls for, the undo group
// opened and the before-states pushed, the change, the close.
//
// The cursor, focus and selection operations below change the current scene without a section and
// without undo and raise their events themselves (main thread only). The cursor frame and the focus
// object are atomic in the scene, so render threads may read them at any time.
//
// Created once by the entry function (after the undo service), released in reverse order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditOptions.h"
#include "edit/EditReadSection.h"
#include "edit/Project.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ObjectList.h"
#include "system/EventInstance.h"
#include "system/SyncRwLock.h"

namespace Undo {
class UndoService;
}

namespace Window {
class BaseMenu;
class WindowMouse;
}  // namespace Window

namespace Edit {

class EffectServiceRegistry;
class Object;
class ObjectSelection;
class Scene;
class SelectionInput;
class SettingRefresh;

class EditService : public Event::EventInstance {
public:
    EditService();
    ~EditService();
    EditService(const EditService&) = delete;
    EditService& operator=(const EditService&) = delete;

    // Process-wide count of edit commands (main thread only); the automatic backup compares it.
    static std::uint64_t editCounter;
    // How many sections (write or read) the calling thread holds.
    static std::int32_t getSectionCount() { return heldSectionCount(); }

    // The edit-command steps before the section: the player stopped and edit counter + 1.
    void beginEdit();
    // An exclusive section on the current scene (the second step of the pattern).
    UpdateSection beginUpdateSection();
    // A shared section with the current scene.
    EditReadSection beginReadSection();
    // The low-level scene switch, called inside a section: the scene caches are quiesced, the id is
    // recorded in the display history (record), the scene becomes current (created when missing) and the
    // undo service works on its history.
    void switchScene(std::uint32_t id, bool record);
    const std::shared_ptr<Scene>& getCurrentScene() const { return currentScene; }
    // The project's scene of the id; throws "invalid scene index" when there is none.
    std::shared_ptr<Scene> findSceneOrThrow(std::uint32_t id) const;
    // The name of the project's scene of the id; empty when there is none.
    std::wstring getSceneName(std::int32_t id) const;

    // Hooks of later services: the player's stop (keep position false), the caches' quiescing at a scene
    // switch, the setting windows, the mouse dispatcher.
    void setPlayerStop(std::function<void()> stop) { playerStop_ = std::move(stop); }
    void setSceneSwitchHook(std::function<void()> hook) { sceneSwitchHook_ = std::move(hook); }
    void addSettingRefresh(SettingRefresh* window);
    void removeSettingRefresh(SettingRefresh* window);
    const std::vector<SettingRefresh*>& getSettingRefreshes() const { return settingRefreshes_; }
    void setSelectionInput(SelectionInput* input) { selectionInput_ = input; }
    // The keyboard and mouse state the selection and flag commands read; null while no dispatcher exists.
    SelectionInput* getSelectionInput() const { return selectionInput_; }

    // Cursor and focus.
    // The cursor frame becomes the frame clamped to 0 .. scene length; the cursor-frame event follows
    // (also when nothing changed). With MoveFrameFollowFocusObject, a focus object that does not cover the
    // new frame hands the focus to the object of its lane that does.
    void setCurrentFrame(std::int32_t frame);
    void setFocusObject(const std::shared_ptr<Object>& object);
    // The current layer becomes the layer clamped to the existing lanes; the current-layer event follows
    // with that layer. False, and no event, when it was current already.
    bool setCurrentLayer(std::int32_t layer);
    // The layer's name, or "Layer" and its number from 1.
    std::wstring getLayerName(std::int32_t layer) const;
    // The custom frame move: "5f" moves 5 frames, "1.5" one and a half seconds, times direction.
    void parseFrameText(const std::wstring& text, std::int32_t direction);
    // Moves the object setting window's cursor to the start of a section of the focus object.
    void setFocusSection(const std::shared_ptr<Object>& object, std::int32_t section);

    // Selection of the current scene (event: changeSelectObjectHandlers).
    bool selectObject(const std::shared_ptr<Object>& object, bool notify);
    bool selectGroupObject(ObjectSelection& selection, const std::shared_ptr<Object>& object, Scene& scene);
    void clearSelection(bool notify);
    void setCtrlClickObject(const std::shared_ptr<Object>& object);
    void clickSelectObject(Window::WindowMouse* control, const std::shared_ptr<Object>& object, bool group);
    void ctrlToggleSelection(Window::WindowMouse* control);

    // Commands of the service beyond the model; each is defined with its command family.
    // Turns a predecessor object file into a new scene (edit/file/ProjectConvert.cpp).
    bool loadSceneFromTxoFile(const std::wstring& path);
    // A media file dropped on the scene list makes a new scene of its size (edit/commands/ViewCommands.cpp).
    // A file the new object's input refuses leaves no scene behind; false then. An input that fails while
    // it takes the file leaves none either, and the failure is passed on.
    bool createSceneFromMediaFile(const std::wstring& path, std::int32_t referenceId);
    // A video dropped on an empty timeline gives the current scene its size and rates (edit/commands/ViewCommands.cpp).
    void updateSceneSetting(const std::wstring& path);
    // Discards every cache and makes the panels read the model again (edit/commands/ViewCommands.cpp).
    void refreshAll();
    // The object menus' shared entries: cut, copy, paste, delete, duplicate; group, ungroup
    // (edit/commands/ObjectMenus.cpp).
    void appendObjectEditMenu(Window::BaseMenu& menu);
    void appendObjectGroupMenu(Window::BaseMenu& menu);

    Undo::UndoService* undoService;
    // The object clipboard: detached copies that paste places again. Survives scene switches; a new project
    // empties it.
    ObjectList objectClipboard;

    // The options of section "Edit": loaded here, written back when the service goes.
    EditOptions& options() noexcept { return options_; }
    const EditOptions& options() const noexcept { return options_; }

private:
    EditOptions options_;
    // The effect lists' registry over the effect registry service, while no other one is installed; it
    // outlives the project's objects.
    std::unique_ptr<EffectServiceRegistry> effectRegistry_;

public:
    Project project;
    // The table's scene of project.displaySceneId; replaced only inside an exclusive section.
    std::shared_ptr<Scene> currentScene;
    Sync::RwLock editLock;

private:
    void notifySelectionChanged();
    // The edit side of a language switch (a rebuild step of the translation service).
    void rebuildForLanguage();

    std::function<void()> playerStop_;
    std::function<void()> sceneSwitchHook_;
    std::vector<SettingRefresh*> settingRefreshes_;
    SelectionInput* selectionInput_ = nullptr;
};

}  // namespace Edit
