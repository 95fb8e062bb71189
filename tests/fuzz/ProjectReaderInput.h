#pragma once
// One input of the project and scene reader fuzzing, shared by the libFuzzer target and the corpus
// replay test. The first byte picks the reader (even: project file, odd: scene file); the rest is the file.
// Whatever the bytes, reading may throw a standard exception but must not crash, hang or leak; and what
// was read must save, and its saved form must read back without losing an object and save to a fixed
// point.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../edit/EditTestSupport.h"
#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/file/ProjectFile.h"
#include "edit/file/SceneFile.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace FuzzInput {

inline std::filesystem::path scratchFolder() {
    static const FuzzScratch::Folder folder("project");
    return folder.path;
}

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::size_t objectCount(const Edit::Scene& scene) {
    std::size_t count = 0;
    for (std::int32_t i = 0; i < scene.getLaneCount(); ++i) count += scene.getLayerLane(i).objects.size();
    return count;
}

inline std::size_t objectCount(const Edit::Project& project) {
    std::size_t count = 0;
    for (const auto& entry : project.scenes) count += objectCount(*entry.second);
    return count;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Reads, saves and reads again one way (project or scene).
template <typename Model, typename Load, typename Save>
void roundTrip(const std::filesystem::path& input, Load load, Save save) {
    const std::filesystem::path folder = scratchFolder();
    const std::wstring first = System::utf8ToWide((folder / "first").string());
    const std::wstring out = System::utf8ToWide((folder / "out").string());
    Model model;
    try {
        load(model, System::utf8ToWide(input.string()));
    } catch (const std::exception&) {
        return;  // refused: fine
    }
    save(model, first);
    Model again;
    if (load(again, first) != 0) fail("a saved object did not read back");
    if (objectCount(again) != objectCount(model)) fail("object count changed");
    // Written once more to the same path (a scene file names its own path), the text is a fixed point.
    save(again, out);
    const std::string second = readAll(folder / "out");
    Model third;
    load(third, out);
    save(third, out);
    if (readAll(folder / "out") != second) fail("saving is not stable");
}

inline void run(const std::uint8_t* data, std::size_t size) {
    static EditTest::TestRegistry registry;
    FuzzCheck::silenceLog();
    if (size == 0) return;
    const std::filesystem::path input = scratchFolder() / "input";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    if ((data[0] & 1) == 0) {
        roundTrip<Edit::Project>(
            input,
            [](Edit::Project& project, const std::wstring& path) {
                return Edit::ProjectFile::loadFile(project, path, false);
            },
            [](const Edit::Project& project, const std::wstring& path) { Edit::ProjectFile::saveFile(project, path); });
    } else {
        struct SceneModel : Edit::Scene {
            SceneModel() : Edit::Scene(1, 0) {}
        };
        roundTrip<SceneModel>(
            input,
            [](SceneModel& scene, const std::wstring& path) {
                return Edit::SceneFile::loadSceneFile(path, scene, false);
            },
            [](const SceneModel& scene, const std::wstring& path) { Edit::SceneFile::saveSceneFile(path, scene); });
    }
}

}  // namespace FuzzInput
