/*
 * Turns presses, wheel notches and typed numbers in the settings panel into changes of one effect
 * item: a whole number, a listed option or a scene id. A control's callback leads to a write
 * method (onValueChanged, select or setScene), which stores the value and reports the change, and
 * updateValue then reads the item back into the control's text. Option choices go through
 * runValueChange, while whole numbers and scenes open their own update section on the focused
 * object. The option list and wheel logic sits in a template base that reaches the item through
 * the optionListOf and currentOptionOf overloads. The free functions above it hold the rules for
 * values that the list lacks.
 */
#include "component/setting/EffectItemSelectControls.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/SelectIf.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemSelect.h"
#include "platform/ui/Input.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ListBox.h"
#include "window/ToolTips.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

std::int32_t selectRowHeight() { return Setting::SettingItemHeight + 2; }

// Falls back to the text as given when translation is off or its service does not exist, so
// callers can show the result without a check.
std::wstring translated(const std::wstring& text, const std::wstring& section) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateSection(text, section) : text;
}

std::wstring translatedEffect(const wchar_t* text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? std::wstring(translate->translateEffect(text)) : std::wstring(text);
}

// Checks the value against the target's own list, since a choice may be written to several items
// whose lists differ. Choosing 7 where one target's list holds 1 and 4 stores 1 in that target.
template <typename T>
void storeOption(T& target, std::int32_t value) {
    target.value = listedOrSmallest(target.list, value);
}

bool ctrlHeld() { return Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Control); }

}  // namespace

// Without a list, or with an empty one, there is nothing to check against and the value passes
// through unchanged.
std::int32_t listedOrSmallest(const OptionList* list, std::int32_t value) {
    if (!list || list->empty()) return value;
    return list->containsValue(value) ? value : list->smallestValue();
}

// The list's name wins over the unlisted text, so that text shows only while the value is missing
// from the list. With neither, the field stays blank.
std::wstring optionText(const OptionList* list, std::int32_t value, const std::string& unlistedText) {
    if (list && list->containsValue(value)) return list->displayName(value);
    return unlistedText.empty() ? std::wstring() : System::utf8ToWide(unlistedText);
}

std::wstring optionText(const Effect::EffectItemSelect& item) {
    return optionText(item.list, item.value, item.unlistedText);
}

// Steps along byValue without wrapping round. With options 0, 2 and 5 and current 2, a negative
// delta gives 5 and a positive one gives 0; at 5 a negative delta returns 5 again, and an unlisted
// 3 gives 0 in either direction. A result equal to current tells the caller that there is nothing
// to select.
std::int32_t wheelTarget(const OptionList* list, std::int32_t current, std::int32_t delta) {
    if (!list || list->empty()) return current;
    const auto& values = list->byValue;
    const auto at = values.find(current);
    if (at == values.end()) return values.begin()->first;
    if (delta < 0) {
        const auto next = std::next(at);
        return next == values.end() ? current : next->first;
    }
    // A delta of 0 also lands here and counts as a step back. The begin() test must come first, as
    // std::prev has no valid result there.
    return at == values.begin() ? current : std::prev(at)->first;
}

std::int32_t wheelTarget(const Effect::EffectItemSelect& item, std::int32_t delta) {
    return wheelTarget(item.list, item.value, delta);
}

// These overloads are the whole interface between EffectItemSelectBase and its item types: a new
// item type needs a pair of its own. The returned list belongs to the item or is shared by it, so
// callers must not keep it beyond the item.
const OptionList* optionListOf(const Effect::EffectItemSelect& item) { return item.list; }
std::int32_t currentOptionOf(const Effect::EffectItemSelect& item) { return item.value; }
const OptionList* optionListOf(const Effect::EffectItemComboFile& item) { return item.list; }
std::int32_t currentOptionOf(const Effect::EffectItemComboFile& item) { return item.value; }
const OptionList* optionListOf(const Effect::EffectItemMaskSelect& item) { return &item.figures(); }
std::int32_t currentOptionOf(const Effect::EffectItemMaskSelect& item) { return item.figure; }

// ---- the option field

template <typename T>
EffectItemSelectBase<T>::~EffectItemSelectBase() {
    // The open list's lines call back into this row: a row rebuilt under an open list takes it along.
    if (Window::ListBox::isOpen() && Window::ListBox::owner() == this) Window::ListBox::close();
}

// Other rows may own the one open list, so being open is not enough: the owner must be this row.
template <typename T>
bool EffectItemSelectBase<T>::isOptionListOpen() const {
    return Window::ListBox::isOpen() && Window::ListBox::owner() == this;
}

// The callbacks capture this row and the field is kept as a raw pointer, so the field has to live
// as long as the row; the option row here has it as a member.
template <typename T>
void EffectItemSelectBase<T>::bindOptionField(Control::TextButtonWheelControl& field) {
    optionField = &field;
    field.style = 1;
    field.clickCallback = [this](Control::ButtonControl&) { showOptionList(); };
    field.setWheelCallback([this](Control::TextButtonWheelControl&, int delta) { selectByWheel(delta); });
    // True in the same two cases that selectByWheel acts on; the two conditions have to change
    // together.
    field.wheelPredicate = [this](Control::TextButtonWheelControl&) { return ctrlHeld() || isOptionListOpen(); };
}

// Builds the list anew at each press, so it shows the options and the current value as they are at
// that moment. Nothing opens without an item, a list, a bound field or an owning window.
template <typename T>
void EffectItemSelectBase<T>::showOptionList() {
    const OptionList* list = optionItem ? optionListOf(*optionItem) : nullptr;
    if (!list || !optionField) return;
    const std::int32_t current = currentOptionOf(*optionItem);
    Window::ListBox box;
    for (const auto& entry : list->byValue) {
        // The callback runs after this loop has ended, so it captures a copy of the key and not a
        // reference to the entry.
        const std::int32_t chosen = entry.first;
        const std::int32_t line = box.addItem(list->displayName(chosen), [this, chosen] { select(chosen); });
        // A value the list lacks selects no line.
        if (chosen == current) box.setCurrentIndex(line);
    }
    const Window::ControlRect& at = optionField->fullRect;
    Window::WindowControlOwner* owner = optionField->container ? optionField->container->owner : nullptr;
    if (!owner) return;
    // The owner passed is the address of this base part, which can differ from the address of the
    // whole row under multiple inheritance. The destructor and isOptionListOpen compare with the
    // same pointer, so another base's address here would break both tests.
    Window::ListBox::show(owner->controlWindow(), at.left, at.top, at.width, at.height, this);
}

template <typename T>
void EffectItemSelectBase<T>::selectByWheel(std::int32_t delta) {
    if (!optionItem) return;
    // Over its open list the wheel steps the list's selection, which chooses that line.
    if (isOptionListOpen()) {
        // The signs are opposite: a notch towards the user has a negative delta and moves one line
        // down.
        Window::ListBox::moveSelection(delta < 0 ? 1 : -1);
        return;
    }
    // Repeats the predicate's Ctrl test, so a direct call without Ctrl and without an open list
    // changes nothing either.
    if (!ctrlHeld()) return;
    const OptionList* list = optionListOf(*optionItem);
    const std::int32_t current = currentOptionOf(*optionItem);
    const std::int32_t target = wheelTarget(list, current, delta);
    // A list without options has no target: the notch edits nothing and leaves no step.
    if (target != current) select(target);
}

// The member templates are defined in this source file, so a row for another item type links only
// once its instantiation is added here.
template class EffectItemSelectBase<Effect::EffectItemSelect>;
template class EffectItemSelectBase<Effect::EffectItemComboFile>;
template class EffectItemSelectBase<Effect::EffectItemMaskSelect>;

// ---- whole-number and layer-range cells

EffectItemIntegerControl::EffectItemIntegerControl(Window::WindowControlParent* container,
                                                   std::shared_ptr<Effect::EffectBase>& effect,
                                                   Effect::EffectItem* item)
    : EffectItemIntegerControl(container, effect, item, false) {}

// Sets the cell up in a fixed order: text rules and zero text, then the range, then the callbacks,
// and last the item's value. Both public row types come through here and differ by layerRange
// alone.
EffectItemIntegerControl::EffectItemIntegerControl(Window::WindowControlParent* container,
                                                   std::shared_ptr<Effect::EffectBase>& effect,
                                                   Effect::EffectItem* item, bool layerRange)
    : EffectItemControl(container, effect, item, selectRowHeight()),
      label(&valueArea.inner, 0, 0, headerWidth, 0,
            this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring(), 1),
      cell(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0),
      layerRange_(layerRange) {
    // Typed text may be arithmetic, except in a layer range, which takes plain layer numbers.
    cell.expressions = !layerRange;
    if (cell.expressions) cell.edit.charFilter = Control::SliderInputControl::kExpressionFilter;
    cell.applyOptions(Control::SliderInputControl::settingsSource());
    if (this->item) {
        // The zero text before the range: the value the range sets first is shown through it (no digits
        // for a 0).
        if (layerRange)
            cell.zeroText = L"---";
        else if (!this->item->zeroText.empty() && effect)
            cell.zeroText = translated(this->item->zeroText, effect->name);
        cell.setRange(this->item->defaultValue, this->item->minimum, this->item->maximum, 1.0);
    }
    cell.edit.setGroup(EffectSetting::getEditFocusGroup());
    cell.beginChangeCallback = [this](Control::SliderInputControl&) { beginValueChange(); };
    cell.changeCallback = [this](Control::SliderInputControl&) { onValueChanged(); };
    cell.endChangeCallback = [this](Control::SliderInputControl&) { endValueChange(); };
    // setRange has left the default value in the cell; this replaces it with the value the item
    // holds.
    updateValue();
}

void EffectItemIntegerControl::updateValue() {
    if (item) cell.setValue(item->value);
}

// Pushes the gesture's single undo record before the first step writes to the item. Further calls
// during the same gesture return at gestureOpen(), so a drag through twenty values still leaves
// one record. A layer range is recorded through the object, other whole numbers through the
// effect.
void EffectItemIntegerControl::beginValueChange() {
    const std::shared_ptr<Edit::Object> object = focusObject();
    if (gestureOpen() || !object || !effect()) return;
    beginGesture();
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    if (!undo) return;
    if (layerRange_)
        undo->pushObjectLayerRange(object);
    else
        undo->pushEffectUpdate(effect());
}

// Runs for each step of a gesture and pushes no undo record, relying on beginValueChange to have
// done so. Without a current scene or a focused object the item keeps its value.
void EffectItemIntegerControl::onValueChanged() {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Object> object = focusObject();
    if (!edit || !edit->currentScene || !object || !item) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.targetObject = object;
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    // The cell works in doubles. std::lround rounds to the nearest whole number with halves away
    // from zero: 2.6 gives 3 and -2.5 gives -3, where a plain cast would give 2 and -2.
    item->value = static_cast<std::int32_t>(std::lround(cell.getValue()));
    notifyItemChanged(section, object, effect(), *item);
    if (layerRange_) {
        // The lane keeps the reach of its layer-controlling objects; it is rebuilt only when marked, and
        // the timeline's marks and the rendering read it.
        section.refreshLanes = 1;
        if (Edit::LayerLane* lane = edit->currentScene->findLayerLane(object->layer)) lane->rangesDirty = 1;
    }
    // Closed last, once the value is written and the refresh flags are set.
    section.close();
}

void EffectItemIntegerControl::endValueChange() { endGesture(); }

// ---- option field

EffectItemSelectControl::EffectItemSelectControl(Window::WindowControlParent* container,
                                                 std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, selectRowHeight()),
      EffectItemSelectBase(this->item),
      label(&valueArea.inner, 0, 0, headerWidth, 0,
            this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring(), 1),
      field(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0) {
    if (brushSet) label.backgroundBrush = &brushSet->ButtonBody;
    bindOptionField(field);
    updateValue();
}

void EffectItemSelectControl::updateValue() {
    if (item) field.text = optionText(*item);
}

// runValueChange applies the lambda to each target, and the stored value may differ from the
// chosen one. The text is therefore read back from the item and not taken from the argument, and
// then the field is painted at once.
void EffectItemSelectControl::select(std::int32_t value) {
    runValueChange<Effect::EffectItemSelect>(*this,
                                             [value](Effect::EffectItemSelect& target) { storeOption(target, value); });
    updateValue();
    field.procPaint();
}

// ---- option button

EffectItemSelectButtonControl::EffectItemSelectButtonControl(Window::WindowControlParent* container,
                                                             std::shared_ptr<Effect::EffectBase>& effect,
                                                             Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, selectRowHeight()), button(&valueArea.inner, 0, 0, 0, 0, L"") {
    if (this->item) {
        rowStart = this->item->start;
        rowEnd = this->item->end;
    }
    // A button that begins its row gets a left margin; one placed further along starts at 0, next
    // to its neighbour's right margin. The test reads rowStart, so the item's start must be copied
    // before it.
    placeValueArea(rowStart == 0.0f ? marginWidth : 0, -marginWidth);
    button.clickCallback = [this](Control::ButtonControl&) { showOptionMenu(); };
    updateValue();
}

void EffectItemSelectButtonControl::updateValue() {
    if (item) button.text = optionText(*item);
}

void EffectItemSelectButtonControl::select(std::int32_t value) {
    runValueChange<Effect::EffectItemSelectButton>(
        *this, [value](Effect::EffectItemSelectButton& target) { storeOption(target, value); });
    updateValue();
    button.procPaint();
}

// Offers the options in a popup menu and not in the list box of the option field, so this row has
// no wheel stepping and no open list to close when it is destroyed.
void EffectItemSelectButtonControl::showOptionMenu() {
    if (!item || !item->list || !focusObject()) return;
    Window::PopupMenu menu;
    for (const auto& entry : item->list->byValue) {
        const std::int32_t chosen = entry.first;
        // The button draws the name as written; its menu shows it alike, not taking an "&" for a mnemonic.
        Window::BaseMenu::Item menuItem = menu.insertItem(
            Window::BaseMenu::literalText(item->list->displayName(chosen)), [this, chosen] { select(chosen); });
        Window::BaseMenu::checkItem(menuItem, chosen == item->value);
    }
    menu.show();
}

// ---- scene chooser

EffectItemSceneControl::EffectItemSceneControl(Window::WindowControlParent* container,
                                               std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, selectRowHeight()),
      nameButton(&valueArea.inner, 0, 0, headerWidth, 0,
                 this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()),
      valueLabel(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0, L"", 0) {
    nameButton.clickCallback = [this](Control::ButtonControl&) { showSceneMenu(); };
    updateValue();
}

// Id 0 means that no scene is chosen and shows a translated text. For another id an empty name, or
// a missing edit service, leads to the scene's default name, so the label is not left without a
// hint of the id.
void EffectItemSceneControl::updateValue() {
    if (!item) return;
    if (item->value == 0) {
        valueLabel.text = translatedEffect(L"未選択");
        return;
    }
    Edit::EditService* edit = editService();
    std::wstring name = edit ? edit->getSceneName(item->value) : std::wstring();
    if (name.empty()) name = Edit::Scene::getDefaultName(item->value);
    valueLabel.text = name;
}

void EffectItemSceneControl::showSceneMenu() {
    Edit::EditService* edit = editService();
    if (!item || !edit || !edit->currentScene || !focusObject()) return;
    // Comes before the menu is built: a press that altPress reports as handled must not open the
    // menu too.
    if (altPress(*this)) return;
    const std::shared_ptr<Edit::Scene> current = edit->currentScene;
    // Leaves out id 0, which stands for no choice, and the scene being edited, so a scene cannot
    // be chosen from within itself. If the item already holds the current scene's id, no entry is
    // checked.
    const std::vector<std::shared_ptr<Edit::Scene>> scenes =
        Edit::selectIf(edit->project.getSceneList(),
                       [current](const auto& scene) { return scene && scene->id != 0 && scene != current; });
    if (scenes.empty()) {
        Window::ToolTips::showAtCursor(L"シーンを追加すると表示されます", 3000);
        return;
    }
    Window::PopupMenu menu;
    for (const std::shared_ptr<Edit::Scene>& scene : scenes) {
        // The callback carries the id and not the scene pointer, so an entry does not keep its
        // scene alive.
        const auto id = static_cast<std::int32_t>(scene->id);
        Window::BaseMenu::Item entry = menu.insertLiteralItem(scene->name, [this, id] { setScene(id); });
        Window::BaseMenu::checkItem(entry, id == item->value);
    }
    menu.show();
}

// A choice is complete in one call, so the undo group is opened on the update section itself and
// no gesture is involved. The record is pushed before the id changes, and the label is refreshed
// before the section closes.
void EffectItemSceneControl::setScene(std::int32_t id) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Edit::Object> object = focusObject();
    if (!item || !edit || !edit->currentScene || !object) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.targetObject = object;
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.openUndoGroup().pushEffectUpdate(effect());
    item->value = id;
    notifyItemChanged(section, object, effect(), *item);
    updateValue();
    section.close();
}

}  // namespace Component
