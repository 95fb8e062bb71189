#pragma once
// Edit::AliasCommands: saving objects and effects as alias files in %Alias% ("<name>.object",
// "<name>.effect") and putting them back into the current scene (see edit/file/ObjectAliasFile.h for the
// layouts). Static operations of Edit::EditCommand, main thread only.
//
// The savers ask for a name and a menu label (Edit::CommandDialogs::askNameLabel). A name must stay a
// plain file name inside %Alias%: an empty one, one with a path separator or ".." and the like is refused
// with a message and asked again. An existing alias is overwritten only after the user agreed. The file is
// written beside its target and takes its place at once, so a failed save leaves the old alias as it was.
// After a save (also a failed one, not after Cancel) the effect registry reads its aliases again and the
// new alias gets the entered label.
//
// The loaders run as edit commands (one undo step each); a failure posts "エイリアスの読み込みに失敗しました"
// and keeps what was recorded as that step. Their signatures are those of
// Effect::EffectMenuDefine::EditCommands, so the menus can call them directly.

#include <cstdint>
#include <memory>
#include <string>

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Edit {

class Object;

struct AliasCommands {
    // The target objects of the current scene: one as a one-object alias, several (in selection order,
    // with their layers and group numbers) as a several-object alias. Nothing without a target.
    static void saveObjectAlias();
    // The object's flags and effect list, without frames.
    static void saveObjectAliasAll(const std::shared_ptr<Object>& object);
    // One effect as an effect alias.
    static void saveEffectAlias(const std::shared_ptr<Effect::EffectBase>& effect);

    // Creates the alias file's object(s) at layer and frame: an effect alias or a one-object alias becomes
    // the focus object (moved right past occupied frames of the layer); a several-object alias is placed
    // as a whole, moved right until it meets nothing, with its first object focused. Returns the lowest
    // layer the made objects took (layer itself when nothing was made), so that a drop of several files puts
    // the next one below them.
    static std::int32_t loadObjectAlias(const std::wstring& path, std::int32_t layer, std::int32_t frame);
    // Adds the effect alias's effects to the object and to the other selected objects that match it (at
    // the same kind of effect at the same place, or with the same kind of first effect when at is null);
    // filters go before at, and replace removes at (each object its own match) afterwards.
    static void loadEffectAlias(const std::shared_ptr<Object>& object, const std::wstring& path, Effect::EffectBase* at,
                                bool replace);
};

}  // namespace Edit
