#include "edit/commands/SceneOrder.h"

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoItem.h"
#include "edit/undo/UndoService.h"
#include "system/Log.h"

namespace Edit {

void SceneUndoOrder::capture(const Scene& scene) { order = scene.displayOrder; }

void SceneUndoOrder::restore(UpdateSection& section, const std::shared_ptr<Scene>& scene) const {
    scene->displayOrder = order;
    // The scene list builds its rows again from the orders.
    section.notifySceneChanged = 1;
    if (section.scene) section.sceneId = section.scene->id;
}

bool SceneUndoOrder::commit(SceneUndoOrder& before, SceneUndoOrder& after) { return before.order != after.order; }

namespace {

// The record of one scene's order. It lives in a scene's own undo history, so it holds the scene weakly:
// a strong hold would keep the scene (and every scene whose history holds another's record) alive for
// ever. A scene that is gone has nothing to restore.
class SceneOrderItem : public Undo::UndoItem {
public:
    explicit SceneOrderItem(const std::shared_ptr<Scene>& scene) : scene_(scene) {}

    bool commit() override {
        captureAfter();
        return SceneUndoOrder::commit(before_, after_);
    }
    void captureBefore() override {
        if (const std::shared_ptr<Scene> scene = scene_.lock()) before_.capture(*scene);
    }
    void captureAfter() override {
        if (const std::shared_ptr<Scene> scene = scene_.lock()) after_.capture(*scene);
    }
    void undo(UpdateSection& section) override {
        if (const std::shared_ptr<Scene> scene = scene_.lock()) before_.restore(section, scene);
    }
    void redo(UpdateSection& section) override {
        if (const std::shared_ptr<Scene> scene = scene_.lock()) after_.restore(section, scene);
    }

private:
    std::weak_ptr<Scene> scene_;
    SceneUndoOrder before_;
    SceneUndoOrder after_;
};

}  // namespace

SceneOrderDrag::SceneOrderDrag(EditService& edit) : edit_(edit) {}

SceneOrderDrag::~SceneOrderDrag() {
    try {
        end();
    } catch (const std::exception& e) {
        System::Log::error("Edit::SceneOrderDrag::~SceneOrderDrag", "%s", e.what());
    }
}

bool SceneOrderDrag::setOrders(const std::vector<std::pair<std::uint32_t, std::int32_t>>& orders) {
    std::vector<std::pair<std::shared_ptr<Scene>, std::int32_t>> changes;
    for (const auto& [id, order] : orders) {
        if (id == 0) continue;
        std::shared_ptr<Scene> scene = edit_.project.findScene(id);
        if (scene && scene->displayOrder != order) changes.emplace_back(std::move(scene), order);
    }
    if (changes.empty()) return false;
    System::Log::info("Edit::SceneOrderDrag::setOrders", "move scene order num=%d", static_cast<int>(changes.size()));
    edit_.beginEdit();
    UpdateSection section = edit_.beginUpdateSection();
    Undo::UndoService* undo = edit_.undoService;
    if (!open_ && undo) {
        // The group belongs to the drag, not to this section: it stays open until the drag ends.
        undo->beginGroup();
        open_ = true;
        for (const auto& [id, scene] : edit_.project.scenes) {
            if (id == 0) continue;
            auto record = std::make_unique<SceneOrderItem>(scene);
            record->captureBefore();
            undo->push(std::move(record));
        }
    }
    for (const auto& [scene, order] : changes) scene->displayOrder = order;
    section.close();
    return true;
}

void SceneOrderDrag::end() {
    if (!open_) return;
    open_ = false;
    if (Undo::UndoService* undo = edit_.undoService; undo && undo->isGroupOpen()) undo->commit();
}

}  // namespace Edit
