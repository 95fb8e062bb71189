#pragma once
// Control::SliderInputControl: the numeric value field of the setting windows and panels. The value is an
// integer count of units; a fixed scale turns units into the real value (scale 1000: three decimals). It
// shows the value as centred text on a button face; the user changes it by dragging the face
// horizontally (plain steps of a 1-2-5 quantum, fine steps with Shift, the value under the pointer with
// Alt, or by its thumb), by the wheel with Ctrl, by the two repeat buttons at its ends, or by clicking the
// face and typing a number (or, with expressions on and a calculator installed, an arithmetic
// expression).
//
// Every gesture reaches the owner as one begin-change, any number of changes and one end-change, so that
// the owner can record one undo step for it; the changing flag guards both ends. setValue and setRange
// run no callback and paint nothing: the owner repaints.
//
// Settings of section "Setting" of mobrix2.ini are read at every use (the move mode and ratio, the button
// and wheel steps); the owners copy the display options once with applyOptions. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/text/TextLayout.h"
#include "window/WindowControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/ControlText.h"
#include "window/control/EditControl.h"

namespace Control {

class SliderInputControl : public Window::WindowControlRenderTarget {
public:
    // The settings of the slider in section "Setting": the first four are read at every use, the rest are
    // copied by the owners when they build their sliders.
    struct Settings {
        std::int32_t moveMode = 1;     // 0: one real unit per pixel; 1: the range over the screen; 2+: over the field
        std::int32_t moveRatio = 100;  // percent
        double buttonStep = 0.001;
        double wheelStep = 1.0;
        bool mouseHidden = false;
        bool buttonHidden = false;
        bool cursorHidden = false;
        bool thumb = false;
        bool directMove = false;
    };
    // Reads the section from the configuration document; a missing document, key or unreadable value gives
    // the default.
    static Settings readSettings();
    // Where the settings come from (readSettings unless a test or the setting window installs another).
    static std::function<Settings()> settingsSource;

    // The script engine's calculator: evaluates an expression typed into a slider (the text as typed) or
    // throws. Empty until the scripting service installs it; without it only plain numbers are taken.
    // CalculatorBusy: the engine could not be had in time. The text may well be an expression then, and its
    // leading number is no value of it: nothing is committed.
    static std::function<double(const std::wstring&)> calculator;
    class CalculatorBusy : public std::runtime_error {
    public:
        CalculatorBusy() : std::runtime_error("script engine busy") {}
    };
    // The tip shown under the field when a typed expression could not be computed.
    static constexpr const wchar_t* kNotComputedText = L"値を計算できませんでした";

    // What the edit takes while typing: what a number can hold, and with expressions the operators. "+-."
    // is the range from the plus sign to the full stop, so the comma and the hyphen belong to it too: a
    // comma typed stays in the edit (read as a plain number, the text is the number before it; with
    // expressions it goes to the calculator).
    static constexpr const wchar_t* kNumberFilter = L"[0-9+-.]";
    static constexpr const wchar_t* kExpressionFilter = L"[0-9+-.*/%^()]";

    class SliderButton : public ButtonControl {
    public:
        explicit SliderButton(SliderInputControl* owner);

        void procMouseMove(int x, int y) override;
        void procMouseDrag(int dx, int dy) override;
        bool procCaptureKey(std::uint32_t virtualKey) override;
        void procLeftDown(int x, int y) override;
        void procLeftUp(int x, int y) override;
        void procCaptureEnd() override;
        void procMouseWheel(int x, int y, std::int32_t delta) override;
        bool isWheelEnabled() override;
        void procPaint() override;

        // The value's place on the face in pixels from its left edge.
        std::int32_t valuePosition() const;
        // The value under a point x pixels from the face's left edge.
        std::int32_t valueAt(std::int32_t x) const;

        SliderInputControl* owner;
        std::int32_t dragStartValue = 0;
        std::int32_t dragStartX = 0;
        bool fineMode = false;
        bool absoluteMode = false;
        bool thumbMode = false;
        bool nearThumb = false;

    private:
        // Whether a point x pixels from the face's left edge grabs the thumb: within 5 pixels of the value's
        // place, with the thumb shown and without direct move.
        bool isNearThumb(std::int32_t x) const;
        // Sets the modes from the keys held; true when they changed.
        bool evaluateModes();
        // The drag's offset when the modes last changed: a change of mode starts the drag afresh there.
        std::int32_t anchorDx_ = 0;
    };

    class SliderEdit : public EditControl {
    public:
        explicit SliderEdit(SliderInputControl* owner);

        void procMouseWheel(int x, int y, std::int32_t delta) override;
        bool procKeyDown(std::uint32_t virtualKey) override;
        void procFocusLost() override;
        void setActive(bool on) override;
        bool canFocus() override;
        // Numbers are typed without the input method: a composition never starts here.
        bool procFocusIme(Window::ImeAttachment*) override { return false; }

        SliderInputControl* owner;
    };

    SliderInputControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height);
    ~SliderInputControl() override;

    // Default, limits and step as real values; the step fixes the scale (1 / step units per 1.0). With the
    // converter the values pass through the to-internal converter and the converter step is used.
    void setRange(double value, double minimum, double maximum, double step);
    // Limited to the range; no callback and no repaint.
    void setValue(double value);
    double getValue() const;
    void updateValueText();
    // Typed text: begin-change (once), the text's value plus delta units, limited; the change callback when
    // it differs. An empty text restores the default; any other unreadable text changes nothing. An
    // expression the busy engine could not compute puts back the value the typing began with (a leading
    // number already taken is no value of it) and says so in a tip under the field; the text stays.
    void commitText(const std::wstring& text, std::int32_t delta);
    // The text's value: an expression through the calculator (expressions on and one installed; an endless
    // result counts, NaN does not), else, and when the calculator refuses it, the decimal number the text
    // starts with, the rest ignored ("1+" gives 1). Throws std::invalid_argument or std::out_of_range for a
    // text that starts with no number, and CalculatorBusy when the calculator could not run.
    double parseValue(const std::wstring& text) const;
    void setEditMode(bool on);
    // The display options of the settings: hide mouse, no buttons, thumb, direct move, cursor shown.
    void applyOptions(const Settings& settings);

    // The steps in units: the repeat buttons' (1 with Shift) and a wheel turn's for its delta.
    std::int32_t buttonStep() const;
    std::int32_t wheelStep(std::int32_t delta) const;
    // Units per pixel of drag and its quantum and fine step, from the settings, the range and the width.
    void updateDragRatio();

    void procPaint() override;
    void procMove() override;

    std::int32_t valueTextWidth = 0;
    std::int32_t value = 2147483647;  // none set yet
    std::int32_t defaultValue = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t scale = 1;
    std::int32_t decimals = 0;
    float dragRatio = 1.0f;
    std::int32_t dragQuantum = 1;
    std::int32_t fineStep = 1;
    bool hideMouse = false;
    bool noButtons = false;
    bool forceButtons = false;
    bool thumb = false;
    bool directMove = false;
    std::wstring valueText;
    std::wstring zeroText;  // shown on the face in place of a 0 when not empty
    std::shared_ptr<const Platform::Text::TextFormat> textFormat;
    double positionFactor = 1.0;
    bool leftMark = false;
    bool rightMark = false;
    bool showCursor = false;
    bool changing = false;
    // The value when the typing of the gesture began: an expression that could not be computed puts it
    // back, so that no leading number of the expression stays committed.
    std::int32_t typedFrom = 0;
    bool expressions = false;
    bool converter = false;
    double converterStep = 1.0;
    std::function<double(double, bool)> toInternal;
    std::function<double(double, bool)> toExternal;
    std::function<void(SliderInputControl&)> changeCallback;
    std::function<void(SliderInputControl&)> beginChangeCallback;
    std::function<void(SliderInputControl&)> endChangeCallback;

    Window::WindowControlParent inner;
    RepeatClickButtonControl decreaseButton;
    RepeatClickButtonControl increaseButton;
    SliderButton face;
    SliderEdit edit;

    // The gesture's ends (each reported once) and a change to the units, limited to the range: stored, text
    // rebuilt, edit and face repainted, then the change callback; nothing when the limited value is the
    // current one.
    void beginChange();
    void endChange();
    void changeValue(std::int64_t units);

private:
    std::int32_t limit(std::int64_t units) const;
    bool converterFlag() const { return rightMark && !leftMark; }
    void copyTextToEdit();
};

}  // namespace Control
