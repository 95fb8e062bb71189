#pragma once
// Control::TitleHeaderControl: the title bar inside a docked list or information panel. A menu button at
// the left opens the panel's group items and whatever the owner adds; the title follows it; icon buttons
// the owner adds sit left of the close button, which hides the panel. The bar is TitleHeaderHeight + 2
// pixels high: the band and a 2-pixel strip of the background under it.
//
// A panel that floats shows its title and its menu in its own window's caption, so a bar made while the
// panel floats stays hidden and its buttons do nothing. The bar itself takes no input, only its buttons.
// The container's owner is the panel (a Window::WindowClient); with another owner the menu holds only
// the owner's items and the close button does nothing. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"

namespace Window {
class BaseMenu;
class WindowClient;
}  // namespace Window

namespace Control {

class TitleHeaderControl : public Window::WindowControlRenderTarget {
public:
    // The height of the bar: the style's title header height and the strip under it.
    static std::int32_t barHeight();

    // At the top of the container, the whole width, barHeight() high.
    TitleHeaderControl(Window::WindowControlParent* container, const std::wstring& title);
    ~TitleHeaderControl() override;

    // A new button just left of the close button and of the buttons added before (the first one added
    // ends up leftmost). The caller sets its click action and tooltip.
    IconButtonControl* addIconButton(const Media::IconShape* icon);

    void procPaint() override;

    std::wstring title;  // untranslated; shown through the Menu table
    std::function<void(Window::BaseMenu&)> menuFiller;
    std::shared_ptr<const Platform::Text::TextFormat> textFormat;
    Window::WindowClient* client;
    IconButtonControl menuButton;
    IconButtonControl closeButton;
    AreaControl buttonArea;
    std::vector<std::unique_ptr<IconButtonControl>> extraButtons;

private:
    bool buttonsShown_ = true;

    void openMenu();
    void closePanel();
    void styleButton(IconButtonControl& button);
};

}  // namespace Control
