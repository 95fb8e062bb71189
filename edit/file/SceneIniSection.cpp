/*
 * Turns a scene's settings into key lines and back. Saving leaves out some keys whose value is
 * what loading falls back to, so the two functions must change together. Loading writes straight
 * into the scene, key by key, and checks the frame rate once more as a pair after its two numbers.
 * The scene's id must be set before loading, since the default name and display order come from
 * it. The camera travels as one comma-separated text through its own pair of functions.
 */
#include "edit/file/SceneIniSection.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "edit/FrameZoom.h"
#include "edit/Scene.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/IniValueCheck.h"
#include "system/Color.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace Edit {

namespace {

constexpr const char* kPlace = "Edit::Scene::loadIniSection";
// Field n of the camera text lives at camera[kCameraPlaces[n]]; index 3 is passed over. Writer and
// reader share this table, so a change to it alters the meaning of saved files.
constexpr std::size_t kCameraPlaces[6] = {0, 1, 2, 4, 5, 6};
// Indexed by field, not by camera place: the fourth entry is the default of camera[4].
constexpr float kDefaultCamera[6] = {0.0f, 0.0f, -1024.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// One value off its default writes all six, as the reader takes no shorter list. With camera[4] at
// 1.5 and the rest at default the text is
// "0.000000,0.000000,-1024.000000,1.500000,0.000000,0.000000".
std::string SceneIniSection::formatCameraState(const std::array<float, 14>& camera) {
    bool atDefault = true;
    for (std::size_t i = 0; i < 6; ++i) atDefault = atDefault && camera[kCameraPlaces[i]] == kDefaultCamera[i];
    if (atDefault) return {};
    std::string text;
    // The largest float needs 47 characters in "%f" (sign, 39 digits, point, 6 decimals), so the
    // returned length stays within the buffer.
    char digits[512];
    for (std::size_t i = 0; i < 6; ++i) {
        if (i) text += ',';
        const int length = std::snprintf(digits, sizeof digits, "%f", static_cast<double>(camera[kCameraPlaces[i]]));
        if (length > 0) text.append(digits, static_cast<std::size_t>(length));
    }
    return text;
}

// Splits the whole text before converting anything, so a wrong field count changes nothing. Empty
// text counts as one empty field and returns false, which leaves the camera alone.
bool SceneIniSection::parseCameraState(std::array<float, 14>& camera, std::string_view text) {
    std::string_view fields[6];
    std::size_t count = 0;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        // Tested before the store, so a seventh field cannot land beyond fields[5]. "1,2,3,4,5,6,"
        // is refused here too, because the last comma opens an empty seventh field.
        if (count == 6) return false;
        fields[count++] = text.substr(from, comma == std::string_view::npos ? text.npos : comma - from);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (count != 6) return false;
    // The fields are taken in order; the first one that is not a finite number ends the reading, and the
    // ones before it stay taken (a camera of NaN would show nothing at all).
    for (std::size_t i = 0; i < 6; ++i) {
        float value = 0;
        if (!System::IniFile::parseFloat(fields[i], value) || !std::isfinite(value)) return false;
        // Stored at once: "1,2,x,4,5,6" sets camera[0] and camera[1], then returns false at x.
        camera[kCameraPlaces[i]] = value;
    }
    return true;
}

void SceneIniSection::saveIniSection(const Scene& scene, IniTextWriter& out, std::uint32_t sceneId) {
    out.line("scene", sceneId);
    if (!scene.name.empty()) out.lineText("name", scene.name);
    out.line("video.width", scene.width);
    out.line("video.height", scene.height);
    out.line("video.rate", scene.videoRate);
    out.line("video.scale", scene.videoScale);
    // A missing key stands for no background, which loading turns into four zeros. Otherwise only
    // red, green and blue are written.
    if (scene.background[3] > 0.0f) {
        const System::Color::Bytes bytes =
            System::Color::toBytes(scene.background[0], scene.background[1], scene.background[2]);
        out.line("video.background", System::Color::toHexString(bytes));
    }
    out.line("audio.rate", scene.audioRate);
    if (scene.outputWidth > 0) out.line("output.width", scene.outputWidth);
    if (scene.outputHeight > 0) out.line("output.height", scene.outputHeight);
    // Only the off state is written; a missing key loads as 1.
    if (scene.outputAudio == 0) out.line("output.audio", "0");
    if (!scene.outputFile.empty()) out.lineText("output.file", scene.outputFile);
    out.line("cursor.frame", scene.getCursorFrame());
    out.line("cursor.layer", scene.cursorLayer);
    out.line("preview.frame", scene.previewFrame);
    out.line("display.frame", scene.displayFrame);
    out.line("display.layer", scene.displayLayer);
    if (scene.layerHeight > 0) out.line("display.layer.height", scene.layerHeight);
    out.line("display.zoom", scene.frameZoom.zoom);
    out.line("display.order", scene.displayOrder);
    // Written even when the camera is at its default; the value is then empty.
    out.line("display.camera", formatCameraState(scene.camera));
    out.lineText("display.grid.x", Scene::formatIntList(scene.gridX));
    out.lineText("display.grid.y", Scene::formatIntList(scene.gridY));
    out.line("display.grid.width", scene.gridWidth);
    out.line("display.grid.height", scene.gridHeight);
    out.lineFloat("display.grid.step", scene.gridStep);
    out.lineFloat("display.grid.range", scene.gridRange);
    out.lineFloat("display.tempo.bpm", scene.tempoBpm);
    out.line("display.tempo.beat", scene.tempoBeat);
    out.lineFloat("display.tempo.offset", scene.tempoOffset);
}

// Required keys go through getValue, optional ones through findValue with a fallback. Nothing is
// rolled back on a throw, so the caller must drop the scene or accept a partly filled one.
void SceneIniSection::loadIniSection(Scene& scene, const System::IniFile::SectionRef& section) {
    using namespace IniValueCheck;
    const auto value = [&](const char* key) -> const System::IniFile::VALUE& { return section.findValue(key); };
    const Scene::ProjectDefaults defaults = Scene::ProjectDefaults::current();

    scene.name = value("name").toString(L"");
    if (scene.name.empty()) scene.name = Scene::getDefaultName(scene.id);
    scene.width = requiredIntInRange(section.getValue("video.width"), scene.width, 1, kMaxFrameSize, kPlace);
    scene.height = requiredIntInRange(section.getValue("video.height"), scene.height, 1, kMaxFrameSize, kPlace);
    // Kept before either number is overwritten, so that a refused pair can be put back whole.
    const std::int32_t previousRate = scene.videoRate;
    const std::int32_t previousScale = scene.videoScale;
    scene.videoRate = requiredIntInRange(section.getValue("video.rate"), scene.videoRate, 1, INT32_MAX, kPlace);
    scene.videoScale = requiredIntInRange(section.getValue("video.scale"), scene.videoScale, 1, INT32_MAX, kPlace);
    // Each number alone may be fine while the rate they make is not one the scene dialog takes.
    const double fps = static_cast<double>(scene.videoRate) / static_cast<double>(scene.videoScale);
    // Rate 1 with scale 2000 passes both single checks but makes 0.0005 frames per second, below
    // the 0.001 named in the report.
    if (fps < kMinFrameRate || fps > kMaxFrameRate) {
        const System::IniFile::VALUE& rate = section.getValue("video.rate");
        System::Log::warn(kPlace, L"frame rate %d/%d out of range, default used : %s", scene.videoRate,
                          scene.videoScale, rate.describe());
        Report::add(rate.describe() + L" value=" + std::to_wstring(scene.videoRate) + L"/" +
                    std::to_wstring(scene.videoScale) + L" (0.001 - 1000)");
        // Both go back together; restoring one alone would pair an old number with a new one and
        // give a third rate.
        scene.videoRate = previousRate;
        scene.videoScale = previousScale;
    }

    float background[4];
    const float noBackground[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    value("video.background").toRGBA(background, noBackground);
    for (std::size_t i = 0; i < 4; ++i) scene.background[i] = background[i];

    scene.audioRate = intInRange(value("audio.rate"), 48000, 1, kMaxAudioRate, kPlace);
    // 0 is allowed here, unlike for the video size: it means not set, and saving leaves the key
    // out.
    scene.outputWidth = intInRange(value("output.width"), 0, 0, kMaxFrameSize, kPlace);
    scene.outputHeight = intInRange(value("output.height"), 0, 0, kMaxFrameSize, kPlace);
    scene.outputAudio = value("output.audio").toInt(1) != 0 ? 1 : 0;
    scene.outputFile = value("output.file").toString(L"");
    if (!scene.outputFile.empty()) System::FileName::expand(scene.outputFile);

    scene.cursorFrame.store(intInRange(value("cursor.frame"), 0, 0, kMaxFrame, kPlace));
    scene.cursorLayer = intInRange(value("cursor.layer"), 0, 0, LayerObjectManager::kMaxLayer, kPlace);
    scene.previewFrame = intInRange(value("preview.frame"), 0, 0, kMaxFrame, kPlace);
    scene.displayFrame = value("display.frame").toInt(0);
    scene.displayLayer = intInRange(value("display.layer"), 0, 0, LayerObjectManager::kMaxLayer, kPlace);
    scene.layerHeight = intInRange(value("display.layer.height"), 0, 0, kMaxLayerHeight, kPlace);
    // clampZoom changes its argument, so an out-of-range zoom is adjusted in a local rather than
    // replaced by the current one.
    std::int32_t zoom = value("display.zoom").toInt(scene.frameZoom.zoom);
    FrameZoom::clampZoom(zoom);
    scene.frameZoom.zoom = zoom;
    scene.displayOrder = value("display.order").toInt(static_cast<std::int32_t>(scene.id));
    // The result is ignored on purpose of the format: an empty value simply keeps the camera the
    // scene has.
    parseCameraState(scene.camera, value("display.camera").text.view());

    const std::wstring gridX = value("display.grid.x").toString(L"");
    // An empty list counts as missing; the default is list text as well and runs through the same
    // parser.
    Scene::parseGridList(scene.gridX, gridX.empty() ? defaults.gridX : gridX);
    const std::wstring gridY = value("display.grid.y").toString(L"");
    Scene::parseGridList(scene.gridY, gridY.empty() ? defaults.gridY : gridY);
    scene.gridWidth = intInRange(value("display.grid.width"), defaults.gridWidth, 1, INT32_MAX, kPlace);
    scene.gridHeight = intInRange(value("display.grid.height"), defaults.gridHeight, 1, INT32_MAX, kPlace);
    // FLT_MIN is the smallest normal positive float, not the most negative one, so this bound
    // shuts out zero and negative steps.
    scene.gridStep = floatInRange(value("display.grid.step"), defaults.gridStep, FLT_MIN, FLT_MAX, kPlace);
    scene.gridRange = floatInRange(value("display.grid.range"), defaults.gridRange, 0.0f, FLT_MAX, kPlace);
    // The range admits every finite float; the actual tempo limits are left to clampTempo.
    scene.tempoBpm = Scene::clampTempo(
        floatInRange(value("display.tempo.bpm"), defaults.tempoBpm, -FLT_MAX, FLT_MAX, kPlace), kPlace);
    // 0 beats per bar is the grid dialog's choice of a timeline without bars, and is saved as such.
    scene.tempoBeat = intInRange(value("display.tempo.beat"), defaults.tempoBeat, 0, INT32_MAX, kPlace);
    scene.tempoOffset = floatInRange(value("display.tempo.offset"), defaults.tempoOffset, -FLT_MAX, FLT_MAX, kPlace);
}

}  // namespace Edit
