#pragma once
// Edit::ObjectMenus: the object entries that several panels' popup menus share. The edit service appends
// the two common groups (Edit::EditService::appendObjectEditMenu: cut, copy, paste, delete, duplicate;
// appendObjectGroupMenu: group, ungroup); the entries below are for the panels that build the rest of
// their menus themselves.
//
// An entry is enabled or greyed from the current scene at the moment it is appended (the menus are built
// anew each time they open); its action holds no state and works on whatever scene is current when it is
// chosen. Main thread only.

#include <functional>

#include "window/model/BaseMenu.h"

namespace Edit {

class Scene;

class ObjectMenus {
public:
    // The enable rules, for a scene (null: nothing is enabled).
    // Cut, copy, delete, duplicate: the scene has target objects (the selection, else the focus object on a
    // layer).
    static bool hasTargetObjects(const Scene* scene);
    // Paste: the object clipboard holds an object.
    static bool canPaste();
    // Group: at least two objects are selected.
    static bool canGroup(const Scene* scene);
    // Ungroup: with a selection every selected object is in a group; without one the focus object stands
    // on a layer and is in a group.
    static bool canUngroup(const Scene* scene);
    // "対象レイヤー範囲を調整" is offered: the selection holds a layer-controlling object and more than one
    // object.
    static bool canAdjustTargetLayerRange(const Scene* scene);

    // The paste at the scene's cursor layer and frame, which the object list's and the preview's own paste
    // entries bind too.
    static std::function<void()> pasteAtCursor();
    // Appends "対象レイヤー範囲を調整" (adjusting the selected controlling objects' layer ranges) when it is
    // offered; true when it was appended.
    static bool appendAdjustTargetLayerRange(Window::BaseMenu& menu);
};

}  // namespace Edit
