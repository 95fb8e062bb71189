#pragma once
// Edit::ObjectAliasFile: the readers of the alias files in %Alias%, which turn their text back into
// objects and effects.
//
//     one-object alias (.object)        [Object]  frame=0,30,59  (optional)  group.control= camera= ...
//                                       [Object.0] [Object.1] ...   effect sections
//     several-object alias (.object)    [0] layer=3 frame=10,40 ... group=1   [0.0] [0.1] ...
//                                       [1] layer=5 ...                       [1.0] ...
//     effect alias (.effect)            [Effect.0] [Effect.1] ...   effect sections
//
// The frames of a one-object alias are relative (only the distances count); a several-object alias keeps
// the absolute layers and frames of the scene it came from, and its list is placed as a whole by the
// caller (Edit::ClipboardCommands). Group numbers are shared by the whole file.
//
// Every reader throws on the first problem; an object it had already put on a lane is taken off again.
// Main thread only: the lane readers inside an edit section, the list reader on detached objects.

#include <cstdint>
#include <memory>

#include "edit/commands/ObjectList.h"
#include "system/IniFile.h"

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Edit {

class LayerObjectManager;
class Object;
class ObjectRemap;

class ObjectAliasFile {
public:
    // The detached objects of the sections "0", "1", ... up to the first missing or empty one, with the
    // groups of the file made anew. The range is left to the caller. Two objects that share a frame on one
    // layer fail the list with "object overlap".
    static ObjectList readObjectAliasList(System::IniFile& document);
    // Reads one numbered section with its effects into a detached object and appends it to the list.
    static void pushObjectAliasFileToObjectList(System::IniFile& document, const System::IniFile::SectionRef& section,
                                                ObjectRemap& groups, ObjectList& list);
    // Puts the object of the section "Object" on the layer from start on; end is used when the file has
    // no frame list. With move the object goes right past the objects it would meet (and may become
    // shorter when it has no section points); without, meeting one fails with "object overlap".
    static std::shared_ptr<Object> loadObjectAliasFile(LayerObjectManager& manager, System::IniFile& document,
                                                       std::int32_t layer, std::int32_t start, std::int32_t end,
                                                       bool move);
    // A new object from start to end on the layer (moved right past occupied frames, cut short before the
    // next object) holding the effects of an effect alias; its first effect decides the object's kind.
    static std::shared_ptr<Object> loadObjectAliasFileEffect(LayerObjectManager& manager, System::IniFile& document,
                                                             std::int32_t layer, std::int32_t start, std::int32_t end);
    // Appends the effects of "Effect.0", "Effect.1", ... to the object; with before, each new filter moves
    // up to stand before it. A failure keeps the effects added so far (the caller recorded the list).
    static void loadEffectAliasFile(Object& object, System::IniFile& document,
                                    const std::shared_ptr<Effect::EffectBase>& before);
};

}  // namespace Edit
