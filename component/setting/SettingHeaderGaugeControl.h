#pragma once
// Control::SettingHeaderGaugeControl: the left part of the object setting window's header: the focus
// object's frames as a bar in its timeline colour, its midpoints as markers, the section or point the
// window edits, the scene's cursor and the cursor time and object length. A press or drag moves the scene
// cursor within the object (onto a point within 8 pixels of its marker); the context menu adds, deletes
// and evenly spaces midpoints and changes a section's length. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "window/WindowControl.h"

namespace Edit {
class Object;
}

namespace Component {
class SettingComponent;
}

namespace Control {

class SettingHeaderGaugeControl : public Window::WindowControlRenderTarget {
public:
    SettingHeaderGaugeControl(Window::WindowControlParent* container, Component::SettingComponent* window,
                              std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    void procMouseMove(int x, int y) override;
    void procMouseDrag(int x, int y) override;
    void procLeftDown(int x, int y) override;
    void procMouseLeave() override;
    // The menu of showMenu for the section under the pointer.
    void procContextMenu(int x, int y) override;
    // A hovered point shows its absolute time and its time from the object's start.
    void procMouseHover() override;
    void procPaint() override;
    void procMove() override;
    void showMenu();

    // x of a frame on a bar W pixels wide for an object of L frames from S (-1 outside; 0 for a bar or an
    // object too small), and the frame under a pointer px (barLeft subtracted first).
    static std::int32_t xOf(std::int32_t frame, std::int32_t start, std::int32_t length, std::int32_t width);
    static std::int32_t frameOf(std::int32_t px, std::int32_t barLeft, std::int32_t start, std::int32_t length,
                                std::int32_t width);
    // The frame of section point p (the last point counts as E + 1).
    std::int32_t pointFrame(std::int32_t p) const;
    // f frames at rate / scale frames per second as "[-]mm:ss.hh", each part truncated.
    static std::wstring durationText(std::int64_t frames, std::int32_t rate, std::int32_t scale);
    // The tooltip of a point at frame p of an object starting at S, in a scene of rate / scale frames per
    // second: the absolute time, then the time from the start in parentheses.
    static std::wstring pointTooltip(std::int32_t p, std::int32_t start, std::int32_t rate, std::int32_t scale);
    // The point within 8 pixels of the pointer, or -1.
    std::int32_t hitPoint(std::int32_t x) const;
    // The section under the pointer, -1 when none or in section view mode 2.
    std::int32_t sectionAt(std::int32_t x) const;
    void updateGeometry();

    Component::SettingComponent* window;
    std::shared_ptr<Edit::Object> object;
    std::int32_t length = 0;
    std::int32_t start = 0;
    std::int32_t cursorFrame = 0;
    std::int32_t barWidth = 0;
    std::int32_t barBottom = 0;
    std::int32_t hoverPoint = -1;
    std::int32_t hoverSection = -1;
    std::int32_t barTop = 8;
    std::int32_t barLeft = 12;
    std::int32_t textGap = 12;

private:
    void moveCursorTo(std::int32_t frame);
};

}  // namespace Control
