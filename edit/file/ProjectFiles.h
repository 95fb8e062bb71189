#pragma once
// Edit::ProjectFiles: how the project and scene commands read and write files. The members default to the
// project and scene file formats (Edit::ProjectFile, Edit::SceneFile); tests and tools may put others in.
//
// Each reader fills a model that nobody else sees yet (a staging project, a scene not yet in the table),
// so a failed read leaves the open project as it was. Failures are thrown as standard exceptions.
// Main thread only, except that the crash-recovery save may run saveFile on the recovery thread.

#include <functional>
#include <memory>
#include <string>

namespace Edit {

class Project;
class Scene;

struct ProjectFiles {
    ProjectFiles();

    // Reads the project file into the fresh staging project of the open command (the only staging project
    // of a load: the file is read straight into it).
    std::function<void(Project& project, const std::wstring& path)> loadFile;
    // Writes the whole project to the path.
    std::function<void(const Project& project, const std::wstring& path)> saveFile;
    // Fills the freshly made scene from a scene file.
    std::function<void(const std::wstring& path, const std::shared_ptr<Scene>& scene)> loadSceneFile;
    // Writes one scene to a scene file.
    std::function<void(const std::wstring& path, const std::shared_ptr<Scene>& scene)> saveSceneFile;
    // Moves the effects' media paths from the folder of oldPath to that of newPath (may ask the user).
    std::function<void(Project& project, const std::wstring& newPath, const std::wstring& oldPath)>
        updateEffectItemFilePath;
};

// The file-dialog filters of project and scene files.
extern const std::wstring kProjectFileFilter;
extern const std::wstring kSceneFileFilter;

}  // namespace Edit
