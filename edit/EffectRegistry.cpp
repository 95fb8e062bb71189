/*
 * Keeps a plain pointer to the installed registry without owning it; the latest setInstance wins.
 */
#include "edit/EffectRegistry.h"

namespace Edit {

namespace {
EffectRegistry* installed = nullptr;
}

EffectRegistry* EffectRegistry::instance() { return installed; }

void EffectRegistry::setInstance(EffectRegistry* registry) { installed = registry; }

}  // namespace Edit
