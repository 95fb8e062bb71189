#pragma once
// Edit::SceneFile: one scene in a file of its own (.scene), to be loaded into any project as a new scene:
// the project file cut down to one scene, without [project] and plug-in sections.
//
//     [scene]          version=2003800  file=<path written to>  the scene settings block
//     [layer.j] [k] [k.m] ...   as in the project file
//
// Saving replaces the target only when the file is complete; failures are thrown. Loading reads into a
// scene the caller has just made (and removes again when loading throws): a file that cannot be read, has
// no [scene] section, or misses a required key throws; objects that cannot be read are skipped and
// reported once. The id the caller gave the scene stays; the `scene` keys of the sections are ignored.
// Main thread only.

#include <cstddef>
#include <exception>
#include <memory>
#include <string>

namespace Edit {

class Scene;

class SceneFile {
public:
    // The error dialogs of the scene commands.
    static const wchar_t kSceneLoadFailed[];
    static const wchar_t kSceneSaveFailed[];
    // The text of such a dialog: the translated first line says what failed, the file and the readable
    // reason follow, so that a file picked from a folder of many or dropped on a list is known by its box.
    static std::wstring failureText(const wchar_t* what, const std::wstring& path, const std::exception& error);

    static void saveSceneFile(const std::wstring& path, const Scene& scene);
    // Returns how many object sections were skipped; when any were and postError is set, posts the error
    // dialog of Edit::ProjectFile::kObjectLoadFailed.
    static std::size_t loadSceneFile(const std::wstring& path, Scene& scene, bool postError = true);
};

}  // namespace Edit
