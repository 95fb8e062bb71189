#pragma once
// Component::PreviewVideoControl: the part of a preview pane that draws the frame and the anchors of the
// frame's effects, and turns mouse gestures on anchors into edits.
//
// The frame is drawn into the pane's image rectangle over the `OutsideDisplay` colour: at 100 % or more
// by nearest-neighbour sampling, so pixels stay sharp, and smaller by a box average, so a fitted frame
// shows every source pixel instead of every second one.
//
// Anchors: a press on an anchor selects and focuses as the "Edit" options say and starts a drag; every
// drag step is an edit section that sends the step to the anchor's effect, and the whole drag is one undo
// step (nothing when the drag changed nothing). While the drag runs, arrows move it by a pixel and the
// numeric keypad's commands go to the effect. A drag keeps its own copies of the anchors (the events hold
// the objects and effects), so a new frame during the drag does not disturb it.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "edit/EditInstance.h"
#include "edit/undo/UndoInstance.h"
#include "render/AnchorControl.h"
#include "system/EventInstance.h"
#include "window/WindowControl.h"

namespace Edit {
class Object;
}

namespace Component {

class PreviewControl;

// The order in which anchors under the pointer are offered, the first difference deciding: the focus
// object's first when `prioritizeFocus`; smaller kind; nearer centre, counting twice the radius (a smaller
// anchor wins at the same distance); the focus object's; smaller index.
void orderAnchorHits(std::vector<Anchor::AnchorItem*>& candidates, const Edit::Object* focusObject,
                     bool prioritizeFocus, std::int32_t x, std::int32_t y);

class PreviewVideoControl : public Anchor::AnchorControl,
                            public Window::WindowControlRenderTarget,
                            public Edit::EditInstance,
                            public Undo::UndoInstance,
                            public Event::EventInstance {
public:
    enum class Drag { kIdle, kLeft, kRight };

    PreviewVideoControl(PreviewControl& pane, Window::WindowControlParent* container);
    ~PreviewVideoControl() override;

    void procPaint() override;
    void procMouseMove(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;
    void procLeftDown(int x, int y) override;
    void procRightDown(int x, int y) override;
    void procKeyRelease() override;
    void procLeftUp(int x, int y) override;
    bool procCaptureKey(std::uint32_t virtualKey) override;
    void procMouseLeave() override;
    void procCaptureEnd() override;
    void procMouseHover() override;

    // The screen places of the anchors after the frame or its rectangle changed.
    void updateAnchors();
    // The anchor under a point of the control, or null.
    Anchor::AnchorItem* hitTestAnchor(std::int32_t x, std::int32_t y);
    void pressAnchor(std::int32_t x, std::int32_t y, bool rightButton, Anchor::AnchorItem& anchor);
    // One step of the drag at the offset from the press.
    void updateAnchorDrag(std::int32_t dx, std::int32_t dy);
    void endAnchorDrag();
    bool isSelectedObjectAnchor(const Anchor::AnchorItem& anchor) const;

    // The object setting window's selected section point (−1 while it shows no object) and whether it
    // shows sections as point pairs, for the colours of the section anchors.
    std::int32_t selectedSectionPoint() const override;
    bool twoPointMode() const override;

    PreviewControl& pane;
    // The frame's rectangle (pixels of this control) of the last paint.
    float imageRect[4] = {0, 0, 0, 0};
    Drag drag = Drag::kIdle;
    std::int32_t dragX = 0, dragY = 0;
    std::vector<Anchor::AnchorEvent> dragEvents;

private:
    void sendToEffects(const std::function<void(Anchor::AnchorEvent&)>& prepare);
    std::wstring tooltipOf(const Anchor::AnchorItem& anchor) const;
};

}  // namespace Component
