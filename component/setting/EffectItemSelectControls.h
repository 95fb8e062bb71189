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
#include "window/control/SliderInputControl.h"
#include "window/control/TextControls.h"

namespace Effect {
class EffectItemInteger;
class EffectItemScene;
class EffectItemSelect;
class EffectItemSelectButton;
}  // namespace Effect

namespace Component {

// The text of an option value: its name when the list holds it, else the unlisted text, else empty.
std::wstring optionText(const Effect::EffectItemSelect& item);
// The option a wheel notch reaches (delta > 0: away from the user, the previous option), or the current
// value when none: the first option for a value the list lacks.
std::int32_t wheelTarget(const Effect::EffectItemSelect& item, std::int32_t delta);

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

class EffectItemSelectControl : public EffectItemControl<Effect::EffectItemSelect> {
public:
    EffectItemSelectControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                            Effect::EffectItem* item);
    void updateValue() override;
    void select(std::int32_t value);
    void showOptionList();
    void selectByWheel(std::int32_t delta);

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
