#pragma once
// The rows that carry no number or choice. Component::EffectItemGroupLabelControl heads a group of items
// (or a whole effect's items) and folds it: a press anywhere on the row flips the label item's collapsed
// flag and rebuilds the block, so the pressed row itself is replaced (the window frees it after the
// press). No edit section and no undo step: the flag is saved with the item. Main thread only.

#include <memory>

#include "component/setting/EffectItemControl.h"

namespace Component {

class EffectSetting;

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
