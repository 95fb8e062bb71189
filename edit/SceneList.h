#pragma once
// Edit::SceneList: the operations on a project's scene table that the scene commands and the file readers
// share: the id of a new scene, the display order of the scene list, removing a scene, emptying the
// project, and copying one scene's contents into a new one (duplicate and paste).
//
// Scene 0 is the root scene: it is never removed, never moved in the order and always listed first. The
// orders of the other scenes may have gaps between loads; moves shift them but never close them.
// Main thread only, inside an edit section where the model changes.

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {

class Project;
class Scene;

class SceneList {
public:
    // The lowest id from 1 upward that the table does not hold.
    static std::uint32_t getFreeSceneId(const Project& project);
    // The scenes sorted by display order (ties by id, so the list is stable).
    static std::vector<std::shared_ptr<Scene>> getSceneList(const Project& project);
    // Removes a scene with its contents; nothing for scene 0 or the scene on display.
    static void removeScene(Project& project, std::uint32_t id);
    // Empties the project: every scene's contents, the plug-in data, the table, the copied scene, the
    // scene history and the path; the display scene becomes 0 (the preview scene id keeps its value).
    static void clear(Project& project);
    // The scene takes the reference's place in the order, pushing it and the scenes after it down; without
    // a reference it goes last, before scene 0 it goes right after scene 0.
    static void moveSceneBefore(Project& project, Scene& scene, const Scene* reference);
    // The scene goes right after the reference (last without one).
    static void moveSceneAfter(Project& project, Scene& scene, const Scene* reference);
    // Copies the source's settings, layers and objects into a new, empty target. Objects get new ids and
    // fresh effect copies; objects grouped in the source share one new group in the target. The target's
    // name, id, display order, preview frame, play state, selected range, row height, focus, selection and
    // undo history stay its own.
    static void copyFrom(Scene& target, const Scene& source);
};

}  // namespace Edit
