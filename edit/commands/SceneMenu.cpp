/*
 * Fills a popup menu with scene entries and formats a scene's facts as text. Entries that act on
 * the given scene go through withScene, which finds the scene again when the entry is chosen,
 * while the two that bring in a new scene carry only the row id. The closures keep a plain pointer
 * to the SceneCommands passed in, so that object must outlive the menu. Whether an entry is
 * enabled is worked out once, while the menu is built.
 */
#include "edit/commands/SceneMenu.h"

#include "edit/EditService.h"
#include "edit/FrameRate.h"
#include "edit/Scene.h"
#include "edit/commands/EditDialogs.h"
#include "edit/commands/SceneCommands.h"
#include "edit/file/ProjectFiles.h"
#include "system/Format.h"
#include "system/NumberText.h"
#include "system/TextUtil.h"
#include "window/model/BaseMenu.h"

namespace Edit {

namespace {

// Runs the command with the scene's id as it is when the entry is chosen; nothing once the scene is gone.
std::function<void()> withScene(const std::shared_ptr<Scene>& scene, std::function<void(std::uint32_t)> command) {
    // The weak reference keeps an open menu from prolonging the scene's life. The lock taken at
    // the choice then holds the scene until the command returns, even when that command deletes
    // it.
    std::weak_ptr<Scene> weak = scene;
    return [weak, command = std::move(command)] {
        if (const std::shared_ptr<Scene> target = weak.lock()) command(target->id);
    };
}

void append(Window::BaseMenu& menu, const wchar_t* text, std::function<void()> command, bool enabled) {
    Window::BaseMenu::enableItem(menu.insertItem(text, std::move(command)), enabled);
}

}  // namespace

void SceneMenu::appendSceneMenu(SceneCommands& commands, const std::shared_ptr<Scene>& scene, Window::BaseMenu& menu,
                                std::int32_t rowSceneId) {
    if (!scene) return;
    SceneCommands* c = &commands;
    append(
        menu, L"シーンを新規作成", [c, rowSceneId] { c->createSceneLikeCurrent(rowSceneId); }, true);
    // Scene 0 is the root and must stay, so its delete entry is greyed.
    append(menu, L"シーンを削除", withScene(scene, [c](std::uint32_t id) { c->deleteScene(id); }), scene->id != 0);
    append(menu, L"シーンを複製", withScene(scene, [c](std::uint32_t id) { c->duplicateScene(id); }), true);
    menu.insertSeparator();
    if (rowSceneId >= 0) {
        append(menu, L"コピー", withScene(scene, [c](std::uint32_t id) { c->copyScene(id); }), true);
        // Pasting needs the very scene that was copied to be still in the project.
        const Project& project = c->project();
        const std::shared_ptr<Scene> copied = project.getCopiedScene();
        const bool canPaste = copied && copied == project.copiedScene;
        append(menu, L"貼り付け",
               withScene(scene, [c](std::uint32_t id) { c->pasteScene(static_cast<std::int32_t>(id)); }), canPaste);
        menu.insertSeparator();
    }
    append(menu, L"シーン名を変更", withScene(scene, [c](std::uint32_t id) { c->renameScene(id); }), true);
    append(menu, L"シーンの設定", withScene(scene, [c](std::uint32_t id) { c->showSceneSetting(id); }), true);
    menu.insertSeparator();
    append(
        menu, L"シーンをファイルから作成",
        [c, rowSceneId] {
            // The path goes in as the dialog's starting folder, empty when no folder callback is
            // set, and is the file to load once openFile returns true.
            std::wstring path = c->dialogFolder ? c->dialogFolder() : std::wstring();
            if (EditDialogs::openFile(path, kSceneFileFilter)) c->loadScene(path, rowSceneId);
        },
        true);
    append(menu, L"シーンをファイルに保存", withScene(scene, [c](std::uint32_t id) { c->saveScene(id); }), true);
}

std::wstring SceneMenu::getInfoText(const Scene& scene) {
    // The length is the last frame's index, hence the + 1: length 299 at rate 30 and scale 1 gives
    // 300 * 1 / 30 = 10 seconds. A rate of zero or below gives 0 instead of a division by zero.
    const double seconds =
        scene.videoRate > 0 ? (static_cast<double>(scene.length) + 1.0) * scene.videoScale / scene.videoRate : 0.0;
    std::wstring text = System::format(L"%s\nTotalTime: %s\n", scene.name, System::formatTime(seconds));
    text += System::format(L"Video: %d x %d / %sfps\n", scene.width, scene.height,
                           System::formatNumber(FrameRate::toFps(scene.videoRate, scene.videoScale)));
    // Dividing by a double keeps the fraction: 44100 becomes 44.1.
    text += System::format(L"Audio: %skhz\n", System::formatNumber(scene.audioRate / 1000.0));
    return text;
}

}  // namespace Edit
