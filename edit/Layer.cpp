/*
 * Tests layer settings against their defaults and copies them from one layer to another, leaving
 * the target's index untouched.
 */
#include "edit/Layer.h"

namespace Edit {

bool Layer::isDefault() const {
    return hide == 0 && lock == 0 && name.empty() && x == 0 && y == 0 && volume == 100.0f && balance == 0.0f;
}

void Layer::copySettingsFrom(const Layer& source) {
    x = source.x;
    y = source.y;
    volume = source.volume;
    balance = source.balance;
    hide = source.hide;
    name = source.name;
    lock = source.lock;
}

}  // namespace Edit
