#pragma once
// The colour row: the item's name on a button that opens the preset colour menu (its icon opens the colour
// setting window), a six-digit hexadecimal input, a button that picks a colour from the screen, a swatch
// and the decimal red, green and blue values. A chosen or picked colour is one undo step on the focused
// object and on the same item of the other selected objects; everything typed while the input stays open
// is one step. Type 16 items may be unset ("未指定"): an empty input unsets them. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "component/setting/EffectItemControl.h"
#include "system/Color.h"
#include "window/control/RectControl.h"
#include "window/control/TextControls.h"

namespace Effect {
class EffectItemColor;
}

namespace Component {

class EffectItemColorControl : public EffectItemControl<Effect::EffectItemColor> {
public:
    // Marks the colour icon while the colour setting window edits this item.
    void procPaint() override;
    // The colour setting window for an object's item (with the same item of the other selected objects).
    // Empty until that window exists: the icon then does nothing.
    static inline std::function<void(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemColor& item)>
        showColorSetting;
    // The colour setting window takes its target's colour again after a typed change; empty: nothing.
    static inline std::function<void()> reloadColorSetting;

    EffectItemColorControl(Window::WindowControlParent* container, std::shared_ptr<Effect::EffectBase>& effect,
                           Effect::EffectItem* item);

    void updateValue() override;
    void procColorPick(const std::uint8_t* rgb) override;
    void onColorPicked(const std::optional<System::Color::Bytes>& color);
    void setColor(const std::optional<System::Color::Bytes>& color);
    void setColorFromText(const std::wstring& text);
    void beginPick();
    void showPresetMenu();
    void paintSwatch(Control::RectControl& swatch);

    // The frame's grey for a colour: L + 0.66 below L 0.5, else L - 0.66, limited to 0.2..0.8.
    static float contrastGrey(const System::Color::Bytes& color);

    bool picking = false;
    Control::TextIconButtonControl nameButton;
    Control::ButtonInputControl hexInput;
    Control::BitmapButtonControl pickButton;
    Control::RectControl swatch;
    Control::TextControl rgbText;

private:
    void beginTyping();
    void endTyping();
};

}  // namespace Component
