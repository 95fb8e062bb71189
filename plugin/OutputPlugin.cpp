/*
 * Provides the common part of an output writer: the panel it adds to the save dialog, its config
 * section, the proposed file name and the one-line summary of what will be exported. askPath opens
 * the dialog through the static saveDialog hook and hands the writer itself over as the panel;
 * onInitialize, onSize and onCommand then build, lay out and serve its two rows. The summary and
 * the scene settings both work on the edit service's current scene, so a change accepted in the
 * settings dialog shows in the panel at once. Without a current scene the texts come back empty
 * instead of failing.
 */
#include "plugin/OutputPlugin.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "edit/EditService.h"
#include "edit/FrameRate.h"
#include "edit/Scene.h"
#include "edit/commands/EditDialogs.h"
#include "edit/commands/ProjectCommands.h"
#include "system/Exception.h"
#include "system/FileDialog.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/NumberText.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"

namespace Plugin {

// Returns the very pointer passed in when no translation is active or the service does not exist,
// so the caller must keep that text alive; string literals meet this.
const wchar_t* translateDialogText(const wchar_t* text) {
    auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return Translate::translationActive && translate ? translate->translateDialog(text) : text;
}
const wchar_t* translateMessageText(const wchar_t* text) {
    auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return Translate::translationActive && translate ? translate->translateMessage(text) : text;
}
const wchar_t* translateMenuText(const wchar_t* text) {
    auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return Translate::translationActive && translate ? translate->translateMenu(text) : text;
}

// Builds the filter as description, NUL, patterns, NUL, NUL, the double-terminated list of the
// Windows file dialogs. The NULs are part of the string's length, so it has to be passed on as a
// std::wstring; rebuilding it from c_str() would keep only the description.
std::wstring fileFilterOf(const wchar_t* description, const wchar_t* patterns) {
    std::wstring filter = description;
    filter.push_back(L'\0');
    filter += patterns;
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

OutputPlugin::SaveDialog OutputPlugin::saveDialog = [](std::wstring& path, const std::wstring& filter,
                                                       const wchar_t* title, Dialog::FileDialogTemplate* panel,
                                                       bool useDefaultExtension, bool overwritePrompt) {
    return Dialog::saveFileDialog(path, filter, title, panel, useDefaultExtension,
                                  overwritePrompt ? Dialog::kOverwritePrompt : 0);
};

// While its scene member is unset, the scene button changes nothing and only refreshes the
// summary.
OutputPlugin::SettingDialogs OutputPlugin::settingDialogs;

OutputPlugin::OutputPlugin(std::wstring name, std::wstring fileFilter, std::uint32_t flags)
    : name(std::move(name)), fileFilter(std::move(fileFilter)), flags(flags) {
    templateName = kPanelTemplate;
}

void OutputPlugin::onInitialize() {
    // The panel's template in dialog units: two rows of a summary text and its button.
    const std::wstring sceneText = translateDialogText(L"シーンの設定");
    const std::wstring settingText = translateDialogText(L"設定");
    addControl(PanelControl::Text, kFormatText, getOutputFormatText(), dialogUnits(10, 0, 325, 16));
    addControl(PanelControl::Button, kSceneButton, sceneText, dialogUnits(355, 0, 76, 16));
    addControl(PanelControl::Text, kSettingText, getSettingText(), dialogUnits(10, 18, 325, 16));
    addControl(PanelControl::Button, kSettingButton, settingText, dialogUnits(355, 18, 76, 16));
    for (const std::int32_t id : {kFormatText, kSceneButton, kSettingText, kSettingButton}) useSaveButtonFont(id);
    const Dialog::PanelRect save = okButtonRect();
    // Without a Save button height to copy, the controls keep the sizes from the dialog units
    // above.
    if (save.height > 0) {
        // The buttons look like the Save button; one whose label would not fit it grows to the left, so
        // that its label is never cut (onSize keeps the right edges together).
        const std::int32_t width =
            std::max({save.width, saveButtonTextWidth(sceneText) + 16, saveButtonTextWidth(settingText) + 16});
        for (const std::int32_t id : {kSceneButton, kSettingButton}) {
            const Dialog::PanelRect r = controlRect(id);
            moveControl(id, {r.x, r.y, width, save.height});
        }
        for (const std::int32_t id : {kFormatText, kSettingText}) {
            const Dialog::PanelRect r = controlRect(id);
            moveControl(id, {r.x, r.y, r.width, save.height});
        }
    }
    // The panel's height follows the lower row, so it is set after the rows have their final size.
    setPanelHeight(controlRect(kSettingText).y + 16 + save.height);
}

void OutputPlugin::onSize() {
    const Dialog::PanelRect save = okButtonRect();
    if (save.width <= 0) return;
    // Button widths stay as they are and only the left edge moves. With Save at x 400, width 80,
    // and a button 100 wide, the button starts at 380; a text at x 10 then gets 380 - 10 - 10 =
    // 360, which leaves a gap of 10. The texts come second because they need the button's edge,
    // and a narrow dialog stops them at width 0.
    std::int32_t buttonLeft = save.x;
    for (const std::int32_t id : {kSceneButton, kSettingButton}) {
        const Dialog::PanelRect r = controlRect(id);
        buttonLeft = save.x + save.width - r.width;
        moveControl(id, {buttonLeft, r.y, r.width, r.height});
    }
    for (const std::int32_t id : {kFormatText, kSettingText}) {
        const Dialog::PanelRect r = controlRect(id);
        moveControl(id, {r.x, r.y, std::max(buttonLeft - r.x - 10, 0), r.height});
    }
}

void OutputPlugin::onCommand(std::int32_t id) {
    if (id == kSceneButton) {
        showOutputFormatSetting();
    } else if (id == kSettingButton) {
        showSetting();
        // The text is read again because the dialog may have changed the settings; the scene
        // button needs no such line, as showOutputFormatSetting refreshes its own text.
        setControlText(kSettingText, getSettingText());
    }
}

// Returns true when the dialog was accepted, even if no value differs.
bool OutputPlugin::showOutputFormatSetting() {
    auto* edit = System::Singleton<Edit::EditService>::instance();
    bool changed = false;
    if (edit && edit->currentScene && settingDialogs.scene) {
        // The dialog edits a copy, so cancelling leaves the scene untouched. On acceptance just
        // the four output fields are copied back; other changes in values are dropped.
        Edit::SceneSettings values = Edit::SceneSettings::of(*edit->currentScene);
        if (settingDialogs.scene(translateDialogText(L"シーンの設定"), values, fileDialog)) {
            Edit::Scene& scene = *edit->currentScene;
            scene.outputFile = values.outputFile;
            scene.outputWidth = values.outputWidth;
            scene.outputHeight = values.outputHeight;
            scene.outputAudio = values.outputAudio;
            System::Log::info("Plugin::OutputPlugin::showOutputFormatSetting", "update scnene output setting");
            changed = true;
        }
    }
    setControlText(kFormatText, getOutputFormatText());
    return changed;
}

OutputPlugin::~OutputPlugin() = default;

// Base behaviour for a writer without a settings dialog: pressing its setting button ends in this
// exception.
void OutputPlugin::showSetting() {
    throw System::Exception::fromMessage("Plugin::OutputPlugin::showSetting", "not implement.", nullptr);
}

void OutputPlugin::loadSetting(const std::string&) {}

// Sets the order to the registration index, then ties config to the section before loadSetting
// gets the same name. The section is built from the writer's name, so two writers of one name
// would share their settings.
void OutputPlugin::loadConfig(std::uint32_t registrationIndex) {
    order.defaultValue = static_cast<std::int32_t>(registrationIndex);
    order.set(order.defaultValue);
    sectionName = "Output." + System::wideToUtf8(name);
    config.setName(sectionName);
    binding_.reset();
    binding_.emplace(config, System::Config::document);
    loadSetting(sectionName);
}

std::wstring OutputPlugin::defaultFileName(const std::wstring& field, const std::wstring& projectPath,
                                           const std::wstring& filter) {
    if (field.empty()) return System::FileName::getDirectory(projectPath) + L"\\";
    // Index 0 means that no filter entry matches the name; a matching name is kept as it is.
    if (System::FileName::findFilterIndex(filter, field) != 0) return field;
    const std::vector<std::wstring> extensions = System::FileName::getFilterExtensions(filter);
    if (extensions.empty()) return field;
    std::wstring out = field;
    const std::size_t slash = out.find_last_of(L"\\/");
    const std::size_t dot = out.find_last_of(L'.');
    // A dot counts as the start of an extension only after the last separator. With mp4 as the
    // first extension, "clip.avi" becomes "clip.mp4", while "C:\out.v1\clip" keeps its folder and
    // becomes "C:\out.v1\clip.mp4".
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) out.resize(dot);
    return out + L"." + extensions.front();
}

std::wstring OutputPlugin::getDefaultFileName() const {
    auto* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit || !edit->currentScene) return std::wstring();
    // A project that was never saved has no folder: the bare separator would open the dialog at the file
    // system's root. It opens where the project dialogs would.
    if (edit->currentScene->outputFile.empty() && System::FileName::getDirectory(edit->project.path).empty())
        if (const auto* commands = System::Singleton<Edit::ProjectCommands>::instance())
            return commands->fileDialogFolder();
    return defaultFileName(edit->currentScene->outputFile, edit->project.path, fileFilter);
}

std::wstring OutputPlugin::outputFormatText(const Edit::Scene& scene, std::uint32_t flags) {
    if (!(flags & (kVideo | kAudio))) return std::wstring();
    std::wstring text;
    if (flags & kVideo) {
        wchar_t size[64];
        // An output width or height of 0 stands for the scene's own, each decided separately.
        std::swprintf(size, 64, L"%dx%d", scene.outputWidth ? scene.outputWidth : scene.width,
                      scene.outputHeight ? scene.outputHeight : scene.height);
        text += size;
    }
    if (flags & kCurrentFrameOnly) return text;
    text += L" / ";
    if (flags & kVideo)
        text += System::formatNumber(Edit::FrameRate::toFps(scene.videoRate, scene.videoScale)) + L"fps / ";
    if ((flags & kAudio) && scene.outputAudio) text += System::formatNumber(scene.audioRate / 1000.0) + L"khz / ";
    // Counted in 64 bits and held to what the run exports: a scene ending at the highest frame number holds
    // one frame more than a count can say.
    std::int64_t count = std::int64_t(scene.length) + 1;
    const bool selected = scene.selectFrameStart >= 0 && scene.selectFrameEnd >= 0;
    // The ends are cut to the scene as in OutputFile::takeRange, so the summary agrees with the
    // run: with length 99, a selection of 10 to 200 counts 99 - 10 + 1 = 90 frames. A start after
    // the end can make the count negative, hence the sign handling below.
    if (selected)
        count = std::int64_t(std::min(scene.selectFrameEnd, scene.length)) -
                std::min(scene.selectFrameStart, scene.length) + 1;
    count = std::min<std::int64_t>(count, INT32_MAX);
    // The duration count × scale / rate, its parts taken in whole numbers: in floating point 69 frames at
    // 30 fps come to 2.2999... seconds and would show a hundredth too few. count × scale stays within 2^62,
    // so whole seconds and the remainder's hundredths are exact in 64 bits.
    const std::int64_t span = count * scene.videoScale;
    const std::int64_t rate = scene.videoRate;
    const bool negative = rate != 0 && span != 0 && ((span < 0) != (rate < 0));
    const std::uint64_t magnitude = span < 0 ? std::uint64_t(-span) : std::uint64_t(span);
    const std::uint64_t divisor = rate < 0 ? std::uint64_t(-rate) : std::uint64_t(rate);
    const std::uint64_t wholeSeconds = divisor ? magnitude / divisor : 0;
    // Only the remainder is multiplied by 100, since the whole span times 100 could overflow. 100
    // frames at rate 30000 and scale 1001 give a span of 100100: 3 seconds, remainder 10100, 33
    // hundredths, shown as 00:03.33. Hundredths are cut off, not rounded, and a rate of 0 shows
    // 00:00.00.
    const std::uint64_t hundredths = divisor ? magnitude % divisor * 100 / divisor : 0;
    wchar_t duration[64];
    // Minutes are not carried into hours: 3661 seconds show as 61:01.00.
    std::swprintf(duration, 64, L"%ls%02llu:%02llu.%02llu", negative ? L"-" : L"",
                  static_cast<unsigned long long>(wholeSeconds / 60),
                  static_cast<unsigned long long>(wholeSeconds % 60), static_cast<unsigned long long>(hundredths));
    text += duration;
    if (selected) text += std::wstring(L"(") + translateDialogText(L"選択範囲") + L")";
    return text;
}

std::wstring OutputPlugin::getOutputFormatText() const {
    auto* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit || !edit->currentScene) return std::wstring();
    return outputFormatText(*edit->currentScene, flags);
}

// Returns false when no dialog hook is set, the same answer as a hook that reports false.
bool OutputPlugin::askPath(std::wstring& path, bool useDefaultExtension, bool overwritePrompt) {
    return saveDialog && saveDialog(path, fileFilter, name.c_str(), this, useDefaultExtension, overwritePrompt);
}

}  // namespace Plugin
