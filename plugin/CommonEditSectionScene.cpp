#include "plugin/CommonEditSectionScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/SceneCommands.h"
#include "edit/file/IniValueCheck.h"
#include "plugin/CommonEditSectionState.h"
#include "plugin/PluginText.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace Plugin::SectionCalls {

void setCursorLayerFrame(std::int32_t layer, std::int32_t frame) {
    runVoid("Plugin::CommonEditSection::set_cursor_layer_frame", [&] {
        Edit::Scene& s = scene();
        s.cursorLayer = std::clamp(layer, 0, std::max(s.getLaneCount() - 1, 0));
        s.cursorFrame.store(std::clamp(frame, 0, std::max(s.length, 0)));
        section().notifyCursorLayer = 1;
        section().notifyCursorFrame = 1;
    });
}

void setDisplayLayerFrame(std::int32_t layer, std::int32_t frame) {
    runVoid("Plugin::CommonEditSection::set_display_layer_frame", [&] {
        if (const auto& set = CommonEditSection::timeline().setDisplayLayerFrame) return set(layer, frame);
        scene().displayLayer = std::max(layer, 0);
        scene().displayFrame = std::max(frame, 0);
    });
}

void setSelectRange(std::int32_t start, std::int32_t end) {
    runVoid("Plugin::CommonEditSection::set_select_range", [&] {
        // Any negative end is an open one: the timeline and the summary know only -1 for it.
        start = std::max(start, -1);
        end = std::max(end, -1);
        if (const auto& set = CommonEditSection::timeline().setSelectRange) return set(start, end);
        if (start >= 0 && end >= 0 && end < start) std::swap(start, end);
        scene().selectFrameStart = start;
        scene().selectFrameEnd = end;
    });
}

void setGridBpm(float bpm, std::int32_t beat, float offset) {
    runVoid("Plugin::CommonEditSection::set_grid_bpm", [&] {
        // What the grid dialog takes: a tempo above 0 (clamped to the tempo range), a beat of 0 to 100 and
        // an offset within an hour either way.
        if (!(bpm > 0.0f) || beat < 0 || beat > 100 || !std::isfinite(offset) || std::fabs(offset) > 3600.0f) {
            System::Log::warn("Plugin::CommonEditSection::set_grid_bpm", "invalid tempo (%f, %d, %f)", bpm, beat,
                              offset);
            return;
        }
        scene().tempoBpm = Edit::Scene::clampTempo(bpm, "Plugin::CommonEditSection::set_grid_bpm");
        scene().tempoBeat = beat;
        scene().tempoOffset = offset;
        // As the dialog does, the grid becomes the default of new scenes.
        if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
            settings->tempoBeatPerMinute = scene().tempoBpm;
            settings->tempoBeatTime = scene().tempoBeat;
            settings->tempoOffsetTime = scene().tempoOffset;
        }
        section().notifySceneChanged = 1;
        section().sceneId = scene().id;
    });
}

const char16_t* getLayerName(std::int32_t layer) {
    return run("Plugin::CommonEditSection::get_layer_name", static_cast<const char16_t*>(nullptr),
               [&]() -> const char16_t* {
                   if (layer < 0 || layer >= scene().getLaneCount()) return nullptr;
                   const auto& settings = scene().getLayerLane(layer).layer;
                   if (!settings || settings->name.empty()) return nullptr;
                   return keptText(1, settings.get(), toUtf16(settings->name));
               });
}

void setLayerName(std::int32_t layer, const char16_t* name) {
    const std::wstring text = fromUtf16(name);
    runVoid("Plugin::CommonEditSection::set_layer_name", [&] {
        if (layer < 0 || layer > kMaxLayer) return;
        scene().ensureLayer(layer);
        const std::shared_ptr<Edit::Layer> settings = scene().getLayerLane(layer).layer;
        recordLayer(settings);
        settings->name = text;
        section().notifyLayerUpdated = 1;
        markObjectsChanged();
    });
}

const char16_t* getSceneName() {
    return run("Plugin::CommonEditSection::get_scene_name", static_cast<const char16_t*>(nullptr),
               [] { return keptText(2, &scene(), toUtf16(scene().name)); });
}

void sceneChanged() {
    section().notifySceneChanged = 1;
    section().sceneId = scene().id;
}

void setSceneName(const char16_t* name) {
    const std::wstring text = fromUtf16(name);
    runVoid("Plugin::CommonEditSection::set_scene_name", [&] {
        if (text.empty()) return;
        // The scene commands refuse these names too (a mask naming the scene would read back as the figure).
        if (Edit::SceneCommands::isFigureName(text)) {
            System::Log::warn("Plugin::CommonEditSection::set_scene_name", L"scene name is a figure name : %s", text);
            return;
        }
        scene().name = text;
        sceneChanged();
    });
}

// The scene setters refuse what the scene settings dialog would refuse, up to the limits a project file
// reads back: a value beyond them would be saved and then replaced by a default when the project opens.
bool refuseOutside(const char* place, std::int64_t a, std::int64_t b, std::int64_t max) {
    if (a > 0 && b > 0 && a <= max && b <= max) return false;
    System::Log::warn(place, "invalid value (%lld, %lld)", static_cast<long long>(a), static_cast<long long>(b));
    return true;
}

void setSceneSize(std::int32_t width, std::int32_t height) {
    constexpr const char* kPlace = "Plugin::CommonEditSection::set_scene_size";
    runVoid(kPlace, [&] {
        if (refuseOutside(kPlace, width, height, Edit::IniValueCheck::kMaxFrameSize)) return;
        scene().width = width;
        scene().height = height;
        sceneChanged();
    });
}

void setSceneFrameRate(std::int32_t rate, std::int32_t scale) {
    constexpr const char* kPlace = "Plugin::CommonEditSection::set_scene_frame_rate";
    runVoid(kPlace, [&] {
        if (refuseOutside(kPlace, rate, scale, INT32_MAX)) return;
        // Each number alone may be fine while the rate they make is not one the dialog takes.
        const double fps = static_cast<double>(rate) / static_cast<double>(scale);
        if (fps < Edit::IniValueCheck::kMinFrameRate || fps > Edit::IniValueCheck::kMaxFrameRate) {
            System::Log::warn(kPlace, "invalid value (%d, %d)", rate, scale);
            return;
        }
        scene().videoRate = rate;
        scene().videoScale = scale;
        sceneChanged();
    });
}

void setSceneSampleRate(std::int32_t sampleRate) {
    constexpr const char* kPlace = "Plugin::CommonEditSection::set_scene_sample_rate";
    runVoid(kPlace, [&] {
        if (refuseOutside(kPlace, sampleRate, 1, Edit::IniValueCheck::kMaxAudioRate)) return;
        scene().audioRate = sampleRate;
        sceneChanged();
    });
}

}  // namespace Plugin::SectionCalls
