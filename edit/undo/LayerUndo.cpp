/*
 * Captures and restores three aspects of a layer: its settings, its lane index and its presence in
 * the scene. Settings are written straight into the layer, while moves, insertions and deletions
 * go through the scene, which the section must then provide. Restores set refresh flags on the
 * section, and those that change lanes ask for a lane refresh as well.
 */
#include "edit/undo/LayerUndo.h"

#include "edit/Layer.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "system/Exception.h"

namespace Edit {

namespace {

void setLayerRefresh(UpdateSection& section) {
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.notifyLayerUpdated = 1;
}

Scene& sceneOf(UpdateSection& section, const char* place) {
    if (!section.scene) throw System::Exception::fromMessage(place, "no scene in the edit section.", nullptr);
    return *section.scene;
}

}  // namespace

void LayerUndoUpdate::capture(const Layer& layer) {
    x = layer.x;
    y = layer.y;
    volume = layer.volume;
    balance = layer.balance;
    hide = layer.hide;
    lock = layer.lock;
    name = layer.name;
}

bool LayerUndoUpdate::commit(LayerUndoUpdate& before, LayerUndoUpdate& after) {
    return before.x != after.x || before.y != after.y || !(before.volume == after.volume) ||
           !(before.balance == after.balance) || before.hide != after.hide || before.lock != after.lock ||
           before.name != after.name;
}

void LayerUndoUpdate::restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const {
    setLayerRefresh(section);
    layer->x = x;
    layer->y = y;
    layer->volume = volume;
    layer->balance = balance;
    layer->hide = hide;
    layer->lock = lock;
    layer->name = name;
}

void LayerUndoMove::capture(const Layer& layer) { index = layer.index; }

bool LayerUndoMove::commit(LayerUndoMove& before, LayerUndoMove& after) { return before.index != after.index; }

void LayerUndoMove::restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const {
    // Throws before any flag is set or lane moved.
    Scene& scene = sceneOf(section, "Edit::LayerUndoMove::restore");
    section.refreshLanes = 1;
    setLayerRefresh(section);
    // The start is the layer's present index, not the other state's. With 2 before, 5 after and
    // the layer now at 5, undo calls moveLayer(5, 2).
    scene.moveLayer(layer->index, index);
}

void LayerUndoCreateDelete::capture(const Layer& layer) { index = layer.index; }

bool LayerUndoCreateDelete::commit(LayerUndoCreateDelete& before, LayerUndoCreateDelete& after) {
    return before.index != after.index;
}

void LayerUndoCreateDelete::restore(UpdateSection& section, const std::shared_ptr<Layer>& layer) const {
    Scene& scene = sceneOf(section, "Edit::LayerUndoCreateDelete::restore");
    section.refreshLanes = 1;
    setLayerRefresh(section);
    // For an inserted layer with -1 before and 3 after, undo deletes and redo inserts at 3. The
    // deletion runs only if the lane at the layer's index holds this very layer, so another layer
    // there is left alone.
    if (index != -1) {
        layer->index = index;
        scene.insertLayer(index, layer, spare);
    } else if (scene.getLayerLane(layer->index).layer == layer) {
        scene.deleteLayer(layer->index, spare);
    }
}

}  // namespace Edit
