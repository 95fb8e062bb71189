#pragma once
// The menu entries that can be put onto the timeline or into an object: the effect definitions and the
// alias definitions. The timeline and setting-window menus work on this interface only.
//
// Putting an entry somewhere is an edit of the project; the edit service installs the commands that do it
// (EditCommands below) when it is made, so the effect framework does not depend on the edit model.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "effect/MenuDefineBase.h"

namespace Edit {
class Object;
}  // namespace Edit

namespace Effect {

class EffectBase;

class EffectMenuDefine : public Menu::MenuDefineBase {
public:
    using MenuDefineBase::MenuDefineBase;

    // 1 input, 2 output, 3 filter, 4 control; 100 object alias, 101 effect alias.
    virtual std::uint8_t getKind() = 0;
    // 1 video, 2 audio, 3 both, 4 camera or light.
    virtual std::uint8_t getMedia() = 0;
    virtual std::uint8_t getSubMedia() = 0;
    virtual bool isFilterObjectUsable() { return false; }
    virtual bool isFilterObject() const { return false; }
    // Creates a new object on the timeline at layer and frame.
    virtual void createObject(std::int32_t layer, std::int32_t frame, bool asFilterObject) = 0;
    // Puts the entry's effects into an object, at the place of at (null: the default place); replace
    // removes at afterwards.
    virtual void addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* at, bool replace) = 0;
    // Whether the effect instance belongs to this entry.
    virtual bool isDefineOf(const EffectBase& /*effect*/) const { return false; }

    static constexpr std::uint8_t kObjectAlias = 100;
    static constexpr std::uint8_t kEffectAlias = 101;

    // The edit commands behind createObject and addToObject.
    struct EditCommands {
        // Makes an object whose effect is effectName at layer and frame; onCreated, when given, runs on the
        // new object inside the same edit.
        std::function<void(const std::wstring& effectName, std::int32_t layer, std::int32_t frame,
                           const std::function<void(const std::shared_ptr<Edit::Object>&)>& onCreated)>
            createObject;
        // Sets the effect of that name into the object (by its kind: input, output or a filter).
        std::function<void(const std::shared_ptr<Edit::Object>& object, const std::wstring& effectName, EffectBase* at,
                           bool replace)>
            setEffect;
        // Puts the effect of that name into the object inside the edit that is open, as onCreated of
        // createObject does with its new object: no edit and no undo step of its own.
        std::function<void(const std::shared_ptr<Edit::Object>& object, const std::wstring& effectName)>
            putEffectInEdit;
        // Loads an object alias file as a new object at layer and frame.
        std::function<void(const std::wstring& path, std::int32_t layer, std::int32_t frame)> loadObjectAlias;
        // Loads an effect alias file into an object.
        std::function<void(const std::shared_ptr<Edit::Object>& object, const std::wstring& path, EffectBase* at,
                           bool replace)>
            loadEffectAlias;
    };
    // Installed by the edit service; an empty set removes them. A command that is not installed throws
    // "edit service not available." (the place names the entry's operation).
    static void setEditCommands(EditCommands commands);
    static const EditCommands& editCommands();
};

}  // namespace Effect
