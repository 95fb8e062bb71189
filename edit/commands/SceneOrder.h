#pragma once
// Edit::SceneOrderDrag: reordering scenes by dragging their rows in the scene list, as one edit gesture.
// Every step of the drag that gives scenes new display orders is an edit of its own (edit counter + 1, the
// player stopped, a section on the current scene), so the automatic backup sees it; the undo group opens
// with the first such step, holding the display order of every scene, and the end of the drag commits it:
// one undo step for the whole drag, and the modified flag, unless the orders came back to where they were.
// The sections raise no event while the drag runs (the list re-sorts its rows itself); undoing the step
// raises the scene-changed event, so the list is built again.
//
// Edit::SceneUndoOrder is the undo change of a scene's display order; its records hold their scenes weakly,
// since they live in a scene's own undo history. Scene 0, the root, never moves. Main thread only.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Edit {

class EditService;
class Scene;
class UpdateSection;

struct SceneUndoOrder {
    std::int32_t order = 0;

    void capture(const Scene& scene);
    void restore(UpdateSection& section, const std::shared_ptr<Scene>& scene) const;
    static bool commit(SceneUndoOrder& before, SceneUndoOrder& after);
};

class SceneOrderDrag {
public:
    explicit SceneOrderDrag(EditService& edit);
    // A drag still open is ended (committed) here.
    ~SceneOrderDrag();
    SceneOrderDrag(const SceneOrderDrag&) = delete;
    SceneOrderDrag& operator=(const SceneOrderDrag&) = delete;

    // One step: each scene of the list (scene id, new display order) takes its order. Scenes that are gone,
    // the root and orders that stay as they are change nothing; false when nothing changed.
    bool setOrders(const std::vector<std::pair<std::uint32_t, std::int32_t>>& orders);
    // The end of the drag: the group opened by a step is committed; nothing after a drag without steps.
    void end();
    bool isOpen() const { return open_; }

private:
    EditService& edit_;
    bool open_ = false;
};

}  // namespace Edit
