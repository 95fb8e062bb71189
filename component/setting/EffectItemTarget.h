#pragma once
// Component::EffectItemTarget: the item of one effect of one object that a tool window (colour, text, time
// curve) edits, with the searches that find such items in an object and the labels shown for them.
//
// The record shares ownership of the object and the effect, so a targeted object removed from the scene
// stays alive until the window lets it go; isTargetLive tells the windows whether it still stands in the
// scene as it did. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/commands/SceneQuery.h"

namespace Edit {
class EditService;
class Object;
class Scene;
}  // namespace Edit

namespace Event {
class EventInstance;
}  // namespace Event

namespace Effect {
class EffectBase;
class EffectDefine;
class EffectItem;
class EffectItemColor;
class EffectItemNumber;
}  // namespace Effect

namespace Component {

struct EffectItemTarget {
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    Effect::EffectItem* item = nullptr;

    explicit operator bool() const { return item != nullptr; }
    bool sameAs(const EffectItemTarget& other) const {
        return object == other.object && effect == other.effect && item == other.item;
    }
    void reset() {
        object.reset();
        effect.reset();
        item = nullptr;
    }
};

// A colour target and, when several selected objects are edited together, the same effect of each other
// selected object (kept with its object, so that an effect that left its object is skipped).
struct ColorTarget : EffectItemTarget {
    std::vector<Edit::ObjectEffectPair> sameItemEffects;
};

// The text object's text item: the object's first effect must be of the text object's definition (the
// registry's "テキスト", or the definition given), the item its first text item; empty otherwise.
EffectItemTarget findTextItem(const std::shared_ptr<Edit::Object>& object, const Effect::EffectDefine* textDefine);
EffectItemTarget findTextItem(const std::shared_ptr<Edit::Object>& object);

// The number items of the object whose movement is time-controlled, in effect and item order; of a linked
// group of two or more members only the first member.
std::vector<EffectItemTarget> findTimeCurveTargets(const std::shared_ptr<Edit::Object>& object);

// The effect of the object whose item list holds the item; null when none does.
std::shared_ptr<Effect::EffectBase> findEffectOfItem(const Edit::Object& object, const Effect::EffectItem* item);

// Whether the target's object still stands on one of the scene's layers and still holds the effect.
bool isTargetLive(Edit::Scene* scene, const EffectItemTarget& target);
bool isObjectEffectLive(Edit::Scene* scene, const std::shared_ptr<Edit::Object>& object,
                        const std::shared_ptr<Effect::EffectBase>& effect);

// "E [item]" with " (複数)" for a colour target edited on several objects.
std::wstring colorTargetLabel(const ColorTarget& target);
// "E [item]", or for a linked group "E [own,next,...]" starting from the item's own member.
std::wstring timeTargetLabel(const EffectItemTarget& target);

// Records the effect values of the target's effect, then of every same-item effect, into the open undo
// group. Opens and commits nothing.
void pushColorTargetUndo(const ColorTarget& target);

// A size of the style's Layout section for the tool windows: the fallback when the key is missing, no
// number or negative.
std::int32_t layoutValue(const char* key, std::int32_t fallback);

// Calls follow with the focus object whenever it changes: a new focus object (maybe none), or another
// scene shown, whose focus object (or none) the tool window takes instead. The listeners belong to owner.
void followFocusObject(Event::EventInstance& owner, Edit::EditService* edit,
                       std::function<void(const std::shared_ptr<Edit::Object>&)> follow);

}  // namespace Component
