#pragma once
// Edit::GroupCommands: grouping and ungrouping objects, adding and removing effects, the enable and lock
// checks of objects, a number item's movement parameters and the link of its number group, the layer
// range of layer-controlling objects, and the lock and visibility of the cursor layer.
//
// Each is an edit command of its own (edit/commands/CommandTargets.h): one section on the current scene, one undo
// step. Commands that find nothing to do return before they log or open a section, except clearGroup and the
// cursor layer toggles, which always run as a command. Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace Effect {
class EffectBase;
class EffectItemNumber;
class EffectItemNumberGroup;
}  // namespace Effect

namespace Edit {

class Object;
class SelectionInput;

struct GroupCommands {
    // Puts every selected object (at least two) into one new group; their former groups keep their other
    // members.
    static void setGroup();
    // Takes the target objects out of their groups; the other members stay grouped. Without a target it still
    // logs and counts as an edit, and records nothing.
    static void clearGroup();

    // Adds the named effect with its default values to the object (before `before` when given; with
    // replace, `before` is removed afterwards) and the same to the other selected objects: those holding
    // an effect of before's type at before's place (each with its own effect there), or, without before,
    // those whose first effect is of the object's first effect's type.
    static void setEffect(const std::shared_ptr<Object>& object, const std::wstring& name,
                          const std::shared_ptr<Effect::EffectBase>& before, bool replace);
    // Removes the effect from this object only.
    static void removeEffect(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect);

    // The enable (lock) check of an object was clicked: with Ctrl held on one of the target objects, all
    // targets change; otherwise the clicked object alone.
    static void setEnableObjects(const std::shared_ptr<Object>& object, bool enable);
    static void setLockObjects(const std::shared_ptr<Object>& object, bool lock);
    // Switches objects on or off: every effect of a filter effect object, else the first effect only.
    static void setEnableObject(std::vector<std::shared_ptr<Object>> objects, bool enable);
    // Locks or unlocks the anchors of every effect of the objects.
    static void setLockObject(std::vector<std::shared_ptr<Object>> objects, bool lock);

    // Asks for the item's movement parameters in the movement setting dialog (the hook of
    // Edit::CommandDialogs) and applies them on OK.
    static void showMovementSetting(const std::shared_ptr<Object>& object, Effect::EffectItemNumber* item);
    // Gives the item (every member of its group while the group is linked) the movement parameters.
    static void setMovementSettings(const std::shared_ptr<Object>& object, Effect::EffectItemNumber* item,
                                    const std::vector<double>& values);
    // Switches the link of a number group (unless it is fixed); a group linked again takes the item's
    // movement, flags, time curve and parameters into its other members.
    static void toggleMovementGroup(const std::shared_ptr<Object>& object, Effect::EffectItemNumberGroup* group,
                                    Effect::EffectItemNumber* item);

    // With a layer-controlling object among two or more selected ones: every selected controlling object
    // then reaches down to the lowest selected layer.
    static void adjustTargetLayerRange();
    // Inverts the lock (the hide) flag of the cursor layer, clamped to the existing lanes.
    static void toggleCurrentLayerLock();
    static void toggleCurrentLayerHide();
};

}  // namespace Edit
