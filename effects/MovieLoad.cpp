#include "effects/MovieLoad.h"

#include <algorithm>

#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/SettingBlockHooks.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/YUVformat.h"
#include "render/RenderSection.h"
#include "system/Singleton.h"
#include "window/model/PopupMenu.h"

namespace Effect {

MovieLoad::MovieLoad() {
    declare(kInput, kVideoAudio, kVideoAudio, L"", false);
    track.notifyOnChange = 1;
    trackItem = &track;
    initialize(kMediaVideo, position, speed, &file, &loop);
}

void MovieLoad::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    out.reset();
    if (!cacheService) return;
    const SourceFacts facts = sourceFacts(section.scene);
    if (!facts.playable) return;
    const double seconds = getVideoTime(facts, section);
    const std::shared_ptr<Media::ImageBuffer> frame =
        cacheService->image.getMovieFrame(file.path(), chosenTrack(), seconds);
    if (!frame) return;
    Media::ConvertOptions options;
    options.colorSetting = static_cast<std::uint32_t>(std::max(yuv.format, 0));
    options.fullRange = static_cast<std::uint32_t>(std::max(yuv.extra, 0));
    out = Cache::VramCache::makeResourceBuffer(*frame, options);
}

void MovieLoad::preInputVideo(Render::RenderSection& section) {
    if (!cacheService) return;
    const SourceFacts facts = sourceFacts(section.scene);
    if (!facts.playable) return;
    cacheService->image.requestMovieFrame(file.path(), chosenTrack(), getVideoTime(facts, section));
}

void MovieLoad::inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section) {
    readFileAudio(cacheService, out, section);
}

void MovieLoad::preInputAudio(Render::RenderSection& section) { requestFileAudio(cacheService, section); }

std::wstring MovieLoad::getDisplayName() const { return fileNameOf(file.path(), EffectBase::getDisplayName()); }

std::uint32_t MovieLoad::getTrackInfo(std::int32_t kind) const {
    if (kind != 0 && kind != 1) return 0;
    if (file.path().empty()) return 0;
    // 音声付き is saved with the project; a file that has gone missing or no longer opens plays no sound,
    // so the timeline and the audio separation must not take the object for one that carries it.
    const SourceFacts facts = sourceFacts(nullptr);
    if (!facts.playable) return 0;
    return kind == 0 ? static_cast<std::uint32_t>(std::max(withAudio.value, 0)) : facts.audioTracks;
}

std::uint32_t MovieLoad::getSourceSize() const {
    const SourceFacts facts = sourceFacts(nullptr);
    if (!facts.playable || !facts.hasVideo) return 0;
    return facts.videoHeight * 65536u + facts.videoWidth;
}

void MovieLoad::updateWithAudio() {
    // The facts as they stand, without a refresh: only facts read at this generation count.
    SourceFacts facts;
    bool current = false;
    {
        std::lock_guard guard(infoLock);
        current = infoStamp == informationGeneration();
        facts = facts_;
    }
    withAudio.value = current && facts.hasAudio ? 1 : 0;
}

bool MovieLoad::itemCommand(ItemCommandRequest& request) {
    if (onTrackCommand(request)) return true;
    if (request.kind == ItemCommandRequest::AudioTrack) {
        updateSourceInfo(nullptr);
        track.value = static_cast<std::int32_t>(request.track);
        return true;
    }
    if (request.kind == ItemCommandRequest::ItemChanged && request.item == &file) {
        // The timeline shows whether the object carries sound, and the rows follow the file's tracks.
        if (Edit::EditSection* section = request.section) {
            section->refreshLanes = 1;
            section->rebuildSetting = 1;
            section->refreshSettingValues = 1;
            section->notifyObjectUpdated = 1;
        }
        const bool handled = onFileChanged(request);
        updateWithAudio();
        return handled;
    }
    if (request.kind == ItemCommandRequest::FileDropped) {
        const bool handled = onFileDropped(request);
        // Fitting reads the new file's facts only for an object of one section: the others read them here,
        // or the sound of the file dropped onto them would go unnoticed.
        updateSourceInfo(nullptr);
        updateWithAudio();
        return handled;
    }
    return routeMediaCommand(request);
}

namespace {

// The object drawn from a video input: its first effect an input of video, or of video and sound with an
// output of video or of both after it.
bool drawsVideoInput(const Edit::Object& object) {
    if (object.effects.empty() || !object.effects.front()) return false;
    const EffectBase& first = *object.effects.front();
    if (first.kind != EffectBase::kInput) return false;
    if (first.media == EffectBase::kVideo) return true;
    if (first.media != EffectBase::kVideoAudio || object.effects.size() < 2 || !object.effects[1]) return false;
    const EffectBase& second = *object.effects[1];
    return second.media == EffectBase::kVideo || second.media == EffectBase::kVideoAudio;
}

}  // namespace

bool MovieLoad::offersYuvSettings() const {
    const SourceFacts facts = sourceFacts(nullptr);
    if (!facts.playable || !facts.hasVideo || !(facts.isYUY2 || facts.isYC48)) return false;
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit || !edit->currentScene) return false;
    const std::shared_ptr<Edit::Object> focus = edit->currentScene->getFocusObject();
    return focus && drawsVideoInput(*focus);
}

void MovieLoad::buildYuvMenu(Window::BaseMenu& menu) {
    const SourceFacts facts = sourceFacts(nullptr);
    // A popup menu lives only while its handler shows it on the main thread, where the effect stays.
    const auto choose = [this](bool range, std::int32_t value) {
        return [this, range, value] { changeYuv(range, value); };
    };

    Window::BaseMenu spaces(menu, L"YUV色空間");
    const auto addSpace = [&](const std::wstring& name, std::int32_t value) {
        const Window::BaseMenu::Item item = spaces.setRadioCheck(spaces.insertItem(name, choose(false, value)));
        Window::BaseMenu::checkItem(item, yuv.format == value);
    };
    addSpace(L"自動", 0);
    const Media::YUVformat::Table& table = Media::YUVformat::yuvToRgbTable();
    for (std::size_t i = 0; i < table.size(); ++i) addSpace(table[i].name, static_cast<std::int32_t>(i + 1));

    Window::BaseMenu ranges(menu, L"YUVレンジ");
    if (facts.isYC48) {
        // YC48 carries its own range: nothing to choose.
        menu.enableItemAt(menu.findItemPosition(ranges), false);
        return;
    }
    for (const auto& [name, value] : {std::pair{L"Limited", 0}, std::pair{L"Full", 1}}) {
        const Window::BaseMenu::Item item = ranges.setRadioCheck(ranges.insertItem(name, choose(true, value)));
        Window::BaseMenu::checkItem(item, yuv.extra == value);
    }
}

void MovieLoad::setupItemControls(Component::EffectSetting& block) {
    SettingBlockHooks::information(block, file);
    if (offersYuvSettings() && SettingBlockHooks::addFileButton)
        SettingBlockHooks::addFileButton(block, file, L"YUVの設定", [this] { showYuvMenu(); });
}

void MovieLoad::showYuvMenu() {
    Window::PopupMenu menu;
    buildYuvMenu(menu);
    menu.show();
}

bool MovieLoad::changeYuv(bool range, std::int32_t value) {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit || !edit->currentScene) return false;
    const std::shared_ptr<Edit::Object> focus = edit->currentScene->getFocusObject();
    if (!focus) return false;
    const auto mine = std::find_if(focus->effects.begin(), focus->effects.end(),
                                   [this](const std::shared_ptr<EffectBase>& e) { return e.get() == this; });
    if (mine == focus->effects.end()) return false;
    const std::shared_ptr<EffectBase> effect = *mine;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    if (section.getUndoService()) section.openUndoGroup().pushEffectUpdate(effect);
    if (range) {
        yuv.extra = value;
    } else {
        yuv.format = value;
        yuv.unlistedName.clear();
    }
    section.refreshSettingValues = 1;
    section.notifyObjectUpdated = 1;
    section.targetObject = focus;
    section.close();
    return true;
}

}  // namespace Effect
