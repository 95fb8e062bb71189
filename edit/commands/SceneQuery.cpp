/*
 * Answers questions about a scene's selection without changing the scene. The two effect queries
 * share one walk, walkSameEffects, and differ only in what their callback stores for each match.
 * That walk first locates the given effect in its own object, then looks at the same index in the
 * other selected objects. The lists returned share ownership of what they hold, so a caller can
 * change the selection while going through them.
 */
#include "edit/commands/SceneQuery.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"

namespace Edit {

namespace {

// Only the registry name counts, so effects with different settings still match.
bool sameType(const Effect::EffectBase& a, const Effect::EffectBase& b) { return a.name == b.name; }

// Calls add(selected object, its effect at the index) for the other selected objects whose effect there
// is of the given effect's type.
template <typename Add>
void walkSameEffects(const Scene& scene, const std::shared_ptr<Object>& object,
                     const std::shared_ptr<Effect::EffectBase>& effect, Add&& add) {
    if (scene.selection.objects.empty() || !object || !effect) return;
    // The search is by identity, not by type, because an object may hold several effects of one
    // type and the index must be that of the given one.
    const std::int32_t index = findEffectIndex(
        object->effects, [&](const std::shared_ptr<Effect::EffectBase>& candidate) { return candidate == effect; });
    if (index < 0) return;
    const auto at = static_cast<std::size_t>(index);
    for (const std::shared_ptr<Object>& selected : scene.selection.objects) {
        // An effect at index 2 skips objects with two effects or fewer. An effect of the same type
        // at another index is not a match.
        if (!selected || selected == object || selected->effects.size() <= at) continue;
        const std::shared_ptr<Effect::EffectBase>& candidate = selected->effects[at];
        if (candidate && sameType(*candidate, *effect)) add(selected, candidate);
    }
}

}  // namespace

// Null entries are handed to the predicate as well, so one that dereferences its argument must
// check it first.
std::int32_t findEffectIndex(const std::vector<std::shared_ptr<Effect::EffectBase>>& effects,
                             const std::function<bool(const std::shared_ptr<Effect::EffectBase>&)>& predicate) {
    for (std::size_t i = 0; i < effects.size(); ++i)
        if (predicate(effects[i])) return static_cast<std::int32_t>(i);
    return -1;
}

bool SceneQuery::anySelected(const Scene& scene, const std::function<bool(const std::shared_ptr<Object>&)>& predicate) {
    // A selection decides alone: when none of its objects passes, the focus object is not asked.
    if (!scene.selection.objects.empty()) {
        for (const std::shared_ptr<Object>& object : scene.selection.objects)
            if (predicate(object)) return true;
        return false;
    }
    const std::shared_ptr<Object> focus = scene.getFocusObject();
    return focus && focus->layer >= 0 && predicate(focus);
}

std::vector<std::shared_ptr<Effect::EffectBase>> SceneQuery::getSameItemEffects(
    const Scene& scene, const std::shared_ptr<Object>& object, const std::shared_ptr<Effect::EffectBase>& effect) {
    std::vector<std::shared_ptr<Effect::EffectBase>> result;
    walkSameEffects(scene, object, effect,
                    [&](const std::shared_ptr<Object>&, const std::shared_ptr<Effect::EffectBase>& found) {
                        result.push_back(found);
                    });
    return result;
}

std::vector<ObjectEffectPair> SceneQuery::getSameEffects(const Scene& scene, const std::shared_ptr<Object>& object,
                                                         const std::shared_ptr<Effect::EffectBase>& effect) {
    std::vector<ObjectEffectPair> result;
    walkSameEffects(scene, object, effect,
                    [&](const std::shared_ptr<Object>& selected, const std::shared_ptr<Effect::EffectBase>& found) {
                        result.emplace_back(selected, found);
                    });
    return result;
}

std::vector<ObjectEffectPair> SceneQuery::getSameKindObjects(const Scene& scene,
                                                             const std::shared_ptr<Object>& object) {
    std::vector<ObjectEffectPair> result;
    // The first effect is checked for null here because a reference to it is taken below.
    if (scene.selection.objects.empty() || !object || object->effects.empty() || !object->effects.front())
        return result;
    const Effect::EffectBase& first = *object->effects.front();
    for (const std::shared_ptr<Object>& selected : scene.selection.objects) {
        if (!selected || selected == object || selected->effects.empty() || !selected->effects.front()) continue;
        // The effect half of the pair stays null, since the match concerns the whole object.
        if (sameType(*selected->effects.front(), first)) result.emplace_back(selected, nullptr);
    }
    return result;
}

}  // namespace Edit
