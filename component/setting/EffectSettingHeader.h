#pragma once
// Component::EffectSettingHeader: the first row of an effect block: a fold button, the effect's name and,
// from the right edge leftwards, the buttons the block's effect asks for: on or off, locked against
// preview editing, switch to a sibling effect, presets, and the object's clipping, group and camera
// control flags. The buttons run the header commands of Edit::EditCommand (one undo step each); a press
// on the header itself starts the block's press and drag. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "window/WindowControl.h"
#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/TextControls.h"

namespace Effect {
class EffectBase;
}

namespace Edit {
class Object;
}

namespace Component {

class EffectSetting;

class EffectSettingHeader : public Window::WindowControlRenderTarget {
public:
    EffectSettingHeader(Window::WindowControlParent* container, EffectSetting* block, std::int32_t unit);

    // The buttons for the block's effect and output effect, and its name.
    void createButtons();
    // Sets the name text from the block's effects again; whether it changed.
    bool updateName();
    void addEnableCheck();
    void addGroupCheck(const wchar_t* tooltip);
    void addSwitchButton(const wchar_t* tooltip);
    void showSwitchMenu();

    void procLeftDown(int x, int y) override;
    void procMouseEnter() override;
    void procMouseLeave() override;
    void procPaint() override;
    void procMove() override;

    // The relative rectangle of the k-th button from the right (k from 1).
    void placeInSlot(Window::WindowControl& button);

    EffectSetting* block;
    std::int32_t unit;
    std::int32_t buttonCount = 0;
    Window::WindowControlParent children;
    Control::AreaControl rowArea;
    Control::IconButtonControl foldButton;
    Control::TextControl nameText;
    Control::AreaControl buttonRow;
    std::unique_ptr<Control::CheckButtonControl> enableCheck;
    std::unique_ptr<Control::CheckBitmapButtonControl> lockCheck;
    std::unique_ptr<Control::CheckBitmapButtonControl> groupCheck;
    std::unique_ptr<Control::CheckBitmapButtonControl> cameraCheck;
    std::unique_ptr<Control::CheckBitmapButtonControl> clippingCheck;
    std::unique_ptr<Control::BitmapButtonControl> switchButton;
    std::unique_ptr<Control::IconButtonControl> presetButton;

private:
    // The background of the header's buttons: GroupingSelect while the block is highlighted, GroupingHover
    // while the pointer is over the header, else Grouping (null without a brush set).
    Control::Brush* buttonBackground() const;
    void followButtonBackground();
    std::unique_ptr<Control::CheckBitmapButtonControl> makeFlagCheck(Control::Bitmap* on, Control::Bitmap* off,
                                                                     const wchar_t* tooltip);
    std::shared_ptr<Edit::Object> object() const;
};

}  // namespace Component
