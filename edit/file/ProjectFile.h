#pragma once
// Edit::ProjectFile: the project file (.mbp2): every scene with its settings, the layers that are not
// default, every object with its effects, and the private data of common plug-ins.
//
//     [project]        version=2003800  file=<path>  display.scene=<id>  preview.scene=<id>
//     [scene.i]        the scene settings block, in display order (Edit::SceneIniSection)
//     [layer.j] [k] [k.m] ...   per scene: for each layer a layer section when not default, then its
//                              objects with their effect sections; j and k count across the whole file
//     [plugin.p]       plugin.name=<name> and the plug-in's keys
//
// Saving goes to a temporary file beside the target that replaces it only when complete, so a failed
// save (a full disk, a lost drive) leaves the previous project file whole; the failure is thrown.
//
// Loading is all or nothing for the project: the file is read into a project of its own, and only a
// complete read replaces the target's path, scene ids, scenes and plug-in data. A file that cannot be read,
// that is not a project file or whose required keys are missing or ill-formed throws and leaves the target
// as it was. Objects that cannot be read are skipped (counted and reported once), and values out of range
// are not taken (see Edit::IniValueCheck).
//
// Moved projects: when a project is opened from another folder than the one it names, the media paths of
// its effects that pointed below the old folder and no longer exist can be moved to the new one. The
// question is the caller's to ask (a message box), before the exclusive edit lock is taken: read the file
// into a staging project, run updateEffectItemFilePath on it with the question, then adopt it inside the
// edit section.
//
// Main thread only. saveFile only reads the model.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/IniFile.h"

namespace Edit {

class IniTextWriter;
class Object;
class ObjectRemap;
class Project;
class Scene;

class ProjectFile {
public:
    static constexpr std::int32_t kVersion = 2003800;
    // The path question of a moved project (message box titled "Mobrix Tavlek2", OK and Cancel, warning).
    static const wchar_t kMovedPathQuestion[];
    // The error dialog of a load that skipped objects.
    static const wchar_t kObjectLoadFailed[];

    // Writes the whole project; failures of the file layer are thrown and the target stays as it was.
    static void saveFile(const Project& project, const std::wstring& path);
    // Reads the file into the project (see above), all or nothing: through a staging project of its own
    // that is adopted only when complete. Returns how many object sections were skipped; when any were and
    // postError is set, posts the error dialog kObjectLoadFailed.
    static std::size_t loadFile(Project& project, const std::wstring& path, bool postError = true);
    // The same without a staging project of its own, for a caller that reads into one it keeps (the open
    // command asks about moved media on it before it adopts it): staged must be a fresh project, and after a
    // throw it holds part of the file and is to be dropped.
    static std::size_t readFile(Project& staged, const std::wstring& path, bool postError = true);
    // Moves the staging project's file path, scene ids, scenes and plug-in data into the target, replacing
    // those of the target. The target's scene history and copied scene are the caller's to reset.
    static void adopt(Project& target, Project& staged);

    // Rewrites the file paths of effect items that lie below the old project folder and name no existing
    // file so that they lie below the new one (a relative new path lies in the current folder). Before the
    // first such change ask() is called once; false ends the walk without a change. An empty ask changes
    // without asking. The same folder twice changes nothing and asks nothing. Returns the number of paths
    // changed.
    static std::size_t updateEffectItemFilePath(Project& project, const std::wstring& newPath,
                                                const std::wstring& oldPath, const std::function<bool()>& ask);

    // Shared with the scene file:
    // Reads a whole file into the document (path set, a leading byte-order mark skipped). Throws when the
    // file cannot be opened or read. Values that are not UTF-8 (outside the plug-in sections) are read with
    // replaced characters and reported once, with the first one's place (a WARN and a line of the
    // thread's Edit::IniValueCheck::Report).
    static void readDocument(System::IniFile& document, const std::wstring& path);
    // The bytes of a whole file (path expanded into `target`); place names the reader in the size error.
    static std::string readFileBytes(const std::wstring& path, std::wstring& target, const char* place);
    // The layer and object sections of one scene; layerNumber and objectNumber count on across calls.
    static void writeSceneBody(const Scene& scene, IniTextWriter& out, std::uint32_t sceneId, ObjectRemap& groups,
                               std::int32_t& layerNumber, std::int32_t& objectNumber);
    // Where the layer and object sections of a file go: a project file names the scene in each section, a
    // scene file has the one scene it is read into.
    struct SceneBodyTarget {
        // The id of the scene a section belongs to; negative when it names none (the callee has logged
        // why), which skips a layer section and fails an object section.
        std::function<std::int32_t(const System::IniFile::SectionRef& section)> sceneId;
        // The scene of an id, created when missing.
        std::function<Scene&(std::uint32_t id)> scene;
    };
    // What the layer and object sections gave: how many object sections failed, and the section number
    // of every object read (named by the overlap warnings of finishScene).
    struct SceneBody {
        std::size_t failed = 0;
        std::unordered_map<const Object*, std::int32_t> sections;
    };
    // Reads [layer.0], [layer.1] ... and then [0], [1] ... with their effect sections, each list up to its
    // first missing or empty section, all objects sharing one group map. A layer section without a layer
    // number (or with one that is no number) throws and fails the whole file; one whose number is out of
    // range is skipped with a WARN at place. An object section that fails is dropped, counted and named with
    // its reason and the file in a WARN at place.
    static SceneBody readSceneBody(System::IniFile& document, const SceneBodyTarget& target, const char* place);
    // After the objects: moves overlapping objects to free layers (a WARN each, naming the file and the
    // object's section) and brings the lanes up to date.
    static void finishScene(Scene& scene, const std::wstring& path, const SceneBody& body);
    // Posts the error dialog text to the main window (the log only without one).
    static void postErrorText(const std::wstring& text);
};

}  // namespace Edit
