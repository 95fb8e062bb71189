/*
 * Filters a dialog's child controls by kind, then reads or clicks the matches; the button and
 * label lookups both go through childrenOf.
 */
#pragma once
// Lookups the dialog tests of this folder share: a shown dialog's controls by kind and text, and OK.

#include <string>
#include <vector>

#include "window/dialog/DialogTestSupport.h"

namespace DialogTest {

inline std::vector<Ui::ControlHandle> childrenOf(Ui::ControlHandle parent, Ui::ControlKind kind) {
    std::vector<Ui::ControlHandle> found;
    for (Ui::ControlHandle control : Ui::Testing::childControls(parent))
        if (Ui::kindOf(control) == kind) found.push_back(control);
    return found;
}

// The text must match exactly and the first match wins; 0 means there is no such button.
inline Ui::ControlHandle buttonTitled(Ui::ControlHandle dialog, const std::wstring& text) {
    for (Ui::ControlHandle control : childrenOf(dialog, Ui::ControlKind::Button))
        if (Ui::controlText(control) == text) return control;
    return 0;
}

// Without an OK button, the handle 0 is what reaches clickControl.
inline void pressOk(Ui::ControlHandle dialog) { Ui::Testing::clickControl(buttonTitled(dialog, L"OK")); }

inline std::vector<std::wstring> labelTexts(Ui::ControlHandle dialog) {
    std::vector<std::wstring> texts;
    for (Ui::ControlHandle control : childrenOf(dialog, Ui::ControlKind::Label))
        texts.push_back(Ui::controlText(control));
    return texts;
}

}  // namespace DialogTest
