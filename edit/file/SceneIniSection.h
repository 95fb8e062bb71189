#pragma once
// Edit::SceneIniSection: a scene's own settings as one block of keys (the [scene.i] sections of project
// files, the [scene] section of scene files): name, frame size and rate, sample rate, background, export
// settings, cursor and view state, camera, grid and tempo.
//
// Reading takes every key on its own, in the order written. The four video keys are required; a value the
// scene cannot work with (a size of 0 or beyond 16384, a frame rate or scale of 0, a sample rate of 0, a
// negative cursor, a timeline row taller than 16384 pixels, a grid or tempo step of 0, a float that is not
// finite) keeps the scene's current value (or the key's default) with a WARN naming the file and line.
// Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "system/IniFile.h"

namespace Edit {

class IniTextWriter;
class Scene;

class SceneIniSection {
public:
    // Writes the block into the section the caller has just opened; sceneId goes to the key "scene".
    static void saveIniSection(const Scene& scene, IniTextWriter& out, std::uint32_t sceneId);
    // Reads the block into the scene (not the id). Throws on a missing required key or an ill-formed value;
    // the keys before it are set already.
    static void loadIniSection(Scene& scene, const System::IniFile::SectionRef& section);

    // The camera's first to third and fifth to seventh values with "%f", joined by ","; empty while they
    // are 0, 0, -1024, 0, 0, 0.
    static std::string formatCameraState(const std::array<float, 14>& camera);
    // Takes six comma-separated numbers into those places, in order; a field that is not a finite number
    // ends the reading there (the fields before it are taken). Any other count of fields leaves the camera
    // as it was. True when all six were taken.
    static bool parseCameraState(std::array<float, 14>& camera, std::string_view text);
};

}  // namespace Edit
