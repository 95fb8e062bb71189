#pragma once
// Component::WindowTitleControl: the title bar of the setting windows. An icon button at the left opens
// the panel's menu (the floating window's own menu while the panel floats), the title follows it (the
// owner may show a text of its own there), and buttons the owner adds fill the right edge. Pressing the
// bar runs the owner's title click; while the panel floats, pressing and moving drags the floating window
// instead, and only a press released without moving runs the click. The bar can be the target of a
// screen colour pick and hands the picked colour to its receiver.
//
// A floating panel carries its title in its window's caption, so a bar made while the panel floats stays
// hidden unless the owner keeps it. The container's owner is the panel (a Window::WindowClient); with
// another owner the bar behaves as docked. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/TextControls.h"

namespace Window {
class WindowClient;
}

namespace Component {

class WindowTitleControl : public Window::WindowControlRenderTarget {
public:
    // At the top of the container, the whole width, height pixels high.
    WindowTitleControl(Window::WindowControlParent* container, std::int32_t height, const std::wstring& title,
                       Control::Bitmap* icon, bool keepWhenFloating);
    ~WindowTitleControl() override;

    // The base title, greyed, in the bar and (floating) in the window's caption.
    void updateTitle();
    // A text of the owner in place of the title, in the normal text colour.
    void setTitle(const std::wstring& text);
    // A name the user gave (a scene's, say), shown as it stands in every language: the menu table
    // translates the program's own labels only.
    void setLiteralTitle(const std::wstring& text);

    // Buttons at the right edge, the first one added leftmost of them. The caller sets the click action.
    Control::BitmapButtonControl* addBitmapButton(Control::Bitmap* bitmap);
    Control::IconButtonControl* addIconButton(const Media::IconShape* icon);
    // A cross that hides the panel (nothing when it is hidden already).
    Control::IconButtonControl* addCloseButton(Window::WindowClient* panel);
    // A check button showing one bitmap for each state (kept in checkButtons); the caller sets its check
    // callback.
    Control::CheckBitmapButtonControl* addCheckBitmapButton(Control::Bitmap* checked, Control::Bitmap* unchecked);

    void procLeftDown(int x, int y) override;
    void procMouseMove(int x, int y) override;
    void procLeftUp(int x, int y) override;
    void procCaptureEnd() override;
    void procMouseEnter() override;
    void procMouseLeave() override;
    void procColorPick(const std::uint8_t* rgb) override;
    void procPaint() override;
    void procMove() override;

    std::wstring title;  // untranslated
    Control::Bitmap* icon;
    std::function<void(WindowTitleControl&)> titleClick;
    std::function<void(const std::uint8_t* rgb)> colorReceiver;
    // Told after every pick the bar received, delivered or cancelled (after the receiver).
    std::function<void()> pickEnded;
    Window::WindowClient* client;
    Window::WindowControlParent children;
    Control::BitmapButtonControl iconButton;
    Control::TextControl titleText;
    Control::AreaControl buttonArea;
    std::vector<std::unique_ptr<Control::BitmapButtonControl>> bitmapButtons;
    std::vector<std::unique_ptr<Control::IconButtonControl>> iconButtons;
    std::vector<std::unique_ptr<Control::CheckButtonControl>> checkButtons;  // filled by the owner

private:
    // Lives as long as the bar: a handler that may outlive it asks a weak copy.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

    void openMenu();
    void showTitle(const std::wstring& text, Control::Brush& brush);
    // Makes room for one more button at the right edge; its relative x in the area.
    std::int32_t nextButtonSlot();
    bool floating() const;

    std::uint32_t buttonCount_ = 0;
    // The floating window's drag: the window's place and the pressed point when the press began.
    bool dragging_ = false;
    bool moved_ = false;
    Platform::Ui::Rect pressWindow_;
    std::int32_t pressX_ = 0, pressY_ = 0;
};

}  // namespace Component
