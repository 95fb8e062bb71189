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
    bool hasFilePath() const;

    // The scene of the id, or empty.
    std::shared_ptr<Scene> findScene(std::uint32_t id) const;
    // The scene of the id, made (placed after every other scene in display order) when missing.
    std::shared_ptr<Scene> findOrCreateScene(std::uint32_t id);
    // The table's scene with the copied scene's id: empty when nothing was copied or it is gone since.
    std::shared_ptr<Scene> getCopiedScene() const;
    // Records that the scene is about to be shown: newest at the front, the entries stepped back over
    // dropped, at most 100, position back to 0.
    void pushSceneHistory(std::uint32_t id);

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
