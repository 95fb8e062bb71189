/*
 * Joins the edit preview's frame pane, level meter and player bar into one panel and keeps them
 * fed. Editor events lead to requestRenderFrame, which queues a video and an audio request; the
 * render threads answer in the onPreview...Rendered callbacks, which store the result and post an
 * event, and the main thread then shows it in onVideoRendered and onAudioRendered. During playback
 * the player's images and levels take the place of these requests. previewImage, pendingAnchors
 * and levelData are the handover points between the threads, so they must be filled before the
 * event is posted. Wheel, file drops and the context menu are handled here too.
 */
#include "component/preview/PreviewEditComponent.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "component/EditLayerObjectControl.h"
#include "component/preview/PreviewDialogs.h"
#include "component/preview/ScenePreviewComponent.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/SceneQuery.h"
#include "effect/EffectService.h"
#include "media/AudioBuffer.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "platform/ui/Input.h"
#include "platform/ui/ToolTipWindow.h"
#include "plugin/InputService.h"
#include "system/Clipboard.h"
#include "system/EventCommandType.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

constexpr const char* kPlace = "Component::PreviewEditComponent";

// Bundles the questions that planPreviewDrop asks about files. The drag tip and the drop itself
// both use it, so the tip announces what the drop will do.
PreviewDropFacts dropFacts() {
    PreviewDropFacts facts;
    facts.installable = PreviewEditComponent::installableFile;
    facts.mediaFile = [](const std::wstring& path) {
        // Without the effect service no file counts as media.
        const Effect::EffectService* effects = Effect::EffectService::instance();
        return effects && effects->isMediaFile(path);
    };
    facts.hasDropHandler = [](const std::wstring& extension) {
        return Plugin::InputService::dropHandlerFor(extension) != nullptr;
    };
    return facts;
}

// A check item bound to a setting: checked above 0; choosing it toggles 0 and 1, then runs after.
void toggleItem(Window::BaseMenu& menu, const wchar_t* label, System::Config::Int& value,
                std::function<void()> after = {}) {
    // The setting is held by reference and read again when the item is chosen, so it must outlive
    // the menu. A value of 2 counts as on and becomes 0; -1 counts as off and becomes 1.
    const Window::BaseMenu::Item item = menu.insertItem(label, [&value, after = std::move(after)] {
        value = value > 0 ? 0 : 1;
        if (after) after();
    });
    Window::BaseMenu::checkItem(item, value > 0);
}

}  // namespace

// controls keeps the address of clientArea, so that member must come before it and later be
// updated in place. The initial sizes assume a visible level meter; the procMove at the end of the
// constructor corrects them if the player has it switched off.
PreviewEditComponent::PreviewEditComponent()
    : WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::preview, Window::kCanFloat),
      playerControlHeight(Setting::PlayerControlHeight),
      levelMeterWidth(Setting::LevelMeterWidth),
      clientArea{rect[0], rect[1], rect[2], rect[3]},
      controls(this, &clientArea, &clientArea),
      preview(displayZoom, &controls, 0, 0, -levelMeterWidth, -playerControlHeight),
      levelMeter(&controls, -levelMeterWidth, 0, 0, -playerControlHeight),
      playerBar(*this, preview, &controls, 0, -playerControlHeight, 0, playerControlHeight) {
    acceptContextMenu = true;
    acceptWheel = true;
    acceptFileDrop = true;
    // Dropped plug-ins and scripts are only queued for the shut-down: they may come during an export.
    acceptLockedFileDrop = true;
    hidden.store(isHidden() ? 1 : 0, std::memory_order_release);
    registerListeners();
    // A language switch gives the player bar's tips the new language and lays the panel out again.
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->addRebuildStep(this, [this] {
            // The texts change first, so the layout that follows already works with the new
            // language.
            playerBar.translateTexts();
            procMove();
        });
    procMove();
}

PreviewEditComponent::~PreviewEditComponent() {
    // The rebuild step captured this panel and must not outlive it.
    if (auto* translate = System::Singleton<Translate::TranslateService>::instance())
        translate->removeRebuildSteps(this);
    // The render threads may still hold a callback of this panel: the queued ones go, the running one ends.
    if (Render::RenderService* render = renderService) {
        // Both queues are cancelled before either is flushed, so the waits cover no queued preview
        // work. The clipboard copy needs no cancelling, as its callback captures a pixel format
        // and not the panel.
        render->video().walkThread().cancel(Render::kTaskEditPreview);
        render->audio().walkThread().cancel(Render::kTaskEditPreview);
        render->video().flush();
        render->audio().flush();
    }
}

void PreviewEditComponent::registerListeners() {
    Event::EventService* events = eventService();
    if (!events) return;
    // For the events that carry no frame number: it renders again at the current scene's cursor.
    // The listeners hold copies of it, so it may end with this function.
    const auto atCursor = [this] {
        if (Edit::EditService* edit = editService())
            if (edit->getCurrentScene()) requestRenderFrame(edit->getCurrentScene()->getCursorFrame());
    };
    // The one listener here that is told the frame to render, so it does not look up the cursor.
    events->addListener(events->changeFrameHandlers, this, [this](int frame) { requestRenderFrame(frame); });
    events->addListener(events->updateObjectHandlers, this, [atCursor](std::shared_ptr<Edit::Object>&) { atCursor(); });
    events->addListener(events->changeSceneHandlers, this, [atCursor](int) { atCursor(); });
    events->addListener(events->changeFocusObjectHandlers, this,
                        [atCursor](std::shared_ptr<Edit::Object>&) { atCursor(); });
    // The setting window's move to another section point, which may leave the scene's cursor where it is.
    // Not its section notice: that comes with every cursor move and object change, which the lists above
    // answer already, and would render each frame twice.
    events->addListener(events->changeSettingSectionHandlers, this, [atCursor](int) { atCursor(); });
    // A changed selection needs no new rendering: the video control paints again from the bitmap
    // and anchors it already has.
    events->addListener(events->changeSelectObjectHandlers, this, [this] {
        if (!isHiddenPanel()) preview.video.procPaint();
    });
    // The receiving end of the events that the render callbacks post. The callbacks run on the
    // render threads and must not touch the controls; these handlers may.
    events->addListener(events->renderVideoHandlers, this,
                        [this](int kind, int frame) { onVideoRendered(kind, frame); });
    events->addListener(events->renderAudioHandlers, this,
                        [this](int kind, int frame) { onAudioRendered(kind, frame); });
    // When the edit playback stops, the last levels would otherwise stay on the meter.
    events->addListener(events->changePlayStateHandlers, this, [this](int mode, bool playing) {
        if (mode == Render::kTaskPlayerEdit && !playing) resetLevelMeter();
    });
}

bool PreviewEditComponent::editScenePlaying() const {
    const Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    // True just for a playback meant for this panel; a scene playing in another mode does not
    // count. playing is loaded with acquire order before playMode is read, so keep the two in this
    // order.
    return scene && scene->playing.load(std::memory_order_acquire) != 0 && scene->playMode == Render::kTaskPlayerEdit;
}

void PreviewEditComponent::requestRenderFrame(std::int32_t frame) {
    Edit::EditService* edit = editService();
    // A hidden panel asks for nothing, and setVisible makes up for it when the panel comes back.
    // During edit playback the frames come from the player, so a request here would compete with
    // them.
    if (isHiddenPanel() || !renderService || !edit || editScenePlaying()) return;
    const std::uint32_t sceneId = edit->project.displaySceneId;
    // The callback runs later on a render thread and uses this panel, which is why the destructor
    // cancels and flushes this kind of task.
    renderService->video().requestRenderingFrame(
        Render::kTaskEditPreview, sceneId, frame,
        [this](std::int32_t f, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors) {
            onPreviewVideoRendered(f, buffer, anchors);
        });
    const Render::MoviePlayer* p = moviePlayer;
    // With levels limited to playback, a stopped scene needs no audio, so that request is saved.
    // Without a player the limit counts as off.
    if (p && p->levelMeterOnlyPlayback > 0) return;
    renderService->audio().requestRenderingAudio(
        Render::kTaskEditPreview, sceneId, frame,
        [this](std::int32_t f, Media::AudioBuffer& block) { onPreviewAudioRendered(f, block); });
}

void PreviewEditComponent::onPreviewVideoRendered(std::int32_t frame, Media::RenderBuffer& buffer,
                                                  Anchor::AnchorList& anchors) {
    // Runs on the render thread. The grid lines must join the list before the swap below, so that
    // they reach the pane together with the frame's own anchors.
    appendGridAnchors(anchors, buffer.width, buffer.height);
    // Copied before the event is posted, as the main thread reads previewImage when that event
    // arrives.
    previewImage.copyFromRenderBuffer(buffer);
    {
        std::lock_guard lock(pendingAnchorMutex);
        // A list the main thread has not fetched yet is dropped here: the newest frame wins and
        // anchors of two frames do not mix.
        pendingAnchors.clear();
        // The worker keeps the emptied list and its storage for the next frame.
        std::swap(pendingAnchors, anchors);
        newAnchors = true;
    }
    // Posted last and outside the lock, when the image and the anchors are both in place.
    Event::postEventCommand(Event::EventCommandType::RenderVideoEdit, frame);
}

// The XY grid as guide lines whose points are snap targets of anchor drags. The walk holds the shared
// edit lock while this runs, so the scene's grid may be read.
void PreviewEditComponent::appendGridAnchors(Anchor::AnchorList& anchors, std::uint32_t width, std::uint32_t height) {
    // With the grid switched off the frame's anchor list is left as it came.
    if (Edit::ViewOptions::instance().gridXY.load() == 0) return;
    const Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (!scene) return;
    // The lines are computed from the size of the rendered buffer, so a frame of another size gets
    // a grid that fits it.
    for (const GridLine& line : previewGridLines(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                                 scene->gridWidth, scene->gridHeight, scene->gridX, scene->gridY)) {
        Anchor::AnchorItem item(Anchor::AnchorKind::kGuideLine, Anchor::AnchorFlag::kOfferSnapPoints, nullptr, nullptr,
                                0);
        // A line is stored as its two ends, and the same two points are offered for snapping.
        item.points = {{line.x1, line.y1}, {line.x2, line.y2}};
        item.snapPoints = item.points;
        anchors.items.push_back(std::move(item));
    }
}

void PreviewEditComponent::onPreviewAudioRendered(std::int32_t frame, Media::AudioBuffer& buffer) {
    // Runs on the render thread: the levels are measured here and stored before the event is
    // posted, so the main thread just takes the finished numbers.
    const BlockLevels levels = measureBlockLevels(buffer);
    levelData.set(levels.leftPeak, levels.leftRms, levels.rightPeak, levels.rightRms);
    Event::postEventCommand(Event::EventCommandType::RenderAudioEdit, frame);
}

void PreviewEditComponent::onVideoRendered(std::int32_t kind, std::int32_t /*frame*/) {
    if (isHiddenPanel()) return;
    // The edit preview's frame: the flag in the pending set tells the pane whether new anchors
    // came with it.
    if (kind == Render::kTaskEditPreview) {
        preview.setPreviewImage(previewImage, {&pendingAnchors, &pendingAnchorMutex, &newAnchors});
        // The histogram window takes the same image once it is connected.
        if (previewImageShown) previewImageShown(previewImage);
        return;
    }
    // An event of the player that arrives after playback has ended is dropped, so it cannot cover
    // the edit frame with an older player image.
    if (kind != Render::kTaskPlayerEdit || !editScenePlaying()) return;
    Render::MoviePlayer* p = moviePlayer;
    if (!p) return;
    // While the player has no image to present, the pane keeps its last one; the bar and the meter
    // are still updated.
    if (const Media::PreviewImage* shown = p->presentedImage()) preview.setPlayerImage(*shown);
    playerBar.update();
    // In playback the meter follows the video events, since onAudioRendered answers to the edit
    // preview alone.
    if (levelMeter.visible) showLevels(p->getLevelMeter());
}

void PreviewEditComponent::onAudioRendered(std::int32_t kind, std::int32_t /*frame*/) {
    const Render::MoviePlayer* p = moviePlayer;
    // The playback limit is tested again here, because it may have been switched on while a
    // request was under way.
    if (isHiddenPanel() || kind != Render::kTaskEditPreview || (p && p->levelMeterOnlyPlayback > 0) ||
        !levelMeter.visible)
        return;
    // Shows the latest stored levels, which may already belong to a later block than the one this
    // event announces.
    showLevels(levelData.snapshot());
}

void PreviewEditComponent::showLevels(const Render::MoviePlayer::LevelRecord& record) {
    levelMeter.setLevels(record);
    levelMeter.procPaint();
}

void PreviewEditComponent::resetLevelMeter() { levelMeter.reset(); }

void PreviewEditComponent::setVisibleLevelMeter(bool enable) {
    System::Log::info("Component::PreviewEditComponent::setVisibleLevelMeter", "set visible level meter enable=%d",
                      enable ? 1 : 0);
    // procMove reads this flag back from the player, so it has to be stored before the layout, and
    // the paint comes after both.
    if (Render::MoviePlayer* p = moviePlayer) p->visibleLevelMeter = enable ? 1 : 0;
    procMove();
    procPaint();
}

void PreviewEditComponent::procMove() {
    // Updated in place, because the control tree lays itself out from this very member.
    clientArea = {rect[0], rect[1], rect[2], rect[3]};
    const Render::MoviePlayer* p = moviePlayer;
    const bool meter = !p || p->visibleLevelMeter > 0;
    // Negative values count from the far edge, and a size of 0 reaches it. With L = 60, P = 30 and
    // an 800 x 600 client area, the preview gets 740 x 570, the meter a 60 x 570 strip at its
    // right, and the bar 800 x 30 below both.
    const std::int32_t L = levelMeterWidth, P = playerControlHeight;
    preview.x = 0;
    preview.y = 0;
    preview.w = meter ? -L : 0;
    preview.h = -P;
    if (meter) {
        levelMeter.x = -L;
        levelMeter.y = 0;
        levelMeter.w = 0;
        levelMeter.h = -P;
    }
    // Also read outside the layout: the render handlers skip the levels while the meter is not
    // visible.
    levelMeter.visible = meter;
    playerBar.x = 0;
    playerBar.y = -P;
    playerBar.w = 0;
    playerBar.h = P;
    // The special rectangles below must come after this call, which would overwrite them with the
    // regular layout.
    controls.procMove();
    // A style size of 0 leaves the control no room. Laid out by the rule above, a size of 0 would reach the
    // far edge instead and lie over the frame, taking its clicks.
    const std::int32_t right = clientArea.left + clientArea.width, bottom = clientArea.top + clientArea.height;
    // A hidden meter gets an empty rectangle outside the client area. The max below keeps the
    // bottom of a zero-width meter from rising above its top in a window shorter than the bar.
    if (!meter)
        levelMeter.setRect(-1, -1, -1, -1);
    else if (L == 0)
        levelMeter.setRect(right, clientArea.top, right, std::max(clientArea.top, bottom - P));
    if (P == 0) {
        // Zero height along the bottom edge. The bar's own procMove then runs once more, so that
        // what it contains follows the corrected rectangle.
        playerBar.setRect(clientArea.left, bottom, right, bottom);
        playerBar.procMove();
    }
}

void PreviewEditComponent::procPaint() {
    if (isHiddenPanel()) return;
    // One scope spans the painting of the whole control tree; when it is not active, nothing is
    // drawn.
    PaintScope scope(*this);
    if (!scope.active()) return;
    for (Window::WindowControl* control : controls.children) control->procPaint();
}

void PreviewEditComponent::setVisible(bool visible) {
    WindowClientRenderTarget::setVisible(visible);
    // The base state and this flag change before the render request below, which returns at once
    // for a hidden panel. Showing the panel therefore fetches the cursor's frame, as requests made
    // while it was hidden were dropped, and hiding it fetches nothing.
    hidden.store(visible ? 0 : 1, std::memory_order_release);
    updateRect(true);
    if (Edit::EditService* edit = editService())
        if (edit->getCurrentScene()) requestRenderFrame(edit->getCurrentScene()->getCursorFrame());
}

void PreviewEditComponent::recreateClient() {
    System::Singleton<PreviewEditComponent>::recreateInstance("Component::PreviewEditComponent");
}

void PreviewEditComponent::procMouseWheel(int /*x*/, int /*y*/, std::int32_t delta) {
    if (Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Control)) {
        preview.zoomByWheel(delta);
        return;
    }
    Edit::EditService* edit = editService();
    if (!edit || !edit->getCurrentScene()) return;
    // One event moves the cursor one frame, whatever the size of delta: from frame 100, a positive
    // delta gives 99 and any other 101.
    const std::int32_t cursor = edit->getCurrentScene()->getCursorFrame();
    edit->setCurrentFrame(delta > 0 ? cursor - 1 : cursor + 1);
}

// ---- the clipboard copy ----------------------------------------------------------------------------------

void PreviewEditComponent::copyFrameToClipboard(bool keepAlpha) {
    Edit::EditService* edit = editService();
    if (!renderService || !edit || !edit->getCurrentScene()) return;
    // BGRA carries the transparency along; BGRX leaves the fourth byte without meaning.
    const std::uint32_t format = keepAlpha ? System::Clipboard::formatBGRA : System::Clipboard::formatBGRX;
    // The frame is rendered anew under another task kind, so the preview's own requests and their
    // cancelling do not touch it. The callback ignores the anchor list, which keeps guide lines
    // and handles out of the copied image.
    renderService->video().requestRenderingFrame(
        Render::kTaskOther, edit->project.displaySceneId, edit->getCurrentScene()->getCursorFrame(),
        [format](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
            // The walk holds the shared edit lock while this runs: the image is posted with its own pixels and
            // the main thread puts it on the clipboard when it gets there.
            const std::shared_ptr<Media::ImageBuffer> image = buffer.copyToImageFormat(format, true);
            // If the conversion yields no image, nothing is posted and the clipboard keeps its
            // content.
            if (!image) return;
            System::OwnedClipboardImage owned;
            owned.width = static_cast<std::int32_t>(image->width);
            owned.height = static_cast<std::int32_t>(image->height);
            owned.rowPitch = static_cast<std::int32_t>(image->pitch);
            owned.format = format;
            // Copies whole rows with their padding, which is why rowPitch travels along: a pitch
            // of 512 and a height of 50 make 25600 bytes. The cast comes first, so the product is
            // computed in the wider type.
            owned.pixels.assign(image->data(), image->data() + std::size_t(image->pitch) * image->height);
            if (!Event::postClipboardImageCommand(std::move(owned)))
                System::Log::warn("Component::PreviewEditComponent::copyFrameToClipboard",
                                  "the image could not be handed to the main window.");
        });
}

// ---- drops ---------------------------------------------------------------------------------------------

bool PreviewEditComponent::procDragOver(int, int, Window::DropTarget::DropData* data) {
    if (!data) return false;
    std::wstring text;
    // One cursor height below the pointer, so the pointer does not cover the tip.
    const int tipY = data->y + Platform::Ui::cursorHeight();
    // The same plan as in dropFiles: a case added to one switch needs its counterpart in the
    // other.
    switch (planPreviewDrop(data->files, dropFacts())) {
        case PreviewDrop::kRefuse:
            return false;
        case PreviewDrop::kLanguageFile:
            text = L"言語ファイルを設定";
            break;
        case PreviewDrop::kInstall:
            text = L"プラグイン・スクリプトのインストール";
            break;
        case PreviewDrop::kOpenProject:
            text = L"プロジェクトを開く";
            break;
        case PreviewDrop::kAddToLayers:
            text = L"レイヤーに追加";
            break;
        case PreviewDrop::kDropHandler:
            // The handler's name is translated through the Menu table, and only through it: a second pass
            // through the Message table could turn the translated name into another text.
            if (const Plugin::InputPlugin* handler =
                    Plugin::InputService::dropHandlerFor(lowerExtension(data->files.front())))
                Window::ToolTips::showTranslated(data->x, tipY, Translate::menuText(handler->name), 0);
            // The drop is accepted even if no handler is found for a tip. This case returns here
            // because its tip is already on show, and the code below would replace it with an
            // empty text.
            return true;
    }
    Window::ToolTips::show(data->x, tipY, text, 0);
    return true;
}

bool PreviewEditComponent::procDrop(int, int, Window::DropTarget::DropData* data) {
    // Hidden before the files are handled, as that may open a dialog and the drag tip would stay
    // up meanwhile.
    Window::ToolTips::hide();
    return data && dropFiles(data->files);
}

std::int32_t PreviewEditComponent::firstFreeLayer(const Edit::Scene& scene, std::int32_t frame) {
    // The search starts at the first displayed layer, not at the top of the scene. With
    // displayLayer 2, lastUsedLayer 4 and frame 50, an object from 0 to 50 occupies layer 2, since
    // its end counts, while one from 51 to 90 leaves layer 3 free, so the result is 3. Just this
    // one frame is tested, not the length of what will be placed there.
    std::int32_t layer = std::max(scene.displayLayer, 0);
    for (; layer <= scene.lastUsedLayer; ++layer) {
        const Edit::LayerLane& lane = scene.getLayerLane(layer);
        const bool occupied = std::any_of(lane.objects.begin(), lane.objects.end(), [frame](const auto& object) {
            return object->start <= frame && frame <= object->end;
        });
        if (!occupied) return layer;
    }
    // Every layer searched was occupied, which gives lastUsedLayer + 1, or the view starts below
    // the last used layer, which gives its first layer.
    return layer;
}

bool PreviewEditComponent::dropFiles(const std::vector<std::wstring>& files) {
    Edit::EditService* edit = editService();
    // The plan is made afresh from the dropped files and does not rely on an earlier procDragOver.
    switch (planPreviewDrop(files, dropFacts())) {
        case PreviewDrop::kRefuse:
            return false;
        case PreviewDrop::kLanguageFile:
            if (Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance())
                translate->registerLanguageFile(files.front());
            return true;
        case PreviewDrop::kInstall:
            // A refused file or a failed confirmation is the user's to read; the editor goes on.
            if (installFiles) try {
                    // installFiles is a hook that may be unset; then the code falls through to the
                    // warning and refuses the drop. An exception ends here with a message and a
                    // refusal, so it does not leave the drop handler.
                    return installFiles(files);
                } catch (const std::exception& error) {
                    Dialog::showException(error);
                    return false;
                }
            System::Log::warn(kPlace, L"plug-ins and scripts cannot be installed here yet: %s", files.front());
            return false;
        case PreviewDrop::kOpenProject: {
            Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
            return commands && commands->loadProject(files.front(), true, true, false);
        }
        // Both kinds leave the switch and share the placement below.
        case PreviewDrop::kAddToLayers:
        case PreviewDrop::kDropHandler:
            break;
    }
    // Checked this late because the cases above work without an open scene.
    if (!edit || !edit->getCurrentScene()) return false;
    // Runs before the cursor and the layers are read, so the position is worked out from the scene
    // as adjusted.
    Edit::EditCommand::adjustSceneByDropFiles(files);
    const Edit::Scene& scene = *edit->getCurrentScene();
    const std::int32_t frame = scene.getCursorFrame();
    return EditLayerObjectControl::dropFiles(files, firstFreeLayer(scene, frame), frame,
                                             "Component::PreviewEditComponent::procDrop");
}

// ---- the context menu ------------------------------------------------------------------------------------

void PreviewEditComponent::addObjectItems(Window::BaseMenu& menu) {
    // Relies on procContextMenu, which has checked both the service and the current scene; neither
    // is tested again here.
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Scene>& scene = edit->getCurrentScene();
    // The section items capture this value, so they act on the frame at which the menu was opened.
    const std::int32_t cursor = scene->getCursorFrame();
    // With nothing selected, pasting is the one object command offered, greyed out while the
    // object clipboard is empty.
    if (scene->selection.objects.empty()) {
        const Window::BaseMenu::Item paste = menu.insertItem(L"貼り付け", [] { Edit::EditCommand::pasteObject(); });
        Window::BaseMenu::enableItem(paste, !edit->objectClipboard.empty());
        menu.insertSeparator();
        return;
    }
    edit->appendObjectEditMenu(menu);
    menu.insertSeparator();
    // One suitable object in the selection is enough to enable the item.
    const bool canCreate = Edit::SceneQuery::anySelected(*scene, [cursor](const auto& object) {
        return object && Edit::EditCommand::canCreateSectionAt(*object, cursor);
    });
    // As in the Edit menu: the point must stand at the cursor and the sections from there to the end must
    // leave room for a point, so a tail packed with one-frame sections offers no removal.
    const bool canDelete = Edit::SceneQuery::anySelected(*scene, [cursor](const auto& object) {
        return object && Edit::EditCommand::canDeleteSectionAt(*object, cursor) && object->canAddSection(cursor);
    });
    Window::BaseMenu::enableItem(
        menu.insertItem(L"中間点を追加", [cursor] { Edit::EditCommand::createSection(cursor); }), canCreate);
    Window::BaseMenu::enableItem(
        menu.insertItem(L"中間点を削除", [cursor] { Edit::EditCommand::deleteSection(cursor); }), canDelete);
    menu.insertSeparator();
    edit->appendObjectGroupMenu(menu);
    menu.insertSeparator();
    if (Edit::EditCommand::isSingleMediaTarget()) {
        menu.insertItem(L"メディアを画面にフィット", [] { Edit::EditCommand::fitMediaToScreen(); });
        menu.insertSeparator();
    }
}

void PreviewEditComponent::addOptionMenu(Window::BaseMenu& parent) {
    Window::BaseMenu options(parent, L"オプション");
    options.insertItem(L"グリッド(XY軸)の設定", [] {
        // The dialog is a hook; while it is unset, choosing the item does nothing.
        if (showGridDialog) showGridDialog();
    });
    options.insertItem(L"グリッド(カメラ制御)の設定", [] { Dialog::GridCameraDialog::open(); });
    options.insertItem(L"音量レベルメーターの設定", [this] {
        // Cancelling leaves the thresholds alone, so neither preview has to be laid out again.
        if (!Dialog::LevelMeterDialog::open()) return;
        // The thresholds' heights are part of the layout, of this window's meter and of the scene preview's,
        // which reads the same thresholds and would otherwise keep the old ones until it is resized.
        procMove();
        procPaint();
        if (ScenePreviewComponent* scenePreview = System::Singleton<ScenePreviewComponent>::instance()) {
            scenePreview->procMove();
            scenePreview->procPaint();
        }
    });
    options.insertSeparator();
    // Without a player the setting has no place to live, and the item is left out.
    if (Render::MoviePlayer* p = moviePlayer) {
        const Window::BaseMenu::Item item = options.insertItem(L"再生中のみ音量レベルメーターを反映", [this, p] {
            // The state is read when the item is chosen. Switching the limit off requests the
            // cursor's frame, so that the meter gets levels again; switching it on clears the
            // meter, because no more levels will come while playback is stopped.
            if (p->levelMeterOnlyPlayback > 0) {
                p->levelMeterOnlyPlayback = 0;
                if (Edit::EditService* edit = editService())
                    if (edit->getCurrentScene()) requestRenderFrame(edit->getCurrentScene()->getCursorFrame());
            } else {
                p->levelMeterOnlyPlayback = 1;
                resetLevelMeter();
            }
        });
        Window::BaseMenu::checkItem(item, p->levelMeterOnlyPlayback > 0);
    }
    // Needs the edit service, which procContextMenu has checked. The items below keep references
    // into these options.
    Edit::EditOptions& o = editService()->options();
    const auto rerender = [this] {
        if (Edit::EditService* edit = editService())
            if (edit->getCurrentScene()) requestRenderFrame(edit->getCurrentScene()->getCursorFrame());
    };
    toggleItem(options, L"シングルクリックでオブジェクトをフォーカス(プレビュー)", o.singleClickFocusAnchorObject);
    toggleItem(options, L"クリック時にオブジェクトのグループを選択(プレビュー)", o.clickAnchorObjectSelectGroup);
    toggleItem(options, L"オブジェクトのスナップ(プレビュー)", o.anchorObjectMoveSnap);
    toggleItem(options, L"選択オブジェクトのアンカーを優先", o.prioritizeFocusObjectAnchor);
    toggleItem(options, L"マウスホバー時に対象以外のアンカーを非表示", o.mouseHoverHideOtherAnchor);
    // This entry and the next pass rerender because the anchors arrive together with a rendered
    // frame; a mere repaint would show the old ones.
    toggleItem(options, L"オブジェクトの移動軌跡に点を表示", o.displayObjectMovePoint, rerender);
    toggleItem(options, L"区間のアンカー表示をオブジェクトの中心位置にする", o.displayObjectCenterAnchor, rerender);
    toggleItem(options, L"ショートカットキー操作の再生はシーン再生を優先", shortcutScenePlaybackPriority);
}

void PreviewEditComponent::selectObjectAt(int x, int y) {
    Edit::EditService* edit = editService();
    // With Ctrl held, a right click opens the menu for the selection as it stands.
    if (!edit || Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Control)) return;
    PreviewVideoControl& video = preview.video;
    // x and y are relative to the panel, the anchors to the video control: with the panel's left
    // edge at 8 and the control's at 20, an x of 100 becomes 88.
    const Anchor::AnchorItem* hit =
        video.hitTestAnchor(x + rect[0] - video.controlRect.left, y + rect[1] - video.controlRect.top);
    if (!hit) return;
    std::shared_ptr<Edit::Object> object;
    // kObjectIndex marks the anchor of the object itself. A lower index is another anchor, which
    // selects its object only if hitList also holds the object's own anchor with the same object
    // and effect. Higher indices select nothing.
    if (hit->index == Anchor::kObjectIndex) {
        object = hit->object;
    } else if (hit->index < Anchor::kObjectIndex) {
        for (const Anchor::AnchorItem* item : video.hitList)
            if (item->index == Anchor::kObjectIndex && item->object == hit->object && item->effect == hit->effect) {
                object = item->object;
                break;
            }
    }
    // Without a matching object the selection stays as it was.
    if (object) edit->clickSelectObject(this, object, edit->options().clickAnchorObjectSelectGroup > 0);
}

void PreviewEditComponent::procContextMenu(int x, int y) {
    Edit::EditService* edit = editService();
    if (!edit || !edit->getCurrentScene()) return;
    // Selecting comes first, so the items below are built and enabled for the object under the
    // pointer.
    selectObjectAt(x, y);
    Window::PopupMenu menu;
    addObjectItems(menu);
    menu.insertItem(L"クリップボードにイメージをコピー", [this] { copyFrameToClipboard(false); });
    menu.insertItem(L"クリップボードにイメージをコピー(背景透過)", [this] { copyFrameToClipboard(true); });
    menu.insertSeparator();
    const Edit::ViewOptions& view = Edit::ViewOptions::instance();
    // The state is captured when the menu is built, and the command receives its opposite: an item
    // shown as checked passes false. The command is a plain function pointer, so it can carry no
    // state of its own.
    const auto viewItem = [&menu](const wchar_t* label, bool on, void (*command)(bool)) {
        Window::BaseMenu::checkItem(menu.insertItem(label, [on, command] { command(!on); }), on);
    };
    viewItem(L"グリッド(XY軸)の表示", view.gridXY.load() > 0, &Edit::EditCommand::setGridXY);
    viewItem(L"グリッド(カメラ制御)の表示", view.cameraGrid.load() > 0, &Edit::EditCommand::setCameraGrid);
    viewItem(L"編集視点(カメラ制御)表示", view.cameraFreeView.load() > 0, &Edit::EditCommand::setCameraFreeView);
    viewItem(L"クリッピングオブジェクトの視覚化", view.visibleClippingObject.load() > 0,
             &Edit::EditCommand::setVisibleClippingObjectView);
    // Without a player the meter item appears unchecked.
    const Render::MoviePlayer* p = moviePlayer;
    const bool meterShown = p && p->visibleLevelMeter > 0;
    Window::BaseMenu::checkItem(menu.insertItem(L"音量レベルメーターの表示(プレビュー)",
                                                [this, meterShown] { setVisibleLevelMeter(!meterShown); }),
                                meterShown);
    menu.insertSeparator();
    {
        // The pane that the zoom items refer to is a member of this panel, so it lives as long as
        // the panel does.
        Window::BaseMenu zoomMenu(menu, L"拡大表示");
        showZoomMenu(preview, zoomMenu);
    }
    menu.insertSeparator();
    addOptionMenu(menu);
    fillWindowMenu(menu);
    menu.show();
}

}  // namespace Component
