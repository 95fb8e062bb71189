#include "edit/Scene.h"

#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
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
    defaults.width = settings->projectWidth;
    defaults.height = settings->projectHeight;
    defaults.videoRate = settings->projectVideoRate;
    defaults.videoScale = settings->projectVideoScale;
    defaults.audioRate = settings->projectAudioRate;
    defaults.gridX = settings->gridX;
    defaults.gridY = settings->gridY;
    defaults.gridWidth = settings->gridWidth;
    defaults.gridHeight = settings->gridHeight;
    defaults.gridStep = settings->gridStep;
    defaults.gridRange = settings->gridRange;
    defaults.tempoBpm = clampTempo(settings->tempoBeatPerMinute, "Edit::Scene::ProjectDefaults::current");
    defaults.tempoBeat = settings->tempoBeatTime;
    defaults.tempoOffset = settings->tempoOffsetTime;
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
        const std::wstring part = text.substr(begin, comma - begin);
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

}  // namespace Edit
