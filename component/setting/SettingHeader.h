#pragma once
// Component::SettingHeader: the top row of the object setting window: the focus object's time gauge at
// the left and, at the right, the buttons that apply a preset to the object and add a filter effect to
// it. The buttons are disabled while no object is shown. Main thread only.

#include <cstdint>
#include <memory>

#include "component/setting/SettingHeaderGaugeControl.h"
#include "window/WindowControl.h"
#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}
namespace Window {
class BaseMenu;
}

namespace Component {

class SettingComponent;

// The filters that can be added to the object; a chosen one goes before `before` (appended when null).
void appendAddFilterMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                         Effect::EffectBase* before);

class SettingHeader : public Window::WindowControlRenderTarget {
public:
    SettingHeader(Window::WindowControlParent* container, SettingComponent* window, std::int32_t height);

    // The window's object: the gauge's target and the buttons' state; the cursor frame for the gauge.
    void update();
    void setCursorFrame(std::int32_t frame);
    void showAddMenu();

    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procContextMenu(int x, int y) override;
    void procPaint() override;
    void procMove() override;

    SettingComponent* window;
    Window::WindowControlParent children;
    Control::SettingHeaderGaugeControl gauge;
    Control::AreaControl buttonArea;
    Control::IconButtonControl presetButton;
    Control::IconButtonControl addButton;
};

}  // namespace Component
