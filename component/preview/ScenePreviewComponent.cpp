/*
 * Runs a window that shows a chosen scene, as a still frame or in playback. Cursor moves, object
 * and scene changes, scrubbing and the wheel lead to requestRenderFrame, which stores the frame in
 * the scene and asks the render service for picture and sound. The render callbacks keep the
 * results and post an event, on which the listeners update the pane and the level meter. While the
 * scene playback runs, these requests are dropped and the player supplies the picture instead.
 * scene_ can be null, and linked_ matches the scenes as updateScene last saw them.
 */
#include "component/preview/ScenePreviewComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "component/preview/PreviewEditRules.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/AudioBuffer.h"
#include "media/RenderBuffer.h"
#include "platform/ui/Input.h"
#include "system/EventCommandType.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/WindowMouseService.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Component {

// Maps the edited scene's cursor to a frame of the preview scene. Each effect that refers to the
// edited scene can offer one candidate, and the one nearest to the preview's present frame wins;
// on a tie the first found stays, because the comparison is strict. Returns −1 when nothing
// matches.
std::int32_t findLinkSceneFrame(const std::vector<std::shared_ptr<Edit::Object>>& linked, const Edit::Scene& preview,
                                const Edit::Scene& edited) {
    std::int32_t best = -1;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    const std::int32_t current = preview.previewFrame;
    for (const std::shared_ptr<Edit::Object>& object : linked) {
        if (!object || object->layer < 0 || preview.getLayerLane(object->layer).layer->hide) continue;
        if (preview.videoScale == 0) continue;
        // The inclusive frame range in seconds: frames 0 to 299 at rate 30 and scale 1 give 10.0.
        // A scale of 0 was skipped above because the conversion back to frames divides by it.
        const double length = double(object->end - object->start + 1) * preview.videoScale / preview.videoRate;
        for (const auto& effect : object->effects) {
            if (!effect) continue;
            // A disabled filter is merely passed over, while any other disabled effect ends the
            // search in this object, including the effects after it.
            if (effect->disable) {
                if (effect->kind == Effect::EffectBase::kFilter) continue;
                break;
            }
            if (!effect->isReferenceScene(edited)) continue;
            // t goes in holding the object's length and, after a true return, is read as a time in
            // seconds from the object's start.
            double t = length;
            if (!effect->getReferenceSceneTime(edited, edited.getCursorFrame(), t)) continue;
            // Checked against the object's length before it becomes a whole number: a time that is no
            // number or far past any frame has no offset in the object.
            const double frames = double(preview.videoRate) * t / preview.videoScale + 0.000000001;
            // Values between −1 and 0 pass and truncate to offset 0. For an object on frames 100
            // to 199, 42.3 gives offset 42 and candidate 142, while 100.0 is already past the end.
            if (!(frames > -1.0 && frames < double(object->end - object->start) + 1)) continue;
            const auto offset = static_cast<std::int64_t>(frames);
            if (offset > object->end - object->start) continue;
            const std::int32_t candidate = object->start + static_cast<std::int32_t>(offset);
            const std::int64_t distance = std::llabs(std::int64_t{candidate} - current);
            if (distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// A function-local static, so the flag can be read without a window. It says hidden (1) until the
// constructor stores the real state, and the destructor sets it back to 1.
std::atomic<std::int32_t>& ScenePreviewComponent::hiddenFlag() {
    static std::atomic<std::int32_t> flag{1};
    return flag;
}

ScenePreviewComponent::ScenePreviewComponent()
    : WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::hiddenCenter, Window::kCanFloat),
      playerControlHeight(Setting::PlayerControlHeight),
      levelMeterWidth(Setting::LevelMeterWidth),
      titleHeight(Setting::ListItemHeight),
      clientArea{rect[0], rect[1], rect[2], rect[3]},
      controls(this, &clientArea, &clientArea),
      title(&controls, titleHeight, kTitle, bitmapSet ? &bitmapSet->IconFilm : nullptr, true),
      preview(displayZoom, &controls, 0, titleHeight, -levelMeterWidth, -playerControlHeight),
      levelMeter(&controls, -levelMeterWidth, titleHeight, 0, -playerControlHeight),
      navigator(*this, preview, &controls, 0, -playerControlHeight, 0, playerControlHeight) {
    acceptContextMenu = true;
    acceptWheel = true;
    acceptRightButton = true;
    hiddenFlag().store(isHidden() ? 1 : 0, std::memory_order_release);
    title.addCloseButton(this);
    title.titleClick = [this](WindowTitleControl&) { showSceneMenu(); };
    // The window takes the pane's mouse input: a press scrubs or plays, a right press pans.
    if (Window::WindowMouseService* mouse = Window::WindowMouseService::instance()) {
        mouse->detach(&preview);
        mouse->detach(&preview.video);
    }
    registerListeners();
    // This picks the scene without requesting a frame; the first request comes later, from an
    // event, from setVisible or from the mouse.
    if (Edit::EditService* edit = editService()) setScene(edit->project.previewSceneId);
    if (scene_) title.setLiteralTitle(scene_->name);
    // A language switch retitles the bar (the scene's name stays), gives the player bar's tips the new
    // language and lays the panel out again.
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->addRebuildStep(this, [this] {
            if (scene_) title.setLiteralTitle(scene_->name);
            navigator.translateTexts();
            procMove();
        });
    procMove();
}

ScenePreviewComponent::~ScenePreviewComponent() {
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->removeRebuildSteps(this);
    hiddenFlag().store(1, std::memory_order_release);
    // Pending render requests hold callbacks that capture this, so both queues are cancelled and
    // then flushed before the members are destroyed.
    if (Render::RenderService* render = renderService) {
        render->video().walkThread().cancel(Render::kTaskScenePreview);
        render->audio().walkThread().cancel(Render::kTaskScenePreview);
        render->video().flush();
        render->audio().flush();
    }
}

// The playing state is read from the current edited scene, not from scene_, and playMode tells
// this window's playback apart from other kinds.
bool ScenePreviewComponent::scenePlaying() const {
    const Edit::EditService* edit = editService();
    const Edit::Scene* current = edit ? edit->getCurrentScene().get() : nullptr;
    return current && current->playing.load() != 0 && current->playMode == Render::kTaskPlayerScene;
}

void ScenePreviewComponent::registerListeners() {
    Event::EventService* events = eventService();
    if (!events) return;
    events->addListener(events->changeFrameHandlers, this, [this](int frame) { followCursor(frame); });
    events->addListener(events->updateObjectHandlers, this, [this](std::shared_ptr<Edit::Object>&) {
        if (scene_) requestRenderFrame(scene_->previewFrame);
    });
    events->addListener(events->changeSceneHandlers, this, [this](int) { updateScene(); });
    // Two sources share this event. A finished still is already in previewImage; during playback
    // the picture, the navigator position and the levels are taken from the player, and a player
    // event is ignored unless scenePlaying holds.
    events->addListener(events->renderVideoHandlers, this, [this](int kind, int) {
        if (isHiddenPanel()) return;
        if (kind == Render::kTaskScenePreview) {
            preview.setPlayerImage(previewImage);
            return;
        }
        if (kind != Render::kTaskPlayerScene || !scenePlaying()) return;
        Render::MoviePlayer* p = moviePlayer;
        if (!p) return;
        if (const Media::PreviewImage* shown = p->presentedImage()) preview.setPlayerImage(*shown);
        navigator.update();
        if (levelMeter.visible) {
            levelMeter.setLevels(p->getLevelMeter());
            levelMeter.procPaint();
        }
    });
    events->addListener(events->renderAudioHandlers, this, [this](int kind, int) {
        const Render::MoviePlayer* p = moviePlayer;
        // With levelMeterOnlyPlayback on, the meter belongs to playback, so the levels of a still
        // frame are not shown. requestRenderFrame tests the same setting and does not ask for the
        // sound at all.
        if (isHiddenPanel() || kind != Render::kTaskScenePreview || (p && p->levelMeterOnlyPlayback > 0) ||
            !levelMeter.visible)
            return;
        levelMeter.setLevels(levelData.snapshot());
        levelMeter.procPaint();
    });
    events->addListener(events->changePlayStateHandlers, this, [this](int mode, bool playing) {
        // Without the reset the meter would keep showing the last levels played.
        if (mode == Render::kTaskPlayerScene && !playing) levelMeter.reset();
    });
}

// Makes a scene the previewed one and records its id in the project. An id that is unknown or has
// no scene falls back to scene 0, and 0 is then what gets stored; if that is missing too, scene_
// becomes null. Nothing is drawn or rendered here, so callers that need a new picture follow with
// updateScene.
void ScenePreviewComponent::setScene(std::uint32_t id) {
    Edit::EditService* edit = editService();
    if (!edit) return;
    const auto found = edit->project.scenes.find(id);
    std::shared_ptr<Edit::Scene> next;
    if (found != edit->project.scenes.end() && found->second) {
        if (found->second == scene_) return;
        next = found->second;
    } else {
        id = 0;
        const auto root = edit->project.scenes.find(0);
        next = root != edit->project.scenes.end() ? root->second : nullptr;
    }
    // The playback of the scene shown so far ends on that scene first: stopped after the switch, it would
    // leave the frame it reached on the newly chosen scene.
    if (next != scene_ && scenePlaying())
        if (Render::MoviePlayer* p = moviePlayer) p->stop(false);
    edit->project.previewSceneId = id;
    scene_ = std::move(next);
}

void ScenePreviewComponent::requestRenderFrame(std::int32_t frame) {
    if (isHiddenPanel() || scenePlaying() || !scene_ || !renderService) return;
    // The scene's length itself is an allowed frame: with length 300, a request for 512 becomes
    // 300. The inner max keeps the clamp's bounds in order for a negative length.
    frame = std::clamp(frame, 0, std::max(scene_->length, 0));
    scene_->previewFrame = frame;
    navigator.update();
    const std::uint32_t id = scene_->id;
    renderService->video().requestRenderingFrame(
        Render::kTaskScenePreview, id, frame,
        [this](std::int32_t f, Media::RenderBuffer& buffer, Anchor::AnchorList&) { onSceneVideoRendered(f, buffer); });
    const Render::MoviePlayer* p = moviePlayer;
    if (p && p->levelMeterOnlyPlayback > 0) return;
    renderService->audio().requestRenderingAudio(
        Render::kTaskScenePreview, id, frame,
        [this](std::int32_t f, Media::AudioBuffer& block) { onSceneAudioRendered(f, block); });
}

void ScenePreviewComponent::onSceneVideoRendered(std::int32_t frame, Media::RenderBuffer& buffer) {
    // The copy has to be complete before the event is posted, since the listener shows
    // previewImage and not this buffer.
    previewImage.copyFromRenderBuffer(buffer);
    Event::postEventCommand(Event::EventCommandType::RenderVideoScene, frame);
}

void ScenePreviewComponent::onSceneAudioRendered(std::int32_t frame, Media::AudioBuffer& buffer) {
    // The block is reduced to peak and RMS per channel here, so the listener needs just a snapshot
    // of four levels and not the samples.
    const BlockLevels levels = measureBlockLevels(buffer);
    levelData.set(levels.leftPeak, levels.leftRms, levels.rightPeak, levels.rightRms);
    Event::postEventCommand(Event::EventCommandType::RenderAudioScene, frame);
}

// Brings the title, the picture and the link list in line with the project's preview scene.
// Playback is stopped first because requestRenderFrame ignores requests while the scene plays. The
// list is cleared before the link setting is tested, so switching the link off leaves no old
// entries after the next update.
void ScenePreviewComponent::updateScene() {
    Edit::EditService* edit = editService();
    if (isHiddenPanel() || !edit) return;
    if (scenePlaying())
        if (Render::MoviePlayer* p = moviePlayer) p->stop(false);
    setScene(edit->project.previewSceneId);
    if (!scene_) return;
    title.setLiteralTitle(scene_->name);
    title.procPaint();
    requestRenderFrame(scene_->previewFrame);
    linked_.clear();
    const Edit::Scene* edited = edit->getCurrentScene().get();
    // On as the menu shows it: a hand-edited negative value reads as off there, so it links nothing either.
    if (linkSceneFrame <= 0 || !edited) return;
    // An object with several effects referring to the edited scene is entered once for each. The
    // repeats only offer the same candidates again, so the nearest frame stays the same.
    for (std::int32_t layer = 0; layer < scene_->getLaneCount(); ++layer)
        for (const std::shared_ptr<Edit::Object>& object : scene_->getLayerLane(layer).objects)
            for (const auto& effect : object->effects)
                if (effect && effect->isReferenceScene(*edited)) linked_.push_back(object);
}

std::int32_t ScenePreviewComponent::findLinkSceneFrame() const {
    const Edit::EditService* edit = editService();
    if (!scene_ || !edit || !edit->getCurrentScene()) return -1;
    return Component::findLinkSceneFrame(linked_, *scene_, *edit->getCurrentScene());
}

// The direct link comes first: when the displayed scene is the previewed one, the cursor's frame
// is used as it is. Otherwise the frame is looked up through the linked objects, and with −1 the
// preview stays where it is.
void ScenePreviewComponent::followCursor(std::int32_t frame) {
    const Edit::EditService* edit = editService();
    if (isHiddenPanel() || !scene_ || !edit) return;
    if (linkCursorFrame > 0 && scene_->id == edit->project.displaySceneId) {
        requestRenderFrame(frame);
        return;
    }
    if (linkSceneFrame <= 0) return;
    const std::int32_t g = findLinkSceneFrame();
    if (g != -1) requestRenderFrame(g);
}

void ScenePreviewComponent::togglePlay() {
    Render::MoviePlayer* p = moviePlayer;
    if (!p || isHiddenPanel()) return;
    // Whichever scene plays, the click pauses it where it has got to; only a still player starts this one.
    if (p->isPlaying())
        p->stop(false);
    else
        p->play(Render::kTaskPlayerScene, false);
}

void ScenePreviewComponent::showSceneMenu() {
    Edit::EditService* edit = editService();
    if (!edit) return;
    Window::PopupMenu menu;
    for (const std::shared_ptr<Edit::Scene>& entry : edit->project.getSceneList()) {
        const std::uint32_t id = entry->id;
        // The scene's name as the user gave it: the menu table translates the program's own labels only.
        const Window::BaseMenu::Item item = menu.setRadioCheck(menu.insertLiteralItem(entry->name, [this, id] {
            // The order matters: setScene stores the id in the project, and updateScene reads it
            // from there. The action holds the id rather than the scene, so the scene is looked up
            // again at the click.
            setScene(id);
            updateScene();
        }));
        Window::BaseMenu::checkItem(item, entry == scene_);
    }
    menu.show();
}

void ScenePreviewComponent::setVisibleLevelMeterScene(bool enable) {
    System::Log::info("Component::ScenePreviewComponent::setVisibleLevelMeterScene",
                      "set visible level meter enable=%d", enable ? 1 : 0);
    if (Render::MoviePlayer* p = moviePlayer) p->visibleLevelMeterScene = enable ? 1 : 0;
    // The layout reads the flag just stored in the player, so it has to run before the repaint.
    procMove();
    procPaint();
}

// Positions are relative to the client area: a negative value counts back from the right or bottom
// edge, and a size of 0 reaches that edge. A hidden meter thus gives its width to the picture.
// Without a player the meter is shown.
void ScenePreviewComponent::procMove() {
    clientArea = {rect[0], rect[1], rect[2], rect[3]};
    const Render::MoviePlayer* p = moviePlayer;
    const bool meter = !p || p->visibleLevelMeterScene > 0;
    const std::int32_t L = levelMeterWidth, P = playerControlHeight, T = titleHeight;
    preview.y = T;
    preview.w = meter ? -L : 0;
    preview.h = -P;
    levelMeter.x = -L;
    levelMeter.y = T;
    levelMeter.w = 0;
    levelMeter.h = -P;
    levelMeter.visible = meter;
    controls.procMove();
    // A style size of 0 leaves the control no room. Laid out by the rule above, a size of 0 would reach the
    // far edge instead and lie over the picture, taking its clicks.
    const std::int32_t right = clientArea.left + clientArea.width, bottom = clientArea.top + clientArea.height;
    // These rectangles replace what controls.procMove has just set, so they must come after it. A
    // hidden meter is moved out of the client area altogether.
    if (!meter)
        levelMeter.setRect(-1, -1, -1, -1);
    else if (L == 0)
        levelMeter.setRect(right, std::min(clientArea.top + T, bottom), right,
                           std::max(clientArea.top + T, bottom - P));
    if (P == 0) {
        navigator.setRect(clientArea.left, bottom, right, bottom);
        navigator.procMove();
    }
}

void ScenePreviewComponent::procPaint() {
    if (isHiddenPanel()) return;
    PaintScope scope(*this);
    if (!scope.active()) return;
    for (Window::WindowControl* control : controls.children) control->procPaint();
}

void ScenePreviewComponent::setVisible(bool visible) {
    // Closing the window while it plays ends its playback there: nothing would show it, its sound would go
    // on, and the position reached would be lost with the frame requests a hidden window drops.
    if (!visible && moviePlayer && moviePlayer->isPlaying() && moviePlayer->mode() == Render::kTaskPlayerScene)
        moviePlayer->stop(false);
    WindowClientRenderTarget::setVisible(visible);
    // The flag is updated before updateScene runs, so work started there already finds the new
    // state.
    hiddenFlag().store(visible ? 0 : 1, std::memory_order_release);
    updateRect(true);
    // When the window is being hidden, updateScene returns before its own clear. Emptying the list
    // here keeps its shared pointers from holding objects alive in the meantime.
    linked_.clear();
    updateScene();
}

void ScenePreviewComponent::recreateClient() {
    System::Singleton<ScenePreviewComponent>::recreateInstance("Component::ScenePreviewComponent");
}

void ScenePreviewComponent::procLeftDown(int x, int y) {
    if (Window::WindowMouseService* mouse = dispatcher()) mouse->beginCapture(x, y, &Window::CursorResource::leftRight);
    // Drag offsets count from the press, so the frame at the press is kept as their base. One
    // pixel is one frame: pressed at frame 120, an offset of −45 asks for frame 75.
    dragStartFrame_ = scene_ ? scene_->previewFrame : 0;
    dragged_ = false;
    panning_ = false;
}

void ScenePreviewComponent::procMouseDrag(int dx, int dy) {
    if (panning_) {
        preview.procMouseDrag(dx, dy);
        return;
    }
    // Any drag step marks the press as a scrub, so its release no longer toggles playback, even if
    // the pointer has returned to the starting point.
    dragged_ = true;
    // Summed wide: from the last frames of a scene near the highest frame the sum would run over.
    const std::int64_t target = std::int64_t{dragStartFrame_} + dx;
    requestRenderFrame(static_cast<std::int32_t>(std::clamp<std::int64_t>(target, INT32_MIN, INT32_MAX)));
}

void ScenePreviewComponent::procLeftUp(int, int) {
    // An Alt press taken as the right press (the edit option) ends with the left release: it panned, or
    // was a right click, and plays nothing.
    if (!dragged_ && !panning_) togglePlay();
    dragged_ = false;
    panning_ = false;
}

void ScenePreviewComponent::procRightDown(int x, int y) {
    // The pane's own pan, started from the window's press: the window keeps the capture (the pane takes no
    // mouse input here), so the press point is the window's and the drags it receives go on to the pane.
    panning_ = true;
    preview.procMiddleDown(x, y);
}

void ScenePreviewComponent::procMouseWheel(int, int, std::int32_t delta) {
    if (Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Control)) {
        preview.zoomByWheel(delta);
        return;
    }
    // A positive delta goes one frame back, any other goes one forward. Stepping past either end
    // is caught by the clamp in requestRenderFrame.
    if (scene_) requestRenderFrame(delta > 0 ? scene_->previewFrame - 1 : scene_->previewFrame + 1);
}

void ScenePreviewComponent::procContextMenu(int, int) {
    Window::PopupMenu menu;
    // The action's reference binds to the setting passed in and not to the parameter, so it stays
    // valid after toggle has returned. Any value above 0 counts as on, and a click stores exactly
    // 0 or 1.
    const auto toggle = [&menu](const wchar_t* label, System::Config::Int& value) {
        Window::BaseMenu::checkItem(menu.insertItem(label, [&value] { value = value > 0 ? 0 : 1; }), value > 0);
    };
    toggle(L"同じシーンのフレーム移動に連動", linkCursorFrame);
    toggle(L"参照シーンのフレーム移動に連動", linkSceneFrame);
    const Render::MoviePlayer* p = moviePlayer;
    const bool meterShown = p && p->visibleLevelMeterScene > 0;
    Window::BaseMenu::checkItem(menu.insertItem(L"音量レベルメーターの表示(シーン再生)",
                                                [this, meterShown] { setVisibleLevelMeterScene(!meterShown); }),
                                meterShown);
    menu.insertSeparator();
    {
        // The inner block ends the submenu's lifetime before the parent menu receives its next
        // entries.
        Window::BaseMenu zoomMenu(menu, L"拡大表示");
        showZoomMenu(preview, zoomMenu);
    }
    menu.insertSeparator();
    fillWindowMenu(menu);
    menu.show();
}

}  // namespace Component
