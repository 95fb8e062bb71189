#pragma once
// Dialog::GridDialog: the preview's XY grid of the current scene: the cell width and height and the free
// axis positions. OK stores them in the scene (no undo step: the grid is a view of the scene) and in the
// settings, so that new scenes start with them. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

class GridDialog : public DialogTemplate {
public:
    static constexpr const wchar_t* kTitle = L"グリッド(XY軸)の設定";

    // Edits the current scene; true on OK. Without an edit service or a scene nothing is shown.
    bool show();
};

// The preview menu's entry: the dialog with its title.
bool showGridDialog();

}  // namespace Dialog
