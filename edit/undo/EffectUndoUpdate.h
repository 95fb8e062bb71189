#pragma once
// Effect::EffectUndoUpdate: the undo change of an effect's parameters (Undo::UndoItemTemplate<
// Effect::EffectBase, Effect::EffectUndoUpdate>): one copy per item, the disable flag and the anchor lock.
// At commit the copies of unchanged items are dropped and changed texts are cut to their differing middle,
// so a step keeps only what changed. Main thread only, inside an edit section.

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {
class UpdateSection;
}

namespace Effect {

class EffectBase;
class EffectItem;

struct EffectUndoUpdate {
    // One entry per item of the effect, in item order; null where the item did not change.
    std::vector<std::unique_ptr<EffectItem>> items;
    std::uint8_t disable = 0;
    std::uint8_t lock = 0;

    void capture(const EffectBase& effect);
    // Writes the copies back; another item count throws "different number of items.".
    void restore(Edit::UpdateSection& section, const std::shared_ptr<EffectBase>& effect) const;
    static bool commit(EffectUndoUpdate& before, EffectUndoUpdate& after);
    // Whether the record holds a copy, and only of that item; another item count throws.
    bool hasOnlyEffectItem(const EffectBase& effect, const EffectItem* item) const;
};

}  // namespace Effect
