#pragma once
// Edit::SettingCommands: the commands of the object setting window's header buttons (an effect on or off,
// locked against preview editing; the object a target of group and camera control or a clipping object)
// and of its time gauge (the midpoints spaced evenly). Each is one edit section and one undo step, logged
// at INFO. Camera control and clipping exclude each other: turning one on turns the other off in the
// same step. Main thread only.

#include <memory>

namespace Effect {
class EffectBase;
}

namespace Edit {

class Object;

struct SettingCommands {
    static void setEnableEffect(const std::shared_ptr<Object>& object,
                                const std::shared_ptr<Effect::EffectBase>& effect, bool enable);
    // An input effect's output effect (the object's second effect) is locked with it.
    static void setLockEffect(const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect,
                              bool lock);
    static void setEnableGroupObject(const std::shared_ptr<Object>& object, bool enable);
    static void setEnableCameraObject(const std::shared_ptr<Object>& object, bool enable);
    static void setEnableClippingObject(const std::shared_ptr<Object>& object, bool enable);
    // With n midpoints and L frames, midpoint k goes to k * L / (n + 1).
    static void changeSectionSpaceEvenly(const std::shared_ptr<Object>& object);
};

}  // namespace Edit
