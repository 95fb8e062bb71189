#pragma once
// Dialog::MovementSettingDialog: the parameters of a number item's movement mode, one number row per
// parameter, edited in a modal dialog. The caller sets the title (the movement's translated name) and
// passes the parameter names (translated) and the values; the values change only when the user confirms.
//
// The dialog holds its rows for one call: each row has a label, the value and the range
// -2147483648 .. 2147483647, and the layout is the one-column number layout (mode 2). The dialog framework
// shows it through `presenter`; while none is installed the dialog confirms the values as they are.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/WindowProcHook.h"

namespace Dialog {

class MovementSettingDialog {
public:
    // One number input: after OK it holds the entered value.
    struct Row {
        std::wstring label;
        double value = 0.0;
        double minimum = kMinimum;
        double maximum = kMaximum;
    };

    static constexpr double kMinimum = -2147483648.0;
    static constexpr double kMaximum = 2147483647.0;
    static constexpr std::int32_t kLayoutNumberRows = 2;
    // The label of every row when the names do not match the values one to one.
    static constexpr const wchar_t* kDefaultLabel = L"設定値";

    // Shows the dialog modally over its parent and lets the user edit the rows' values; true on OK, false
    // on Cancel or when the dialog could not be shown. Installed by the dialog framework.
    using Presenter = std::function<bool(MovementSettingDialog& dialog)>;
    static Presenter presenter;

    // Builds one row per value (labelled names[i] when there are exactly as many names as values, else
    // kDefaultLabel), shows the dialog over parent (0: the main window) and, on OK, copies the rows' values
    // back into values. A value the dialog left outside the range is clamped into it; one that is not a
    // number keeps the value it had. False (values unchanged) on Cancel.
    bool input(Window::WindowHandle parent, std::vector<std::wstring> names, std::vector<double>& values);

    std::wstring title;
    // Set for the call.
    Window::WindowHandle parent = 0;
    std::int32_t layoutMode = 0;
    std::vector<Row> rows;
};

}  // namespace Dialog
