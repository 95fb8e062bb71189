#include "edit/Scene.h"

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
    const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (settings) {
        width = settings->projectWidth;
        height = settings->projectHeight;
        videoRate = settings->projectVideoRate;
        videoScale = settings->projectVideoScale;
        audioRate = settings->projectAudioRate;
        parseGridList(gridX, settings->gridX);
        parseGridList(gridY, settings->gridY);
        gridWidth = settings->gridWidth;
        gridHeight = settings->gridHeight;
        gridStep = settings->gridStep;
        gridRange = settings->gridRange;
        tempoBpm = settings->tempoBeatPerMinute;
        tempoBeat = settings->tempoBeatTime;
        tempoOffset = settings->tempoOffsetTime;
    } else {
        // Without a settings service (tools, tests) the settings' own defaults apply.
        audioRate = 44100;
        parseGridList(gridX, L"16,-16");
        parseGridList(gridY, L"16,-16");
    }
}

Scene::~Scene() = default;

std::wstring Scene::getDefaultName(std::uint32_t id) {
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
