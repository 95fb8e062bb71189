/*
 * Works on a project's scene table: picks free ids, lists, removes and reorders scenes, empties
 * the project and copies one scene's contents into another. The order lives in each scene's
 * displayOrder and not in the table, so a move renumbers scenes and getSceneList sorts anew on
 * each call. Orders stop at INT32_MAX instead of overflowing; scenes that then share an order are
 * listed by id.
 */
#include "edit/SceneList.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "system/FileName.h"

namespace Edit {

namespace {

// The largest order + 1, or 0 for an empty table.
std::int32_t orderAfterLast(const Project& project) {
    if (project.scenes.empty()) return 0;
    // Starting from the lowest value keeps negative orders right: -5 and -2 give -1.
    std::int32_t highest = INT32_MIN;
    for (const auto& [id, scene] : project.scenes) highest = std::max(highest, scene->displayOrder);
    return highest == INT32_MAX ? INT32_MAX : highest + 1;
}

// Opens a gap by adding 1 to the orders from the given one on, or only to those above it when not
// inclusive. Orders 1, 2, 3 with from 2 become 1, 3, 4 inclusive and 1, 2, 4 otherwise. The moved
// scene is left out because the caller sets its order afterwards.
void shiftDown(Project& project, const Scene& moved, std::int32_t from, bool inclusive) {
    for (const auto& [id, scene] : project.scenes) {
        if (id == 0 || scene.get() == &moved) continue;
        if (inclusive ? scene->displayOrder >= from : scene->displayOrder > from)
            if (scene->displayOrder < INT32_MAX) ++scene->displayOrder;
    }
}

}  // namespace

// Fills gaps first: a table with ids 0, 1, 2 and 4 gives 3, so the id of a removed scene is used
// again.
std::uint32_t SceneList::getFreeSceneId(const Project& project) {
    std::uint32_t id = 1;
    while (project.scenes.count(id) && id < UINT32_MAX) ++id;
    return id;
}

std::vector<std::shared_ptr<Scene>> SceneList::getSceneList(const Project& project) {
    std::vector<std::shared_ptr<Scene>> list;
    list.reserve(project.scenes.size());
    for (const auto& [id, scene] : project.scenes) list.push_back(scene);
    std::sort(list.begin(), list.end(), [](const std::shared_ptr<Scene>& a, const std::shared_ptr<Scene>& b) {
        // The root scene leads whatever its stored order says.
        if ((a->id == 0) != (b->id == 0)) return a->id == 0;
        if (a->displayOrder != b->displayOrder) return a->displayOrder < b->displayOrder;
        // The table yields scenes in no set order and std::sort may swap equal elements, so the id
        // has to settle ties.
        return a->id < b->id;
    });
    return list;
}

void SceneList::removeScene(Project& project, std::uint32_t id) {
    // Keeps displaySceneId from naming a scene that has left the table.
    if (id == 0 || id == project.displaySceneId) return;
    const auto found = project.scenes.find(id);
    if (found == project.scenes.end()) return;
    // A scene made later may take this id; the copy command must not hand that one out as the copied scene.
    if (project.copiedScene == found->second) project.copiedScene.reset();
    // Other holders of the shared pointer may keep the scene alive, so its contents are dropped
    // here and not left to the destructor. It must happen before the erase, which invalidates
    // found.
    found->second->clear();
    project.scenes.erase(found);
}

void SceneList::clear(Project& project) {
    // Empties the scenes while the table still reaches them; one that is held elsewhere outlives
    // the table, but without contents.
    for (const auto& [id, scene] : project.scenes) scene->clear();
    project.pluginData.clear();
    project.scenes.clear();
    project.copiedScene.reset();
    project.displaySceneId = 0;
    project.displayHistory.clear();
    project.displayHistoryPos = 0;
    project.path.clear();
    System::FileName::expand(project.path);
}

// With A, B, C at 1, 2, 3, moving C before B takes target 2, shifts B to 3 and gives C 2.
void SceneList::moveSceneBefore(Project& project, Scene& scene, const Scene* reference) {
    if (reference && reference->id == 0) {
        moveSceneAfter(project, scene, reference);
        return;
    }
    if (scene.id == 0) return;
    // Read before the shift, which raises the reference's own order too.
    const std::int32_t target = reference ? reference->displayOrder : orderAfterLast(project);
    shiftDown(project, scene, target, true);
    scene.displayOrder = target;
}

// With A, B, C at 1, 2, 3, moving A after B takes base 2, shifts C to 4 and gives A 3; B stays at
// 2. Without a reference the base is already past the last scene, so A would get 5, which leaves a
// gap but still sorts last.
void SceneList::moveSceneAfter(Project& project, Scene& scene, const Scene* reference) {
    if (scene.id == 0) return;
    const std::int32_t base = reference ? reference->displayOrder : orderAfterLast(project);
    shiftDown(project, scene, base, false);
    scene.displayOrder = base == INT32_MAX ? INT32_MAX : base + 1;
}

// Adds layers and objects to the target without emptying it first, so the target has to be a new
// scene. Its name, id and display order are not touched.
void SceneList::copyFrom(Scene& target, const Scene& source) {
    target.videoRate = source.videoRate;
    target.videoScale = source.videoScale;
    target.width = source.width;
    target.height = source.height;
    target.background = source.background;
    target.audioRate = source.audioRate;
    target.outputFile = source.outputFile;
    target.outputWidth = source.outputWidth;
    target.outputHeight = source.outputHeight;
    target.outputAudio = source.outputAudio;
    target.cursorFrame.store(source.getCursorFrame(), std::memory_order_release);
    target.cursorLayer = source.cursorLayer;
    target.tempoBpm = source.tempoBpm;
    target.tempoBeat = source.tempoBeat;
    target.tempoOffset = source.tempoOffset;
    target.gridX = source.gridX;
    target.gridY = source.gridY;
    target.gridWidth = source.gridWidth;
    target.gridHeight = source.gridHeight;
    target.gridStep = source.gridStep;
    target.gridRange = source.gridRange;
    target.camera = source.camera;
    target.displayFrame = source.displayFrame;
    target.displayLayer = source.displayLayer;
    target.frameZoom = source.frameZoom;

    // Maps each source group to its counterpart in the target, made when the first member is met.
    // Three objects of one source group thus end up together in one new group, apart from the
    // originals.
    std::unordered_map<const Group*, std::shared_ptr<Group>> groups;
    // Layers up to the last one that holds an object, and further up to the last one whose settings are
    // not default, as a saved project keeps them: a locked or named layer above every object is part of the
    // scene too.
    std::int32_t lastLayer = std::min(source.lastUsedLayer, source.getLaneCount() - 1);
    // Scans down from the top lane: with 8 lanes, objects up to layer 2 and a named layer 5, it
    // stops at 5 and layers 0 to 5 are copied.
    for (std::int32_t i = source.getLaneCount() - 1; i > lastLayer; --i) {
        const LayerLane& lane = source.getLayerLane(i);
        if (lane.layer && !lane.layer->isDefault()) {
            lastLayer = i;
            break;
        }
    }
    for (std::int32_t index = 0; index <= lastLayer; ++index) {
        const LayerLane& lane = source.getLayerLane(index);
        for (const std::shared_ptr<Object>& from : lane.objects) {
            if (from->layer != index) continue;  // left the lane in an open section
            std::shared_ptr<Object> copy = target.createEmptyObject(index, from->start, from->end);
            copy->copyFrom(*from);
            if (from->group) {
                std::shared_ptr<Group>& group = groups[from->group.get()];
                if (!group) group = std::make_shared<Group>();
                copy->joinGroup(group);
            }
        }
        // A lane without objects got no layer from createEmptyObject, yet its settings still need
        // one to go to.
        target.ensureLayer(index);
        if (LayerLane* to = target.findLayerLane(index)) {
            const Layer& layer = *lane.layer;
            to->layer->x = layer.x;
            to->layer->y = layer.y;
            to->layer->volume = layer.volume;
            to->layer->balance = layer.balance;
            to->layer->hide = layer.hide;
            to->layer->name = layer.name;
            to->layer->lock = layer.lock;
        }
    }
    // Runs once at the end, when all copied objects and layers are in place.
    target.updateLayerLanes();
}

}  // namespace Edit
