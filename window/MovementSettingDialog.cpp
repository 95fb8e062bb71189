#include "window/MovementSettingDialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Dialog {

MovementSettingDialog::Presenter MovementSettingDialog::presenter;

bool MovementSettingDialog::input(Window::WindowHandle parentWindow, std::vector<std::wstring> names,
                                  std::vector<double>& values) {
    const bool named = names.size() == values.size();
    rows.clear();
    rows.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        Row row;
        row.label = named ? std::move(names[i]) : std::wstring(kDefaultLabel);
        row.value = values[i];
        rows.push_back(std::move(row));
    }
    names.clear();
    parent = parentWindow;
    layoutMode = kLayoutNumberRows;

    // A presenter may be cleared while it runs; call a copy.
    const Presenter show = presenter;
    if (show && !show(*this)) return false;

    // The framework validates the inputs; a row it handed back out of range or without a number must not
    // reach the movement's parameters.
    const std::size_t count = std::min(rows.size(), values.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        if (std::isnan(row.value)) continue;
        values[i] = std::clamp(row.value, kMinimum, kMaximum);
    }
    return true;
}

}  // namespace Dialog
