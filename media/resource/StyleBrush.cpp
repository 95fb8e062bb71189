// The style colours of section "Color" and the brushes made from them.

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "media/resource/ResourceService.h"
#include "system/Color.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Resource {

namespace Draw2d = Platform::Draw2d;

namespace {

constexpr const char* kPlace = "Resource::StyleColor::read";
// Grey stays readable on both a dark and a light interface.
constexpr float kFixedColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};

// The chosen colour of the value; false (with the reason) when it is missing or not a colour. A value of
// the settings goes through their own colour conversion, whose error (logged as it is built) names the
// file, line, section and key of the text that failed; the installed file read for a fallback is only
// checked, its failure being part of the fallback's warning.
bool pick(const System::IniFile::VALUE& value, std::int32_t index, float out[4], std::string& reason, bool report) {
    std::vector<System::IniFile::VALUE> parts;
    const System::IniFile::VALUE* chosen = &value;
    if (index != StyleColor::kWhole && !value.text.empty()) {
        parts = value.split(",");
        const std::size_t n = parts.size();
        chosen = &parts[index == StyleColor::kLast ? n - 1 : std::min<std::size_t>(index, n - 1)];
    }
    const auto refuse = [&] {
        reason = value.text.empty() ? "not set" : "\"" + chosen->text.str() + "\" is not a colour";
        return false;
    };
    if (!report && chosen->text.empty()) return refuse();
    System::Color::RGBA rgba;
    try {
        if (report) {
            rgba = chosen->toRGBA();
        } else {
            System::Color::fromHexString(rgba, chosen->text.view());
        }
    } catch (const std::exception&) {
        return refuse();
    }
    out[0] = rgba.red;
    out[1] = rgba.green;
    out[2] = rgba.blue;
    out[3] = rgba.alpha;
    return true;
}

// The installed style.conf as it was when the settings were read: the fallback of a broken user colour
// follows the start-up state like every other colour, and painting reads no file.
struct InstalledStyle {
    System::IniFile document;
    bool read = false;  // whether the file gave anything (lookups add sections afterwards)

    void load() {
        document.loadFile(L"%AppInstall%/style.conf", false, false);
        read = document.sectionCount() != 0;
    }
};

// What the readers share: the UI thread and the render workers (the anchors' colours) read colours at the
// same time. A broken key is reported when it is first read; its fallback is kept by key and index, so that
// every later frame takes it without a lookup or a log line. A reload reads the installed file again and
// reports afresh.
struct SharedStyle {
    std::mutex mutex;
    InstalledStyle installed;
    std::map<std::pair<std::string, std::int32_t>, std::array<float, 4>> fallbacks;
};
SharedStyle& sharedStyle() {
    static SharedStyle style;
    return style;
}
const bool installedStyleBound = (Setting::SettingService::addReloadCallback([](Setting::SettingService&) {
                                      SharedStyle& style = sharedStyle();
                                      const std::lock_guard lock(style.mutex);
                                      style.installed.load();
                                      style.fallbacks.clear();
                                  }),
                                  true);

// The fallback of a key whose own colour failed for `reason`: the installed colour, else the fixed grey;
// each logged with the reason.
void fallBack(InstalledStyle& installedFile, const char* key, std::int32_t index, const std::string& reason,
              float out[4]) {
    System::IniFile& installed = installedFile.document;
    std::string installedReason;
    if (pick(installed.findOrAddValue("Color", key), index, out, installedReason, false)) {
        System::Log::warn(kPlace, "style.conf [Color] %s: %s; the installed colour is used", key, reason);
        return;
    }
    // Named by its path: a missing or unreadable installed file is a broken installation, not a broken key.
    if (!installedFile.read) installedReason = "cannot be read";
    System::Log::warn(kPlace, "style.conf [Color] %s: %s, installed file %s: %s; a fixed grey is used", key, reason,
                      System::wideToUtf8(installed.path), installedReason);
    std::copy(kFixedColor, kFixedColor + 4, out);
}

}  // namespace

void StyleColor::read(const char* key, std::int32_t index, float out[4]) {
    std::string reason;
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) {
        // Without settings there is no start-up state to keep: the file as it is now.
        InstalledStyle fresh;
        fresh.load();
        fallBack(fresh, key, index, "no settings", out);
        return;
    }
    SharedStyle& style = sharedStyle();
    const std::lock_guard lock(style.mutex);
    const auto known = style.fallbacks.find({key, index});
    if (known != style.fallbacks.end()) {
        std::copy(known->second.begin(), known->second.end(), out);
        return;
    }
    if (pick(settings->color.findOrAddValue(key), index, out, reason, true)) return;
    fallBack(style.installed, key, index, reason, out);
    style.fallbacks.try_emplace({key, index}, std::array<float, 4>{out[0], out[1], out[2], out[3]});
}

void ColorBrush::createFromStyle(const Media::RenderTargetWindow::BrushSet&, const char* key,
                                 std::shared_ptr<Draw2d::SolidColorBrush>* out) {
    float color[4];
    StyleColor::read(key, StyleColor::kWhole, color);
    *out = create(color);
}

void ColorBrush::createFromStyleList(const Media::RenderTargetWindow::BrushSet&, const char* key, std::int32_t index,
                                     std::shared_ptr<Draw2d::SolidColorBrush>* out) {
    float color[4];
    StyleColor::read(key, std::max(index, 0), color);
    *out = create(color);
}

void GradientBrush::createFromStyle(const Media::RenderTargetWindow::BrushSet&, const char* key,
                                    std::shared_ptr<Draw2d::LinearGradientBrush>* out) {
    float start[4], end[4];
    StyleColor::read(key, 0, start);
    StyleColor::read(key, StyleColor::kLast, end);
    *out = create(start, end);
}

void GradientBrush::createFromStyleAlpha(const Media::RenderTargetWindow::BrushSet&, const char* key, float factor,
                                         std::shared_ptr<Draw2d::LinearGradientBrush>* out) {
    float end[4];
    StyleColor::read(key, StyleColor::kLast, end);
    const float start[4] = {end[0], end[1], end[2], end[3] * factor};
    *out = create(start, end);
}

Media::ComResource<Draw2d::LinearGradientBrush>* StyleBrushList::getObjectBrush(
    Media::RenderTargetWindow::BrushSet& set, std::int32_t objectType, bool controlsLayers) {
    switch (objectType) {
        case 1:
            return controlsLayers ? &set.ObjectControl : &set.ObjectVideo;
        case 2:
            return &set.ObjectAudio;
        case 3:
            return &set.ObjectVideo;
        case 4:
        case 6:
            return &set.ObjectVideoFilter;
        case 5:
            return &set.ObjectAudioFilter;
        case 7:
        case 9:
            return &set.ObjectVideoEffect;
        case 8:
            return &set.ObjectAudioEffect;
        default:
            return &set.ObjectControl;
    }
}

Media::ComResource<Draw2d::SolidColorBrush>* StyleBrushList::getObjectSelectBrush(
    Media::RenderTargetWindow::BrushSet& set, std::int32_t objectType, bool controlsLayers) {
    switch (objectType) {
        case 1:
            return controlsLayers ? &set.ObjectControlSelect : &set.ObjectVideoSelect;
        case 2:
            return &set.ObjectAudioSelect;
        case 3:
            return &set.ObjectVideoSelect;
        case 4:
        case 6:
            return &set.ObjectVideoFilterSelect;
        case 5:
            return &set.ObjectAudioFilterSelect;
        case 7:
        case 9:
            return &set.ObjectVideoEffectSelect;
        case 8:
            return &set.ObjectAudioEffectSelect;
        default:
            return &set.ObjectControlSelect;
    }
}

}  // namespace Resource
