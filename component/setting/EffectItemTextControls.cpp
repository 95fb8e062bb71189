/*
 * Implements four kinds of row in an effect's block: one-line text, multi-line text, push button
 * and foldable group heading. The text rows work in two directions: updateValue brings the item's
 * text into the field, and onTextChanged writes the field back through changeText, which wraps the
 * write in an update section with one undo record. Both start by comparing the two texts, so a
 * value that has just arrived is not written back. The heading and the button can cause their own
 * row to be replaced, so they take what they still need into locals first.
 */
#include "component/setting/EffectItemTextControls.h"

#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/IconShape.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/control/ControlText.h"

namespace Component {

namespace {

// Must stay equal to the constant of the same name in EffectSetting.cpp, which decides by it which
// items get a heading row.
constexpr std::uint8_t kGroupLabelType = 203;

// With no item given, the effect's first item lends its folded flag to the heading. An effect
// without items gives null, so users of the result test it first.
Effect::EffectItem* labelItemOf(const Effect::EffectBase& effect, Effect::EffectItem* item) {
    if (item) return item;
    return effect.items.empty() ? nullptr : effect.items.front();
}

// A heading for the whole effect usually rests on a first item of another type, and then shows the
// effect's name instead of that item's. The name is looked up in the effect's own translation
// section and stays as it is when translation is off or the service does not exist.
std::wstring labelText(const Effect::EffectBase& effect, const Effect::EffectItem* item) {
    std::wstring text = item && item->type == kGroupLabelType ? item->name : std::wstring(effect.name);
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateSection(text, effect.name) : text;
}

}  // namespace

// labelItem and iconSize are declared before foldButton and label, whose initialisers read them;
// changing the order of the members would hand those initialisers unset values. The effect is
// dereferenced here and must not be null.
EffectItemGroupLabelControl::EffectItemGroupLabelControl(Window::WindowControlParent* container, EffectSetting* block,
                                                         std::shared_ptr<Effect::EffectBase>& effect,
                                                         Effect::EffectItem* item)
    : EffectItemBaseControl(container, effect, Setting::SettingItemHeight + 2),
      block(block),
      labelItem(labelItemOf(*effect, item)),
      iconSize(Setting::SettingItemHeight),
      foldButton(&valueArea.inner, 0, 0, iconSize, 0,
                 labelItem && labelItem->folded ? &Control::IconShape::ChevronRight : &Control::IconShape::ChevronDown),
      label(&valueArea.inner, iconSize + 2, 0, 0, 0, labelText(*effect, labelItem), 0) {
    // Group names are set smaller than the item names below them.
    label.textFormat = Control::styleTextFormat(Control::StyleFont::Small);
    foldButton.clickCallback = [this](Control::ButtonControl&) { toggleCollapsed(); };
    clickAction = [this] { toggleCollapsed(); };
}

void EffectItemGroupLabelControl::toggleCollapsed() {
    if (!labelItem) return;
    SettingComponent* window = settingComponent;
    SettingComponent::HandlerScope scope(window);
    labelItem->folded = labelItem->folded ? 0 : 1;
    // Replaces every row of the block, this one among them: nothing of this row is used afterwards.
    EffectSetting* owner = block;
    // The block reads the flag just flipped to decide which rows to make. The relayout comes after
    // it because the number of rows, and so the block's height, may have changed.
    owner->createItemControls();
    if (window) window->relayout();
}

// ---- one-line text

namespace {

std::int32_t textRowHeight() { return Setting::SettingItemHeight + 2; }

// The text commands' section: the focused object's item, one undo step, the tool windows flagged.
template <typename Change>
void changeText(EffectItemBaseControl& row, bool textWindow, const Change& change) {
    Edit::EditService* edit = row.editService();
    const std::shared_ptr<Edit::Object> object = row.focusObject();
    // Returns before a section is opened, so a change that cannot be made leaves no empty undo
    // step.
    if (!edit || !edit->currentScene || !object || !row.effect()) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.targetObject = object;
    section.refreshTimeSetting = 1;
    if (textWindow) section.refreshTextSetting = 1;
    section.notifyObjectUpdated = 1;
    // Recorded before change runs, so that the step holds the values from before the edit.
    section.openUndoGroup().pushEffectUpdate(row.effect());
    change(section, object);
    section.close();
}

constexpr std::uint32_t kUndoKey = Undo::UndoService::kUndoCommand, kRedoKey = Undo::UndoService::kRedoCommand;

}  // namespace

EffectItemStringControl::EffectItemStringControl(Window::WindowControlParent* container,
                                                 std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, textRowHeight()),
      label(&valueArea.inner, 0, 0, headerWidth, 0,
            this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring(), 0),
      edit(&valueArea.inner, headerWidth + marginWidth, 0, 0, 0) {
    edit.centreVertically = true;
    edit.charFilter = Control::EditControl::kSingleLineFilter;
    if (brushSet) edit.backgroundBrush = &brushSet->Grouping;
    // Runs after the field has changed. A text equal to the item's ends in onTextChanged without
    // an undo step.
    edit.changeCallback = [this](Control::EditControl&) { onTextChanged(); };
    updateValue();
}

void EffectItemStringControl::updateValue() {
    // An equal text is left alone, which keeps the field's layout and scroll position while the
    // user types.
    if (!item || edit.text == item->text()) return;
    edit.text = item->text();
    edit.updateTextLayout();
    edit.updateScroll();
}

void EffectItemStringControl::onTextChanged() {
    if (!item || edit.text == item->text()) return;
    const std::wstring text = edit.text;
    // The lambda may hold text by reference because changeText calls it before returning. The
    // notification follows the write and uses the section that is still open.
    changeText(*this, false, [this, &text](Edit::EditSection& section, const std::shared_ptr<Edit::Object>& object) {
        item->setText(text);
        notifyItemChanged(section, object, effect(), *item);
    });
}

// ---- multi-line text

EffectItemTextControl::EffectItemTextControl(Window::WindowControlParent* container,
                                             std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, 4 * textRowHeight()),
      edit(&valueArea.inner, 0, 0, -Setting::ScrollBarSize, 0),
      scrollBar(&valueArea.inner, &edit, -Setting::ScrollBarSize, 0, Setting::ScrollBarSize, 0) {
    edit.charFilter = Control::EditControl::kNoVariationSelectorFilter;
    if (brushSet) {
        // The bar belongs to the field: both sit on the row's own background.
        edit.backgroundBrush = &brushSet->Grouping;
        scrollBar.backgroundBrush = &brushSet->Grouping;
    }
    edit.changeCallback = [this](Control::EditControl&) { onTextChanged(); };
    edit.keyFilter = [this](int key) { return onKey(key); };
    edit.hoverCallback = [this] { showNameTip(); };
    updateValue();
}

void EffectItemTextControl::procMove() {
    EffectItemControl::procMove();
    // The row is made before the window places it: the bar takes the field's placed height, or it would
    // offer no scrolling until the first change of the text.
    scrollBar.syncWithEdit();
}

void EffectItemTextControl::procPaint() {
    updateValue();
    EffectItemControl::procPaint();
}

void EffectItemTextControl::updateValue() {
    if (!item) return;
    // The field holds line feeds only. A text with CR LF (a plug-in's default, an imported one) is the
    // text the field already shows, not a change to lay out again and scroll to the caret at every paint.
    std::wstring normalised;
    // Points at the item's own text and moves to the normalised copy only when a carriage return
    // is found, so an ordinary paint compares without copying the text.
    const std::wstring* shown = &item->text;
    if (item->text.find(L'\r') != std::wstring::npos) {
        normalised = Control::EditControl::normalizedLineEnds(item->text);
        shown = &normalised;
    }
    // The whole text: a change of the same length is a change too.
    if (edit.text == *shown) return;
    edit.text = *shown;
    edit.updateTextLayout();
    edit.updateScroll();
}

void EffectItemTextControl::onTextChanged() {
    // Compared with the stored text as it is, unlike in updateValue: an item that still holds CR
    // LF differs from the field here, so the first reported change stores the text with line feeds
    // only.
    if (!item || edit.text == item->text) return;
    const std::wstring text = edit.text;
    changeText(*this, true, [this, &text](Edit::EditSection& section, const std::shared_ptr<Edit::Object>& object) {
        item->text = text;
        notifyItemChanged(section, object, effect(), *item);
    });
}

// Undo and redo typed in the field act on this item's text through the undo service; other keys
// return false and are left to the field. The two commands count as handled even when there is no
// undo service.
bool EffectItemTextControl::onKey(std::int32_t key) {
    const std::uint32_t command = Window::Shortcut::getCommandId(static_cast<std::uint32_t>(key));
    if (command != kUndoKey && command != kRedoKey) return false;
    if (Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance()) {
        if (command == kUndoKey)
            undo->undoText(item);
        else
            undo->redoText(item);
    }
    // The item has changed behind the field, so its text is fetched and painted at once; otherwise
    // the next keystroke would start from the old text.
    updateValue();
    edit.procPaint();
    return true;
}

void EffectItemTextControl::showNameTip() {
    if (item) Window::ToolTips::showAtCursor(item->name, -1);
}

// ---- push button

EffectItemButtonControl::EffectItemButtonControl(Window::WindowControlParent* container,
                                                 std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, textRowHeight()),
      button(&valueArea.inner, 0, 0, 0, 0,
             this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()) {
    if (this->item) {
        rowStart = this->item->start;
        rowEnd = this->item->end;
    }
    // Each button keeps a margin at its right, but only one starting at 0 keeps one at its left
    // too, so the gap between two buttons on a row is one margin wide, not two.
    placeValueArea(rowStart == 0.0f ? marginWidth : 0, -marginWidth);
    button.clickCallback = [this](Control::ButtonControl&) { onPress(); };
}

void EffectItemButtonControl::onPress() {
    // Opened before the action and closed after it, so that a row replaced by the action is not
    // freed while this handler is still running.
    SettingComponent::HandlerScope scope(settingComponent);
    if (item && item->action) {
        // A copy: the action may rebuild the block and this row with it.
        const std::function<void()> action = item->action;
        action();
    }
}

}  // namespace Component
