#pragma once
// Edit::ObjectSelection: the selected objects of a scene, in the order they were selected, each with its
// selected mark set, and the Ctrl-click anchor. Emptying it is Edit::EditService::clearSelection.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {

class Object;
class LayerObjectManager;

class ObjectSelection {
public:
    // Adds the object unless it is selected already or its layer is locked.
    void add(const std::shared_ptr<Object>& object, const LayerObjectManager& scene);
    // Takes the object out when it is selected.
    void unselect(const std::shared_ptr<Object>& object);
    // Whether a selected object controls other layers now. The flag below also remembers objects taken
    // out since, so the commands and menus that need such an object ask here.
    bool holdsLayerControl() const;

    std::vector<std::shared_ptr<Object>> objects;
    // The object that was already selected when it was Ctrl-clicked (not owning); cleared whenever an
    // object is added or it is unselected.
    const Object* ctrlAnchor = nullptr;
    std::uint8_t controlsLayers = 0;  // an added object controls other layers; cleared only when emptied
    std::int32_t maxLayer = 0;        // highest layer added since the selection was last emptied
};

}  // namespace Edit
