/*
 * Holds one process-wide command set, default-constructed on first use. setEditCommands replaces
 * its content in place, so references from editCommands() then show the new commands.
 */
#include "effect/EffectMenuDefine.h"

#include <utility>

namespace Effect {

namespace {

EffectMenuDefine::EditCommands& installedCommands() {
    static EffectMenuDefine::EditCommands commands;
    return commands;
}

}  // namespace

void EffectMenuDefine::setEditCommands(EditCommands commands) { installedCommands() = std::move(commands); }

const EffectMenuDefine::EditCommands& EffectMenuDefine::editCommands() { return installedCommands(); }

}  // namespace Effect
