#pragma once
// Edit::SceneMenu: the scene commands that the timeline's scene button and each row of the scene list put
// into their popup menus, and the scene information text of the tooltip over a scene button, a scene row or
// a scene item.
//
// An entry's function reads the scene's id when it is chosen; "シーンを新規作成" and
// "シーンをファイルから作成" use the row id captured when the menu was built (-1 from the timeline's
// button: the new scene has no reference and goes last). Entries are enabled or greyed when they are
// appended; texts are translated by the menu layer when they are inserted. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace Window {
class BaseMenu;
}

namespace Edit {

class Scene;
class SceneCommands;

class SceneMenu {
public:
    // Appends the scene menu for the scene; rowSceneId is the scene list row's id, or -1 for the timeline's
    // scene button (which has no copy and paste entries).
    static void appendSceneMenu(SceneCommands& commands, const std::shared_ptr<Scene>& scene, Window::BaseMenu& menu,
                                std::int32_t rowSceneId);
    // "<name>\nTotalTime: hh:mm:ss\nVideo: <w> x <h> / <fps>fps\nAudio: <khz>khz\n"
    static std::wstring getInfoText(const Scene& scene);
};

}  // namespace Edit
