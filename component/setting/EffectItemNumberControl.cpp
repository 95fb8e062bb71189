/*
 * Runs the settings rows for a number item: a button that opens the movement menu, and one or two
 * slider cells that edit the value of a point. In a drag or edit, the cell's begin callback opens
 * a gesture and records undo, its change callbacks write through setValue, and its end callback
 * closes the gesture. That order matters, because setValue pushes no undo state itself. Movement
 * and flag choices take another path: they open an undo group on an update section, and
 * applyMovement visits the focused item first and then its counterparts. The row keeps the point
 * it shows in shownIndex, which decides both what the cells display and which point a change is
 * written to.
 */
#include "component/setting/EffectItemNumberControl.h"

#include <algorithm>
#include <cmath>

#include "component/MenuDefineMenu.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/GroupCommands.h"
#include "edit/commands/SceneQuery.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "platform/ui/Input.h"
#include "system/Log.h"
#include "system/NumberText.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

std::int32_t numberRowHeight() { return Setting::SettingItemHeight + 2; }

// A value index means the same point in two items only if both have the same movement object and
// the same number of values. A null item or one of another type fails the cast and gives false.
bool sameNumberItem(const Effect::EffectItemNumber& mine, const Effect::EffectItem* other) {
    const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(other);
    return number && number->movement() == mine.movement() && number->values().size() == mine.values().size();
}

// Joins the parameters with a comma and no space, so three parameters give two commas and an empty
// list gives an empty text.
std::wstring movementParameterText(const Effect::EffectItemNumber& item) {
    std::wstring text;
    for (std::size_t i = 0; i < item.params.size(); ++i) {
        if (i > 0) text += L",";
        text += System::formatNumber(item.params[i]);
    }
    return text;
}

}  // namespace

// ---- EffectItemNumberBase

EffectItemNumberBase::EffectItemNumberBase(Window::WindowControlParent* container,
                                           std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, numberRowHeight()) {}

// Stores the state of the edited effect first, then that of its counterparts, so it has to run
// before the first value is written. With no scene or no focused object the edited effect is still
// recorded, but alone.
void EffectItemNumberBase::recordUndo() {
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    Edit::EditService* edit = editService();
    const std::shared_ptr<Effect::EffectBase> owner = effect();
    const std::shared_ptr<Edit::Object> object = focusObject();
    if (!undo || !owner) return;
    undo->pushEffectUpdate(owner);
    if (!edit || !edit->currentScene || !object) return;
    // The query may return the edited effect as well; it is already pushed, so it is skipped here.
    for (const std::shared_ptr<Effect::EffectBase>& other :
         Edit::SceneQuery::getSameItemEffects(*edit->currentScene, object, owner))
        if (other && other != owner) undo->pushEffectUpdate(other);
}

// A second call inside an open gesture does nothing, so the recorded state stays the one from
// before the first change. The gesture is opened ahead of the push so that the recorded effects
// belong to it.
void EffectItemNumberBase::beginValueChange() {
    if (gestureOpen() || !focusObject()) return;
    beginGesture();
    recordUndo();
}

void EffectItemNumberBase::endValueChange() {
    // Items whose state did not change are dropped: an unchanged gesture leaves no step.
    endGesture();
}

// Writes one point of the focused item, then the same point of the matching item in the other
// effects. Effects whose item has another movement or point count are left alone, since the index
// would name a different point there.
void EffectItemNumberBase::setValue(std::int32_t index, double value) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Effect::EffectBase> owner = effect();
    const std::shared_ptr<Edit::Object> object = focusObject();
    if (!edit || !edit->currentScene || !object || !owner || !item) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.targetObject = object;
    // A drag is one gesture: what the effects record while it runs (a text fitting its length) joins its
    // step instead of starting one of its own for each move.
    if (gestureOpen()) section.recordIntoGesture();
    item->setValue(value, index);
    notifyItemChanged(section, object, owner, *item);
    if (section.scene) {
        for (const auto& [selected, other] : Edit::SceneQuery::getSameEffects(*section.scene, object, owner)) {
            // The focused effect was written and notified above; handling it again would notify it
            // twice.
            if (!other || other == owner) continue;
            Effect::EffectItem* same = sameItemOf(*owner, *item, *other);
            if (!sameNumberItem(*item, same)) continue;
            // The static cast relies on sameNumberItem, which has just confirmed the type with a
            // dynamic cast.
            static_cast<Effect::EffectItemNumber*>(same)->setValue(value, index);
            // Each selected object's effect answers its own change (a text fitted to its display speed).
            notifyItemChanged(section, selected, other, *same);
        }
    }
    section.close();
}

// Calls the action for the focused item, then for the matching number item of every other effect
// found. Unlike setValue it does not compare movements or point counts, so an action that depends
// on them has to check for itself, as both callers here do. Without a scene only the focused item
// is visited.
void EffectItemNumberBase::applyMovement(
    const std::function<void(const std::shared_ptr<Edit::Object>&, Effect::EffectItemNumber&)>& action) {
    const std::shared_ptr<Edit::Object> object = focusObject();
    const std::shared_ptr<Effect::EffectBase> owner = effect();
    Edit::EditService* edit = editService();
    if (!object || !owner || !item) return;
    action(object, *item);
    if (!edit || !edit->currentScene) return;
    for (const Edit::ObjectEffectPair& pair : Edit::SceneQuery::getSameEffects(*edit->currentScene, object, owner)) {
        if (!pair.first || !pair.second || pair.second == owner) continue;
        Effect::EffectItem* same = sameItemOf(*owner, *item, *pair.second);
        if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(same)) action(pair.first, *number);
    }
}

void EffectItemNumberBase::procPaint() {
    // The highlight is worked out again at each paint, so it follows what the time window is
    // editing without being told. It has to be set before the base class paints the row.
    if (movementButton) {
        const Effect::MovementBase* movement = item ? item->movement() : nullptr;
        movementButton->iconActive = movement && movement->isTimeControlled() && timeSettingEdits(item);
    }
    EffectItemControl::procPaint();
}

// Keeps a pointer to the button for procPaint, so the button must live as long as the row. An item
// without a movement leaves the button with no tooltip, icon or callbacks from here.
void EffectItemNumberBase::initMovementButton(Control::TextIconButtonControl& button) {
    movementButton = &button;
    const Effect::MovementBase* movement = item ? item->movement() : nullptr;
    if (!movement) return;
    std::wstring tooltip = movement->name;
    if (Translate::translationActive) {
        if (const auto* translate = System::Singleton<Translate::TranslateService>::instance())
            tooltip = translate->translateSection(tooltip, movement->name);
    }
    // Added after the translation, because the lookup needs the bare movement name as its key.
    // Parameters 1 and 2 end the tooltip with " : 1,2".
    if (!item->params.empty()) tooltip += L" : " + movementParameterText(*item);
    button.tooltipText = tooltip;
    // Time control is tested first, so a movement that is time controlled and also has default
    // parameters gets the clock and not the gear. The icon's click callback tests in the same
    // order, which keeps icon and action in step.
    if (movement->isTimeControlled()) {
        button.iconTooltipText = L"時間制御を編集";
        button.iconBitmap = bitmapSet ? &bitmapSet->IconClock : nullptr;
    } else if (!movement->defaultParams.empty()) {
        button.iconTooltipText = L"設定値を変更";
        button.iconBitmap = bitmapSet ? &bitmapSet->IconGear : nullptr;
    }
    button.clickCallback = [this](Control::ButtonControl&) {
        // Alt goes straight to the movement's settings; a movement without any offers nothing then.
        if (!Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Menu)) {
            showMovementMenu();
        } else if (item && item->movement() && !item->movement()->defaultParams.empty()) {
            Edit::GroupCommands::showMovementSetting(focusObject(), item);
        }
    };
    // The movement is read from the item at the time of the click and not captured, so the action
    // fits what the item holds then.
    button.iconClickCallback = [this](Control::TextIconButtonControl&) {
        const std::shared_ptr<Edit::Object> object = focusObject();
        if (!object || !item || !item->movement()) return;
        if (item->movement()->isTimeControlled()) {
            if (showTimeSetting) showTimeSetting(object, *item);
        } else if (!item->movement()->defaultParams.empty()) {
            Edit::GroupCommands::showMovementSetting(object, item);
        }
    };
}

// Builds the menu in up to four parts: the movements, the flags the current movement offers, its
// parameters, and the group switch. Each later part brings its own separator and is left out whole
// when it does not apply.
void EffectItemNumberBase::showMovementMenu() {
    if (!item || !focusObject()) return;
    const Effect::MovementBase* movement = item->movement();
    Window::PopupMenu menu;
    Menu::appendMovementMenu(menu, *item, [this](Effect::MovementDefine* define) { updateMovement(define); });
    // This is the "or" of the three offered values below, so the separator never stands without an
    // entry after it. For example, accelerate -1, decelerate 0 and pointCount 2 offer only the
    // deceleration entry.
    if (movement && (movement->accelerate >= 0 || movement->decelerate >= 0 ||
                     (movement->pointCount < 0 && (movement->twoPoint == 0 || movement->twoPoint == 1)))) {
        menu.insertSeparator();
        const struct {
            const wchar_t* label;
            std::uint32_t flag;
            bool offered;
        } flags[] = {
            {L"加速", Effect::EffectItemNumber::kAccelerate, movement->accelerate >= 0},
            {L"減速", Effect::EffectItemNumber::kDecelerate, movement->decelerate >= 0},
            {L"中間点無視", Effect::EffectItemNumber::kIgnoreMidpoints,
             movement->pointCount < 0 && (movement->twoPoint == 0 || movement->twoPoint == 1)},
        };
        for (const auto& entry : flags) {
            if (!entry.offered) continue;
            // Copied so that the callback owns the value: it runs after the loop, when entry is
            // gone.
            const std::uint32_t flag = entry.flag;
            Window::BaseMenu::checkItem(menu.insertItem(entry.label, [this, flag] { updateMovementFlag(flag); }),
                                        (item->flags & flag) != 0);
        }
    }
    if (movement && !movement->defaultParams.empty()) {
        menu.insertSeparator();
        // The menu table knows the word, not the word with the values: translate it before they are added.
        std::wstring label = Window::BaseMenu::translateText(L"設定");
        if (!item->params.empty()) label += L" : " + movementParameterText(*item);
        menu.insertItem(label, [this] { Edit::GroupCommands::showMovementSetting(focusObject(), item); });
    }
    // A group whose link is fixed cannot be switched, so it gets no entry. The effect is needed
    // too, since its name is passed to build the group's display name.
    if (Effect::EffectItemNumberGroup* group = item->group; group && !group->linkedFixed && effect()) {
        menu.insertSeparator();
        Window::BaseMenu::checkItem(
            menu.insertItem(
                Window::BaseMenu::translateText(L"グループ化") + L" " + group->getDisplayName(effect()->name),
                [this, group] { Edit::GroupCommands::toggleMovementGroup(focusObject(), group, item); }),
            group->linked != 0);
    }
    menu.show();
}

// Gives the chosen movement to the focused item and its counterparts as one undo group. When the
// movement is time controlled, the time window may open after the section has closed.
void EffectItemNumberBase::updateMovement(Effect::MovementDefine* define) {
    const std::shared_ptr<Edit::Object> object = focusObject();
    Edit::EditService* edit = editService();
    if (!define || !define->movement || !object || !edit || !edit->currentScene) return;
    SettingComponent::HandlerScope scope(settingComponent);
    System::Log::info("Component::EffectItemNumberBase::updateMovement", L"set move type [%s] layer=%d frame=%d",
                      std::wstring(define->getName()), object->layer, object->start);
    const Effect::MovementBase& movement = *define->movement;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    Edit::setEffectListFlags(section, object);
    Undo::UndoService& undo = section.openUndoGroup();
    applyMovement([&](const std::shared_ptr<Edit::Object>& target, Effect::EffectItemNumber& number) {
        // Movements are compared by address. An item already on this one is skipped before the
        // push, so it adds nothing to the undo group and keeps its present values.
        if (number.movement() == &movement) return;
        // Pushed before chooseMovement so that undo holds the old state. The length passed next is
        // the target's own, as the selected objects can differ in length.
        undo.pushObjectSection(target);
        number.chooseMovement(movement, target->getObjectFrames());
    });
    // The section rebuilds the blocks: what the time window needs is taken before.
    Effect::EffectItemNumber* chosen = item;
    section.close();
    if (movement.isTimeControlled() && chosen && showsTimeSettingOnMovement()) openTimeSetting(object, chosen);
}

// Switches one flag on the focused item and brings its counterparts to the same state, instead of
// toggling each one. If the focused item has the flag off and another has it on, the result is on
// for both.
void EffectItemNumberBase::updateMovementFlag(std::uint32_t flag) {
    const std::shared_ptr<Edit::Object> object = focusObject();
    Edit::EditService* edit = editService();
    if (!item || !object || !edit || !edit->currentScene) return;
    SettingComponent::HandlerScope scope(settingComponent);
    System::Log::info("Component::EffectItemNumberBase::updateMovementFlag", "toggle move flag [%d] layer=%d frame=%d",
                      static_cast<int>(flag), object->layer, object->start);
    const Effect::MovementBase* movement = item->movement();
    // Fixed before anything changes: once the focused item has been switched, reading its flags
    // again would give the opposite answer.
    const bool on = (item->flags & flag) == 0;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    Edit::setEffectListFlags(section, object);
    Undo::UndoService& undo = section.openUndoGroup();
    applyMovement([&](const std::shared_ptr<Edit::Object>& target, Effect::EffectItemNumber& number) {
        // The flag was offered for the focused item's movement, so items on a different movement
        // are not touched.
        if (number.movement() != movement) return;
        undo.pushObjectSection(target);
        std::vector<Effect::EffectItemNumber*> members;
        // Members of a linked group change together, so the flag goes to all of them; an unlinked
        // item changes alone.
        if (number.group && number.group->linked) {
            for (Effect::EffectItemNumber* member : number.group->members) members.push_back(member);
        } else {
            members.push_back(&number);
        }
        for (Effect::EffectItemNumber* member : members) {
            // Members already in the wanted state are passed over, which is what lets the
            // exclusive or below set the state and not just invert it.
            if (!member || ((member->flags & flag) != 0) == on) continue;
            member->flags ^= flag;
            // Called after the flip, so the item already has its new flags. An object with no
            // sections passes 2, one with three sections passes 5.
            member->setPointCount(static_cast<std::uint32_t>(target->sections.size()) + 2);
        }
    });
    section.close();
}

// ---- EffectItemNumberControl

bool EffectItemNumberControl::pairViewFor(std::int32_t mode, std::int32_t points) {
    // Mode 2 shows a pair of cells for any item with two or more points, mode 1 only for exactly
    // two. Any other mode, or a single point, shows one cell.
    return (mode == 2 && points >= 2) || (mode == 1 && points == 2);
}

// Limits the section to a point that can be shown. A pair stops one point earlier because the end
// cell needs a successor: with 4 points and section 3, mode 2 gives 2 (points 2 and 3) while mode
// 1 gives 3. With no points the limit is 0.
std::int32_t EffectItemNumberControl::shownIndexFor(std::int32_t mode, std::int32_t points, std::int32_t section) {
    return pairViewFor(mode, points) ? std::min(section, std::max(points - 2, 0))
                                     : std::min(section, std::max(points - 1, 0));
}

// Without a setting component mode 2 is assumed. computeShownIndex uses the same default, and the
// two must agree or the index could leave the end cell without a point.
bool EffectItemNumberControl::pairView() const {
    return pairViewFor(settingComponent ? static_cast<std::int32_t>(settingComponent->sectionViewMode) : 2, pointCount);
}

std::int32_t EffectItemNumberControl::computeShownIndex() const {
    return shownIndexFor(settingComponent ? static_cast<std::int32_t>(settingComponent->sectionViewMode) : 2,
                         pointCount, settingComponent ? settingComponent->currentIndex : 0);
}

// computeShownIndex reads pointCount, so that member has to be declared before shownIndex. The
// parameter item hides the typed member of the same name, hence this->item throughout.
EffectItemNumberControl::EffectItemNumberControl(Window::WindowControlParent* container,
                                                 std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemNumberBase(container, effect, item),
      pointCount(this->item ? static_cast<std::int32_t>(this->item->values().size()) : 0),
      shownIndex(computeShownIndex()),
      button(&valueArea.inner, 0, 0, headerWidth, 0,
             this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()),
      valueContainer(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0),
      startCell(&valueContainer.inner, 0, 0, 0, 0),
      endCell(&valueContainer.inner, 0, 0, 0, 0) {
    initMovementButton(button);
    const Control::SliderInputControl::Settings settings = Control::SliderInputControl::settingsSource();
    auto* ranged = dynamic_cast<Effect::EffectItemTimeRangeNumber*>(this->item);
    // Positions are shown as frames only when all of these hold: the item is a playback position,
    // the setting asks for frames, and the item has a converter to translate with.
    const bool frames = this->item && this->item->type == Effect::EffectItemNumber::kTypePlaybackPosition &&
                        settingComponent && settingComponent->displayPositionByFrame != 0 && ranged &&
                        ranged->converter;
    std::wstring zero;
    if (this->item && !this->item->zeroText.empty()) {
        zero = this->item->zeroText;
        if (Translate::translationActive && effect) {
            if (const auto* translate = System::Singleton<Translate::TranslateService>::instance())
                zero = translate->translateSection(zero, effect->name);
        }
    }
    const std::shared_ptr<Control::EditFocusGroup::Group> group = EffectSetting::getEditFocusGroup();
    for (Control::SliderInputControl* cell : {&startCell, &endCell}) {
        // Typed text may be arithmetic: the edit takes the operators too.
        cell->expressions = true;
        cell->edit.charFilter = Control::SliderInputControl::kExpressionFilter;
        cell->applyOptions(settings);
        if (frames) {
            const Effect::EffectItemTimeRangeConverter* converter = ranged->converter;
            cell->converter = true;
            cell->converterStep = 1.0;
            // Inside, the cell works in display values, and toExternal turns them back into item
            // values. Both lambdas keep the plain converter pointer, so the converter must outlive
            // the cell.
            cell->toInternal = [converter](double value, bool) { return converter->toDisplayValue(value); };
            cell->toExternal = [converter](double value, bool) { return converter->fromDisplayValue(value); };
        }
        // Before the range: the value the range sets first is shown through it (no digits for a 0).
        cell->zeroText = zero;
        if (this->item) {
            const double scale = this->item->scale();
            // An item whose minimum lies above its maximum (a script may declare it so) can hold only its
            // maximum: the cell takes that alone, and shows what the object holds instead of the minimum.
            const std::int32_t maximum = this->item->maximum();
            const std::int32_t minimum = std::min(this->item->minimum(), maximum);
            // The item's limits are whole numbers in units of 1/scale. With a scale of 100, a
            // maximum of 500 becomes 5.0 and the step 0.01.
            cell->setRange(this->item->defaultValue() / scale, minimum / scale, maximum / scale, 1.0 / scale);
            // A ratio that is no number (a script header may say "nan") has no place in the range: the bar
            // then moves at the plain ratio of 1, instead of showing and setting every position as the start.
            const double ratio = std::isnan(this->item->dragRatio) ? 1.0 : this->item->dragRatio;
            // The clamp turns a ratio of 0 into 1e-8 and a ratio of 3 into 1. It would let a NaN
            // through, which is why that is replaced first.
            cell->positionFactor = std::clamp(ratio, 1e-8, 1.0);
        }
        cell->edit.setGroup(group);
        cell->beginChangeCallback = [this](Control::SliderInputControl&) { beginValueChange(); };
        cell->endChangeCallback = [this](Control::SliderInputControl&) { endValueChange(); };
    }
    startCell.changeCallback = [this](Control::SliderInputControl&) { onStartValueChanged(); };
    endCell.changeCallback = [this](Control::SliderInputControl&) { onEndValueChanged(); };
    // Comes last because the cells need their converter, zero text and range before they take a
    // value.
    updateValue();
}

// Loads the cells from the item and marks the ends of the movement. With 3 points and index 1 in
// pair view, the start cell shows point 1 without marks, and the end cell shows point 2 with the
// right mark, as 1 + 2 equals 3.
void EffectItemNumberControl::updateValue() {
    if (!item) return;
    const std::int32_t n = pointCount;
    const std::int32_t index = static_cast<std::int32_t>(item->clampValueIndex(shownIndex));
    startCell.setValue(item->pointValue(index));
    startCell.leftMark = index == 0;
    startCell.rightMark = index + 1 == n;
    // In single view the end cell is hidden, so its value and marks are left as they were.
    if (!pairView()) return;
    endCell.setValue(item->pointValue(std::min(index + 1, n - 1)));
    endCell.rightMark = index + 2 == n;
    endCell.leftMark = false;
}

void EffectItemNumberControl::onSectionChanged() {
    const std::int32_t next = computeShownIndex();
    // Moving to another section often changes nothing here: an item with two points in pair view
    // stays at index 0 for every later section, so no reload or repaint is needed.
    if (next == shownIndex) return;
    shownIndex = next;
    updateValue();
    startCell.procPaint();
    endCell.procPaint();
}

// Sets the cells' positions and widths first, then lets the base class lay out the row from them.
void EffectItemNumberControl::procMove() {
    const std::int32_t rowWidth = fullRect.width;
    if (pairView()) {
        // Takes three margins and the header off the row and halves the rest. The lower limit of 1
        // keeps a narrow row from reaching 0, the width that the single view gives its lone start
        // cell.
        const std::int32_t half = std::max((rowWidth - 3 * marginWidth - headerWidth) / 2 - 1, 1);
        startCell.x = 0;
        startCell.w = half;
        endCell.x = -half;
        endCell.w = half;
        endCell.visible = true;
    } else {
        startCell.x = 0;
        startCell.w = 0;
        endCell.visible = false;
    }
    EffectItemNumberBase::procMove();
    if (!endCell.visible) {
        // Out of the way of the pointer too: its parts are clipped to nothing.
        endCell.setRect(0, 0, 0, 0);
        endCell.procMove();
    }
}

// Writes to the point the start cell shows, kept between 0 and the last point. With no points the
// inner minimum is -1 and the index becomes 0.
void EffectItemNumberControl::onStartValueChanged() {
    setValue(std::max(std::min(shownIndex, pointCount - 1), 0), startCell.getValue());
}

// The end cell stands for the point after the shown one: with shownIndex 1 of 3 points it writes
// point 2. This has to match the index updateValue reads for that cell.
void EffectItemNumberControl::onEndValueChanged() {
    setValue(std::max(std::min(shownIndex + 1, pointCount - 1), 0), endCell.getValue());
}

}  // namespace Component
