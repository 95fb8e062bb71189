/*
 * Shows the objects that lie under the cursor frame of the current scene, one row for each, and
 * turns clicks on the rows into focus, selection, lock and enable changes. Events that can change
 * which objects are shown lead to rebuild, which collects them again and reuses the rows when
 * their number is unchanged; selection and focus events only repaint, since a row reads that state
 * while painting. A selection made from a row sets up a wait for the release of Ctrl, which ends
 * in ctrlToggleSelection. When rebuild destroys the waiting row, the panel takes over the wait.
 */
#include "component/ObjectListComponent.h"

#include <algorithm>
#include <cwchar>

#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SelectionInput.h"
#include "edit/commands/GroupCommands.h"
#include "edit/commands/ObjectMenus.h"
#include "effect/EffectBase.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

using Effect::EffectBase;

// Called from the panel's initialiser list: without an edit service construction fails with an
// exception, so later code uses edit_ without testing it.
Edit::EditService& requiredEditService() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit)
        throw System::Exception::fromMessage("Component::ObjectListComponent::ObjectListComponent",
                                             "edit service not created.", nullptr);
    return *edit;
}

// The first effect stands for the whole object here: it decides icon, text, tooltip, button states
// and the display filter. The result is null for an object without effects, and callers have to
// test for that.
const EffectBase* inputEffect(const Edit::Object& object) {
    return object.effects.empty() ? nullptr : object.effects.front().get();
}

// Compares the name field exactly, including case; the display name plays no part.
bool named(const EffectBase& effect, const wchar_t* name) { return std::wcscmp(effect.name, name) == 0; }

// Without a selection input Ctrl counts as not pressed.
bool isCtrlDown(const Edit::EditService& edit) {
    const Edit::SelectionInput* input = edit.getSelectionInput();
    return input && input->isCtrlDown();
}

// An option toggle: 0 becomes 1, anything else 0.
void toggle(System::Config::Int& option) { option = option.value() == 0 ? 1 : 0; }

}  // namespace

// ---- one row -------------------------------------------------------------------------------------------

std::int32_t ObjectButtonControl::rowHeight() { return Setting::ListItemHeight + 2; }

// inner carries buttonArea, and buttonArea.inner carries both buttons, so the members must be
// constructed in that order. If ListItemHeight were 20, buttonArea would be placed at x = -34 with
// a height of 14, the lock button would cover 0 to 14 and the enable button would start at 17.
ObjectButtonControl::ObjectButtonControl(ObjectListComponent& panel, const std::shared_ptr<Edit::Object>& object)
    : ButtonControl(&panel.list.rowsContainer, 0, 0, 0, rowHeight()),
      textFormat(Control::styleTextFormat(Control::StyleFont::Control)),
      inner(panel.list.rowsContainer.owner, &controlRect, &fullRect, order()),
      buttonArea(&inner, 2 * (3 - Setting::ListItemHeight), 3, 0, Setting::ListItemHeight - 6),
      lockButton(&buttonArea.inner, 0, 0, Setting::ListItemHeight - 6, Setting::ListItemHeight - 6, false),
      enableButton(&buttonArea.inner, Setting::ListItemHeight - 3, 0, Setting::ListItemHeight - 6, 0),
      panel_(panel) {
    list = &panel.list;
    control = this;
    acceptContextMenu = true;
    lockButton.tooltipText = L"プレビュー編集の操作をロック";
    if (bitmapSet) {
        lockButton.checkedBitmap = &bitmapSet->IconLock;
        lockButton.uncheckedBitmap = &bitmapSet->IconUnlock;
    }
    // Given as a function and not as a fixed brush, because the band changes with selection, focus
    // and hovering.
    lockButton.backgroundProvider = [this] { return &bandBrush(); };
    // Reads the row's object at the moment of the click. That is why setObject can give the row
    // another object without binding the callbacks again.
    lockButton.setCheckCallback([this](Control::CheckButtonControl& button) {
        Edit::GroupCommands::setLockObjects(this->object, button.isChecked);
    });
    enableButton.framed = true;
    enableButton.isChecked = false;
    if (brushSet) enableButton.idleBrush = &brushSet->Grouping;
    enableButton.setCheckCallback([this](Control::CheckButtonControl& button) {
        Edit::GroupCommands::setEnableObjects(this->object, button.isChecked);
    });
    clickCallback = [this](Control::ButtonControl&) { click(); };
    // Comes last because it sets the buttons' check marks, tooltip and visibility, which would
    // otherwise be overwritten by the defaults above.
    setObject(object);
}

// The order of the tests sets the priority: a clipping object shows IconClipping even if it is a
// text, and a name match wins over the medium. Without icons the result is null; an object without
// effects gets the gear.
Control::Bitmap* ObjectButtonControl::typeIcon(const Edit::Object& object,
                                               Media::RenderTargetWindow::BitmapSet* icons) {
    const EffectBase* effect = inputEffect(object);
    if (!icons || !effect) return icons ? &icons->IconGear : nullptr;
    switch (effect->kind) {
        case EffectBase::kInput:
            if (object.clipping) return &icons->IconClipping;
            if (named(*effect, L"動画ファイル") || named(*effect, L"シーン")) return &icons->IconFilm;
            if (named(*effect, L"テキスト")) return &icons->IconText;
            if (effect->media == EffectBase::kAudio) return &icons->IconSpeaker;
            return &icons->IconPicture;
        case EffectBase::kControl:
            if (named(*effect, L"カメラ制御")) return &icons->IconCamera;
            if (named(*effect, L"グループ制御") || named(*effect, L"グループ制御(音声)")) return &icons->IconLink;
            return &icons->IconGear;
        case EffectBase::kFilter:
            if (effect->media == EffectBase::kVideo) return &icons->IconSparkle;
            return &icons->IconGear;
        default:
            return &icons->IconGear;
    }
}

// A name given to the object wins. A filter object is otherwise shown under its second effect, the
// first being only the holder; with no second effect it falls back to the display name of the
// first.
std::wstring ObjectButtonControl::displayText(const Edit::Object& object) {
    if (!object.name.empty()) return object.name;
    const EffectBase* effect = inputEffect(object);
    if (!effect) return {};
    if (named(*effect, L"フィルタオブジェクト") && object.effects.size() >= 2)
        return object.effects[1]->getDisplayName();
    return effect->getDisplayName();
}

void ObjectButtonControl::setObject(const std::shared_ptr<Edit::Object>& next) {
    // The picture follows the object's state too (a media object that starts clipping), so it is chosen
    // again at every refresh, not only when the row gets another object.
    icon = next ? typeIcon(*next, bitmapSet) : nullptr;
    // Compares pointers. What is set inside depends only on which object the row has, so it is
    // skipped while the row keeps its object.
    if (next != object) {
        object = next;
        const EffectBase* effect = object ? inputEffect(*object) : nullptr;
        lockButton.visible = !(effect && effect->media == EffectBase::kAudio);
        enableButton.tooltipText =
            effect && effect->kind == EffectBase::kFilter ? L"フィルタ効果の有効・無効" : L"オブジェクトの表示・非表示";
    }
    // Done at every call, since lock and enable state can change while the object stays the same.
    // Both are read from the first effect; disable is inverted, so 0 gives a checked button.
    // Without an effect both are unchecked.
    const EffectBase* effect = object ? inputEffect(*object) : nullptr;
    lockButton.isChecked = effect && effect->displayLock != 0;
    enableButton.isChecked = effect && effect->disable == 0;
}

// Nothing is watched when the selection was refused. A wait already in progress is left with its
// owner, so of two calls in a row, as in click, only the first registers.
void ObjectButtonControl::selectWatchingCtrl(const std::shared_ptr<Edit::Object>& target) {
    if (!panel_.edit().selectObject(target, true)) return;
    Window::WindowMouseService* service = dispatcher();
    if (service && !service->keyWatch()) service->watchKeyRelease(this, Edit::SelectionInput::kCtrlKey);
}

void ObjectButtonControl::click() {
    Edit::EditService& edit = panel_.edit();
    const std::shared_ptr<Edit::Scene>& scene = edit.getCurrentScene();
    if (!object || !scene) return;
    // A copy, because a rebuild during the calls below can give this row another object; the click
    // must stay with the one that was hit.
    const std::shared_ptr<Edit::Object> target = object;
    if (!isCtrlDown(edit)) {
        edit.setFocusObject(target);
        selectWatchingCtrl(target);
        return;
    }
    const std::shared_ptr<Edit::Object> focus = scene->getFocusObject();
    // With a selection present, or nothing focused, Ctrl toggles the clicked object alone: a
    // selected one is removed, another one is added.
    if (!scene->selection.objects.empty() || !focus) {
        if (target->selected) {
            // This goes straight to the scene's selection and not through the edit service, so the
            // listeners are called by hand; repaintList depends on that event to refresh the rows.
            scene->selection.unselect(target);
            if (Event::EventService* events = panel_.eventService())
                events->callListeners(events->changeSelectObjectHandlers);
            return;
        }
        selectWatchingCtrl(target);
        return;
    }
    // Ctrl on a second object while only the focus mark is set: both become the selection.
    selectWatchingCtrl(focus);
    // For example, with A focused and nothing selected, Ctrl and a click on B select A first and
    // then B.
    selectWatchingCtrl(target);
}

// The edit service is told both when the watched Ctrl key is released and when the mouse capture
// ends.
void ObjectButtonControl::procKeyRelease() { panel_.edit().ctrlToggleSelection(this); }

void ObjectButtonControl::procCaptureEnd() {
    ButtonControl::procCaptureEnd();
    panel_.edit().ctrlToggleSelection(this);
}

// Entering and leaving change the band colour that bandBrush chooses, so the row is repainted both
// times.
void ObjectButtonControl::procMouseEnter() { procPaint(); }
void ObjectButtonControl::procMouseLeave() { procPaint(); }

void ObjectButtonControl::procContextMenu(int, int) {
    Edit::EditService& edit = panel_.edit();
    const std::shared_ptr<Edit::Scene>& scene = edit.getCurrentScene();
    // With Ctrl held and something selected, the menu applies to the existing selection. Otherwise
    // the row's object is selected first, so that showPanelMenu finds it when it picks its
    // entries.
    const bool keepSelection = isCtrlDown(edit) && scene && !scene->selection.objects.empty();
    if (!keepSelection && object) selectWatchingCtrl(object);
    // The panel menu may rebuild the rows: nothing of this row is used afterwards.
    panel_.showPanelMenu();
}

// Shows layer and effect even when the object has its own name, which adds what displayText leaves
// out: an object named "Title" still reveals its layer and the kind of its first effect.
void ObjectButtonControl::procMouseHover() {
    if (!object) return;
    const EffectBase* effect = inputEffect(*object);
    Window::ToolTips::showAtCursor(
        panel_.edit().getLayerName(object->layer) + L" : " + (effect ? effect->getDisplayName() : std::wstring()), -1);
}

// The focus mark counts only while nothing is selected: with A focused and B selected, just B's
// row is highlighted. Selection and focus take precedence over hovering.
Control::Brush& ObjectButtonControl::bandBrush() {
    const std::shared_ptr<Edit::Scene>& scene = panel_.edit().getCurrentScene();
    const bool noSelection = !scene || scene->selection.objects.empty();
    if (object && (object->selected || (noSelection && scene && scene->getFocusObject() == object)))
        return brushSet->ButtonBodySelect;
    if (hovered) return brushSet->ButtonBodyHover;
    return brushSet->ButtonBody;
}

void ObjectButtonControl::procPaint() {
    if (!canPaint() || !object) return;
    {
        // The scope ends with the inner block, so the row face is finished before the buttons are
        // painted over it.
        DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                        controlRect.top + controlRect.height, true);
        origin = {fullRect.left, fullRect.top};
        const std::int32_t band = Setting::ListItemHeight;
        // The text width leaves out one band and the button area. With a band of 20 that is 3 * 20
        // - 6 = 54, made up of 20 and the 34 by which the constructor offsets buttonArea.
        Control::drawListRowFace(*this, bandBrush(), icon, textFormat, displayText(*object),
                                 fullRect.width - 3 * band + 6);
    }
    buttonArea.procPaint();
}

void ObjectButtonControl::procMove() { inner.procMove(); }

// ---- the panel -----------------------------------------------------------------------------------------

ObjectListComponent::ObjectListComponent()
    : ControlPanel(kTitle, "Window.object.list", Window::DefaultPlacement::objectList, Window::kCanFloat),
      header(&container, kTitle),
      list(&container, 0, Control::TitleHeaderControl::barHeight(), 0, 0),
      edit_(&requiredEditService()) {
    acceptContextMenu = true;
    header.menuFiller = [this](Window::BaseMenu& menu) { fillWindowMenu(menu); };
    // A floating panel starts its list at the top instead of below the height of the header bar.
    if (isFloating()) list.y = 0;
    // The first three events can change which objects lie under the cursor or what their rows
    // show, so they rebuild. The last two alter only highlighting, for which a repaint is enough.
    if (Event::EventService* events = eventService()) {
        events->addListener(events->updateObjectHandlers, this, [this](std::shared_ptr<Edit::Object>&) { rebuild(); });
        events->addListener(events->changeFrameHandlers, this, [this](int) { rebuild(); });
        events->addListener(events->changeSceneHandlers, this, [this](int) { rebuild(); });
        events->addListener(events->changeSelectObjectHandlers, this, [this] { repaintList(); });
        events->addListener(events->changeFocusObjectHandlers, this,
                            [this](std::shared_ptr<Edit::Object>&) { repaintList(); });
    }
    procMove();
    // The first fill is done directly, as it cannot wait for an event to arrive.
    rebuild();
}

ObjectListComponent::~ObjectListComponent() = default;

// Gives at most one object per layer, in ascending layer order. An object is listed only if it
// covers the cursor frame, has an effect and passes two display options.
std::vector<std::shared_ptr<Edit::Object>> ObjectListComponent::collectObjects() const {
    std::vector<std::shared_ptr<Edit::Object>> found;
    const std::shared_ptr<Edit::Scene>& scene = edit_->getCurrentScene();
    if (!scene) return found;
    const std::int32_t frame = scene->getCursorFrame();
    // lastUsedLayer is included: a value of 2 visits layers 0, 1 and 2.
    for (std::int32_t layer = 0; layer <= scene->lastUsedLayer; ++layer) {
        const Edit::LayerLane& lane = scene->getLayerLane(layer);
        const auto at = lane.lowerBoundEnd(frame);
        if (at == lane.objects.end()) continue;
        const std::shared_ptr<Edit::Object>& object = *at;
        // Both ends belong to the object: one from 10 to 20 is listed at frames 10 and 20 but not
        // at 21. If the lookup returns an object from 30 to 40 for frame 25, the start test drops
        // it.
        if (!object || object->start > frame || object->end < frame) continue;
        const EffectBase* effect = inputEffect(*object);
        if (!effect) continue;
        std::int32_t kindOption = 0;
        switch (effect->kind) {
            case EffectBase::kInput:
                kindOption = displayMediaObject.value();
                break;
            case EffectBase::kControl:
                kindOption = displayControlObject.value();
                break;
            case EffectBase::kFilter:
                kindOption = displayFilterObject.value();
                break;
            default:
                // Continues the layer loop, not the switch, so an object whose first effect is of
                // another kind is never listed.
                continue;
        }
        // Anything that is neither video nor video with audio falls under the audio option. Kind
        // and medium must both be switched on: a video filter is left out when displayVideoObject
        // is 0, even with displayFilterObject at 1.
        const bool video = effect->media == EffectBase::kVideo || effect->media == EffectBase::kVideoAudio;
        const std::int32_t mediumOption = video ? displayVideoObject.value() : displayAudioObject.value();
        if (kindOption != 0 && mediumOption != 0) found.push_back(object);
    }
    return found;
}

void ObjectListComponent::rebuild() {
    objects = collectObjects();
    if (list.rows.size() != objects.size()) {
        // A row that waits for the release of Ctrl (the selection its click or menu made) hands the wait to
        // the panel before it goes: a menu entry that changes the rows must not leave that selection behind.
        Window::WindowMouseService* service = dispatcher();
        const bool rowWatches = service && service->keyWatch() &&
                                std::any_of(list.rows.begin(), list.rows.end(), [service](const auto& row) {
                                    return static_cast<ObjectButtonControl*>(row.get()) == service->keyWatch();
                                });
        // The key code is read before the rows are cleared, because the control being watched is
        // destroyed with them; the panel registers only afterwards.
        const std::int32_t watchedKey = rowWatches ? service->keyWatchCode() : 0;
        list.rows.clear();
        if (rowWatches) service->watchKeyRelease(this, watchedKey);
        for (const std::shared_ptr<Edit::Object>& object : objects)
            list.rows.push_back(std::make_unique<ObjectButtonControl>(*this, object));
    } else {
        // With an equal count the existing rows are given the new objects, so the controls, and a
        // key wait held by one of them, stay alive while the cursor moves.
        for (std::size_t i = 0; i < objects.size(); ++i)
            static_cast<ObjectButtonControl*>(list.rows[i].get())->setObject(objects[i]);
    }
    list.sortItems();
    // New rows are created at 0, 0 with a width of 0, so they have to be laid out before they are
    // painted.
    list.layoutItems();
    list.procMove();
    list.procPaint();
}

void ObjectListComponent::repaintList() { list.procPaint(); }

// Serves the panel and its rows alike. A row changes the selection before calling, and the
// selection found here decides between the paste entry and the edit entries.
void ObjectListComponent::showPanelMenu() {
    Window::PopupMenu menu;
    const std::shared_ptr<Edit::Scene>& scene = edit_->getCurrentScene();
    if (!scene || scene->selection.objects.empty()) {
        const Window::BaseMenu::Item paste = menu.insertItem(L"貼り付け", Edit::ObjectMenus::pasteAtCursor());
        // Paste remains visible and is only disabled when there is nothing to paste.
        Window::BaseMenu::enableItem(paste, Edit::ObjectMenus::canPaste());
    } else {
        edit_->appendObjectEditMenu(menu);
    }
    menu.insertSeparator();
    // The separator follows only if entries were added, which avoids two separators in a row.
    if (Edit::ObjectMenus::appendAdjustTargetLayerRange(menu)) menu.insertSeparator();
    edit_->appendObjectGroupMenu(menu);
    menu.insertSeparator();
    fillWindowMenu(menu);
    menu.show();
}

void ObjectListComponent::procContextMenu(int, int) { showPanelMenu(); }

// Reached when rebuild has passed a row's wait for Ctrl on to the panel.
void ObjectListComponent::procKeyRelease() { edit_->ctrlToggleSelection(this); }

void ObjectListComponent::fillWindowMenu(Window::BaseMenu& menu) {
    {
        Window::BaseMenu sub(menu, L"オプション");
        const auto item = [this, &sub](const wchar_t* text, System::Config::Int& option) {
            // option refers to a member of the panel, so the command stays valid after this helper
            // and the sub-menu variable have gone out of scope. It rebuilds the list itself
            // because changing an option raises no event here.
            const Window::BaseMenu::Item added = sub.insertItem(text, [this, &option] {
                toggle(option);
                rebuild();
            });
            Window::BaseMenu::checkItem(added, option.value() > 0);
        };
        item(L"メディアオブジェクトを表示する", displayMediaObject);
        item(L"フィルタオブジェクトを表示する", displayFilterObject);
        item(L"制御オブジェクトを表示する", displayControlObject);
        sub.insertSeparator();
        item(L"映像(画像)系のオブジェクトを表示する", displayVideoObject);
        item(L"音声系のオブジェクトを表示する", displayAudioObject);
    }
    WindowClient::fillWindowMenu(menu);
}

void ObjectListComponent::setVisible(bool visible) {
    WindowClient::setVisible(visible);
    // Collects the objects anew on every change of visibility, after the base class has applied
    // it.
    rebuild();
}

void ObjectListComponent::recreateClient() {
    System::Singleton<ObjectListComponent>::recreateInstance("Component::ObjectListComponent");
}

}  // namespace Component
