#pragma once
// Component::SceneListComponent: the docked panel "シーンリスト" ("Window.scene.list"). It lists the project's
// scenes in their display order, one Component::SceneButtonControl a row, and marks the scene the timeline
// shows. A click on a row makes its scene current; dragging a row reorders the scenes (the root scene, id
// 0, stays first); keys pressed while the button is held on a row run the scene commands on it (the keys
// of the commands whose default keys are Delete, F2, Ctrl+C, Ctrl+D and Ctrl+V); each row has the scene menu. The
// plus and minus buttons of the title bar (docked panels only) create a scene like the current one and
// delete the shown one. Scene files, object files of the predecessor format and media files dropped on
// the list become scenes, placed by the row they were dropped on.
//
// A drag of a row is one edit gesture (Edit::SceneOrderDrag): counted as an edit at every step, one undo
// step for the whole drag, and the project counts as modified afterwards.
//
// The rows are rebuilt at every scene change and when the panel is shown. A reference-counted singleton
// created by the service table after the edit service and the project commands, released before them.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "edit/commands/SceneOrder.h"
#include "platform/text/TextLayout.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/ButtonControl.h"
#include "window/control/ListItemControl.h"
#include "window/control/TitleHeaderControl.h"

namespace Edit {
class EditService;
class Scene;
class SceneCommands;
}  // namespace Edit

namespace Component {

class SceneListComponent;

class SceneButtonControl : public Control::ButtonControl, public Control::ListItemBase {
public:
    SceneButtonControl(SceneListComponent& panel, std::shared_ptr<Edit::Scene> scene);

    // The row's place: the scene's display order when the row was made, exchanged by the drag's swaps
    // before the panel hands the new orders to the model.
    std::int32_t getOrder() const override { return order; }
    void setOrder(std::int32_t value) override { order = value; }
    bool isMovable() const override;

    void procMouseDrag(int x, int y) override;
    void procCaptureCancel() override;
    bool procCaptureKey(std::uint32_t virtualKey) override;
    void procLeftDown(int x, int y) override;
    void procLeftUp(int x, int y) override;
    void procMouseEnter() override;
    void procMouseLeave() override;
    void procCaptureEnd() override;
    void procContextMenu(int x, int y) override;
    void procMouseHover() override;
    void procPaint() override;

    // The row's height: ListItemHeight and 2.
    static std::int32_t rowHeight();

    std::shared_ptr<Edit::Scene> scene;
    std::int32_t order;
    bool menuOpen = false;
    std::shared_ptr<const Platform::Text::TextFormat> textFormat;

private:
    Control::Brush& bandBrush();

    SceneListComponent& panel_;
};

class SceneListComponent : public Window::ControlPanel, public Event::EventInstance {
public:
    static constexpr const wchar_t* kTitle = L"シーンリスト";

    SceneListComponent();
    ~SceneListComponent() override;

    void procContextMenu(int x, int y) override;
    bool procDragOver(int x, int y, Window::DropTarget::DropData* data) override;
    bool procDrop(int x, int y, Window::DropTarget::DropData* data) override;
    void fillWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    // Destroys the rows and makes one a scene, in display order.
    void rebuild();
    // After a swap of the drag: the rows' orders become the scenes' display orders, as one step.
    void applyRowOrders();
    // The row under the point (panel coordinates), or null.
    SceneButtonControl* rowAt(int y) const;

    // Whether a dragged file would become a scene: scene and predecessor object files, and media files of
    // the input readers; never text files.
    static bool isSceneSourceFile(const std::wstring& path);

    Edit::EditService& edit();
    // The project commands' scene commands, or null while they do not exist.
    static Edit::SceneCommands* sceneCommands();

    Control::TitleHeaderControl header;
    Control::ListItemControl list;
    Edit::SceneOrderDrag orderDrag;

private:
    void deleteDisplayScene();

    Edit::EditService* edit_;
};

}  // namespace Component
