/*
 * Sets up a table of callable file operations and the two file dialog filters. As constructed, the
 * four load and save entries throw an exception that names their place, while the media path
 * update returns and changes nothing.
 */
#include "edit/ProjectFiles.h"

#include "system/Exception.h"

namespace Edit {

using namespace std::string_literals;

// The s suffix keeps the embedded nulls between labels and patterns; converted from a plain
// literal, the string would end after the first label.
const std::wstring kProjectFileFilter = L"ProjectFile (*.mbp2)\0*.mbp2\0AllFile (*.*)\0*.*\0\0"s;
const std::wstring kSceneFileFilter = L"SceneFile (*.scene)\0*.scene\0AllFile (*.*)\0*.*\0\0"s;

namespace {

[[noreturn]] void unavailable(const char* place) {
    throw System::Exception::fromMessage(place, "file format not available.", nullptr);
}

}  // namespace

ProjectFiles::ProjectFiles()
    : loadFile([](Project&, const std::wstring&) { unavailable("Edit::Project::loadFile"); }),
      saveFile([](const Project&, const std::wstring&) { unavailable("Edit::Project::saveFile"); }),
      loadSceneFile([](const std::wstring&, const std::shared_ptr<Scene>&) { unavailable("Edit::Project::loadSceneFile"); }),
      saveSceneFile([](const std::wstring&, const std::shared_ptr<Scene>&) { unavailable("Edit::Project::saveSceneFile"); }),
      updateEffectItemFilePath([](Project&, const std::wstring&, const std::wstring&) {}) {}

}  // namespace Edit
