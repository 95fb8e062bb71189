#pragma once
// Window::WindowGroupTab: the tab strip above a group of docked panels. The panels of one area that are
// grouped share one rectangle and only one of them (the strip's owner) is visible; the strip shows every
// member and lets the user switch to another one, reorder them by dragging the owner's tab, and open their
// window menus.
//
// Strip is the strip's state and behaviour without the drawing target: the control on screen (a control
// of the owner's window) forwards its input to it and draws what paintOps describes, placing each label
// with labelOrigin.
//
// Tab positions: a panel's group value is its place in the strip. The members are sorted by it and
// renumbered 1, 2, … at every paint; grouping adds 10000, so a newly grouped panel ends up last.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "window/DockLayout.h"

namespace Window {

class BaseMenu;
class WindowClient;
class WindowService;

namespace WindowGroupTab {

// The docked panels of the area with a group value that do not float, sorted by it (stable).
std::vector<WindowClient*> collectMembers(const WindowService& service, std::int32_t area);
// Gives the members the group values 1, 2, … in their order.
void renumberMembers(const std::vector<WindowClient*>& members);

// The strip above the owner's client rectangle: (left, top − tab height, width, tab height).
DockLayout::PixelRect stripRect(const WindowClient& owner);

// Member i of n owns the span from w × i ÷ n to w × (i + 1) ÷ n of a strip w pixels wide.
struct Span {
    std::int32_t left = 0;
    std::int32_t width = 0;
};
Span tabSpan(std::size_t index, std::size_t count, std::int32_t stripWidth);
// The member under x: x × n ÷ w clamped to 0 … n − 1; -1 without members or width.
std::int64_t memberAt(std::int32_t x, std::size_t count, std::int32_t stripWidth);
// Where a label of that size sits in its tab: centred, at least 2 pixels from the left.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
Point labelOrigin(std::int32_t tabWidth, std::int32_t tabHeight, float labelWidth, float labelHeight);

class Strip {
public:
    explicit Strip(WindowClient& owner) : owner_(owner) {}

    // The members, rebuilt and renumbered (as at every paint).
    std::vector<WindowClient*> refreshMembers();

    // The pointer moved to x (strip coordinates): true when another member is hovered now (repaint).
    bool mouseMove(std::int32_t x);
    void mouseLeave() { hovered_ = nullptr; }

    enum class Press : std::uint8_t {
        kNothing,
        kDragStarted,  // the owner's tab was pressed: take the capture and repaint
        kShown,        // a hidden member's tab was pressed: it took the group's place
    };
    // A press at x (strip coordinates).
    Press leftDown(std::int32_t x);
    // The dragged tab over x: swaps the group values with the member there. True when the order changed.
    bool drag(std::int32_t x);
    void captureEnd() { dragging_ = false; }
    // The hovered member's area and group items and the owner's move sub-menu; false when no member is
    // under x.
    bool fillContextMenu(BaseMenu& menu, std::int32_t x);

    // The strip's drawing: the strip in "Grouping", each member's tab ("GroupingSelect" for the owner,
    // "GroupingHover" for a hovered hidden member), then its frame: 2 pixels of "BorderFocus" while the tab
    // is dragged, else 1 pixel of "WindowBorder". Coordinates of the owner's window.
    std::vector<DockLayout::DrawOp> paintOps();
    // The colour of member's label: "Text" for the owner, "TextDisable" for the others.
    const char* labelColor(const WindowClient* member) const;

    WindowClient* hovered() const { return hovered_; }
    bool dragging() const { return dragging_; }

private:
    WindowClient* memberUnder(std::int32_t x);
    // The hovered member while it still belongs to the group; forgets it otherwise.
    WindowClient* hoveredMember();

    WindowClient& owner_;
    WindowClient* hovered_ = nullptr;
    bool dragging_ = false;
};

}  // namespace WindowGroupTab
}  // namespace Window
