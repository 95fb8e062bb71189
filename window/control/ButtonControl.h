#pragma once
// The widget library's push buttons. Control::ButtonControl turns a left press into its click callback at
// once (the press is held without a drag until the release) and shows its tooltip when the pointer rests
// on it; the kinds differ in what they draw: a bitmap, a vector icon, a check mark, a pair of bitmaps or a
// text label. Control::RepeatClickButtonControl clicks again after the desktop's key-repeat delay and then
// at its key-repeat interval while it is held.
//
// Looks follow the input flags: disabled "ButtonBodyDisable", held "ButtonBodyPress", hovered
// "ButtonBodyHover", else "ButtonBody"; the frame is a 2-pixel outline in "Border". Brushes, bitmaps and
// icons belong to the window's style sets and must outlive the buttons. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "media/RenderTargetWindow.h"
#include "system/Timer.h"
#include "window/WindowControl.h"
#include "window/control/ControlText.h"

namespace Control {

using Bitmap = Media::ComResource<Platform::Draw2d::Bitmap>;

class ButtonControl : public Window::WindowControlRenderTarget {
public:
    using WindowControlRenderTarget::WindowControlRenderTarget;
    ~ButtonControl() override = default;

    void procLeftDown(int x, int y) override;
    void procMouseEnter() override;
    void procMouseLeave() override;
    void procCaptureEnd() override;
    void procMouseHover() override;

    std::function<void(ButtonControl&)> clickCallback;
    std::wstring tooltipText;

protected:
    // The press is held until the release: the captured look, no drag.
    void holdPress();
    // The state brush: disabled, held, hovered, idle.
    Brush& stateBrush();
    void drawFrame();
    // Opens the drawing scope on the clipped rectangle with the origin at the control's corner; false (no
    // scope) when there is nothing to draw into.
    bool canPaint() const;
};

class BitmapButtonControl : public ButtonControl {
public:
    BitmapButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height, Bitmap* bitmap);
    void procPaint() override;

    Bitmap* bitmap;
    bool framed = false;
    Brush* backgroundBrush = nullptr;
};

class IconButtonControl : public ButtonControl {
public:
    IconButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, const Media::IconShape* icon);
    void procPaint() override;

    const Media::IconShape* icon;
    bool framed = false;
    Brush* backgroundBrush = nullptr;
    Brush* iconBrush = nullptr;
};

class RepeatClickButtonControl : public IconButtonControl {
public:
    // The whole container, no icon (the owner places it and sets the icon).
    explicit RepeatClickButtonControl(Window::WindowControlParent* parent);
    RepeatClickButtonControl(Window::WindowControlParent* parent, const Media::IconShape* icon);
    // Framed.
    RepeatClickButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, const Media::IconShape* icon);
    // Stops the timer first; a failure to stop it is logged, never thrown.
    ~RepeatClickButtonControl() override;

    void procLeftDown(int x, int y) override;
    void procCaptureEnd() override;

    // The key-repeat delay and interval of the desktop (from the settings service when it exists).
    static std::int32_t repeatDelay();
    static std::int32_t repeatInterval();

    std::function<void(ButtonControl&)> pressCallback;
    std::function<void(ButtonControl&)> releaseCallback;
    System::Timer repeatTimer;

private:
    void click();
    // A click of the timer; false when it failed (the error is shown and the timer stopped).
    bool repeatClick();

    // From the press until its end: the timer runs only meanwhile.
    bool held_ = false;
    // False once the button is destroyed: a click may take its own button away (its owner rebuilds), and
    // nothing of the button may be touched after that click.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CheckButtonControl : public ButtonControl {
public:
    CheckButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height);
    void procPaint() override;
    // The content for the check state: a check mark here.
    virtual void drawCheck();

    // Makes a click the toggle: the state flips, then the callback runs with the button.
    void setCheckCallback(std::function<void(CheckButtonControl&)> callback);

    bool isChecked = false;
    bool framed = true;
    Brush* idleBrush = nullptr;  // null: the set's Grouping
    std::function<void(CheckButtonControl&)> checkCallback;
    std::function<Brush*()> backgroundProvider;
};

class CheckBitmapButtonControl : public CheckButtonControl {
public:
    CheckBitmapButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, bool framed);
    void drawCheck() override;

    Bitmap* checkedBitmap = nullptr;
    Bitmap* uncheckedBitmap = nullptr;
};

class CheckTextButtonControl : public CheckButtonControl {
public:
    CheckTextButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, const std::wstring& label);
    // The label in Text when checked, TextDisable when not: no check mark.
    void drawCheck() override;

    std::wstring label;
};

}  // namespace Control
