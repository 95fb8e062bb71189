#include "edit/Scene.h"

#include <algorithm>
#include <cfloat>
#include <unordered_map>

#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/file/IniValueCheck.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/TranslateService.h"

namespace Edit {

namespace {

std::wstring translatedName(const wchar_t* text) {
    if (!Translate::translationActive) return text;
    const Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
    if (!translate) return text;
    const wchar_t* translated = translate->translateName(text);
    return translated ? translated : text;
}

constexpr const char* kDefaultsPlace = "Edit::Scene::ProjectDefaults::current";

// The setting's value, or fallback with a WARN when it lies outside min .. max (a float that is not a
// number lies outside).
std::int32_t settingInRange(const char* key, std::int32_t value, std::int32_t fallback, std::int32_t min,
                            std::int32_t max) {
    if (value >= min && value <= max) return value;
    System::Log::warn(kDefaultsPlace, "%s %d out of range, %d used", key, value, fallback);
    return fallback;
}

float settingInRange(const char* key, float value, float fallback, float min, float max) {
    if (value >= min && value <= max) return value;
    System::Log::warn(kDefaultsPlace, "%s %g out of range, %g used", key, static_cast<double>(value),
                      static_cast<double>(fallback));
    return fallback;
}

}  // namespace

Scene::Scene(std::uint32_t id, std::int32_t displayOrder)
    : name(getDefaultName(id)), id(id), displayOrder(displayOrder) {
    frameZoom.zoom = 10000;
    frameZoom.setLimit(&FrameZoom::clampZoom);
    const ProjectDefaults defaults = ProjectDefaults::current();
    width = defaults.width;
    height = defaults.height;
    videoRate = defaults.videoRate;
    videoScale = defaults.videoScale;
    audioRate = defaults.audioRate;
    parseGridList(gridX, defaults.gridX);
    parseGridList(gridY, defaults.gridY);
    gridWidth = defaults.gridWidth;
    gridHeight = defaults.gridHeight;
    gridStep = defaults.gridStep;
    gridRange = defaults.gridRange;
    tempoBpm = defaults.tempoBpm;
    tempoBeat = defaults.tempoBeat;
    tempoOffset = defaults.tempoOffset;
}

Scene::ProjectDefaults Scene::ProjectDefaults::current() {
    ProjectDefaults defaults;
    const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return defaults;
    // mobrix2.ini may have been edited by hand. A value that no scene can have (a size of 0, a frame rate
    // of 30/0) gives way to the setting's own default, as the same value in a scene file does; otherwise
    // every new scene, the root scene at start-up among them, would carry it into the project files.
    const ProjectDefaults fallback;
    defaults.width =
        settingInRange("ProjectWidth", settings->projectWidth, fallback.width, 1, IniValueCheck::kMaxFrameSize);
    defaults.height =
        settingInRange("ProjectHeight", settings->projectHeight, fallback.height, 1, IniValueCheck::kMaxFrameSize);
    defaults.videoRate = settings->projectVideoRate;
    defaults.videoScale = settings->projectVideoScale;
    const double fps = defaults.videoScale >= 1 ? static_cast<double>(defaults.videoRate) / defaults.videoScale : 0.0;
    if (defaults.videoRate < 1 || !(fps >= IniValueCheck::kMinFrameRate && fps <= IniValueCheck::kMaxFrameRate)) {
        System::Log::warn(kDefaultsPlace, "ProjectVideoRate/ProjectVideoScale %d/%d out of range, %d/%d used",
                          defaults.videoRate, defaults.videoScale, fallback.videoRate, fallback.videoScale);
        defaults.videoRate = fallback.videoRate;
        defaults.videoScale = fallback.videoScale;
    }
    defaults.audioRate = settingInRange("ProjectAudioRate", settings->projectAudioRate, fallback.audioRate, 1,
                                        IniValueCheck::kMaxAudioRate);
    defaults.gridX = settings->gridX;
    defaults.gridY = settings->gridY;
    defaults.gridWidth = settingInRange("GridWidth", settings->gridWidth, fallback.gridWidth, 1, INT32_MAX);
    defaults.gridHeight = settingInRange("GridHeight", settings->gridHeight, fallback.gridHeight, 1, INT32_MAX);
    defaults.gridStep = settingInRange("GridStep", settings->gridStep, fallback.gridStep, FLT_MIN, FLT_MAX);
    defaults.gridRange = settingInRange("GridRange", settings->gridRange, fallback.gridRange, 0.0f, FLT_MAX);
    defaults.tempoBpm = clampTempo(settings->tempoBeatPerMinute, kDefaultsPlace);
    // No beats per bar (0) is the grid dialog's own choice: the timeline then draws no bars.
    defaults.tempoBeat = settingInRange("TempoBeatTime", settings->tempoBeatTime, fallback.tempoBeat, 0, INT32_MAX);
    defaults.tempoOffset =
        settingInRange("TempoOffsetTime", settings->tempoOffsetTime, fallback.tempoOffset, -FLT_MAX, FLT_MAX);
    return defaults;
}

Scene::~Scene() = default;

float Scene::clampTempo(float bpm, const char* place) {
    if (bpm >= kMinTempo && bpm <= kMaxTempo) return bpm;
    // Not a number counts as too small.
    const float clamped = bpm > kMaxTempo ? kMaxTempo : kMinTempo;
    System::Log::warn(place, "tempo %g out of range, %g used", static_cast<double>(bpm), static_cast<double>(clamped));
    return clamped;
}

std::wstring Scene::getDefaultName(std::int64_t id) {
    if (id == 0) return translatedName(L"Root");
    return translatedName(L"Scene") + std::to_wstring(id);
}

void Scene::parseGridList(std::vector<std::int32_t>& list, const std::wstring& text) {
    list.clear();
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t comma = text.find(L',', begin);
        if (comma == std::wstring::npos) comma = text.size();
        std::wstring part = text.substr(begin, comma - begin);
        // Spaces around a number are spacing; a piece with anything else in it ends the list.
        System::trimSpaces(part);
        std::size_t used = 0;
        long long value = 0;
        try {
            value = std::stoll(part, &used, 10);
        } catch (const std::exception&) {
            return;
        }
        if (used != part.size() || value < INT32_MIN || value > INT32_MAX) return;
        list.push_back(static_cast<std::int32_t>(value));
        begin = comma + 1;
    }
}

std::wstring Scene::formatIntList(const std::vector<std::int32_t>& list) {
    std::wstring text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) text += L',';
        text += std::to_wstring(list[i]);
    }
    return text;
}

void Scene::copyFrom(const Scene& source) {
    videoRate = source.videoRate;
    videoScale = source.videoScale;
    width = source.width;
    height = source.height;
    background = source.background;
    audioRate = source.audioRate;
    outputFile = source.outputFile;
    outputWidth = source.outputWidth;
    outputHeight = source.outputHeight;
    outputAudio = source.outputAudio;
    cursorFrame.store(source.getCursorFrame(), std::memory_order_release);
    cursorLayer = source.cursorLayer;
    tempoBpm = source.tempoBpm;
    tempoBeat = source.tempoBeat;
    tempoOffset = source.tempoOffset;
    gridX = source.gridX;
    gridY = source.gridY;
    gridWidth = source.gridWidth;
    gridHeight = source.gridHeight;
    gridStep = source.gridStep;
    gridRange = source.gridRange;
    camera = source.camera;
    displayFrame = source.displayFrame;
    displayLayer = source.displayLayer;
    frameZoom = source.frameZoom;

    std::unordered_map<const Group*, std::shared_ptr<Group>> groups;
    // Layers up to the last one that holds an object, and further up to the last one whose settings are
    // not default, as a saved project keeps them: a locked or named layer above every object is part of the
    // scene too.
    std::int32_t lastLayer = std::min(source.lastUsedLayer, source.getLaneCount() - 1);
    for (std::int32_t i = source.getLaneCount() - 1; i > lastLayer; --i) {
        const LayerLane& lane = source.getLayerLane(i);
        if (lane.layer && !lane.layer->isDefault()) {
            lastLayer = i;
            break;
        }
    }
    for (std::int32_t index = 0; index <= lastLayer; ++index) {
        const LayerLane& lane = source.getLayerLane(index);
        for (const std::shared_ptr<Object>& from : lane.objects) {
            if (from->layer != index) continue;  // left the lane in an open section
            std::shared_ptr<Object> copy = createEmptyObject(index, from->start, from->end);
            copy->copyFrom(*from);
            if (from->group) {
                std::shared_ptr<Group>& group = groups[from->group.get()];
                if (!group) group = std::make_shared<Group>();
                copy->joinGroup(group);
            }
        }
        ensureLayer(index);
        if (LayerLane* to = findLayerLane(index)) to->layer->copySettingsFrom(*lane.layer);
    }
    updateLayerLanes();
}

}  // namespace Edit
