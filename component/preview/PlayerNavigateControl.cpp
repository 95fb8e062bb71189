/*
 * Builds and drives two playback bars, one for the edit scene and one for the scene preview, each
 * with a time display, seek track, buttons, volume and zoom. Clicks and drags go out to the
 * player, the edit service or the owning panel; the way back is update(), which compares the model
 * with what the track holds before it paints. The edit bar calls it from its event listeners,
 * while the scene bar registers only for play state changes. The play state lives on the current
 * scene for both previews, so the play mode has to tell them apart.
 */
#include "component/preview/PlayerNavigateControl.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "component/EditComponent.h"
#include "component/preview/PlayerNavigateRules.h"
#include "component/preview/PreviewControl.h"
#include "component/preview/PreviewEditComponent.h"
#include "component/preview/ScenePreviewComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/EditCommand.h"
#include "render/RenderService.h"
#include "system/EventService.h"
#include "system/Singleton.h"
#include "window/IconShape.h"
#include "window/control/ControlText.h"
#include "window/dialog/CommandDialogViews.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

using Shape = Control::IconShape;

// The frame after count frames from first: a timeline scrolled to the frame limit shows frames up to it.
std::int32_t frameAfter(std::int32_t first, std::int32_t count) {
    // The sum is formed in 64 bits because it can pass the 32-bit limit: 2147483000 + 1000 becomes
    // INT32_MAX instead of overflowing.
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{first} + count, INT32_MAX));
}

// One row per button. A row's position is the button's index in a bar, so the rows have to keep
// the order of the Button values that the click handlers use.
struct ButtonSpec {
    const Shape* icon;
    const wchar_t* tooltip;
    bool repeats;
};
// The scene bar takes rows from the front only, so the four buttons that both bars share must stay
// first.
const ButtonSpec kButtons[PlayerNavigateControl::kButtonCount] = {
    {&Shape::Play, L"プレビュー再生", false},
    {&Shape::Stop, L"プレビュー停止", false},
    {&Shape::StepLeft, L"前のフレームに移動", true},
    {&Shape::StepRight, L"次のフレームに移動", true},
    {&Shape::DoubleChevronLeft, L"前のセクションに移動", false},
    {&Shape::DoubleChevronRight, L"次のセクションに移動", false},
    {&Shape::ToStart, L"範囲選択の開始フレームに設定", false},
    {&Shape::ToEnd, L"範囲選択の終了フレームに設定", false},
};

// The bars' tooltips read like the menu labels of the loaded language; the tooltip then passes them on
// unchanged.
std::wstring menuText(const wchar_t* text) { return Window::BaseMenu::translateText(text); }

// The play button as pause while playback runs, as play otherwise.
void showPlayButtonState(Control::IconButtonControl& play, bool isPlaying) {
    // The icon also serves as the record of the state: translateButtonTips looks at it to choose
    // between the play and the pause text.
    play.icon = isPlaying ? &Shape::Pause : &Shape::Play;
    play.tooltipText = menuText(isPlaying ? L"プレビュー一時停止" : L"プレビュー再生");
    play.procPaint();
}

// The tips of a bar's buttons in the language loaded now; the play button's follows its icon (pause while
// playback runs).
template <std::size_t N>
void translateButtonTips(std::array<std::unique_ptr<Control::IconButtonControl>, N>& buttons,
                         Control::ButtonControl& volume, Control::ButtonControl& zoom) {
    for (std::size_t i = 0; i < N; ++i) buttons[i]->tooltipText = menuText(kButtons[i].tooltip);
    // The loop has just given the first button its play text. Without this line, a change of
    // language during playback would label the pause button as play.
    if (buttons[0]->icon == &Shape::Pause) buttons[0]->tooltipText = menuText(L"プレビュー一時停止");
    volume.tooltipText = menuText(L"プレビュー再生の音量を変更");
    zoom.tooltipText = menuText(L"プレビュー表示の拡大率を変更");
}

// The first buttons of the table side by side in the row (the scene bar takes the first four), each with
// its icon (the tips come from translateButtonTips); the frame steps repeat while held.
template <std::size_t N>
void makeButtons(Window::WindowControlParent& panel, std::int32_t h,
                 std::array<std::unique_ptr<Control::IconButtonControl>, N>& buttons) {
    // A bar with more buttons than the table has rows would read past its end.
    static_assert(N <= std::size(kButtons));
    for (std::size_t i = 0; i < N; ++i) {
        // Each button is h - 12 wide and starts h - 6 after the one before, which leaves gaps of
        // 6. With h = 36 they are 24 wide and start at 0, 30, 60 and so on.
        const std::int32_t bx = static_cast<std::int32_t>(i) * (h - 6);
        if (kButtons[i].repeats)
            buttons[i] =
                std::make_unique<Control::RepeatClickButtonControl>(&panel, bx, 0, h - 12, 0, kButtons[i].icon);
        else
            buttons[i] = std::make_unique<Control::IconButtonControl>(&panel, bx, 0, h - 12, 0, kButtons[i].icon);
        // Framed like the frame steps: the icon in Text, in TextDisable while disabled. A flat icon button
        // takes the body colours for its icon, which on the bar's background reads as disabled.
        buttons[i]->framed = true;
    }
}

// True when the track bar already holds the band (start, end) as it would store it: the track keeps its
// bands inside 0 .. its maximum, so a band reaching past the scene (a timeline showing frames after the
// last one) or no selection at all (-1, -1) is held clamped and is compared so.
bool keepsBand(const Control::TrackBarControl& track, std::int32_t start, std::int32_t end, bool selection) {
    // With a maximum of 100, a view of 80 to 130 is compared as 80 to 100. Compared unclamped it
    // would never match, and update() would repaint the bar on each call.
    const std::int32_t s = std::clamp(start, track.minimum, track.maximum);
    const std::int32_t e = std::clamp(end, s, track.maximum);
    return selection ? track.bandStart == s && track.bandEnd == e : track.markStart == s && track.markEnd == e;
}

// True while the scene's play state says it plays in the player mode (the state is kept on the current
// scene whichever preview plays).
bool playsIn(const Edit::Scene* scene, int mode) {
    // Both tests are needed: the mode alone does not say that playback is running, and the play
    // state alone does not say which preview it belongs to.
    return scene && scene->playing.load() != 0 && scene->playMode == mode;
}

}  // namespace

// Negative positions count from the right edge, and the offsets fit the button count. The panel is
// 8h - 54 wide, exactly eight buttons of h - 12 at steps of h - 6: with h = 36 it takes 234
// pixels, the last button running from 210 to 234. The right area's 2h - 34 likewise fits volume
// and zoom. Adding a button means changing the track's and the panel's offsets together.
PlayerNavigateControl::PlayerNavigateControl(PreviewEditComponent& owner, PreviewControl& pane,
                                             Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                                             std::int32_t w, std::int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h),
      owner(owner),
      children(container->owner, &controlRect, &fullRect, order() + 1),
      inner(&children, 6, 0, -6, 0),
      time(&inner.inner, 0),
      track(&inner.inner, time.w + 8, 0, -(10 * h - 76), 0),
      buttonPanel(&inner.inner, -(10 * h - 82), 6, -(2 * (h - 14)), -6),
      rightArea(&inner.inner, -(2 * h - 34), 10, 0, -10),
      volume(&rightArea.inner, 0, 0, h - 20),
      zoom(pane, &rightArea.inner, h - 14, h - 20) {
    acceptContextMenu = true;
    // The buttons have to exist before translateTexts and the callback assignments below, which
    // dereference them.
    makeButtons(buttonPanel.inner, h, buttons);
    translateTexts();
    const auto cursorStep = [this](std::int32_t step) {
        if (Edit::EditService* edit = editService())
            if (edit->getCurrentScene()) edit->setCurrentFrame(edit->getCurrentScene()->getCursorFrame() + step);
    };
    buttons[kPlay]->clickCallback = [this](Control::ButtonControl&) { togglePlay(); };
    buttons[kStop]->clickCallback = [this](Control::ButtonControl&) {
        // The argument separates the two ways to stop: true is the full stop, false the pause that
        // togglePlay and the menu use.
        if (Render::MoviePlayer* p = moviePlayer) p->stop(true);
    };
    // The local step function is captured by copy; a reference to it would dangle once the
    // constructor has returned.
    buttons[kPreviousFrame]->clickCallback = [cursorStep](Control::ButtonControl&) { cursorStep(-1); };
    buttons[kNextFrame]->clickCallback = [cursorStep](Control::ButtonControl&) { cursorStep(1); };
    buttons[kPreviousSection]->clickCallback = [](Control::ButtonControl&) {
        Edit::EditCommand::moveToPreviousSection();
    };
    buttons[kNextSection]->clickCallback = [](Control::ButtonControl&) { Edit::EditCommand::moveToNextSection(); };
    buttons[kRangeStart]->clickCallback = [this](Control::ButtonControl&) { setRangeStart(); };
    buttons[kRangeEnd]->clickCallback = [this](Control::ButtonControl&) { setRangeEnd(); };
    // A drag moves only the edit cursor here. The bar itself follows through the frame change
    // event and update().
    track.positionCallback = [this](Control::TrackBarControl&, std::int32_t value) {
        if (Edit::EditService* edit = editService()) edit->setCurrentFrame(value);
    };
    time.valueCallback = [this]() -> double {
        const Edit::EditService* edit = editService();
        const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
        // A scene with rate 0 has no time scale, and the division below would have no usable
        // result.
        if (!scene || scene->videoRate == 0) return 0.0;
        const std::int32_t frame = playing() ? scene->playPosition.load() : scene->getCursorFrame();
        // Frames times scale over rate gives seconds: frame 300 at rate 30000 and scale 1001 gives
        // 10.01. The conversion to double comes first, so the product cannot overflow an integer
        // and the fraction is kept.
        return double(frame) * scene->videoScale / scene->videoRate;
    };

    if (Event::EventService* events = eventService()) {
        // The event carries the state changes of both previews, so the mode is checked to keep
        // this play button from following the scene preview.
        events->addListener(events->changePlayStateHandlers, this, [this](int mode, bool isPlaying) {
            if (mode == Render::kTaskPlayerEdit) showPlayState(isPlaying);
        });
        // The bar marks the frames that the timeline shows; its band is the selected range. While the edit
        // scene plays the marks stay hidden (the bar follows the player, not the timeline's view); the stop
        // sets the cursor, and the bar's update on it marks the frames again.
        events->addListener(events->changeDisplayFrameHandlers, this, [this](int first, int count) {
            const Edit::EditService* edit = editService();
            if (playsIn(edit ? edit->getCurrentScene().get() : nullptr, Render::kTaskPlayerEdit)) return;
            // Skips the repaint when the timeline reports the view that the marks already hold.
            if (track.markStart == first && track.markEnd == frameAfter(first, count)) return;
            track.setSelectRange(first, frameAfter(first, count));
            track.procPaint();
        });
        // selectRange sends this same event, so a range set with this bar's own buttons reaches
        // the track here too.
        events->addListener(events->changeSelectFrameHandlers, this, [this](int start, int end) {
            track.setSelectionRange(start, end);
            track.procPaint();
        });
        events->addListener(events->changeFrameHandlers, this, [this](int) { update(); });
        // The focus object affects only the section steps, so the track and the time are left
        // alone.
        events->addListener(events->changeFocusObjectHandlers, this,
                            [this](std::shared_ptr<Edit::Object>&) { updateButtonStates(); });
        events->addListener(events->updateObjectHandlers, this, [this](std::shared_ptr<Edit::Object>&) { update(); });
        events->addListener(events->changeSceneHandlers, this, [this](int) { update(); });
    }
    // The first layout of the children, done once they have all been created.
    children.procMove();
}

PlayerNavigateControl::~PlayerNavigateControl() = default;

// True for playback in either mode. Code that must react only to the edit scene's own playback
// uses playsIn instead.
bool PlayerNavigateControl::playing() const {
    const Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    return scene && scene->playing.load() != 0;
}

// Gathers the wanted position and both bands first, then compares them with the track and returns
// early when nothing differs, so the many events that lead here do not each cause a repaint.
void PlayerNavigateControl::update() {
    Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (!scene) return;
    std::int32_t cursor = scene->getCursorFrame();
    std::int32_t shownStart = scene->displayFrame, shownEnd = scene->displayFrame;
    // Without a timeline, start and end stay equal and the marks span no frames.
    if (const EditComponent* timeline = System::Singleton<EditComponent>::instance())
        shownEnd = frameAfter(shownStart, timeline->getVisibleFrames());
    // During the edit scene's playback the position comes from the player, and the band 0 to 0
    // hides the marks, in keeping with the display frame listener, which leaves them alone
    // meanwhile.
    if (playsIn(scene, Render::kTaskPlayerEdit)) {
        cursor = scene->playPosition.load();
        shownStart = shownEnd = 0;
    }
    const std::int32_t length = scene->length;
    // A cursor past the end is shown at the end: 130 in a scene of length 100 gives 100. The inner
    // max keeps the bounds in order for clamp should the length be negative.
    const std::int32_t position = std::clamp(cursor, 0, std::max(length, 0));
    // The maximum is compared first because keepsBand clamps to the track's own maximum; its
    // answer is meaningful only when that equals the scene's length.
    if (track.maximum == length && track.position == position && keepsBand(track, shownStart, shownEnd, false) &&
        keepsBand(track, scene->selectFrameStart, scene->selectFrameEnd, true)) {
        // The seek bar has nothing to redraw, but the focus object may have moved under the cursor: the
        // section steps still follow it (only a button whose state changes repaints).
        updateButtonStates();
        return;
    }
    // The maximum has to be set first, as the track cuts its bands to it. When a scene grows from
    // 100 to 200 frames, a band of 120 to 150 set beforehand would be lost to the old limit.
    track.setMaximum(length);
    track.setPosition(position);
    track.setSelectRange(shownStart, shownEnd);
    track.setSelectionRange(scene->selectFrameStart, scene->selectFrameEnd);
    // The scope lasts until the method ends, so it encloses the paints of the track, the time and
    // any changed button.
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    track.procPaint();
    time.procPaint();
    updateButtonStates();
}

void PlayerNavigateControl::updateButtonStates() {
    const Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (!scene) return;
    const std::shared_ptr<Edit::Object> focus = scene->getFocusObject();
    // The frame the track bar shows: the scene preview's playback (mode 4) leaves the edit cursor where it is.
    const std::int32_t cursor =
        playsIn(scene, Render::kTaskPlayerEdit) ? scene->playPosition.load() : scene->getCursorFrame();
    // The flag distinguishes a missing focus object from one that lies at frame 0, since both pass
    // zeros here.
    const NavigateButtons states =
        navigateButtons(cursor, scene->length, focus != nullptr, focus ? focus->start : 0, focus ? focus->end : 0);
    const std::pair<Button, bool> wanted[] = {{kPreviousFrame, states.previousFrame},
                                              {kNextFrame, states.nextFrame},
                                              {kPreviousSection, states.previousSection},
                                              {kNextSection, states.nextSection}};
    for (const auto& [button, enabled] : wanted) {
        if (buttons[button]->enabled == enabled) continue;
        buttons[button]->enabled = enabled;
        buttons[button]->procPaint();
    }
}

// Shared by the range buttons and the menu; -1, -1 clears the selection. An unchanged range
// returns early without a repaint or an event.
void PlayerNavigateControl::selectRange(std::int32_t start, std::int32_t end) {
    Edit::EditService* edit = editService();
    Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (!scene || (scene->selectFrameStart == start && scene->selectFrameEnd == end)) return;
    // The scene is written before the timeline paints and the listeners run, because update(), for
    // one, reads the range from the scene and not from the event.
    scene->selectFrameStart = start;
    scene->selectFrameEnd = end;
    if (EditComponent* timeline = System::Singleton<EditComponent>::instance()) timeline->procPaint();
    if (Event::EventService* events = eventService())
        events->callListeners(events->changeSelectFrameHandlers, start, end);
}

void PlayerNavigateControl::setRangeStart() {
    const Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (!scene) return;
    // Works from the edit cursor, which is not the player's position during playback. The old
    // range goes in as well and a complete pair comes back, so both ends may change in one step.
    const auto [start, end] =
        rangeStartAt(scene->getCursorFrame(), scene->selectFrameStart, scene->selectFrameEnd, scene->length);
    selectRange(start, end);
}

void PlayerNavigateControl::setRangeEnd() {
    const Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (!scene) return;
    const auto [start, end] =
        rangeEndAt(scene->getCursorFrame(), scene->selectFrameStart, scene->selectFrameEnd, scene->length);
    selectRange(start, end);
}

void PlayerNavigateControl::togglePlay() {
    Render::MoviePlayer* p = moviePlayer;
    // A hidden panel ignores the command, so playback neither starts nor pauses through it.
    if (!p || owner.isHiddenPanel()) return;
    // playing() does not look at the mode, so while the scene preview plays, this pauses that
    // playback instead of starting another.
    if (playing())
        p->stop(false);
    else
        p->play(Render::kTaskPlayerEdit, false);
}

void PlayerNavigateControl::showPlayState(bool isPlaying) { showPlayButtonState(*buttons[kPlay], isPlaying); }

void PlayerNavigateControl::translateTexts() { translateButtonTips(buttons, volume, zoom); }

void PlayerNavigateControl::procMove() { children.procMove(); }

void PlayerNavigateControl::procPaint() {
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    fillRect(Control::brushOf(brushSet->Background));
    // The background fill above covers the whole bar, so each child has to be painted again after
    // it.
    for (Window::WindowControl* child : children.children) child->procPaint();
}

void PlayerNavigateControl::procContextMenu(int, int) {
    Render::MoviePlayer* p = moviePlayer;
    Edit::EditService* edit = editService();
    const Edit::Scene* scene = edit ? edit->getCurrentScene().get() : nullptr;
    if (!p || !scene) return;
    // Read once, so that all entries of one menu agree even if playback ends while it is being
    // built.
    const bool isPlaying = playing();
    Window::PopupMenu menu;
    Window::BaseMenu::enableItem(menu.insertItem(L"再生", [p] { p->play(Render::kTaskPlayerEdit, false); }),
                                 !isPlaying);
    Window::BaseMenu::enableItem(menu.insertItem(L"一時停止", [p] { p->stop(false); }), isPlaying);
    Window::BaseMenu::enableItem(menu.insertItem(L"停止", [p] { p->stop(true); }), isPlaying);
    menu.insertSeparator();
    // Differs from the first play entry only in the second argument, which asks for the buffer to
    // be filled before playback starts.
    Window::BaseMenu::enableItem(
        menu.insertItem(L"再生バッファの最大まで取得して再生", [p] { p->play(Render::kTaskPlayerEdit, true); }),
        !isPlaying);
    menu.insertSeparator();
    menu.insertItem(L"指定時間に移動", [] { Edit::EditCommand::moveToTime(); });
    // Clearing is offered only when both ends are set; -1, -1 is the value for no selection.
    Window::BaseMenu::enableItem(menu.insertItem(L"フレーム範囲選択を解除", [this] { selectRange(-1, -1); }),
                                 scene->selectFrameStart >= 0 && scene->selectFrameEnd >= 0);
    menu.show();
}

// The same scheme as the edit bar with four buttons: the panel is 4h - 30 wide, 114 pixels for h =
// 36, the last button running from 90 to 114. The right area is 3h - 48 wide because the scene
// button stands beside volume and zoom.
SceneNavigateControl::SceneNavigateControl(ScenePreviewComponent& owner, PreviewControl& pane,
                                           Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                                           std::int32_t w, std::int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h),
      owner(owner),
      children(container->owner, &controlRect, &fullRect, order() + 1),
      inner(&children, 6, 0, -6, 0),
      time(&inner.inner, 0),
      track(&inner.inner, time.w + 8, 0, -(7 * h - 66), 0),
      buttonPanel(&inner.inner, -(7 * h - 72), 6, -(3 * (h - 14)), -6),
      rightArea(&inner.inner, -(3 * h - 48), 10, 0, -10),
      volume(&rightArea.inner, 0, 0, h - 20),
      zoom(pane, &rightArea.inner, h - 14, h - 20),
      sceneButton(&rightArea.inner, 2 * h - 28, 0, h - 20, 0, &Shape::List) {
    acceptContextMenu = true;
    makeButtons(buttonPanel.inner, h, buttons);
    translateTexts();
    // Inside the constructor a plain owner would name the parameter, which the lambdas do not
    // capture, so they reach the member through this.
    const auto step = [this](std::int32_t delta) {
        // Steps from the shown scene's preview frame and leaves the edit cursor untouched; the
        // owner is asked to render the new frame.
        if (this->owner.scene()) this->owner.requestRenderFrame(this->owner.scene()->previewFrame + delta);
    };
    buttons[kPlay]->clickCallback = [this](Control::ButtonControl&) { togglePlay(); };
    buttons[kStop]->clickCallback = [this](Control::ButtonControl&) {
        if (Render::MoviePlayer* p = moviePlayer) p->stop(true);
    };
    buttons[kPreviousFrame]->clickCallback = [step](Control::ButtonControl&) { step(-1); };
    buttons[kNextFrame]->clickCallback = [step](Control::ButtonControl&) { step(1); };
    sceneButton.clickCallback = [this](Control::ButtonControl&) { this->owner.showSceneMenu(); };
    track.positionCallback = [this](Control::TrackBarControl&, std::int32_t value) {
        this->owner.requestRenderFrame(value);
    };
    time.valueCallback = [this]() -> double {
        const Edit::Scene* scene = this->owner.scene().get();
        // The rate and scale are those of the scene chosen in the preview, which need not be the
        // current scene whose play state is read.
        if (!scene || scene->videoRate == 0) return 0.0;
        return double(shownFrame()) * scene->videoScale / scene->videoRate;
    };
    if (Event::EventService* events = System::Singleton<Event::EventService>::instance())
        events->addListener(events->changePlayStateHandlers, this, [this](int mode, bool isPlaying) {
            // The counterpart of the edit bar's filter: only the scene preview's playback changes
            // this play button.
            if (mode == Render::kTaskPlayerScene) showPlayButtonState(*buttons[kPlay], isPlaying);
        });
    children.procMove();
}

std::int32_t SceneNavigateControl::shownFrame() const {
    const Edit::Scene* scene = owner.scene().get();
    if (!scene) return 0;
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    const Edit::Scene* current = edit ? edit->getCurrentScene().get() : nullptr;
    if (current && current->playing.load() != 0) return current->playPosition.load();
    return scene->previewFrame;
}

void SceneNavigateControl::update() {
    const Edit::Scene* scene = owner.scene().get();
    if (!scene) return;
    // Only the scene preview's own playback moves the thumb: while the edit scene plays, the player's frame
    // belongs to another timeline and the bar keeps the preview frame that its steps and drags set.
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    const Edit::Scene* current = edit ? edit->getCurrentScene().get() : nullptr;
    const std::int32_t frame =
        playsIn(current, Render::kTaskPlayerScene) ? current->playPosition.load() : scene->previewFrame;
    const std::int32_t length = scene->length;
    // As in the edit bar, the thumb stays within 0 to length, with max guarding clamp against a
    // negative length.
    const std::int32_t position = std::clamp(frame, 0, std::max(length, 0));
    // This bar shows no marks or selection, so length and position alone decide whether the track
    // and the time are repainted.
    if (track.maximum != length || track.position != position) {
        track.setMaximum(length);
        track.setPosition(position);
        track.procPaint();
        time.procPaint();
    }
    // The steps follow the frame even when the track showed it already: the bar starts on frame 0 of 0,
    // which a one-frame scene shows without moving the track, and its steps must not stay enabled there.
    const std::pair<Button, bool> wanted[] = {{kPreviousFrame, frame != 0}, {kNextFrame, frame != length}};
    for (const auto& [button, enabled] : wanted) {
        if (buttons[button]->enabled == enabled) continue;
        buttons[button]->enabled = enabled;
        buttons[button]->procPaint();
    }
}

// The owning panel decides what to do here, whereas the edit bar talks to the player itself.
void SceneNavigateControl::togglePlay() { owner.togglePlay(); }

void SceneNavigateControl::translateTexts() {
    translateButtonTips(buttons, volume, zoom);
    // The scene button stands outside the button array, so translateButtonTips does not reach it.
    sceneButton.tooltipText = menuText(L"シーンを選択");
}

void SceneNavigateControl::procMove() { children.procMove(); }

void SceneNavigateControl::procPaint() {
    if (!visible || !brushSet || !target || controlRect.width < 1 || controlRect.height < 1) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    fillRect(Control::brushOf(brushSet->Background));
    for (Window::WindowControl* child : children.children) child->procPaint();
}

void SceneNavigateControl::procContextMenu(int, int) {
    Render::MoviePlayer* p = moviePlayer;
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!p || !edit || !edit->getCurrentScene()) return;
    // The play state is taken from the current scene, not from the scene shown in this preview,
    // because playback is recorded there for both.
    const bool isPlaying = edit->getCurrentScene()->playing.load() != 0;
    Window::PopupMenu menu;
    Window::BaseMenu::enableItem(menu.insertItem(L"再生", [p] { p->play(Render::kTaskPlayerScene, false); }),
                                 !isPlaying);
    Window::BaseMenu::enableItem(menu.insertItem(L"一時停止", [p] { p->stop(false); }), isPlaying);
    Window::BaseMenu::enableItem(menu.insertItem(L"停止", [p] { p->stop(true); }), isPlaying);
    menu.insertSeparator();
    Window::BaseMenu::enableItem(
        menu.insertItem(L"再生バッファの最大まで取得して再生", [p] { p->play(Render::kTaskPlayerScene, true); }),
        !isPlaying);
    menu.insertSeparator();
    menu.insertItem(L"指定時間に移動", [this] {
        // The scene is fetched when the entry is chosen, not when the menu is built, so the dialog
        // starts from the frame and rate valid at that moment.
        const Edit::Scene* scene = owner.scene().get();
        if (!scene) return;
        Dialog::FrameLengthDialog dialog(scene->previewFrame, scene->videoRate, scene->videoScale);
        dialog.title = L"指定時間に移動";
        // A dialog that could not be created or ended without a value requests nothing, and the
        // preview keeps its frame.
        if (dialog.create() && dialog.frames) owner.requestRenderFrame(dialog.frames->value);
    });
    menu.show();
}

}  // namespace Component
