/*
 * Holds one process-wide sources object in a function-local static that starts as a default
 * instance, so current() has an object to return before the first install.
 */
#include "effect/EffectItemSources.h"

namespace Effect {

namespace {

std::shared_ptr<const EffectItemSources>& installed() {
    static std::shared_ptr<const EffectItemSources> sources = std::make_shared<EffectItemSources>();
    return sources;
}

}  // namespace

std::shared_ptr<const EffectItemSelect::SharedList> EffectItemSources::figureList() const {
    static const std::shared_ptr<const EffectItemSelect::SharedList> empty = EffectItemSelect::SharedList::create();
    return empty;
}

// The reference lasts until the next install(), unless another owner keeps the object alive.
const EffectItemSources& EffectItemSources::current() { return *installed(); }

void EffectItemSources::install(std::shared_ptr<const EffectItemSources> sources) {
    installed() = sources ? std::move(sources) : std::make_shared<EffectItemSources>();
}

}  // namespace Effect
