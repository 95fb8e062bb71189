#pragma once
// Component::PreviewVideoControl: the part of a preview pane that draws the frame and the anchors of the
// frame's effects. The frame is drawn into the pane's image rectangle over the `OutsideDisplay` colour:
// at 100 % or more by nearest-neighbour sampling, so pixels stay sharp, and smaller by a box average, so
// a fitted frame shows every source pixel instead of every second one.
//
// It keeps the anchor list of the frame on display; the list changes only on the main thread when the
// pane takes a new frame. Main thread only.

#include <cstdint>

#include "render/AnchorList.h"
#include "window/WindowControl.h"

namespace Component {

class PreviewControl;

class PreviewVideoControl : public Window::WindowControlRenderTarget {
public:
    PreviewVideoControl(PreviewControl& pane, Window::WindowControlParent* container);

    void procPaint() override;

    // The screen places of the anchors after the frame or its rectangle changed.
    void updateAnchors();

    PreviewControl& pane;
    Anchor::AnchorList anchors;
    // The frame's rectangle (pixels of this control) of the last paint.
    float imageRect[4] = {0, 0, 0, 0};
};

}  // namespace Component
