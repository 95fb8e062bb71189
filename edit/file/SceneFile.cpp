#include "edit/file/SceneFile.h"

#include "edit/Scene.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectRemap.h"
#include "edit/file/ProjectFile.h"
#include "edit/file/SceneIniSection.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Translation.h"
#include "system/Utf8.h"

namespace Edit {

const wchar_t SceneFile::kSceneLoadFailed[] = L"シーンの読み込みに失敗しました";
const wchar_t SceneFile::kSceneSaveFailed[] = L"シーンの保存に失敗しました";

std::wstring SceneFile::failureText(const wchar_t* what, const std::wstring& path, const std::exception& error) {
    std::wstring text = Window::translateMessage(what) + L"\n\n" + path;
    const std::string readable = System::Exception::readableText(error.what(), System::wideToUtf8(path));
    if (!readable.empty()) text += L"\n\n" + System::utf8ToWide(readable);
    return text;
}

namespace {

constexpr const char* kLoadPlace = "Edit::Project::loadSceneFile";

// A header that comes again (two scene files joined, a section copied by hand) merges its keys into the
// first section of that name and drops the ones that section has already: the scene or a layer would take
// settings written for another without a word. The user is told which section, with the file.
void reportRepeatedSections(const System::IniFile& document) {
    for (const System::IniFile::Section* section : document.sections()) {
        const std::string_view name = section->name();
        if (section->repeats() == 0 || section->empty() || (name != "scene" && !name.starts_with("layer."))) continue;
        const std::wstring count = std::to_wstring(section->repeats() + 1);
        const std::wstring where = L"file=" + document.path + L" section=" + System::utf8ToWide(name);
        System::Log::warn(kLoadPlace, L"section appears %s times; a key it repeats keeps its first value : %s", count,
                          where);
        IniValueCheck::Report::add(where + L" : section appears " + count +
                                   L" times; a key it repeats keeps its first value");
    }
}

}  // namespace

void SceneFile::saveSceneFile(const std::wstring& path, const Scene& scene) {
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path);
    const std::wstring target = System::FileName::expanded(path);
    System::File file(target, System::File::kReplace);
    IniTextWriter out(file);
    ObjectRemap groups;
    out.header("scene");
    out.line("version", ProjectFile::kVersion);
    out.lineText("file", target);
    SceneIniSection::saveIniSection(scene, out, scene.id);
    std::int32_t layerNumber = 0;
    std::int32_t objectNumber = 0;
    ProjectFile::writeSceneBody(scene, out, scene.id, groups, layerNumber, objectNumber);
    groups.clear();
    out.flush();
    file.commit();
}

std::size_t SceneFile::loadSceneFile(const std::wstring& path, Scene& scene, bool postError) {
    const IniValueCheck::Report refused;
    System::IniFile document;
    ProjectFile::readDocument(document, path);
    reportRepeatedSections(document);
    const System::IniFile::SectionRef sceneSection = document.getSection("scene");
    if (sceneSection.empty()) throw System::Exception::fromMessage(kLoadPlace, "scene section not found.", nullptr);
    SceneIniSection::loadIniSection(scene, sceneSection);

    ProjectFile::SceneBodyTarget target;
    // Every section goes into the scene being read, whatever scene it was saved from.
    target.sceneId = [](const System::IniFile::SectionRef&) { return 0; };
    target.scene = [&scene](std::uint32_t) -> Scene& { return scene; };
    const ProjectFile::SceneBody body = ProjectFile::readSceneBody(document, target, kLoadPlace);
    ProjectFile::finishScene(scene, document.path, body);
    if (body.failed && postError) ProjectFile::postErrorText(ProjectFile::kObjectLoadFailed);
    if (!refused.empty() && postError) ProjectFile::postErrorText(refused.text());
    return body.failed;
}

}  // namespace Edit
