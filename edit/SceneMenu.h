#pragma once
// Edit::SceneMenu: the scene commands that the timeline's scene button and each row of the scene list put
// into their popup menus, as menu definitions the menu layer turns into entries, and the scene information
// text of the tooltip over a scene button, a scene row or a scene item.
//
// An entry's function reads the scene's id when it is chosen; "シーンを新規作成" and
// "シーンをファイルから作成" use the row id captured when the menu was built (-1 from the timeline's
// button: the new scene has no reference and goes last). Texts are translated by the menu layer when the
// entries are inserted. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Edit {

class Scene;
class SceneCommands;

struct SceneMenuItem {
    std::wstring text;          // empty for a separator
    std::function<void()> run;  // empty for a separator
    bool enabled = true;        // false: shown grayed
    bool isSeparator() const { return text.empty(); }
};

class SceneMenu {
public:
    // Appends the scene menu for the scene; rowSceneId is the scene list row's id, or -1 for the timeline's
    // scene button (which has no copy and paste entries).
    static void appendSceneMenu(SceneCommands& commands, const std::shared_ptr<Scene>& scene,
                                std::vector<SceneMenuItem>& menu, std::int32_t rowSceneId);
    // "<name>\nTotalTime: hh:mm:ss\nVideo: <w> x <h> / <fps>fps\nAudio: <khz>khz\n"
    static std::wstring getInfoText(const Scene& scene);
    // "%f" without trailing zeros and a trailing point ("30", "29.97", "44.1").
    static std::wstring formatNumber(double value);
};

}  // namespace Edit
