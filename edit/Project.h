#pragma once
// Edit::Project: the open project: its file path, the scene table, the scene the timeline shows, the
// history of shown scenes, the copied scene and the data common plug-ins keep in the project. There is one
// project, inside the edit service; it is emptied and refilled, never replaced.
// Main thread only; the render threads reach scenes through the edit service's current scene.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Edit {

class Scene;

class Project {
public:
    static constexpr std::size_t kDisplayHistoryMax = 100;

    Project();
    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // Whether the path names a file (not empty, not ending in a separator).
    bool hasFilePath() const { return namesFile(path); }
    static bool namesFile(const std::wstring& path);

    // The scene of the id, or empty.
    std::shared_ptr<Scene> findScene(std::uint32_t id) const;
    // The scene of the id, made (placed after every other scene in display order) when missing.
    std::shared_ptr<Scene> findOrCreateScene(std::uint32_t id);
    // The display order that places a scene after every other: the largest order + 1, or 0 for an empty
    // table. An order read from a file may already be the largest there is; the next scene shares it.
    std::int32_t orderAfterLast() const;
    // The table's scene with the copied scene's id: empty when nothing was copied or it is gone since.
    std::shared_ptr<Scene> getCopiedScene() const;
    // Records that the scene is about to be shown: newest at the front, the entries stepped back over
    // dropped, at most 100, position back to 0.
    void pushSceneHistory(std::uint32_t id);

    // The scene table's operations that the scene commands and the file readers share. Scene 0 is the root
    // scene: it is never removed, never moved in the order and always listed first. The orders of the other
    // scenes may have gaps between loads; moves shift them but never close them. Main thread only, inside
    // an edit section where the model changes.

    // The lowest id from 1 upward that the table does not hold.
    std::uint32_t getFreeSceneId() const;
    // The scenes sorted by display order (ties by id, so the list is stable).
    std::vector<std::shared_ptr<Scene>> getSceneList() const;
    // Removes a scene with its contents; nothing for scene 0 or the scene on display.
    void removeScene(std::uint32_t id);
    // Empties the project: every scene's contents, the plug-in data, the table, the copied scene, the
    // scene history and the path; the display scene becomes 0 (the preview scene id keeps its value).
    void clear();
    // The scene takes the reference's place in the order, pushing it and the scenes after it down; without
    // a reference it goes last, before scene 0 it goes right after scene 0.
    void moveSceneBefore(Scene& scene, const Scene* reference);
    // The scene goes right after the reference (last without one).
    void moveSceneAfter(Scene& scene, const Scene* reference);

    // The project file (see Edit::ProjectFile for the format). saveFile writes the whole project to the
    // path and only reads the model; a failure of the file layer is thrown and the file on disk stays as it
    // was. loadFile reads the file into this project, which the caller has emptied before: an error that
    // aborts the load is thrown and leaves part of the file read, for the caller to empty again; objects
    // that cannot be read are skipped and reported by one posted error dialog.
    void saveFile(const std::wstring& path) const;
    void loadFile(const std::wstring& path);
    // After the project was opened from another folder than oldPath names: the media paths of its effects
    // that lie below the old folder and name no existing file move below the folder of newPath. The user
    // is asked once, before the first change (OK and Cancel, warning icon); any answer but OK changes
    // nothing more.
    void updateEffectItemFilePath(const std::wstring& newPath, const std::wstring& oldPath);

    std::wstring path;
    std::uint32_t displaySceneId = 0;
    std::uint32_t previewSceneId = 0;
    std::deque<std::uint32_t> displayHistory;
    std::int32_t displayHistoryPos = 0;
    std::unordered_map<std::uint32_t, std::shared_ptr<Scene>> scenes;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> pluginData;
    std::shared_ptr<Scene> copiedScene;
};

}  // namespace Edit
