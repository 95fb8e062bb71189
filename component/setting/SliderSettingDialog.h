#pragma once
// "スライダーの移動量の設定": the four values of the object setting window's "Setting" group that the value
// cells read each time they move: the basis and sensitivity of a drag and the steps of the buttons and
// the wheel. Built on the stack by the option menu; the values are stored, and the blocks rebuilt, only
// on OK. Main thread only.

#include "window/dialog/DialogTemplate.h"

namespace Component {
class SettingComponent;
}

namespace Dialog {

class SliderSettingDialog : public DialogTemplate {
public:
    // True after OK.
    static bool show(Component::SettingComponent& window);
};

}  // namespace Dialog
