#pragma once
// The controls of the colour window: the preview with its swap corner, the RGB and HSV slider groups, the
// colour circle and the palette grid. Each reads and changes the window's colour and calls its applyColor.
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "component/setting/ColorCircle.h"
#include "edit/EditInstance.h"
#include "media/ImageBuffer.h"
#include "window/WindowControl.h"
#include "window/control/AreaControl.h"
#include "window/control/RectControl.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TextControls.h"

namespace Effect {
struct Palette;
}

namespace Component {

class EffectColorSettingComponent;

class EffectColorPreviewControl : public Window::WindowControlRenderTarget, public Edit::EditInstance {
public:
    EffectColorPreviewControl(Window::WindowControlParent* parent, EffectColorSettingComponent* owner);
    void procMove() override;
    void procMouseMove(int x, int y) override;
    void procMouseLeave() override;
    void procLeftDown(int x, int y) override;
    void procPaint() override;
    // Exchanges the current and the previous colour: one step with the colour record.
    void swap();

    EffectColorSettingComponent* owner;
    std::int32_t swapX = 0, swapY = 0;
    bool swapHot = false;
};

class EffectColorInputBase : public Control::AreaControl {
public:
    EffectColorInputBase(Window::WindowControlParent* parent, EffectColorSettingComponent* owner,
                         const std::array<const wchar_t*, 3>& labels, const std::array<double, 3>& initial,
                         double maximum0, double maximum, double step);
    void procPaint() override;
    void procMove() override;
    virtual void updateValues() = 0;
    // Takes the sliders' display options again (they change in the object setting window's menu).
    void applySliderOptions();

    EffectColorSettingComponent* owner;
    std::int32_t rowHeight;
    // The group's own Grouping fill under its rows: the group repaints alone at each colour change, and
    // its labels draw their text without clearing behind it.
    Control::RectControl background;
    std::array<std::unique_ptr<Control::TextControl>, 3> labels;
    std::array<std::unique_ptr<Control::SliderInputControl>, 3> sliders;

protected:
    virtual void changeValue(std::size_t row, double value) = 0;
};

class EffectColorInputRGBControl : public EffectColorInputBase {
public:
    EffectColorInputRGBControl(Window::WindowControlParent* parent, EffectColorSettingComponent* owner);
    void updateValues() override;

protected:
    void changeValue(std::size_t row, double value) override;
};

class EffectColorInputHSVControl : public EffectColorInputBase {
public:
    EffectColorInputHSVControl(Window::WindowControlParent* parent, EffectColorSettingComponent* owner);
    void updateValues() override;

protected:
    void changeValue(std::size_t row, double value) override;
};

class EffectColorCircleControl : public Window::WindowControlRenderTarget {
public:
    EffectColorCircleControl(Window::WindowControlParent* parent, EffectColorSettingComponent* owner);
    void procMove() override;
    void procMouseMove(int x, int y) override;
    void procMouseLeave() override;
    void procLeftDown(int x, int y) override;
    void procMouseDrag(int x, int y) override;
    void procLeftUp(int x, int y) override;
    void procCaptureEnd() override;
    void procPaint() override;
    // The pointer at control coordinates in the drag's zone.
    void applyPoint(double x, double y);
    void markStale() { builtHue = -1; }

    EffectColorSettingComponent* owner;
    Media::ImageBuffer image{Media::ImageFormat::kRGBA};
    float builtHue = -1;
    std::int32_t builtD = -1;
    std::int32_t builtBase = -1;
    ColorCircle::Geometry geometry;
    ColorCircle::Zone dragMode = ColorCircle::kNone;
    ColorCircle::Zone hoverZone = ColorCircle::kNone;

private:
    void endDrag();
    // The hover zone at control coordinates; none when they lie outside the control.
    void hoverAt(int x, int y);
};

class EffectColorPaletteControl : public Window::WindowControlRenderTarget {
public:
    EffectColorPaletteControl(Window::WindowControlParent* parent, EffectColorSettingComponent* owner);
    void procMouseMove(int x, int y) override;
    void procMouseLeave() override;
    void procLeftDown(int x, int y) override;
    void procContextMenu(int x, int y) override;
    void procMouseHover() override;
    void procPaint() override;

    // The hover information of a cell: its preset name, the palette and the bytes.
    std::wstring cellTooltip(std::int32_t cell) const;
    // The cell under control coordinates (x, y) of a w × h grid.
    static std::int32_t cellAt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // Takes the cell's colour into the window (one step with a target).
    void takeCell(std::int32_t cell);
    void setCurrentPalette(const std::wstring& key);
    void selectPalette();
    void createPalette();
    void renamePalette();
    void nameCell(std::int32_t cell);
    // The key of the palette shown.
    std::wstring currentKey() const;

    EffectColorSettingComponent* owner;
    std::shared_ptr<Effect::Palette> palette;
    std::int32_t hoveredCell = -1;
    bool menuOpen = false;
};

}  // namespace Component
