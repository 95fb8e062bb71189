/*
 * Provides what the rows of the object setting panel have in common, followed by the three check
 * rows built on it. A value change keeps one order: beginEdit, an open update section, the
 * effect's old state to undo, the new value, notifyItemChanged, then close. runValueChange does
 * this for a single change, and setValueWith repeats the inner steps for the matching items of the
 * other selected objects, which sameItemOf finds. Input that lasts longer is enclosed by
 * beginGesture and endGesture, which share gestureOpen_ and one undo group. After a write the
 * check rows read the item back, because the effect may have answered with a different value.
 */
#include "component/setting/EffectItemControl.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/SceneQuery.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemSelect.h"
#include "effect/ItemName.h"
#include "platform/ui/Input.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/WindowMouseService.h"

namespace Component {

// The effect's name serves as the section of the lookup, so equal item names can be translated
// differently for each effect. Without translation the short name is returned.
std::wstring itemDisplayName(const Effect::EffectItem& item, const Effect::EffectBase& effect) {
    const std::wstring name = Effect::shortItemName(item.name);
    if (!Translate::translationActive) return name;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateSection(name, effect.name) : name;
}

// Call it after the new value is stored and while the section is still open. The request carries
// plain pointers to the section and the item, so the effect may use them only during the call.
// Items without notifyOnChange are skipped.
void notifyItemChanged(Edit::EditSection& section, const std::shared_ptr<Edit::Object>& object,
                       const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                       const std::wstring& previousPath) {
    if (!effect || !item.notifyOnChange) return;
    Effect::ItemCommandRequest request;
    request.kind = Effect::ItemCommandRequest::ItemChanged;
    request.section = &section;
    request.object = object;
    request.effect = effect;
    request.item = &item;
    request.previousPath = previousPath;
    effect->itemCommand(request);
}

// Finds the counterpart by position and then confirms it by type, name and class. If the item is
// third in its effect, index 2 is looked up in the other one; with only two items there, or a
// different name at that place, the result is null. The item is searched by address, so it must be
// the effect's own object and not a copy.
Effect::EffectItem* sameItemOf(const Effect::EffectBase& effect, const Effect::EffectItem& item,
                               const Effect::EffectBase& other) {
    const auto at = std::find(effect.items.begin(), effect.items.end(), &item);
    if (at == effect.items.end()) return nullptr;
    const auto index = static_cast<std::size_t>(at - effect.items.begin());
    if (index >= other.items.size()) return nullptr;
    Effect::EffectItem* candidate = other.items[index];
    if (!candidate || candidate->type != item.type || candidate->name != item.name) return nullptr;
    // Callers static_cast the result to their item class, so an equal type number alone is not
    // enough.
    if (typeid(*candidate) != typeid(item)) return nullptr;
    return candidate;
}

// ---- EffectItemBaseControl

EffectItemBaseControl::EffectItemBaseControl(Window::WindowControlParent* container,
                                             std::shared_ptr<Effect::EffectBase>& effect, std::int32_t rowHeight)
    : WindowControlRenderTarget(container, 0, 0, 0, rowHeight),
      effectRef(&effect),
      settingComponent(System::Singleton<SettingComponent>::instance()),
      headerWidth(Setting::SettingItemHeaderWidth),
      marginWidth(Setting::SettingItemMarginWidth),
      rowContainer(container->owner, &controlRect, &fullRect, order()),
      valueArea(&rowContainer, marginWidth, 0, -marginWidth, -2) {}

EffectItemBaseControl::~EffectItemBaseControl() {
    // A gesture cut short (the row rebuilt or the window closed mid-drag) still becomes its step, so the
    // undo service is not left open and later edits are not folded into it.
    endGesture();
}

// Asked anew for each action, because the focus can change during the row's life. Null without a
// setting component, so callers have to check the result.
std::shared_ptr<Edit::Object> EffectItemBaseControl::focusObject() const {
    return settingComponent ? settingComponent->getFocusObject() : nullptr;
}

// Has no guard against a second call; a caller that may come here twice tests gestureOpen() first,
// as the colour row does. Without an undo service the flag stays false and endGesture does
// nothing.
void EffectItemBaseControl::beginGesture() {
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    if (!undo) return;
    undo->beginGroup();
    undo->clearPending();
    gestureOpen_ = true;
}

void EffectItemBaseControl::endGesture() {
    if (!gestureOpen_) return;
    // Cleared before the commit, so a commit that throws is not tried again when the row is
    // destroyed.
    gestureOpen_ = false;
    // The destructor also comes through here, and an exception leaving a destructor would end the
    // program, so a failed commit is only logged.
    try {
        if (Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance()) undo->commit();
    } catch (const std::exception& e) {
        System::Log::emit(System::Log::ERROR, "Component::EffectItemBaseControl", e.what());
    }
}

void EffectItemBaseControl::procLeftDown(int, int) {
    // A row without an action of its own leaves clicks to its child controls.
    if (!clickAction) return;
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance()) {
        if (dispatcher->pressed() == this) dispatcher->holdPress();
    }
    // A copy: the action may rebuild the block, and with it this row.
    const std::function<void()> action = clickAction;
    // Nothing that touches this row may follow the call, as the row may be gone by then.
    action();
}

// Only rows with a click action draw a hover background, so the others need no repaint when the
// mouse enters or leaves.
void EffectItemBaseControl::procMouseEnter() {
    if (clickAction) procPaint();
}

void EffectItemBaseControl::procMouseLeave() {
    if (clickAction) procPaint();
}

void EffectItemBaseControl::procMouseHover() {
    if (informationAction) informationAction();
}

void EffectItemBaseControl::paintRowBackground(Window::WindowControlRenderTarget& row, const Effect::EffectBase* effect,
                                               bool hovered) {
    if (!row.brushSet) return;
    Media::RenderTargetWindow::BrushSet& brushes = *row.brushSet;
    const std::int32_t w = row.fullRect.width, h = row.fullRect.height;
    // The highlight takes precedence over hovering. The null test matters: without it a row with
    // no effect would equal an empty highlightedEffect and be drawn as highlighted.
    if (effect && EffectSetting::highlightedEffect.get() == effect) {
        // Only the inset: the 2 pixels around stay the highlighted block's (its fill and its BorderFocus
        // frame), also when the row or header repaints alone.
        row.fillRectangle(2, 2, static_cast<float>(w - 2), static_cast<float>(h - 2),
                          Control::brushOf(brushes.GroupingSelect));
        return;
    }
    row.fillRect(Control::brushOf(hovered ? brushes.GroupingHover : brushes.Grouping));
}

// Paints the row's own background first and the children on top. The inner block closes the draw
// scope before the children paint themselves.
void EffectItemBaseControl::procPaint() {
    if (!visible || controlRect.width < 1 || controlRect.height < 1 || !target) return;
    {
        Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top,
                                             controlRect.left + controlRect.width, controlRect.top + controlRect.height,
                                             true);
        origin = {fullRect.left, fullRect.top};
        if (clickAction && hovered) {
            // An output effect counts as the first block's effect when that block shows it.
            const Effect::EffectBase* owner = effectRef ? effectRef->get() : nullptr;
            if (settingComponent && !settingComponent->blocks.empty() &&
                settingComponent->blocks.front()->outputEffect.get() == owner)
                owner = settingComponent->blocks.front()->effect.get();
            paintRowBackground(*this, owner, true);
        }
    }
    // Outside the hover test, so the children are painted whether or not the row drew a
    // background.
    for (Window::WindowControl* child : rowContainer.children) child->procPaint();
}

void EffectItemBaseControl::procMove() { rowContainer.procMove(); }

// Narrows the row to its share of the line, given by rowStart and rowEnd as fractions of the full
// width. With a width of 301, a row from 0 to 0.5 ends at 150 and one from 0.5 to 1 begins at 150:
// both edges are cut to whole pixels in the same way, so neighbours meet without a gap. The base
// call has to come first, since it supplies the rectangle being divided.
void EffectItemBaseControl::updateLayout() {
    WindowControl::updateLayout();
    const std::int32_t full = fullRect.width;
    const std::int32_t left = fullRect.left + static_cast<std::int32_t>(static_cast<float>(full) * rowStart);
    const std::int32_t right = fullRect.left + static_cast<std::int32_t>(static_cast<float>(full) * rowEnd);
    setRect(left, fullRect.top, right, fullRect.top + fullRect.height);
}

// Changes the horizontal edges only; the bottom keeps the 2 pixels set in the constructor.
void EffectItemBaseControl::placeValueArea(std::int32_t left, std::int32_t right) {
    valueArea.place(left, 0, right, -2);
}

// A row that takes no file refuses it with the program's own error, which a command shows and survives.
void EffectItemBaseControl::updateFile(const std::wstring&) {
    throw System::Exception::fromMessage("Component::EffectItemBaseControl::updateFile", "not implement.", nullptr);
}

void EffectItemBaseControl::setInformationHandler() {
    // The item and the effect are looked up when the mouse hovers, not when the handler is
    // installed. The request gets no section, because asking for information edits nothing.
    informationAction = [this] {
        Effect::EffectItem* item = getItem();
        const std::shared_ptr<Effect::EffectBase>& owner = effect();
        if (!item || !owner) return;
        Effect::ItemCommandRequest request;
        request.kind = Effect::ItemCommandRequest::ItemInformation;
        request.object = focusObject();
        request.effect = owner;
        request.item = item;
        owner->itemCommand(request);
    };
}

// ---- the value-change protocol

template <typename T>
void EffectItemControl<T>::setValueWith(Edit::EditSection& section, const std::function<void(T&)>& store) {
    // Copies, so that the effect and the object stay alive while itemCommand runs the effect's own
    // code. The caller has opened the section and closes it afterwards.
    const std::shared_ptr<Effect::EffectBase> owner = effect();
    const std::shared_ptr<Edit::Object> object = focusObject();
    if (!item || !owner) return;
    section.notifyObjectUpdated = 1;
    section.targetObject = object;
    section.refreshTimeSetting = 1;
    // One undo group takes the states of all effects changed below, so a single undo brings the
    // whole selection back.
    Undo::UndoService& undo = section.openUndoGroup();
    // The old state has to be recorded before the store, or undo would return to the new value.
    // The same order holds for the other objects below.
    undo.pushEffectUpdate(owner);
    store(*item);
    notifyItemChanged(section, object, owner, *item);
    // The focused effect is already changed at this point; without a scene or an object there is
    // just no selection to carry the value to.
    if (!section.scene || !object) return;
    for (const auto& [selected, other] : Edit::SceneQuery::getSameEffects(*section.scene, object, owner)) {
        // The focused effect was handled above, and a second round would notify it twice.
        if (!other || other == owner) continue;
        Effect::EffectItem* same = sameItemOf(*owner, *item, *other);
        if (!same) continue;
        undo.pushEffectUpdate(other);
        store(static_cast<T&>(*same));
        // Each selected object's effect answers its own change, as the focused one did: an effect that
        // keeps its items consistent (two checks that exclude each other) must see it on every object.
        notifyItemChanged(section, selected, other, *same);
    }
}

// One complete edit for a control that changes its value in a single action. Without a scene or a
// focused object it silently does nothing, so callers refresh their control from the item
// afterwards, which also takes back a tick the control already shows. The store function runs once
// for each matching item and should therefore set a value, not toggle one.
template <typename T>
void runValueChange(EffectItemControl<T>& control, const std::function<void(T&)>& store) {
    Edit::EditService* edit = control.editService();
    if (!edit || !edit->currentScene || !control.focusObject()) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    control.setValueWith(section, store);
    section.close();
}

// The body of setValueWith is in this file, so an item class whose row calls it from another file
// needs a line here, or the program does not link.
template class EffectItemControl<Effect::EffectItemCheck>;
template class EffectItemControl<Effect::EffectItemCheckButton>;
template class EffectItemControl<Effect::EffectItemCheckSection>;
template class EffectItemControl<Effect::EffectItemColor>;
template class EffectItemControl<Effect::EffectItemSelect>;
template class EffectItemControl<Effect::EffectItemSelectButton>;
template class EffectItemControl<Effect::EffectItemComboFile>;
template class EffectItemControl<Effect::EffectItemMaskSelect>;
template class EffectItemControl<Effect::EffectItemMediaFile>;
template class EffectItemControl<Effect::EffectItemFontSelect>;
// The same holds for runValueChange. The colour row and the check section row have no line because
// they open their update sections themselves.
template void runValueChange(EffectItemControl<Effect::EffectItemComboFile>&,
                             const std::function<void(Effect::EffectItemComboFile&)>&);
template void runValueChange(EffectItemControl<Effect::EffectItemFontSelect>&,
                             const std::function<void(Effect::EffectItemFontSelect&)>&);
template void runValueChange(EffectItemControl<Effect::EffectItemSelect>&,
                             const std::function<void(Effect::EffectItemSelect&)>&);
template void runValueChange(EffectItemControl<Effect::EffectItemSelectButton>&,
                             const std::function<void(Effect::EffectItemSelectButton&)>&);
template void runValueChange(EffectItemControl<Effect::EffectItemCheck>&,
                             const std::function<void(Effect::EffectItemCheck&)>&);
template void runValueChange(EffectItemControl<Effect::EffectItemCheckButton>&,
                             const std::function<void(Effect::EffectItemCheckButton&)>&);

// ---- check rows

namespace {

std::int32_t checkRowHeight() { return Setting::SettingItemHeight + 2; }

}  // namespace

EffectItemCheckControl::EffectItemCheckControl(Window::WindowControlParent* container,
                                               std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, checkRowHeight()),
      check(&valueArea.inner, 0, 0, checkRowHeight(), 0),
      label(&valueArea.inner, checkRowHeight() + marginWidth, 0, 0, 0,
            this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring(), 0) {
    // The same brush paints a row that is not hovered, so the idle box blends into it.
    if (brushSet) check.idleBrush = &brushSet->Grouping;
    check.setCheckCallback([this](Control::CheckButtonControl& box) { setValue(box.isChecked); });
    // A click anywhere on the row runs the box's own click handler, so both ways of clicking end
    // in setValue.
    clickAction = [this] { check.clickCallback(check); };
    updateValue();
}

// Any value other than 0 counts as checked, while setValue writes only 0 or 1.
void EffectItemCheckControl::updateValue() {
    if (item) check.isChecked = item->value != 0;
}

void EffectItemCheckControl::setValue(bool value) {
    runValueChange<Effect::EffectItemCheck>(*this,
                                            [value](Effect::EffectItemCheck& target) { target.value = value ? 1 : 0; });
    // Reads the item again instead of trusting the argument: the effect may have changed the item
    // in its answer, or no write may have taken place.
    updateValue();
    check.procPaint();
}

EffectItemCheckButtonControl::EffectItemCheckButtonControl(Window::WindowControlParent* container,
                                                           std::shared_ptr<Effect::EffectBase>& effect,
                                                           Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, checkRowHeight()),
      button(&valueArea.inner, 0, 0, 0, 0,
             this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()) {
    // The item says which part of the line the button takes, for example 0.5 to 1 for the right
    // half; updateLayout applies these fractions.
    if (this->item) {
        rowStart = this->item->start;
        rowEnd = this->item->end;
    }
    // Only the first button of a row keeps the left margin.
    placeValueArea(rowStart == 0.0f ? marginWidth : 0, -marginWidth);
    button.setCheckCallback([this](Control::CheckButtonControl& b) { setValue(b.isChecked); });
    clickAction = [this] { button.clickCallback(button); };
    updateValue();
}

void EffectItemCheckButtonControl::updateValue() {
    if (item) button.isChecked = item->value != 0;
}

// Takes the same path as the plain check row, including the other selected objects.
void EffectItemCheckButtonControl::setValue(bool value) {
    runValueChange<Effect::EffectItemCheckButton>(
        *this, [value](Effect::EffectItemCheckButton& target) { target.value = value ? 1 : 0; });
    updateValue();
    button.procPaint();
}

// The item holds one flag per section, and the box shows the one for the current section. index_
// is calculated from count_, so count_ must be initialised first.
EffectItemCheckSectionControl::EffectItemCheckSectionControl(Window::WindowControlParent* container,
                                                             std::shared_ptr<Effect::EffectBase>& effect,
                                                             Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, checkRowHeight()),
      check(&valueArea.inner, 0, 0, checkRowHeight(), 0),
      label(&valueArea.inner, checkRowHeight() + marginWidth, 0, 0, 0,
            this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring(), 0),
      count_(this->item ? static_cast<std::int32_t>(this->item->values.size()) : 0),
      index_(computeIndex()) {
    if (brushSet) check.idleBrush = &brushSet->Grouping;
    check.setCheckCallback([this](Control::CheckButtonControl& box) { toggle(box.isChecked); });
    clickAction = [this] { check.clickCallback(check); };
    updateValue();
}

// Sections beyond the last flag use the last one: with 3 flags, section 5 gives index 2. Without
// flags the result is -1, which updateValue and toggle treat as no flag at all.
std::int32_t EffectItemCheckSectionControl::computeIndex() const {
    const std::int32_t current = settingComponent ? settingComponent->currentIndex : 0;
    return std::min(count_ - 1, current);
}

// Tests the actual size as well as count_, because count_ was taken at construction and the list
// may have become shorter since. An index outside the list shows an unchecked box.
void EffectItemCheckSectionControl::updateValue() {
    check.isChecked = item && index_ >= 0 && index_ < count_ &&
                      static_cast<std::size_t>(index_) < item->values.size() &&
                      item->values[static_cast<std::size_t>(index_)];
}

void EffectItemCheckSectionControl::onSectionChanged() {
    const std::int32_t next = computeIndex();
    // Different sections can share a flag: with 3 flags, moving from section 3 to 4 gives index 2
    // both times and needs no repaint.
    if (next == index_) return;
    index_ = next;
    updateValue();
    check.procPaint();
}

// Changes the focused object's effect only. Unlike setValueWith, it does not carry the flag to the
// other selected objects.
void EffectItemCheckSectionControl::toggle(bool value) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Effect::EffectBase> owner = effect();
    const std::shared_ptr<Edit::Object> object = focusObject();
    if (edit && edit->currentScene && object && owner && item) {
        edit->beginEdit();
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.notifyObjectUpdated = 1;
        section.targetObject = object;
        section.refreshTimeSetting = 1;
        // Recorded before the flag is written, so that undo returns to the old flags.
        section.openUndoGroup().pushEffectUpdate(owner);
        // Outside the item's flags nothing changes: the undo item finds no change and no step remains.
        if (index_ >= 0 && static_cast<std::size_t>(index_) < item->values.size())
            item->values[static_cast<std::size_t>(index_)] = value;
        notifyItemChanged(section, object, owner, *item);
        section.close();
    }
    // Shows the stored flag again, also when nothing could be written and the box had already
    // flipped.
    updateValue();
    check.procPaint();
}

// Returns true for any press with Alt held, even if nothing was selected, so the caller can tell
// it from a normal press. The scene selection itself needs a double click; a single Alt click has
// no further effect here.
bool altPress(const EffectItemBaseControl& row) {
    if (!Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Menu)) return false;
    const Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
    if (dispatcher && dispatcher->isDoubleClick())
        if (auto* commands = System::Singleton<Edit::ProjectCommands>::instance())
            commands->scenes.selectEffectScene(row.effect());
    return true;
}

}  // namespace Component
