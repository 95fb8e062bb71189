#pragma once
// Component::EditLayerHeaderControl: the column of layer headers left of the timeline's object lane, one
// row per visible layer with its name, its state colours and a lock mark. A press makes the layer current,
// a click toggles its visibility, a Ctrl-click selects its objects, a drag reorders layers (one undo step
// for the whole drag), the wheel scrolls layers; the context menu carries the layer commands, the
// layer-height list and the timeline's window menu. The Edit menu reaches insertLayer, deleteLayer and
// renameLayer with the current layer. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "edit/EditInstance.h"
#include "edit/undo/UndoInstance.h"
#include "media/resource/ResourceService.h"
#include "system/EventInstance.h"
#include "window/WindowControl.h"

namespace Component {

class EditComponent;

class EditLayerHeaderControl : public Edit::EditInstance,
                               public Event::EventInstance,
                               public Undo::UndoInstance,
                               public Window::WindowControlRenderTarget,
                               public Resource::FontResource {
public:
    EditLayerHeaderControl(EditComponent* owner, Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height);
    ~EditLayerHeaderControl() override;

    // The row height (the timeline's layer height) and the name's offset inside a row.
    void setRowHeight(std::int32_t height);
    // The hovered row; a change reports the old and the new layer to hoverCallback. True when it changed.
    bool setHoverLayer(std::int32_t layer);
    void paintLayer(std::int32_t layer);
    // The layer at a y of the header.
    std::int32_t rowAt(std::int32_t y) const;

    // Layer commands: each one edit and one undo step.
    void insertLayer(std::int32_t index);
    void deleteLayer(std::int32_t index);
    void renameLayer(std::int32_t index);
    void toggleOtherLayers(std::int32_t index);

    void procMouseMove(int x, int y) override;
    void procMouseDrag(int x, int y) override;
    void procCaptureCancel() override;
    bool procCaptureKey(std::uint32_t virtualKey) override;
    void procKeyRelease() override;
    void procLeftDown(int x, int y) override;
    void procLeftUp(int x, int y) override;
    void procRightDown(int x, int y) override;
    void procMouseLeave() override;
    void procCaptureEnd() override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procContextMenu(int x, int y) override;
    void procMouseHover() override;
    void procPaint() override;

    EditComponent* owner;
    std::int32_t rowHeight = 1;
    std::int32_t textOffset = 0;
    std::int32_t hoveredLayer = -1;
    std::function<void(std::int32_t layer)> hoverCallback;
    bool dragging = false;
};

}  // namespace Component
