#pragma once
// The rows that carry no number or choice: a one-line text and a multi-line text (each change of the
// text is one undo step on the focused object only), a push button that runs the item's action, and the
// group label. Component::EffectItemGroupLabelControl heads a group of items
// (or a whole effect's items) and folds it: a press anywhere on the row flips the label item's collapsed
// flag and rebuilds the block, so the pressed row itself is replaced (the window frees it after the
// press). No edit section and no undo step: the flag is saved with the item. Main thread only.

#include <memory>

#include "component/setting/EffectItemControl.h"
#include "window/control/EditControl.h"
#include "window/control/ScrollBarControl.h"

namespace Effect {
class EffectItemButton;
class EffectItemString;
class EffectItemText;
}  // namespace Effect

namespace Component {

class EffectSetting;

class EffectItemStringControl : public EffectItemControl<Effect::EffectItemString> {
public:
    EffectItemStringControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                            Effect::EffectItem* item);
    void updateValue() override;
    void onTextChanged();

    Control::TextControl label;
    Control::EditControl edit;
};

// The multi-line text. A change made elsewhere (the text window, undo, redo) reaches the field through
// updateValue, at a refresh of the values and at each paint; it compares the whole text, so a change of
// the same length is shown too and the stale text is never written back at the next keystroke.
class EffectItemTextControl : public EffectItemControl<Effect::EffectItemText> {
public:
    EffectItemTextControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                          Effect::EffectItem* item);
    void procMove() override;
    void procPaint() override;
    void updateValue() override;
    void onTextChanged();
    bool onKey(std::int32_t key);
    void showNameTip();

    Control::EditControl edit;
    Control::EditScrollBarControl scrollBar;
};

class EffectItemButtonControl : public EffectItemControl<Effect::EffectItemButton> {
public:
    EffectItemButtonControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                            Effect::EffectItem* item);
    void onPress();

    Control::TextButtonControl button;
};

class EffectItemGroupLabelControl : public EffectItemBaseControl {
public:
    // item null: the label that heads the whole effect, whose flag is its first item's.
    EffectItemGroupLabelControl(Window::WindowControlParent* container, EffectSetting* block,
                                std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item);

    Effect::EffectItem* getItem() const override { return nullptr; }
    void toggleCollapsed();

    EffectSetting* block;
    Effect::EffectItem* labelItem;
    std::int32_t iconSize;
    Control::IconButtonControl foldButton;
    Control::TextControl label;
};

}  // namespace Component
