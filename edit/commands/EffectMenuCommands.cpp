/*
 * Connects the effect registry's menu entries to the edit commands through a table of callbacks.
 * install fills the table and hands it over; remove replaces it with an empty one. Creating an
 * object, setting an effect and loading aliases forward to the command classes, while
 * putEffectInEdit changes the object directly.
 */
#include "edit/commands/EffectMenuCommands.h"

#include "edit/Object.h"
#include "edit/commands/AliasCommands.h"
#include "edit/commands/GroupCommands.h"
#include "edit/commands/ObjectCommands.h"
#include "effect/EffectBase.h"
#include "effect/EffectMenuDefine.h"

namespace Edit {

namespace {

// The object's own shared handle of an effect the menu names by address; null when it is not the object's.
std::shared_ptr<Effect::EffectBase> ownEffect(const Object& object, const Effect::EffectBase* effect) {
    if (!effect) return nullptr;
    for (const std::shared_ptr<Effect::EffectBase>& own : object.effects)
        if (own.get() == effect) return own;
    return nullptr;
}

}  // namespace

void EffectMenuCommands::install() {
    Effect::EffectMenuDefine::EditCommands commands;
    commands.createObject = [](const std::wstring& effectName, std::int32_t layer, std::int32_t frame,
                               const std::function<void(const std::shared_ptr<Object>&)>& onCreated) {
        ObjectCommands::CreateCallback callback;
        if (onCreated)
            callback = [onCreated](const std::shared_ptr<Object>& object, UpdateSection&) { onCreated(object); };
        ObjectCommands::createObject(effectName, layer, frame, std::move(callback));
    };
    commands.setEffect = [](const std::shared_ptr<Object>& object, const std::wstring& effectName,
                            Effect::EffectBase* at, bool replace) {
        // The menu holds a raw address, but the command needs shared ownership. An address not
        // found in the object's list becomes null, so setEffect then matches other objects by
        // their first effect and replace removes nothing.
        GroupCommands::setEffect(object, effectName, object ? ownEffect(*object, at) : nullptr, replace);
    };
    // Opens no section and records no undo here, unlike setEffect above.
    commands.putEffectInEdit = [](const std::shared_ptr<Object>& object, const std::wstring& effectName) {
        if (!object) return;
        object->setEffectByName(effectName);
        object->validateEffects();
    };
    commands.loadObjectAlias = &AliasCommands::loadObjectAlias;
    commands.loadEffectAlias = &AliasCommands::loadEffectAlias;
    Effect::EffectMenuDefine::setEditCommands(std::move(commands));
}

void EffectMenuCommands::remove() { Effect::EffectMenuDefine::setEditCommands({}); }

}  // namespace Edit
