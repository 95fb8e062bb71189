/*
 * Keeps the list of selected objects in step with the selected mark on each object, and clears the
 * Ctrl-click anchor whenever the list changes.
 */
#include "edit/ObjectSelection.h"

#include <algorithm>

#include "edit/Layer.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"

namespace Edit {

void ObjectSelection::add(const std::shared_ptr<Object>& object, const LayerObjectManager& scene) {
    // The mark saves a search of the list for duplicates. The lock is read through the object's
    // lane, so the object must already be placed.
    if (!object || object->selected || scene.getLayerLane(object->layer).layer->lock) return;
    if (object->controlsLayers) controlsLayers = 1;
    maxLayer = std::max(maxLayer, object->layer);
    ctrlAnchor = nullptr;
    object->selected = 1;
    objects.push_back(object);
}

void ObjectSelection::unselect(const std::shared_ptr<Object>& object) {
    if (!object || !object->selected) return;
    ctrlAnchor = nullptr;
    object->selected = 0;
    std::erase(objects, object);
}

bool ObjectSelection::holdsLayerControl() const {
    return std::any_of(objects.begin(), objects.end(),
                       [](const std::shared_ptr<Object>& object) { return object && object->controlsLayers; });
}

}  // namespace Edit
