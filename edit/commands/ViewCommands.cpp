#include "edit/commands/ViewCommands.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <string_view>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/ViewOptions.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/EditDialogs.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/SceneCommands.h"
#include "edit/file/IniValueCheck.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/MediaRefusal.h"
#include "system/Singleton.h"

namespace Edit {

namespace {

constexpr std::wstring_view kVideoFileInput = L"動画ファイル";
constexpr std::wstring_view kTextInput = L"テキスト";

std::wstring inputEffectName(const std::wstring& path) {
    const Effect::EffectService* effects = Effect::EffectService::instance();
    return effects ? effects->getInputEffectName(path) : std::wstring();
}

// SVG figures are drawn at any size and carry no media information of their own.
bool isSvgFile(const std::wstring& path) { return System::FileName::getExtension(path) == L"svg"; }

bool readMediaFile(const std::wstring& path, MediaInformation& info) {
    const auto& lookup = ViewCommandHooks::instance().getMediaFile;
    return lookup && lookup(path, info);
}

// A reader may report sizes and rates that no scene can have (an empty stream, a broken header); only
// usable values are taken, sizes brought into the range the scene dialog accepts, so that a scene never
// gets a zero scale or size, nor a frame or sampling rate that its own file could not give back.
void takeVideo(const MediaInformation& info, std::int32_t& width, std::int32_t& height, std::int32_t& rate,
               std::int32_t& scale) {
    if (!info.hasVideo()) return;
    if (info.videoWidth > 0 && info.videoHeight > 0) {
        width = std::clamp(info.videoWidth, SceneSettings::kMinSize, SceneSettings::kMaxSize);
        height = std::clamp(info.videoHeight, SceneSettings::kMinSize, SceneSettings::kMaxSize);
    }
    if (info.videoRate < 1 || info.videoScale < 1) return;
    const double fps = static_cast<double>(info.videoRate) / static_cast<double>(info.videoScale);
    if (fps < IniValueCheck::kMinFrameRate || fps > IniValueCheck::kMaxFrameRate) return;
    rate = info.videoRate;
    scale = info.videoScale;
}

void takeAudio(const MediaInformation& info, std::int32_t& audioRate) {
    if (info.hasAudio() && info.audioRate >= 1 && info.audioRate <= IniValueCheck::kMaxAudioRate)
        audioRate = info.audioRate;
}

// updateSceneSetting; true when the scene took the file's values.
bool fitSceneToVideo(EditService& edit, const std::wstring& path) {
    if (!edit.currentScene || inputEffectName(path) != kVideoFileInput) return false;
    MediaInformation info;
    if (!readMediaFile(path, info)) return false;

    const Scene& current = *edit.currentScene;
    std::int32_t width = current.width, height = current.height;
    std::int32_t rate = current.videoRate, scale = current.videoScale;
    std::int32_t audioRate = current.audioRate;
    takeVideo(info, width, height, rate, scale);
    takeAudio(info, audioRate);

    // The change cannot be undone: the scene settings have no undo record.
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.notifySceneChanged = 1;
    section.sceneId = edit.project.displaySceneId;
    Scene& scene = *section.scene;
    const SceneSettings before = SceneSettings::of(scene);
    scene.videoRate = rate;
    scene.videoScale = scale;
    scene.width = width;
    scene.height = height;
    scene.audioRate = audioRate;
    // No undo step marks the project either: without this, a close before anything else is committed
    // (the dropped object refused, or undone) would not ask to save, and the fitted settings would be lost.
    if (!(SceneSettings::of(scene) == before) && edit.undoService) edit.undoService->setModified(true);
    System::Log::info("Edit::EditService::updateSceneSetting", L"update scnene setting");
    return true;
}

void setViewOption(const char* place, const wchar_t* format, std::atomic<std::uint8_t>& option, bool enable) {
    System::Log::info(place, format, enable ? 1 : 0);
    EditService& edit = editService();
    edit.beginEdit();
    UpdateSection section = edit.beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    option.store(enable ? 1 : 0);
}

}  // namespace

// ---- Cursor moves --------------------------------------------------------------------------------------

void ViewCommands::moveToTime() {
    EditService& edit = editService();
    const std::shared_ptr<Scene> scene = edit.currentScene;
    if (!scene) return;
    FrameLengthRequest request;
    request.title = L"指定時間に移動";
    request.frames = scene->getCursorFrame();
    request.videoRate = scene->videoRate;
    request.videoScale = scene->videoScale;
    if (!CommandDialogs::instance().askFrameLength(request)) return;
    edit.setCurrentFrame(request.frames);
}

// With points p1, p2 inside s..e:   s----p1----p2----e
//   cursor before s        -> s
//   cursor in [s, p1)      -> p1      (the first point after the cursor)
//   cursor in [p2, e]      -> e       (the last section; nothing when the cursor is on e)
//   cursor after e         -> e
void ViewCommands::moveToNextSection() {
    EditService& edit = editService();
    const std::shared_ptr<Scene> scene = edit.currentScene;
    if (!scene) return;
    const std::shared_ptr<Object> focus = scene->getFocusObject();
    if (!focus) return;
    const std::int32_t cursor = scene->getCursorFrame();
    std::int32_t target;
    if (cursor < focus->start) {
        target = focus->start;
    } else {
        const std::int32_t n = focus->findSection(cursor);
        if (n >= focus->getSectionPointCount()) {
            if (cursor == focus->end) return;
            target = focus->end;
        } else {
            target = focus->getPointFrame(n + 1);
        }
    }
    edit.setCurrentFrame(target);
}

// With points p1, p2 inside s..e:   s----p1----p2----e
//   cursor after e         -> e
//   cursor in (p1, p2)     -> p1      (the nearer point on the left)
//   cursor on p2           -> p1      (the point before it)
//   cursor on p1, or (s, p1) -> s
//   cursor before s        -> s       (nothing when the cursor is on s)
void ViewCommands::moveToPreviousSection() {
    EditService& edit = editService();
    const std::shared_ptr<Scene> scene = edit.currentScene;
    if (!scene) return;
    const std::shared_ptr<Object> focus = scene->getFocusObject();
    if (!focus) return;
    const std::int32_t cursor = scene->getCursorFrame();
    std::int32_t target;
    if (cursor > focus->end) {
        target = focus->end;
    } else {
        const std::int32_t n = focus->findSection(cursor);
        const std::int32_t point = focus->getPointFrame(n);
        if (point < cursor) {
            target = point;
        } else {
            target = n <= 1 ? focus->start : focus->getPointFrame(n - 1);
            if (target == cursor) return;
        }
    }
    edit.setCurrentFrame(target);
}

// ---- View aids -----------------------------------------------------------------------------------------

void ViewCommands::setGridXY(bool enable) {
    setViewOption("Edit::EditCommand::setGridXY", L"set xy grid enable=%d", ViewOptions::instance().gridXY, enable);
}

void ViewCommands::setCameraGrid(bool enable) {
    setViewOption("Edit::EditCommand::setCameraGrid", L"set camera grid enable=%d", ViewOptions::instance().cameraGrid,
                  enable);
}

void ViewCommands::setCameraFreeView(bool enable) {
    setViewOption("Edit::EditCommand::setCameraFreeView", L"set camera free view enable=%d",
                  ViewOptions::instance().cameraFreeView, enable);
}

void ViewCommands::setVisibleClippingObjectView(bool enable) {
    setViewOption("Edit::EditCommand::setVisibleClippingObjectView", L"set visible clipping object enable=%d",
                  ViewOptions::instance().visibleClippingObject, enable);
}

// ---- Object text ---------------------------------------------------------------------------------------

TextTarget ViewCommands::findTextTarget(const std::shared_ptr<Object>& object) {
    if (!object || object->effects.empty()) return {};
    const std::shared_ptr<Effect::EffectBase>& effect = object->effects.front();
    if (!effect || effect->kind != Effect::EffectBase::kInput || kTextInput != effect->name) return {};
    for (Effect::EffectItem* item : effect->items)
        if (auto* text = dynamic_cast<Effect::EffectItemText*>(item)) return {object, effect, text};
    return {};
}

void ViewCommands::editObjectText() {
    EditService& edit = editService();
    if (!edit.currentScene) return;
    const std::vector<std::shared_ptr<Object>> targets = getTargetObjects(*edit.currentScene);
    if (targets.size() != 1) return;
    edit.clearSelection(true);
    const TextTarget target = findTextTarget(targets.front());
    if (!target) return;
    edit.setFocusObject(target.object);
    if (const auto& begin = ViewCommandHooks::instance().beginTextEdit) begin(target);
}

// ---- File drops ----------------------------------------------------------------------------------------

bool ViewCommands::adjustSceneByDropFiles(const std::vector<std::wstring>& paths) {
    EditService& edit = editService();
    if (!edit.options().adjustSceneByDropFile || paths.size() != 1 || !edit.currentScene ||
        !SceneCommands::isEmptyScene(*edit.currentScene))
        return false;
    return fitSceneToVideo(edit, paths.front());
}

bool EditService::createSceneFromMediaFile(const std::wstring& path, std::int32_t referenceId) {
    if (!currentScene) return false;
    const std::wstring effectName = inputEffectName(path);
    if (effectName.empty()) {
        CommandDialogs::instance().postError(System::unsupportedFileText(path, false));
        return false;
    }

    // A file without video still gets a scene: the smallest one the scene dialog accepts.
    SceneSettings values;
    values.width = 32;
    values.height = 32;
    values.videoRate = 1;
    values.videoScale = 1;
    values.audioRate = currentScene->audioRate;
    values.background = {0.0f, 0.0f, 0.0f, 0.0f};
    if (isSvgFile(path)) {
        values.width = 256;
        values.height = 256;
    } else {
        MediaInformation info;
        if (!readMediaFile(path, info)) {
            // Its kind is one the program reads: an empty or cut file says so.
            CommandDialogs::instance().postError(System::unsupportedFileText(path, true));
            return false;
        }
        takeVideo(info, values.width, values.height, values.videoRate, values.videoScale);
        takeAudio(info, values.audioRate);
    }
    values.name = System::FileName::getStem(System::FileName::expanded(path));

    ProjectCommands* commands = System::Singleton<ProjectCommands>::instance();
    if (!commands) {
        System::Log::error("Edit::EditService::createSceneFromMediaFile", "scene commands not created.");
        return false;
    }
    // What the new scene changes, to be given back when its file is refused.
    const std::uint32_t previousId = project.displaySceneId;
    const std::deque<std::uint32_t> history = project.displayHistory;
    const std::int32_t historyPos = project.displayHistoryPos;
    const bool wasModified = undoService && undoService->modified;
    if (!commands->scenes.createScene(std::move(values), referenceId)) return false;
    const std::uint32_t createdId = project.displaySceneId;
    // A scene made only to hold the file goes again when the file does not become its object: the scene
    // list, the current scene and the modified flag are as before the drop.
    const auto removeCreatedScene = [&](const wchar_t* why) {
        UpdateSection section = beginUpdateSection();
        section.notifySceneChanged = 1;
        section.sceneId = previousId;
        switchScene(previousId, false);
        project.displayHistory = history;
        project.displayHistoryPos = historyPos;
        project.removeScene(createdId);
        if (undoService && !wasModified) undoService->setModified(false);
        System::Log::info("Edit::EditService::createSceneFromMediaFile", L"remove %s scene (%d)", std::wstring(why),
                          static_cast<int>(createdId));
    };
    try {
        if (ObjectCommands::createObject(effectName, 0, 0, ObjectCommands::dropRequest(&path))) return true;
    } catch (...) {
        // The file could not be loaded (unreadable, a reader that failed, no memory): the failure goes on
        // to whoever shows the command's errors, with no empty scene left behind.
        try {
            removeCreatedScene(L"failed");
        } catch (const std::exception& error) {
            System::Log::error("Edit::EditService::createSceneFromMediaFile", "%s", error.what());
        }
        throw;
    }
    // The input refused the file and said why.
    removeCreatedScene(L"refused");
    return false;
}

void EditService::updateSceneSetting(const std::wstring& path) { fitSceneToVideo(*this, path); }

// ---- Refresh -------------------------------------------------------------------------------------------

void EditService::refreshAll() {
    beginEdit();
    UpdateSection section = beginUpdateSection();
    setEffectListFlags(section);

    const ViewCommandHooks& hooks = ViewCommandHooks::instance();
    if (hooks.clearCaches) hooks.clearCaches();
    if (hooks.clearFileCache) hooks.clearFileCache();
    if (hooks.advanceMediaInfoGeneration) hooks.advanceMediaInfoGeneration();
    if (hooks.registerScriptFiles) hooks.registerScriptFiles();
    if (hooks.callClearCacheHandlers) hooks.callClearCacheHandlers(section);
}

}  // namespace Edit
