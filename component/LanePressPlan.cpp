/*
 * Turns the facts of one press into a plan and changes nothing itself. On an object,
 * objectSelection and objectGesture read the same facts independently, so one press can both
 * select and begin a drag. Elsewhere a single branch fills the plan, and what it leaves alone
 * keeps the defaults Keep and None.
 */
#include "component/LanePressPlan.h"

namespace Component {

namespace {

using LaneDragMode = LaneModes::LaneDragMode;

PressSelection objectSelection(const PressFacts& f) {
    if (f.ctrl && f.doubleClick) {
        switch (f.zone) {
            case LaneModes::Body:
                return PressSelection::SelectLayer;
            case LaneModes::StartEdge:
                return PressSelection::SelectEarlierOnLayer;
            case LaneModes::EndEdge:
                return PressSelection::SelectLaterOnLayer;
            default:
                return PressSelection::AnnounceSelection;
        }
    }
    if (f.ctrl) return PressSelection::Keep;
    if (f.doubleClick && f.onFocus) return PressSelection::ClearFocus;
    // With the option off, the double click focuses the object (false != true); with it on, the
    // single click does.
    return f.singleClickFocus != f.doubleClick ? PressSelection::FocusObjectAndSection : PressSelection::FocusSection;
}

// Ctrl is tested before the edges, so a Ctrl press on an edge moves the object.
LaneDragMode objectGesture(const PressFacts& f) {
    if (f.zone == LaneModes::Body || f.ctrl) return LaneDragMode::Move;
    if (f.zone == LaneModes::SectionPoint) return LaneDragMode::SectionPoint;
    return f.zone == LaneModes::StartEdge ? LaneDragMode::TrimStart : LaneDragMode::TrimEnd;
}

}  // namespace

PressPlan planLeftPress(const PressFacts& f) {
    PressPlan plan;
    if (f.onObject) {
        // Alt outranks Ctrl and every zone, and its gesture stays None.
        if (f.alt) {
            if (f.doubleClick) plan.selection = PressSelection::OpenObjectScene;
            return plan;
        }
        plan.selection = objectSelection(f);
        plan.gesture = objectGesture(f);
        plan.addWithinBounds = plan.gesture == LaneDragMode::Move && f.ctrl && f.shift;
        return plan;
    }
    if (f.ctrl) {
        plan.gesture = LaneDragMode::RubberBand;
    } else if (f.aboveRows && f.frameSelection && f.doubleClick && !f.shift) {
        plan.selection = PressSelection::ClearFrameSelection;
    } else {
        plan.gesture = LaneDragMode::CursorFrame;
        plan.snapCursor = f.snapCursor;
    }
    return plan;
}

}  // namespace Component
