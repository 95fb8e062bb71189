#pragma once
// Edit::SceneQuery: the selection queries with which commands and parameter controls apply one change to
// every selected object of a scene: whether any target passes a test, and the effects or objects of the
// selection that match a given one.
//
// Two effects are of the same type when they are instances of the same registry entry (their registry
// names are the same string object). Results are new lists, in the selection's order. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Effect {
class EffectBase;
}

namespace Edit {

class Object;
class Scene;

using ObjectEffectPair = std::pair<std::shared_ptr<Object>, std::shared_ptr<Effect::EffectBase>>;

// The index of the first effect of the list for which the predicate holds; -1 when none does.
std::int32_t findEffectIndex(const std::vector<std::shared_ptr<Effect::EffectBase>>& effects,
                             const std::function<bool(const std::shared_ptr<Effect::EffectBase>&)>& predicate);

class SceneQuery {
public:
    // With a selection: whether the predicate holds for one selected object. Without one: its answer for
    // the focus object while that object is on a layer; false otherwise.
    static bool anySelected(const Scene& scene, const std::function<bool(const std::shared_ptr<Object>&)>& predicate);
    // The effect at the given effect's index in every other selected object whose effect there is of the
    // same type. Empty when nothing is selected or the effect is not the object's.
    static std::vector<std::shared_ptr<Effect::EffectBase>> getSameItemEffects(
        const Scene& scene, const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect);
    // The same walk, as (selected object, its effect) pairs.
    static std::vector<ObjectEffectPair> getSameEffects(const Scene& scene, const std::shared_ptr<Object>& object,
                                                        const std::shared_ptr<Effect::EffectBase>& effect);
    // Every other selected object whose first effect is of the same type as the object's first effect, as
    // (object, empty) pairs.
    static std::vector<ObjectEffectPair> getSameKindObjects(const Scene& scene, const std::shared_ptr<Object>& object);
};

}  // namespace Edit
