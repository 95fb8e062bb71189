#pragma once
// The rows that edit one choice or one whole number: a whole-number cell and the layer-range cell of
// control objects (the focused object only, one undo step per gesture), an option field and an option
// button (one undo step per choice, also on the other selected objects) and a scene chooser (the focused
// object only). A value the option list lacks (a removed option) shows the name the project held, else
// nothing, and never throws. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "component/setting/EffectItemControl.h"
#include "effect/EffectItemSelect.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TextControls.h"

namespace Effect {
class EffectItemComboFile;
class EffectItemInteger;
class EffectItemMaskSelect;
class EffectItemScene;
}  // namespace Effect

namespace Component {

using OptionList = Effect::EffectItemSelect::SharedList;

// The text of an option value: its name when the list holds it, else the unlisted text, else empty.
std::wstring optionText(const OptionList* list, std::int32_t value, const std::string& unlistedText);
std::wstring optionText(const Effect::EffectItemSelect& item);
// The option a wheel notch reaches (delta > 0: away from the user, the previous option), or the current
// value when none: the first option for a value the list lacks.
std::int32_t wheelTarget(const OptionList* list, std::int32_t current, std::int32_t delta);
std::int32_t wheelTarget(const Effect::EffectItemSelect& item, std::int32_t delta);
// A value the list does not hold becomes the list's smallest.
std::int32_t listedOrSmallest(const OptionList* list, std::int32_t value);

// Where an option row's list and current option lie: a select (also a font) in its value, a combo file
// in its value (-1: a file), a mask in its figure (-1: none).
const OptionList* optionListOf(const Effect::EffectItemSelect& item);
std::int32_t currentOptionOf(const Effect::EffectItemSelect& item);
const OptionList* optionListOf(const Effect::EffectItemComboFile& item);
std::int32_t currentOptionOf(const Effect::EffectItemComboFile& item);
const OptionList* optionListOf(const Effect::EffectItemMaskSelect& item);
std::int32_t currentOptionOf(const Effect::EffectItemMaskSelect& item);

// The option field an option row shares: pressed, it opens the popup list box of the options under
// itself (the current one selected) and a chosen line selects it; with Ctrl held the wheel steps to the
// next or previous option, or from a value the list lacks to the first. Each choice is one select().
template <typename T>
class EffectItemSelectBase {
public:
    virtual ~EffectItemSelectBase();
    virtual void select(std::int32_t value) = 0;
    // The popup list box under the field, the current option's line selected; a chosen line selects it.
    void showOptionList();
    // With the row's list open the wheel moves the list's selection; else, with Ctrl held, it steps.
    void selectByWheel(std::int32_t delta);
    bool isOptionListOpen() const;

protected:
    explicit EffectItemSelectBase(T* item) : optionItem(item) {}
    // Binds the field's press and wheel to the list and the wheel (once the row has made its field).
    void bindOptionField(Control::TextButtonWheelControl& field);

    Control::TextButtonWheelControl* optionField = nullptr;
    T* optionItem;
};

class EffectItemIntegerControl : public EffectItemControl<Effect::EffectItemInteger> {
public:
    EffectItemIntegerControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                             Effect::EffectItem* item);
    void updateValue() override;
    void beginValueChange();
    void onValueChanged();
    void endValueChange();

    Control::TextControl label;
    Control::SliderInputControl cell;

protected:
    // The layer-range row: "---" for 0, no expressions, the layer range's undo record and lane flags.
    EffectItemIntegerControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                             Effect::EffectItem* item, bool layerRange);

private:
    bool layerRange_;
};

class EffectItemLayerRangeControl : public EffectItemIntegerControl {
public:
    EffectItemLayerRangeControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                                Effect::EffectItem* item)
        : EffectItemIntegerControl(container, effect, item, true) {}
};

class EffectItemSelectControl : public EffectItemControl<Effect::EffectItemSelect>,
                                public EffectItemSelectBase<Effect::EffectItemSelect> {
public:
    EffectItemSelectControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                            Effect::EffectItem* item);
    void updateValue() override;
    void select(std::int32_t value) override;

    Control::TextControl label;
    Control::TextButtonWheelControl field;
};

class EffectItemSelectButtonControl : public EffectItemControl<Effect::EffectItemSelectButton> {
public:
    EffectItemSelectButtonControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                                  Effect::EffectItem* item);
    void updateValue() override;
    void select(std::int32_t value);
    void showOptionMenu();

    Control::TextButtonControl button;
};

class EffectItemSceneControl : public EffectItemControl<Effect::EffectItemScene> {
public:
    EffectItemSceneControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                           Effect::EffectItem* item);
    void updateValue() override;
    void showSceneMenu();
    void setScene(std::int32_t id);

    Control::TextButtonControl nameButton;
    Control::TextControl valueLabel;
};

}  // namespace Component
