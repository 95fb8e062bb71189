#pragma once
// The row items of the program's dialogs (DialogTemplate.h): texts, names, frame lengths, files, combo boxes,
// integers, numbers, list boxes, check boxes, statics, read-only texts, confirm buttons, separators,
// margins, key codes, image sizes and colours. Each item makes its controls in create, holds its value in
// public fields that the dialog sets before showing and reads after an OK, and checks the value in submit,
// showing why it refuses as a tip under the control for 3000 ms. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemText : public DialogItem {
public:
    DialogItemText(const wchar_t* label, std::wstring text, bool required)
        : DialogItem(label), text(std::move(text)), required(required ? 1 : 0) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override;
    void update() override;

    std::wstring text;
    const wchar_t* cueBanner = nullptr;
    std::uint8_t required = 0;
};

class DialogItemNameText : public DialogItemText {
public:
    DialogItemNameText(const wchar_t* label, std::wstring text, bool required = true)
        : DialogItemText(label, std::move(text), required) {}
    bool submit() override;
    // The name check shared with the name combo box: no \ / : * ? " ' < > | % = , . in a name; a refused
    // name shows why under the item's control.
    static bool validateName(DialogItem& item, const std::wstring& text);
};

class DialogItemMoveFrameText : public DialogItemText {
public:
    DialogItemMoveFrameText(const wchar_t* label, std::wstring text) : DialogItemText(label, std::move(text), true) {}
    bool submit() override;
};

class DialogItemFile : public DialogItemText {
public:
    DialogItemFile(const wchar_t* label, std::wstring text, bool required)
        : DialogItemText(label, std::move(text), required) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    void measure() override;

    const wchar_t* buttonText = L"...";
    std::uint32_t buttonWidth = 0;
    std::int32_t buttonId = 0;  // the command of a text-less button record that picks the file
    ControlHandle button = 0;
};

class DialogItemComboBox : public DialogItem {
public:
    DialogItemComboBox(const wchar_t* label, std::wstring text) : DialogItem(label), text(std::move(text)) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override;
    void update() override;

    std::wstring text;
    std::uint8_t required = 0;
    std::vector<std::wstring> list;
    std::function<void(std::vector<std::wstring>& list)> listProvider;
};

class DialogItemNameComboBox : public DialogItemComboBox {
public:
    using DialogItemComboBox::DialogItemComboBox;
    bool submit() override;
};

// Folder levels separated by single backslashes.
class DialogItemNameFolderComboBox : public DialogItemComboBox {
public:
    using DialogItemComboBox::DialogItemComboBox;
    bool submit() override;
};

class DialogItemInteger : public DialogItem {
public:
    DialogItemInteger(const wchar_t* label, std::int32_t value, std::int32_t minimum, std::int32_t maximum)
        : DialogItem(label), value(value), minimum(minimum), maximum(maximum) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override;
    void update() override;

    std::int32_t value;
    std::int32_t minimum;
    std::int32_t maximum;
};

class DialogItemNumber : public DialogItem {
public:
    DialogItemNumber(const wchar_t* label, double value, double minimum, double maximum)
        : DialogItem(label), value(value), minimum(minimum), maximum(maximum) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override;

    double value;
    double minimum;
    double maximum;

private:
    // The text the field was given: a field left as it was keeps its value whole, not the six decimals
    // it shows.
    std::wstring shown_;
};

class DialogItemListBox : public DialogItem {
public:
    DialogItemListBox(const wchar_t* label, std::int32_t selected) : DialogItem(label), selected(selected) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override;
    void addString(const std::wstring& text) { entries.push_back(text); }
    void selectString(const std::wstring& text);

    std::int32_t selected;
    std::vector<std::wstring> entries;
};

class DialogItemCheckBox : public DialogItem {
public:
    DialogItemCheckBox(const wchar_t* label, std::wstring text, bool ticked)
        : DialogItem(label), text(std::move(text)), ticked(ticked ? 1 : 0) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override;
    void update() override {}

    std::wstring text;
    std::uint8_t ticked;
};

class DialogItemStatic : public DialogItem {
public:
    DialogItemStatic(const wchar_t* label, std::wstring text) : DialogItem(label), text(std::move(text)) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override { return true; }
    void update() override {}
    void measure() override;

    std::int32_t iconSize = 32;
    float iconScale = 1.0f;
    std::wstring text;
    std::uint32_t extraStyle = 0;     // Platform::Ui::ControlStyle bits ORed in (StyleBorder grows the row)
    std::vector<std::uint32_t> icon;  // square 0xAARRGGBB pixels; empty: none
    std::int32_t iconPixels = 0;      // the side of the icon's pixels
    std::uint8_t bold = 0;
    ControlHandle iconControl = 0;
};

class DialogItemStaticText : public DialogItem {
public:
    DialogItemStaticText(const wchar_t* label, std::wstring text) : DialogItem(label), text(std::move(text)) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override { return true; }
    void update() override {}

    std::wstring text;
};

class DialogItemConfirmButton : public DialogItem {
public:
    DialogItemConfirmButton(const wchar_t* confirmText, const wchar_t* cancelText)
        : confirmText(confirmText), cancelText(cancelText) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override { return true; }
    void measure() override;

    std::uint32_t cancelWidth = 64;
    const wchar_t* confirmText;
    const wchar_t* cancelText;
    ControlHandle cancelButton = 0;
};

class DialogItemSeparator : public DialogItem {
public:
    DialogItemSeparator() = default;
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override { return true; }
    void update() override {}
};

class DialogItemMargin : public DialogItem {
public:
    explicit DialogItemMargin(std::int32_t marginHeight) : DialogItem(nullptr, marginHeight) {}
    void create(ControlHandle, int, int, int, int) override {}
    bool submit() override { return true; }
    void update() override {}
};

class DialogItemKeyCode : public DialogItem {
public:
    DialogItemKeyCode(const wchar_t* label, std::uint32_t keyCode) : DialogItem(label), keyCode(keyCode) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override { return true; }
    void update() override;
    // A key pressed in the field (with the modifiers held then).
    void setKey(std::uint32_t virtualKey, bool ctrl, bool shift, bool alt);

    std::uint32_t keyCode;
};

class DialogItemImageSize : public DialogItem {
public:
    DialogItemImageSize(const wchar_t* label, std::int32_t width, std::int32_t height)
        : DialogItem(label), sizeWidth(width), sizeHeight(height) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override;
    // The integers both fields begin with, no range check, no tip; false when either holds none.
    bool readSize(std::int32_t& outWidth, std::int32_t& outHeight) const;

    std::int32_t sizeWidth;
    std::int32_t sizeHeight;
    std::int32_t minimum = 32;
    std::int32_t maximum = 16384;
    ControlHandle widthControl = 0;
    ControlHandle heightControl = 0;
    std::wstring widthCueBanner;
    std::wstring heightCueBanner;
    std::uint8_t required = 1;
};

class DialogItemColor : public DialogItem {
public:
    DialogItemColor(const wchar_t* label, std::array<float, 4> colour) : DialogItem(label), color(colour) {}
    void create(ControlHandle parent, int x, int y, int width, int height) override;
    bool submit() override;
    // Empty: no colour (all 0); six hexadecimal digits: that colour with alpha 1; anything else false.
    bool readColor(ControlHandle edit);

    std::array<float, 4> color;  // red, green, blue, alpha; alpha 0 is no colour
    const wchar_t* cueBanner = nullptr;
    ControlHandle swatch = 0;
};

}  // namespace Dialog
