#pragma once
// The widgets that show a line of text: a static label, a push button with a text (centred, drop-down or
// trimmed), its variant that takes the wheel, a text button with a small clickable icon at its right end,
// a label with a clear box shown on hover, and a value field that shows its value as a button and becomes
// a text field when clicked (Control::ButtonInputControl). Text is measured with the control's format
// (width and height rounded up); positions are relative to the control's corner. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "window/control/ButtonControl.h"
#include "window/control/EditControl.h"

namespace Control {

class TextControl : public Window::WindowControlRenderTarget {
public:
    // Alignment 0 left, 1 centred, 2 left and trimmed with an ellipsis, 3 at (2, 2), else the corner. A
    // label never takes input: it leaves the dispatcher at once.
    TextControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, const std::wstring& text, std::uint32_t alignment);
    void procPaint() override;

    std::wstring text;
    std::uint32_t alignment;
    std::shared_ptr<const Platform::Text::TextFormat> textFormat;
    Brush* textBrush = nullptr;  // null: the set's Text
    Brush* backgroundBrush = nullptr;
    Brush* frameBrush = nullptr;
};

class TextButtonControl : public ButtonControl {
public:
    // Style 0 centred, 1 drop-down (a text at the left and an arrow at the right), 2 centred and trimmed.
    TextButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, std::uint32_t style);
    TextButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, const std::wstring& text);
    explicit TextButtonControl(Window::WindowControlParent* parent);
    void procPaint() override;

    std::wstring text;
    std::uint32_t style = 0;
};

class TextButtonWheelControl : public TextButtonControl {
public:
    TextButtonWheelControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height);
    // Also makes the button take the wheel.
    void setWheelCallback(std::function<void(TextButtonWheelControl&, int)> callback);
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    bool isWheelEnabled() override;

    std::function<void(TextButtonWheelControl&, int)> wheelCallback;
    std::function<bool(TextButtonWheelControl&)> wheelPredicate;
};

class TextIconButtonControl : public ButtonControl {
public:
    // The icon: a square at the button's right end, above the button.
    class IconControl : public Window::WindowMouse {
    public:
        explicit IconControl(TextIconButtonControl* button);
        void procLeftDown(int x, int y) override;
        void procMouseHover() override;
        void procMouseEnter() override;
        void procMouseLeave() override;
        void procCaptureEnd() override;

        Window::ControlRect rect;
        TextIconButtonControl* button;
    };

    TextIconButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, const std::wstring& text);
    void procMove() override;
    void procPaint() override;

    std::wstring text;
    std::wstring iconTooltipText;
    Bitmap* iconBitmap = nullptr;
    std::function<void(TextIconButtonControl&)> iconClickCallback;
    bool iconActive = false;
    IconControl icon;
};

class TextClearButtonControl : public Window::WindowControlRenderTarget {
public:
    TextClearButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height);
    void procMouseEnter() override;
    void procMouseLeave() override;
    void procMouseMove(int x, int y) override;
    void procLeftDown(int x, int y) override;
    void procMouseHover() override;
    void procPaint() override;

    std::wstring text;
    bool clearShown = false;
    bool overClear = false;
    std::function<void()> hoverCallback;
    std::function<void()> clearCallback;
    std::function<bool()> canClear;
    std::function<Brush*()> backgroundProvider;
};

class ButtonInputControl : public Window::WindowControlRenderTarget {
public:
    class Button : public ButtonControl {
    public:
        explicit Button(ButtonInputControl* owner);
        void procLeftDown(int x, int y) override;
        void procPaint() override;
        ButtonInputControl* owner;
    };
    class Edit : public EditControl {
    public:
        explicit Edit(ButtonInputControl* owner);
        void procFocusLost() override;
        bool procKeyDown(std::uint32_t virtualKey) override;
        void setActive(bool on) override;
        bool canFocus() override;
        ButtonInputControl* owner;
    };

    ButtonInputControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height);

    // The value: the pattern's first group when the whole text matches it, else the default text.
    void setValue(const std::wstring& value, bool updateEdit, bool notify);
    void setEditing(bool on);
    void procPaint() override;
    void procMove() override;

    std::wstring valueText;
    std::wstring defaultText;
    std::wstring placeholderText;
    std::shared_ptr<const Platform::Text::TextFormat> textFormat;
    bool beginFired = false;
    const wchar_t* acceptPattern = nullptr;
    std::function<void(ButtonInputControl&)> valueChangedCallback;
    std::function<void(ButtonInputControl&)> beginChangeCallback;
    std::function<void(ButtonInputControl&)> endChangeCallback;

    Window::WindowControlParent inner;
    Button button;
    Edit edit;

private:
    void editChanged();
};

}  // namespace Control
