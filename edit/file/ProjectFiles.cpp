/*
 * Points each file operation at its default: reading, writing and path moves of a project go to
 * the Project object, scene reads and writes to SceneFile, and what those throw passes through to
 * the caller.
 */
#include "edit/file/ProjectFiles.h"

#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/file/SceneFile.h"

namespace Edit {

using namespace std::string_literals;

// The s suffix keeps the zeros inside the literal; conversion from a plain pointer would stop
// after the first label.
const std::wstring kProjectFileFilter = L"ProjectFile (*.mbp2)\0*.mbp2\0AllFile (*.*)\0*.*\0\0"s;
const std::wstring kSceneFileFilter = L"SceneFile (*.scene)\0*.scene\0AllFile (*.*)\0*.*\0\0"s;

ProjectFiles::ProjectFiles()
    : loadFile([](Project& project, const std::wstring& path) { project.loadFile(path); }),
      saveFile([](const Project& project, const std::wstring& path) { project.saveFile(path); }),
      loadSceneFile([](const std::wstring& path, const std::shared_ptr<Scene>& scene) {
          SceneFile::loadSceneFile(path, *scene);
      }),
      saveSceneFile([](const std::wstring& path, const std::shared_ptr<Scene>& scene) {
          SceneFile::saveSceneFile(path, *scene);
      }),
      updateEffectItemFilePath([](Project& project, const std::wstring& newPath, const std::wstring& oldPath) {
          project.updateEffectItemFilePath(newPath, oldPath);
      }) {}

}  // namespace Edit
