#pragma once
// The number row: a movement button that carries the item's name and one or two value cells, the value
// at the start of the shown section of the focused object and, in pair view, the value at its end. A
// gesture on a cell (drag, wheel, buttons, typed text) holds one undo group open from its first step to
// its end and writes every step into the focused item and into the same item (same type, name, movement
// and point count) of the other selected objects, so one gesture is one undo step. The movement button
// opens the movement menu (movement mode, accelerate, decelerate, ignore midpoints, grouping).
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "component/setting/EffectItemControl.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TextControls.h"

namespace Effect {
class EffectItemNumber;
class MovementDefine;
}  // namespace Effect

namespace Component {

class EffectItemNumberBase : public EffectItemControl<Effect::EffectItemNumber> {
public:
    // The time setting window for an object's item (the icon of a time-controlled movement). Empty until
    // that window exists: the icon then does nothing.
    static inline std::function<void(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber& item)>
        showTimeSetting;

    EffectItemNumberBase(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                         Effect::EffectItem* item);

    // Marks the movement icon while the time setting window edits this item.
    void procPaint() override;
    void beginValueChange();
    void setValue(std::int32_t index, double value);
    void endValueChange();
    void recordUndo();
    void showMovementMenu();
    void updateMovement(Effect::MovementDefine* define);
    void updateMovementFlag(std::uint32_t flag);
    // The action on this item of the focused object, then on the same number item of every other selected
    // object with the same effect.
    void applyMovement(
        const std::function<void(const std::shared_ptr<Edit::Object>&, Effect::EffectItemNumber&)>& action);
    void initMovementButton(Control::TextIconButtonControl& button);

    Control::TextIconButtonControl* movementButton = nullptr;
};

class EffectItemNumberControl : public EffectItemNumberBase {
public:
    EffectItemNumberControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                            Effect::EffectItem* item);

    void updateValue() override;
    void onSectionChanged() override;
    void procMove() override;

    // Pair view: two cells for the shown section's start and end point.
    bool pairView() const;
    std::int32_t computeShownIndex() const;
    static bool pairViewFor(std::int32_t mode, std::int32_t points);
    static std::int32_t shownIndexFor(std::int32_t mode, std::int32_t points, std::int32_t section);

    void onStartValueChanged();
    void onEndValueChanged();

    std::int32_t pointCount;
    std::int32_t shownIndex;
    Control::TextIconButtonControl button;
    Control::AreaControl valueContainer;
    Control::SliderInputControl startCell;
    Control::SliderInputControl endCell;
};

}  // namespace Component
