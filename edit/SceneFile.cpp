/*
 * Writes one scene to an ini text file and reads such a file back, sharing the section readers and
 * writers of the project file. Loading goes from the scene settings to the layers, then the
 * objects, and ends with ProjectFile::finishScene. A missing scene section aborts with an
 * exception, while a bad layer number or an unreadable object costs only that section.
 */
#include "edit/SceneFile.h"

#include <vector>

#include "edit/IniTextWriter.h"
#include "edit/IniValueCheck.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/ObjectIniSection.h"
#include "edit/ObjectRemap.h"
#include "edit/ProjectFile.h"
#include "edit/Scene.h"
#include "edit/SceneIniSection.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"

namespace Edit {

const wchar_t SceneFile::kSceneLoadFailed[] = L"シーンの読み込みに失敗しました";
const wchar_t SceneFile::kSceneSaveFailed[] = L"シーンの保存に失敗しました";

namespace {
constexpr const char* kLoadPlace = "Edit::Project::loadSceneFile";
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
    // Both numbers start at 0 because the loader looks for layer and object sections from 0
    // upward.
    std::int32_t layerNumber = 0;
    std::int32_t objectNumber = 0;
    ProjectFile::writeSceneBody(scene, out, scene.id, groups, layerNumber, objectNumber);
    groups.clear();
    // The writer's text has to reach the file before the commit; an exception earlier in the
    // function leaves without committing.
    out.flush();
    file.commit();
}

std::size_t SceneFile::loadSceneFile(const std::wstring& path, Scene& scene, bool postError) {
    System::IniFile document;
    ProjectFile::readDocument(document, path);
    const System::IniFile::SectionRef sceneSection = document.getSection("scene");
    if (sceneSection.empty()) throw System::Exception::fromMessage(kLoadPlace, "scene section not found.", nullptr);
    SceneIniSection::loadIniSection(scene, sceneSection);

    // The first missing index ends the loop: with layer sections 0, 1 and 3, section 3 is not
    // read. A section skipped for its layer number does not end it.
    for (std::int32_t j = 0;; ++j) {
        const System::IniFile::SectionRef section = document.getIndexedSection("layer", j);
        if (section.empty()) break;
        const System::IniFile::VALUE& layerValue = section.getValue("layer");
        const std::int32_t layer = layerValue.toInt();
        if (layer < 0 || layer > IniValueCheck::kMaxLayer) {
            IniValueCheck::warn(kLoadPlace, L"layer out of range, section skipped", layerValue);
            continue;
        }
        // Makes the lane exist first, since the next line indexes lanes directly.
        scene.ensureLayer(layer);
        LayerIniSection::loadIniSection(*scene.lanes[static_cast<std::size_t>(layer)]->layer, section);
    }

    ObjectRemap groups;
    std::size_t failed = 0;
    std::vector<std::pair<const void*, std::int32_t>> sections;
    for (std::int32_t k = 0;; ++k) {
        const System::IniFile::SectionRef section = document.getSection(std::to_string(k));
        if (section.empty()) break;
        try {
            const std::shared_ptr<Object> object =
                ObjectIniSection::loadObjectIniFile(scene, document, section, groups);
            // When several objects carry the focus flag, the last one read keeps the focus.
            if (section.findValue("focus").toInt(0) != 0) scene.setFocusObjectValue(object);
            sections.emplace_back(object.get(), k);
        } catch (const std::exception&) {
            // The failed object's number stays used up, so the objects after it still pair with
            // their own section numbers.
            ++failed;
        }
    }
    // Lets finishScene trace an object back to its section number, or -1 for one not read here.
    // The stored pointers are only compared, not followed.
    ProjectFile::finishScene(scene, document.path, [&](const void* object) {
        for (const auto& [loaded, k] : sections)
            if (loaded == object) return k;
        return -1;
    });
    if (failed && postError) ProjectFile::postErrorText(ProjectFile::kObjectLoadFailed);
    return failed;
}

}  // namespace Edit
