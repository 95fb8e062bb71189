#pragma once
// Component::EffectColorSettingComponent: the docked panel "Window.setting.color" ("色設定") that edits one
// colour item of the focused object (its target) with a preview and swap, RGB and HSV sliders, a colour
// circle, a palette grid and a screen pick. Every change is written to the target at once; a gesture (a
// circle drag, a slider change) is one undo step, a single change (palette click, pick, swap) too.
// Without a target it is a free colour picker that writes nothing.
//
// The target's object may leave its layer and its effect the object while the panel holds them: at each
// refresh and before each write such a target is dropped, and other objects' effects that left their
// objects are skipped. One instance (System::Singleton), created at start-up. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "component/WindowTitleControl.h"
#include "component/setting/EffectColorControls.h"
#include "component/setting/EffectItemTarget.h"
#include "edit/EditInstance.h"
#include "edit/SettingRefresh.h"
#include "edit/undo/ColorSettingUndo.h"
#include "edit/undo/UndoInstance.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/RectControl.h"

namespace Effect {
class EffectItemColor;
}

namespace Component {

class EffectColorSettingComponent : public Window::WindowClientRenderTarget,
                                    public Edit::EditInstance,
                                    public Event::EventInstance,
                                    public Undo::UndoInstance,
                                    public Edit::SettingRefresh,
                                    public ColorSettingUndoTarget {
public:
    static constexpr const wchar_t* kTitle = L"色設定";
    static constexpr const char* kConfigId = "Window.setting.color";

    EffectColorSettingComponent();
    ~EffectColorSettingComponent() override;

    void procPaint() override;
    void procMove() override;
    void fillWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    // Makes the item of the object the target (with several: the other selected objects' same item too)
    // and takes its colour; shows the panel.
    void setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemColor* item, bool several);
    void clearTarget();
    // The colour from an RGBA value: nothing when its bytes equal the current ones; black keeps the hue
    // and saturation, a grey the hue.
    void setColor(const ColorValue& color);
    // The current colour into the target item (and the same items of the other objects).
    void applyColor();
    void reloadTargetColor();
    // The colour controls show the colour again.
    void updateInputs();
    void repaintColorControls();
    // The sliders take their display options again (the object setting window's option menu changed them).
    void applySliderOptions();

    // A gesture's undo group (circle drag, slider change): opened and recorded at its begin, committed at
    // its end; nothing without a target.
    void beginGesture();
    void endGesture();
    void pushTargetUndo();

    // The screen pick; pickColor takes what it delivered (null: cancelled).
    void beginPick();
    void pickColor(const std::uint8_t* rgb);

    std::wstring getTargetLabel() const { return colorTargetLabel(target); }
    void updateTitle();
    // The target's items: the first effect's first colour item of the focused object while shown.
    void followFocus(const std::shared_ptr<Edit::Object>& object);

    // Edit::SettingRefresh
    void refreshColorSetting() override;
    // ColorSettingUndoTarget
    void getUndoColors(ColorValue& current, ColorValue& previous) const override;
    void setUndoColors(const ColorValue& current, const ColorValue& previous) override;

    System::Config::Group config{kConfigId};
    System::Config::Int colorCircleAngle{config, "ColorCircleAngle", 60};
    System::Config::String selectPalette{config, "SelectPalette", L""};
    System::Config::GroupBinding binding{config};

    ColorTarget target;
    ColorValue currentColor{1, 1, 1, 1};
    ColorValue previousColor{1, 1, 1, 1};
    ColorValue clipboardColor{0, 0, 0, 1};
    float hue = 0, saturation = 0, value = 1;

    std::int32_t marginWidth;
    std::int32_t itemHeight;

    Window::ControlRect clientArea;
    Window::WindowControlParent controls;
    WindowTitleControl title;
    Control::RectControl separator;
    EffectColorPreviewControl preview;
    EffectColorInputRGBControl rgbInput;
    EffectColorCircleControl circle;
    EffectColorInputHSVControl hsvInput;
    EffectColorPaletteControl palette;

    // The base angle of the circle, clamped to 0..360.
    std::int32_t circleBase() const;
    // Drops a target that left the scene and same-item effects that left their objects; whether a target
    // is left.
    bool validateTarget();

private:
    bool gestureOpen_ = false;
    bool picking_ = false;
};

// Opens the colour window on an object's colour item (the object setting window's colour-row icon);
// several: the other selected objects' same item is edited along.
void openColorSetting(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemColor* item, bool several);
// Whether the colour setting window shows and edits the item (the row then marks its icon).
bool colorSettingEdits(const Effect::EffectItem* item);

}  // namespace Component
