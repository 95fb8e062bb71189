#pragma once
// Component::LanePressPlan: what a left press on the timeline's object lane does, decided from the facts
// of the press alone. The lane gathers the facts (where the pointer is, the keys held, the scene's
// state, two options), asks planLeftPress, and runs the plan: first the selection step, then the
// gesture the press begins. Pure; any thread.
//
//     on an object   Alt               double click: open the object's scene; nothing else
//                    Ctrl + double     add along the layer (body: all, start edge: earlier, end edge:
//                                      later), then Move
//                    double on focus   take the focus away, then the gesture of the zone
//                    no Ctrl           focus the section (and the object, on the click the option names)
//                    zone not Body     without Ctrl: trim the edge or drag the section point
//                    otherwise         Move (Ctrl + Shift: everything within the selection's bounds joins)
//     elsewhere      Ctrl              the rubber band
//                    above the rows    double click, no Shift, a frame range: clear the frame range
//                    otherwise         move the cursor (snapped when the option says)

#include <cstdint>

namespace Component {

// The lane's hit zones and drag modes, shared by the lane and its press plan.
struct LaneModes {
    enum LaneHitZone : std::int32_t { Body = 0, StartEdge = 1, EndEdge = 2, SectionPoint = 3 };
    // What a press does until it ends; the first four change objects (one undo group per press).
    enum class LaneDragMode : std::int32_t {
        None,
        Move,
        TrimStart,
        TrimEnd,
        SectionPoint,  // a section point dragged (scoped, apart from the hit zone of that name)
        CursorFrame,
        RubberBand,
        Scroll,
        Zoom,
        LayerHeight,
    };
    // Whether the mode edits objects: the press opens an undo group and commits it at the end.
    static constexpr bool changesObjects(LaneDragMode mode) {
        return mode == LaneDragMode::Move || mode == LaneDragMode::TrimStart || mode == LaneDragMode::TrimEnd ||
               mode == LaneDragMode::SectionPoint;
    }
};

struct PressFacts {
    bool onObject = false;                          // the pointer is on an object of a lane
    std::int32_t zone = LaneModes::Body;            // where on it
    bool alt = false, ctrl = false, shift = false;  // keys held
    bool doubleClick = false;
    bool onFocus = false;           // the object is the scene's focus object
    bool aboveRows = false;         // the press is above the first row (y < 0)
    bool frameSelection = false;    // the scene has a frame range selected
    bool singleClickFocus = false;  // option: a single click focuses the object, a double click does not
    bool snapCursor = false;        // option: a cursor press snaps to object points
};

// The selection step of a press, run before its gesture.
enum class PressSelection {
    Keep,                  // nothing
    OpenObjectScene,       // Alt double click: the scene the object shows becomes current
    SelectLayer,           // Ctrl double click on a body: every object of the layer joins
    SelectEarlierOnLayer,  // ... on a start edge: the objects of the layer starting earlier
    SelectLaterOnLayer,    // ... on an end edge: the objects of the layer ending later
    AnnounceSelection,     // ... on a section point: nothing joins, a kept selection is announced
    ClearFocus,            // a double click on the focus object
    FocusObjectAndSection,
    FocusSection,
    ClearFrameSelection,  // a double click above the rows clears the frame range
};

struct PressPlan {
    PressSelection selection = PressSelection::Keep;
    LaneModes::LaneDragMode gesture = LaneModes::LaneDragMode::None;
    bool addWithinBounds = false;  // Move: everything within the selection's bounds joins first
    bool snapCursor = false;       // CursorFrame: the pressed frame snaps to object points
    bool operator==(const PressPlan&) const = default;
};

PressPlan planLeftPress(const PressFacts& facts);

}  // namespace Component
