#pragma once
// The rows of the object setting window: one item control per parameter item of an effect, inside the
// effect's block. Component::EffectItemBaseControl is what every row shares: its geometry (a value area
// inset by the margin, a horizontal share of the block given by rowStart and rowEnd so that buttons can
// share one row), the hover highlight and the click and information actions, and the operations by which
// the window re-reads a row after a change elsewhere. Component::EffectItemControl<T> types the item.
//
// The value-change protocol (setValue): one edit section, one undo step, the value stored into the item
// and into the same item (same position, type, name and class) of the same effect of every other
// selected object; each of those effects is told of its own change, so that an effect that keeps its items
// consistent (two checks that exclude each other) does so on every object.
//
// A row refers to its effect through the block's shared_ptr, so the effect outlives the row. Rows are
// made and destroyed by their block on the main thread; a gesture that a row holds open (an undo group
// kept open across sections) is committed when the row goes, so the undo service is never left open.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "edit/EditInstance.h"
#include "edit/undo/UndoInstance.h"
#include "system/EventInstance.h"
#include "window/WindowControl.h"
#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/TextControls.h"

namespace Effect {
class EffectBase;
class EffectItem;
class EffectItemCheck;
class EffectItemCheckButton;
class EffectItemCheckSection;
}  // namespace Effect

namespace Edit {
class EditSection;
class Object;
class Scene;
}  // namespace Edit

namespace Component {

class SettingComponent;

// The item's name as a row shows it: the part after the first "::", translated in the effect's section
// while a language is active.
std::wstring itemDisplayName(const Effect::EffectItem& item, const Effect::EffectBase& effect);
// Sends request 1 (an item changed) to the effect when the item asks for change notices; previousPath: a
// file item's path before the change, for an effect that refuses the new file.
void notifyItemChanged(Edit::EditSection& section, const std::shared_ptr<Edit::Object>& object,
                       const std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem& item,
                       const std::wstring& previousPath = {});
// The item of another effect that stands where item stands in effect and has the same type, name and
// class; null when there is none.
Effect::EffectItem* sameItemOf(const Effect::EffectBase& effect, const Effect::EffectItem& item,
                               const Effect::EffectBase& other);

class EffectItemBaseControl : public Edit::EditInstance,
                              public Event::EventInstance,
                              public Window::WindowControlRenderTarget {
public:
    // A row of the block's container for the effect the block holds (its reference), rowHeight high.
    EffectItemBaseControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                          std::int32_t rowHeight);
    ~EffectItemBaseControl() override;

    void procLeftDown(int x, int y) override;
    void procMouseEnter() override;
    void procMouseLeave() override;
    void procMouseHover() override;
    void procPaint() override;
    void procMove() override;
    void updateLayout() override;

    // The item this row edits (null for rows of no item, such as group labels).
    virtual Effect::EffectItem* getItem() const { return nullptr; }
    // A dropped or chosen file path; rows that take no file throw "not implement.".
    virtual void updateFile(const std::wstring& path);
    // The window's current section may have changed.
    virtual void onSectionChanged() {}
    // The item changed outside the row (undo, redo, another window, a command): show it again.
    virtual void updateValue() {}

    // Hovering the row asks the effect for the item's information (item command 100).
    void setInformationHandler();

    // The row background: inset GroupingSelect while the effect's block is highlighted, else GroupingHover
    // while hovered, else Grouping. The effect header paints by the same rule.
    static void paintRowBackground(Window::WindowControlRenderTarget& row, const Effect::EffectBase* effect,
                                   bool hovered);

    // The effect that owns the item (the block's effect or its output effect).
    const std::shared_ptr<Effect::EffectBase>& effect() const { return *effectRef; }
    // The window's shown object.
    std::shared_ptr<Edit::Object> focusObject() const;
    std::int32_t rowHeight() const { return h; }

    std::shared_ptr<Effect::EffectBase>* effectRef;
    SettingComponent* settingComponent;
    std::int32_t headerWidth;
    std::int32_t marginWidth;
    Window::WindowControlParent rowContainer;
    Control::AreaControl valueArea;
    float rowStart = 0.0f;
    float rowEnd = 1.0f;
    std::function<void()> clickAction;
    std::function<void()> informationAction;

protected:
    // Places the value area again with other left and right offsets (rows that share a line).
    void placeValueArea(std::int32_t left, std::int32_t right);
    // Holds the undo group open for a gesture (begin) and commits it (end); a row destroyed mid-gesture
    // commits in its destructor.
    void beginGesture();
    void endGesture();
    bool gestureOpen() const { return gestureOpen_; }

private:
    bool gestureOpen_ = false;
};

template <typename T>
class EffectItemControl : public EffectItemBaseControl {
public:
    EffectItemControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                      Effect::EffectItem* item, std::int32_t rowHeight)
        : EffectItemBaseControl(container, effect, rowHeight),
          item(dynamic_cast<T*>(item)),
          baseItem(this->item ? item : nullptr) {}

    Effect::EffectItem* getItem() const override { return baseItem; }

    // The value-change protocol inside the caller's section: object-updated and the time window flagged,
    // the section's undo group opened, the before-states pushed, store(item) run on this item (then the
    // effect told) and on the same item of every other selected object.
    void setValueWith(Edit::EditSection& section, const std::function<void(T&)>& store);

    T* item;

private:
    // The same item untyped (null when it is not a T).
    Effect::EffectItem* baseItem;
};

// The value-change protocol as a whole (count an edit, stop the player, one section): what the check,
// select and colour rows run on a single choice.
template <typename T>
void runValueChange(EffectItemControl<T>& control, const std::function<void(T&)>& store);

// Check and check-integer items: a check box and the item's name; a press anywhere on the row toggles.
class EffectItemCheckControl : public EffectItemControl<Effect::EffectItemCheck> {
public:
    EffectItemCheckControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                           Effect::EffectItem* item);
    void updateValue() override;
    void setValue(bool value);

    Control::CheckButtonControl check;
    Control::TextControl label;
};

// A check button that may share its row with others (the item's placement fractions).
class EffectItemCheckButtonControl : public EffectItemControl<Effect::EffectItemCheckButton> {
public:
    EffectItemCheckButtonControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                                 Effect::EffectItem* item);
    void updateValue() override;
    void setValue(bool value);

    Control::CheckTextButtonControl button;
};

// One flag per section: the row shows and edits the flag of the window's current section, on the focused
// object only.
class EffectItemCheckSectionControl : public EffectItemControl<Effect::EffectItemCheckSection> {
public:
    EffectItemCheckSectionControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                                  Effect::EffectItem* item);
    void updateValue() override;
    void onSectionChanged() override;
    void toggle(bool value);
    std::int32_t sectionIndex() const { return index_; }

    Control::CheckButtonControl check;
    Control::TextControl label;

private:
    std::int32_t computeIndex() const;
    std::int32_t count_;
    std::int32_t index_;
};

// Alt held on a row's chooser (a source's name button, the scene chooser): a double click switches to the
// scene the effect refers to, a single click does nothing. True when Alt was held: the chooser then does
// not open.
bool altPress(const EffectItemBaseControl& row);

}  // namespace Component
