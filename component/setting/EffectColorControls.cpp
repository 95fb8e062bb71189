/*
 * Implements the controls of the colour window: the preview with its swap patch, the RGB and HSV
 * slider groups, the hue circle and the 8 × 8 palette grid. They share their state through the
 * owner, which holds the current and previous colours and the hue, saturation and value. A control
 * writes the new colour there and then calls applyColor. Swap, RGB sliders and palette go through
 * setColor, while HSV sliders and circle set the three HSV values and derive currentColor
 * themselves. Slider and circle drags are bracketed by beginGesture and endGesture; palette edits
 * go through the PaletteManager.
 */
#include "component/setting/EffectColorControls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "component/MenuDefineMenu.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "edit/EditService.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectService.h"
#include "effect/PaletteManager.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "system/Color.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

using Platform::Draw2d::Ellipse;
using Platform::Draw2d::Point;

std::shared_ptr<Platform::Draw2d::SolidColorBrush> solid(float r, float g, float b, float a = 1) {
    const float color[4] = {r, g, b, a};
    return Resource::ColorBrush::create(color);
}

// A grey that stands out against the colour.
float contrastGrey(const ColorValue& c) {
    // The weighted sum is the brightness of the colour, moved by 0.66 towards the other side:
    // black gives 0.66 and white 0.34. Near the middle the clamp takes over: 0.5 would give -0.16
    // and becomes 0.2.
    const float l = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    return std::clamp(l < 0.5f ? l + 0.66f : l - 0.66f, 0.2f, 0.8f);
}

// Opens the procPaint methods here, so that a hidden or empty control starts no drawing.
bool paintable(const Window::WindowControl& control) {
    return control.visible && control.controlRect.width > 0 && control.controlRect.height > 0;
}

// Made as a local in a procPaint: the DrawScope opened over the control's rectangle lives as long
// as this object, so all drawing has to happen before the function returns. The helpers take
// control coordinates, add the origin and draw nothing when there is no target.
struct ControlDraw {
    explicit ControlDraw(Window::WindowControlRenderTarget& control)
        : control(control),
          scope(control, control.controlRect.left, control.controlRect.top,
                control.controlRect.left + control.controlRect.width,
                control.controlRect.top + control.controlRect.height, true) {
        // at() reads the origin on each call, so coordinates given to the helpers count from the
        // corner of fullRect.
        control.origin = {control.fullRect.left, control.fullRect.top};
    }
    Point at(double x, double y) const {
        return {static_cast<float>(x + control.origin.x), static_cast<float>(y + control.origin.y)};
    }
    void circle(double x, double y, float radius, const Platform::Draw2d::Brush& brush, float stroke) {
        if (control.target) control.target->drawEllipse(Ellipse{at(x, y), radius, radius}, brush, stroke);
    }
    void disc(double x, double y, float radius, const Platform::Draw2d::Brush& brush) {
        if (control.target) control.target->fillEllipse(Ellipse{at(x, y), radius, radius}, brush);
    }
    void line(double x1, double y1, double x2, double y2, const Platform::Draw2d::Brush& brush, float width) {
        if (control.target) control.target->drawLine(at(x1, y1), at(x2, y2), brush, width);
    }
    void frame(float x1, float y1, float x2, float y2, const Platform::Draw2d::Brush& brush, float width) {
        if (control.target)
            control.target->drawRectangle({at(x1, y1).x, at(x1, y1).y, at(x2, y2).x, at(x2, y2).y}, brush, width);
    }
    Window::WindowControlRenderTarget& control;
    Media::RenderTarget::DrawScope scope;
};

// Null while no EffectService exists, so callers test it first. The manager is a member of the
// service and is not owned here.
Effect::PaletteManager* paletteManager() {
    Effect::EffectService* registry = Effect::EffectService::instance();
    return registry ? &registry->palettes : nullptr;
}

}  // namespace

// ---- preview ---------------------------------------------------------------------------------------------

EffectColorPreviewControl::EffectColorPreviewControl(Window::WindowControlParent* parent,
                                                     EffectColorSettingComponent* owner)
    : WindowControlRenderTarget(parent, 0, 0, 0, 0), owner(owner) {}

void EffectColorPreviewControl::procMove() {
    WindowControlRenderTarget::procMove();
    // The swap patch begins at three quarters of each side: an 80 × 40 control has it at (60, 30).
    // Painting and the hover test both read these fields, so they share one boundary.
    swapX = fullRect.width * 3 / 4;
    swapY = fullRect.height * 3 / 4;
}

void EffectColorPreviewControl::procMouseMove(int x, int y) {
    // Left and top are enough to test, since the patch reaches to the control's right and bottom
    // edges. A repaint follows only when the answer changes.
    const bool hot = x >= swapX && y >= swapY;
    if (hot == swapHot) return;
    swapHot = hot;
    procPaint();
}

void EffectColorPreviewControl::procMouseLeave() {
    swapHot = false;
    procPaint();
}

void EffectColorPreviewControl::procLeftDown(int x, int y) {
    // Takes the hover state from the press itself, as a press may come without a move before it.
    procMouseMove(x, y);
    if (swapHot) swap();
}

void EffectColorPreviewControl::swap() {
    const System::Color::Bytes a =
        System::Color::toBytes(owner->currentColor[0], owner->currentColor[1], owner->currentColor[2]);
    const System::Color::Bytes b =
        System::Color::toBytes(owner->previousColor[0], owner->previousColor[1], owner->previousColor[2]);
    // Compared as bytes: colours that differ by less than a byte step can count as equal, and then
    // neither the colours nor the undo list change.
    if (a.red == b.red && a.green == b.green && a.blue == b.blue) return;
    Edit::EditService* edit = editService();
    Undo::UndoService* undo = edit ? edit->undoService : nullptr;
    // A target that left the scene is no target: the colours change places and nothing is recorded.
    const bool record = owner->validateTarget() && undo && !undo->isGroupOpen();
    // Both pushes run while the old colours are still in place, and commit comes after applyColor,
    // so the swap forms one group. When another group is already open, the swap still happens but
    // begins and commits none of its own.
    if (record) {
        undo->beginGroup();
        undo->pushColorSetting(*owner);
        owner->pushTargetUndo();
    }
    // The copy is needed because previousColor is overwritten before setColor gets its old value.
    const ColorValue tmp = owner->previousColor;
    owner->previousColor = owner->currentColor;
    owner->setColor(tmp);
    owner->applyColor();
    if (record) undo->commit();
}

void EffectColorPreviewControl::procPaint() {
    if (!paintable(*this) || !brushSet) return;
    ControlDraw draw(*this);
    const std::int32_t w = fullRect.width, h = fullRect.height;
    const ColorValue& c = owner->currentColor;
    const ColorValue& p = owner->previousColor;
    // The current colour stops 3 pixels short of the right and bottom edges, while the patch drawn
    // after it reaches them. At 80 × 40 the large area ends at (77, 37) and the patch covers (60,
    // 30) to (80, 40), so it overlaps the corner and stands out from it.
    fillRectangle(0, 0, static_cast<float>(w - 3), static_cast<float>(h - 3), *solid(c[0], c[1], c[2]));
    const float gc = contrastGrey(c);
    draw.frame(0, 0, static_cast<float>(w - 3), static_cast<float>(h - 3), *solid(gc, gc, gc), 1);
    fillRectangle(static_cast<float>(swapX), static_cast<float>(swapY), static_cast<float>(w), static_cast<float>(h),
                  *solid(p[0], p[1], p[2]));
    const float gp = contrastGrey(p);
    draw.frame(static_cast<float>(swapX), static_cast<float>(swapY), static_cast<float>(w), static_cast<float>(h),
               *solid(gp, gp, gp), 1.5f);
    // The same frame twice, 3 wide and then 2 wide: the wider stroke shows as a thin rim on both
    // sides, which keeps the outline visible on any colour below.
    if (swapHot) {
        draw.frame(static_cast<float>(swapX + 1), static_cast<float>(swapY + 1), static_cast<float>(w - 1),
                   static_cast<float>(h - 1), Control::brushOf(brushSet->AnchorEdge), 3);
        draw.frame(static_cast<float>(swapX + 1), static_cast<float>(swapY + 1), static_cast<float>(w - 1),
                   static_cast<float>(h - 1), Control::brushOf(brushSet->AnchorHover), 2);
    }
}

// ---- slider groups ---------------------------------------------------------------------------------------

namespace {

// The display options of the sliders as the object setting window's option menu sets them.
Control::SliderInputControl::Settings sharedSliderOptions() {
    // settingsSource may be unset, and then default settings apply. It is asked anew on each call,
    // so applySliderOptions picks up options changed since the sliders were made.
    return Control::SliderInputControl::settingsSource ? Control::SliderInputControl::settingsSource()
                                                       : Control::SliderInputControl::Settings{};
}

// Whole byte values, the same form that updateValues shows later, so the sliders do not start with
// a fraction.
std::array<double, 3> initialBytes(const ColorValue& c) {
    const System::Color::Bytes b = System::Color::toBytes(c[0], c[1], c[2]);
    return {static_cast<double>(b.red), static_cast<double>(b.green), static_cast<double>(b.blue)};
}

// Scales the 0..1 parts to the units of the sliders: hue 0.5 becomes 180, saturation 0.25 becomes
// 25.
std::array<double, 3> initialHsv(const ColorValue& c) {
    const System::Color::HSV hsv = System::Color::rgbToHsv(c[0], c[1], c[2]);
    return {hsv.hue * 360.0, hsv.saturation * 100.0, hsv.value * 100.0};
}

}  // namespace

// Builds three rows of label and slider for the RGB and HSV groups, which differ in names, ranges,
// step and changeValue. The starting values come in as an argument because the derived part does
// not exist yet while this constructor runs, so it could not be asked for them. The slider
// callbacks hold this pointer, so the group must stay at its address while the sliders live.
EffectColorInputBase::EffectColorInputBase(Window::WindowControlParent* parent, EffectColorSettingComponent* owner,
                                           const std::array<const wchar_t*, 3>& names,
                                           const std::array<double, 3>& initial, double maximum0, double maximum,
                                           double step)
    : AreaControl(parent, 0, 0, 0, 0), owner(owner), rowHeight(owner->itemHeight), background(&inner, 0, 0, 0, 0) {
    // The fill takes no input: presses and right clicks between the rows reach the window as before.
    if (Window::WindowMouseService* service = Window::WindowMouseService::instance()) service->detach(&background);
    background.paintCallback = [](Control::RectControl& fill) {
        if (fill.brushSet) fill.fillRect(Control::brushOf(fill.brushSet->Grouping));
    };
    const Control::SliderInputControl::Settings options = sharedSliderOptions();
    // One group object shared by the three edit fields; it is handed to each slider's field in the
    // loop.
    auto group = std::make_shared<Control::EditFocusGroup::Group>();
    for (std::size_t r = 0; r < 3; ++r) {
        // Rows lie 2 pixels apart with 2 above the first: a row height of 24 puts them at 2, 28
        // and 54. The label takes a square at the left, and the slider starts beside it with no
        // width, since the group itself is created 0 by 0.
        const std::int32_t y = 2 + static_cast<std::int32_t>(r) * (rowHeight + 2);
        labels[r] = std::make_unique<Control::TextControl>(&inner, 0, y, rowHeight, rowHeight, names[r], 1);
        auto slider = std::make_unique<Control::SliderInputControl>(&inner, rowHeight, y, 0, rowHeight);
        // The colour the window starts with is also what an emptied field returns to.
        slider->setRange(initial[r], 0, r == 0 ? maximum0 : maximum, step);
        slider->applyOptions(options);
        // A narrow colour window keeps the step buttons: they are the way to a single channel step.
        slider->forceButtons = true;
        slider->edit.setGroup(group);
        // The callbacks are set after setRange and applyOptions, so nothing those two do can reach
        // changeValue before the derived class is built. They write this->owner because the
        // constructor parameter owner hides the member and is not captured.
        slider->beginChangeCallback = [this](Control::SliderInputControl&) { this->owner->beginGesture(); };
        slider->changeCallback = [this, r](Control::SliderInputControl& s) { changeValue(r, s.getValue()); };
        slider->endChangeCallback = [this](Control::SliderInputControl&) { this->owner->endGesture(); };
        sliders[r] = std::move(slider);
    }
}

void EffectColorInputBase::procMove() { AreaControl::procMove(); }

void EffectColorInputBase::applySliderOptions() {
    const Control::SliderInputControl::Settings options = sharedSliderOptions();
    for (const std::unique_ptr<Control::SliderInputControl>& slider : sliders) slider->applyOptions(options);
    // Runs after all three sliders have their new options, so the group is laid out once with the
    // same settings in each row.
    procMove();
}

void EffectColorInputBase::procPaint() {
    if (!paintable(*this)) return;
    AreaControl::procPaint();
}

EffectColorInputRGBControl::EffectColorInputRGBControl(Window::WindowControlParent* parent,
                                                       EffectColorSettingComponent* owner)
    : EffectColorInputBase(parent, owner, {L"R", L"G", L"B"}, initialBytes(owner->currentColor), 255, 255, 1) {}

void EffectColorInputRGBControl::updateValues() {
    const System::Color::Bytes b =
        System::Color::toBytes(owner->currentColor[0], owner->currentColor[1], owner->currentColor[2]);
    // The direction from owner to sliders; changeValue below is the way back. Both use bytes, so a
    // colour that lies between two byte values is shown as a whole number.
    sliders[0]->setValue(b.red);
    sliders[1]->setValue(b.green);
    sliders[2]->setValue(b.blue);
}

void EffectColorInputRGBControl::changeValue(std::size_t row, double value) {
    ColorValue color = owner->currentColor;
    // The row number is also the channel index. The fraction is cut off before scaling: 127.9
    // counts as 127 and gives 0.498. The other two channels keep their exact values from
    // currentColor and are not rounded to the bytes on show.
    color[row] = static_cast<float>(std::trunc(value) / 255.0);
    owner->setColor(color);
    owner->applyColor();
}

// Hue runs to 360 and the other two to 100, in steps of 0.1; changeValue divides by the same
// limits.
EffectColorInputHSVControl::EffectColorInputHSVControl(Window::WindowControlParent* parent,
                                                       EffectColorSettingComponent* owner)
    : EffectColorInputBase(parent, owner, {L"H", L"S", L"V"}, initialHsv(owner->currentColor), 360, 100, 0.1) {}

void EffectColorInputHSVControl::updateValues() {
    // Taken from the hue, saturation and value kept in the owner and not converted from
    // currentColor: a grey has no hue and black has no saturation, so a conversion would make
    // those sliders jump.
    sliders[0]->setValue(owner->hue * 360.0);
    sliders[1]->setValue(owner->saturation * 100.0);
    sliders[2]->setValue(owner->value * 100.0);
}

void EffectColorInputHSVControl::changeValue(std::size_t row, double value) {
    // The typed values stay as they are: the colour follows them, not the other way round.
    if (row == 0) owner->hue = static_cast<float>(std::clamp(value / 360, 0.0, 1.0));
    if (row == 1) owner->saturation = static_cast<float>(std::clamp(value / 100, 0.0, 1.0));
    if (row == 2) owner->value = static_cast<float>(std::clamp(value / 100, 0.0, 1.0));
    const System::Color::RGBA rgb = System::Color::hsvToRgb(owner->hue, owner->saturation, owner->value);
    // Written directly, not through setColor. With S at 0 every H gives the same grey, so the hue
    // the user set can be found only in owner->hue, and it has to survive until S rises again.
    owner->currentColor = {rgb.red, rgb.green, rgb.blue, 1};
    owner->applyColor();
}

// ---- circle ----------------------------------------------------------------------------------------------

EffectColorCircleControl::EffectColorCircleControl(Window::WindowControlParent* parent,
                                                   EffectColorSettingComponent* owner)
    : WindowControlRenderTarget(parent, 0, 0, 0, 0), owner(owner) {}

void EffectColorCircleControl::procMove() {
    WindowControlRenderTarget::procMove();
    // Hit tests, drags and painting all read this geometry, so it is renewed with the size. The
    // image is not touched here: procPaint sees that its diameter differs and builds it again.
    geometry = ColorCircle::layout(fullRect.width, fullRect.height);
}

void EffectColorCircleControl::procMouseMove(int x, int y) {
    const ColorCircle::Zone zone = ColorCircle::hitZone(geometry, x, y);
    // Moves inside one zone cost no repaint, since the outline depends on the zone alone.
    if (zone == hoverZone) return;
    hoverZone = zone;
    procPaint();
}

void EffectColorCircleControl::procMouseLeave() {
    if (hoverZone == ColorCircle::kNone) return;
    hoverZone = ColorCircle::kNone;
    procPaint();
}

void EffectColorCircleControl::procLeftDown(int x, int y) {
    procMouseMove(x, y);
    // A second press during a drag changes nothing. The zone under the first press becomes the
    // drag mode and stays so until endDrag, so a ring drag that crosses the square goes on turning
    // the hue.
    if (hoverZone == ColorCircle::kNone || dragMode != ColorCircle::kNone) return;
    dragMode = hoverZone;
    if (Window::WindowMouseService* mice = dispatcher()) {
        // The drag counts from the press: the first small motion already moves the colour.
        mice->beginCapture(0, 0, nullptr);
        mice->holdPress();
    }
    // The gesture opens before the first applyPoint, so that the colour change made by the press
    // itself belongs to it.
    owner->beginGesture();
    applyPoint(x, y);
}

void EffectColorCircleControl::procMouseDrag(int x, int y) {
    // The position may lie outside the control or the zone: ringHue uses the direction alone and
    // squarePoint clamps to the square's edges.
    if (dragMode != ColorCircle::kNone) applyPoint(x, y);
}

void EffectColorCircleControl::procLeftUp(int x, int y) {
    // The drag ends first: this clears dragMode, so a procCaptureEnd that comes after the release
    // returns at once and does not end the gesture again.
    endDrag();
    hoverAt(x, y);
}

void EffectColorCircleControl::hoverAt(int x, int y) {
    // A drag may end with the pointer beside the control, still within reach of the ring: the zone is lit
    // only while the pointer is over the control itself.
    if (x >= 0 && y >= 0 && x < controlRect.width && y < controlRect.height) {
        procMouseMove(x, y);
    } else {
        procMouseLeave();
    }
}

void EffectColorCircleControl::procCaptureEnd() {
    // A release ended the drag itself and looked at the zone; a capture taken away ends it here, and the
    // zone follows where the pointer is now (none outside the control), so no outline stays lit.
    if (dragMode == ColorCircle::kNone) return;
    endDrag();
    int x = 0, y = 0;
    if (!Platform::Ui::cursorPos(x, y) || !Platform::Ui::screenToClient(window(), x, y)) return;
    // From the window's client coordinates to the control's own, which hoverAt expects.
    hoverAt(x - controlRect.left, y - controlRect.top);
}

void EffectColorCircleControl::endDrag() {
    // Release and loss of capture may both lead here. The test lets endGesture run once for each
    // beginGesture, and dragMode is cleared before the call so that a nested call finds nothing to
    // end.
    if (dragMode == ColorCircle::kNone) return;
    dragMode = ColorCircle::kNone;
    owner->endGesture();
}

// Turns a pointer position into HSV values by the drag mode and derives the colour from them. A
// ring drag leaves saturation and value as they are and a square drag leaves the hue, so the
// marker that is not being dragged stays in place.
void EffectColorCircleControl::applyPoint(double x, double y) {
    if (geometry.D <= 0) return;
    if (dragMode == ColorCircle::kRing) {
        float hue = owner->hue;
        // The exact centre has no direction, so the hue stays and nothing is applied.
        if (!ColorCircle::ringHue(geometry, x, y, owner->circleBase(), hue)) return;
        owner->hue = hue;
    } else if (dragMode == ColorCircle::kSquare) {
        ColorCircle::squarePoint(geometry, x, y, owner->saturation, owner->value);
    } else {
        return;
    }
    const System::Color::RGBA rgb = System::Color::hsvToRgb(owner->hue, owner->saturation, owner->value);
    owner->currentColor = {rgb.red, rgb.green, rgb.blue, 1};
    owner->applyColor();
}

void EffectColorCircleControl::procPaint() {
    if (!paintable(*this) || !brushSet) return;
    ControlDraw draw(*this);
    fillRect(Control::brushOf(brushSet->Grouping));
    const ColorCircle::Geometry& g = geometry;
    if (g.D <= 0) return;
    // The ring depends on the size and the base angle only; a hue change repaints the square alone.
    if (builtD != g.D || builtBase != owner->circleBase() || builtHue < 0) {
        // A negative builtHue, which no hue in 0..1 can equal, also forces the full build.
        // buildImage paints the square too, so its hue is recorded along with the size and the
        // base.
        ColorCircle::buildImage(image, g, owner->hue, owner->circleBase());
        builtD = g.D;
        builtBase = owner->circleBase();
        builtHue = owner->hue;
    } else if (builtHue != owner->hue) {
        ColorCircle::buildSquare(image, g, owner->hue);
        builtHue = owner->hue;
    }
    if (target && image.width > 0) {
        // The alpha mode has to match the premultiplied pixels that buildImage writes; otherwise
        // the faded ring edges would come out with the wrong brightness.
        const auto bitmap = image.createRenderTargetBitmap(*target, Platform::Draw2d::AlphaMode::Premultiplied);
        drawBitmap(*bitmap, g.x0, g.y0, g.x0 + g.D, g.y0 + g.D, 1.0f, Platform::Draw2d::Interpolation::Linear);
    }
    const double cx = g.x0 + g.D / 2.0, cy = g.y0 + g.D / 2.0;
    const auto& hover = Control::brushOf(brushSet->AnchorHover);
    const auto& anchor = Control::brushOf(brushSet->Anchor);
    if (hoverZone == ColorCircle::kRing) {
        // Outlines the outer and the inner edge of the ring, at radius D / 2 and D / 2 - T.
        draw.circle(cx, cy, static_cast<float>(g.D / 2.0), hover, 1.5f);
        draw.circle(cx, cy, static_cast<float>((g.D - 2 * g.T) / 2.0), hover, 1.5f);
    } else if (hoverZone == ColorCircle::kSquare) {
        const double half = g.Q / 2.0 + 0.5;
        draw.frame(static_cast<float>(cx - half), static_cast<float>(cy - half), static_cast<float>(cx + half),
                   static_cast<float>(cy + half), hover, 1.2f);
    }
    // The reverse of ringHue: the clockwise angle from the top at which the hue lies. With hue 0.5
    // and base 90 this is a quarter turn, so (ux, uy) is (1, 0) and the marker sits at the right.
    const double theta = (owner->hue - owner->circleBase() / 360.0) * 2 * std::numbers::pi;
    const double ux = std::sin(theta), uy = -std::cos(theta);
    // The marker is a narrow rectangle across the ring: (mx, my) is its centre on the ring's
    // middle line, (lx, ly) half its length along the radius and (nx, ny) half its width at right
    // angles to that. With T = 14 it is 12 long and 3 wide, one pixel short of both ring edges.
    const double mx = cx + ux * (g.D - g.T) / 2.0, my = cy + uy * (g.D - g.T) / 2.0;
    const double lx = ux * (g.T - 2) / 2.0, ly = uy * (g.T - 2) / 2.0;
    const double nx = -1.5 * std::cos(theta), ny = -1.5 * std::sin(theta);
    draw.line(mx + lx + nx, my + ly + ny, mx - lx + nx, my - ly + ny, anchor, 2);
    draw.line(mx - lx - nx, my - ly - ny, mx + lx - nx, my + ly - ny, anchor, 2);
    draw.line(mx + lx - nx, my + ly - ny, mx + lx + nx, my + ly + ny, anchor, 2);
    draw.line(mx - lx + nx, my - ly + ny, mx - lx - nx, my - ly - ny, anchor, 2);
    // Saturation grows to the right and value upwards, as in the image: both at 0.5 put the marker
    // in the centre, both at 1 in the top right corner. The wide stroke under the narrow one gives
    // it a rim.
    const double sx = cx + (owner->saturation - 0.5) * g.Q, sy = cy + (0.5 - owner->value) * g.Q;
    draw.circle(sx, sy, 3.5f, Control::brushOf(brushSet->AnchorEdge), 4);
    draw.circle(sx, sy, 3.5f, anchor, 2);
}

// ---- palette ---------------------------------------------------------------------------------------------

EffectColorPaletteControl::EffectColorPaletteControl(Window::WindowControlParent* parent,
                                                     EffectColorSettingComponent* owner)
    : WindowControlRenderTarget(parent, 0, 0, 0, 0), owner(owner) {
    acceptContextMenu = true;
}

std::int32_t EffectColorPaletteControl::cellAt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // The clamp puts a pointer beyond the edges on the nearest cell, and max keeps an empty
    // control from dividing by zero, so the result lies in 0..63. In a 160 × 160 grid the point
    // (45, 130) falls in column 2, row 6, which is cell 50.
    const std::int32_t column = std::clamp(x * 8 / std::max(w, 1), 0, 7);
    const std::int32_t row = std::clamp(y * 8 / std::max(h, 1), 0, 7);
    return column + 8 * row;
}

void EffectColorPaletteControl::procMouseMove(int x, int y) {
    const std::int32_t cell = cellAt(x, y, fullRect.width, fullRect.height);
    if (cell == hoveredCell) return;
    hoveredCell = cell;
    procPaint();
    // The tooltip follows the cell.
    trackMouseEvent();
}

std::wstring EffectColorPaletteControl::cellTooltip(std::int32_t cell) const {
    // A palette may hold fewer colours than the grid has cells. The empty text for such a cell
    // tells procMouseHover to show no tooltip.
    if (!palette || cell < 0 || static_cast<std::size_t>(cell) >= palette->colors.size()) return {};
    const Translate::TranslateService* translate =
        Translate::translationActive ? System::Singleton<Translate::TranslateService>::instance() : nullptr;
    // Passes the text through unchanged when translation is off or its service does not exist.
    const auto message = [translate](const wchar_t* text) {
        return std::wstring(translate ? translate->translateMessage(text) : text);
    };
    const Effect::PaletteColor& entry = palette->colors[static_cast<std::size_t>(cell)];
    std::wstring text;
    if (!entry.name.empty()) text += message(L"プリセット名") + L" : " + entry.name + L"\n";
    // The palette's name is its key, with an optional label in it; the two parts are shown
    // separately.
    const auto [name, label] = Effect::PaletteManager::splitFileName(palette->name);
    text += message(L"パレット") + L" : " + name;
    if (!label.empty()) text += L" (" + label + L")";
    const System::Color::Bytes b = System::Color::toBytes(entry.color[0], entry.color[1], entry.color[2]);
    text +=
        L"\nR : " + std::to_wstring(b.red) + L"\nG : " + std::to_wstring(b.green) + L"\nB : " + std::to_wstring(b.blue);
    return text;
}

void EffectColorPaletteControl::procMouseHover() {
    const std::wstring text = cellTooltip(hoveredCell);
    if (!text.empty()) Window::ToolTips::showAtCursor(text, -1);
}

void EffectColorPaletteControl::procMouseLeave() {
    // While the cell menu is open the hover stays, so the outline marks the cell the menu acts on.
    // Closing the menu clears it through this same method.
    if (menuOpen) return;
    hoveredCell = -1;
    procPaint();
}

void EffectColorPaletteControl::procLeftDown(int x, int y) { takeCell(cellAt(x, y, fullRect.width, fullRect.height)); }

void EffectColorPaletteControl::takeCell(std::int32_t cell) {
    // Cells past the end of a short palette are painted as background and do nothing when pressed.
    if (!palette || cell < 0 || static_cast<std::size_t>(cell) >= palette->colors.size()) return;
    const auto& c = palette->colors[static_cast<std::size_t>(cell)].color;
    owner->setColor({c[0], c[1], c[2], 1});
    owner->applyColor();
}

std::wstring EffectColorPaletteControl::currentKey() const { return palette ? palette->name : std::wstring(); }

void EffectColorPaletteControl::setCurrentPalette(const std::wstring& key) {
    Effect::PaletteManager* manager = paletteManager();
    if (!manager) return;
    // A key that names no palette (a stale setting) falls back to the palette read first.
    std::shared_ptr<Effect::Palette> found = manager->findPalette(key);
    if (!found) found = manager->firstPalette();
    // With no palettes at all this is null and the stored key becomes empty. After a fallback the
    // owner gets the name of the palette really in use, which replaces the stale key. Nothing is
    // repainted here; the menu handlers do that afterwards.
    palette = found;
    owner->selectPalette = palette ? palette->name : std::wstring();
}

void EffectColorPaletteControl::procContextMenu(int x, int y) {
    // The pointer may rest on a cell since the last menu closed, which cleared the hover; the window system
    // sends no move for a pointer that has not moved, so the cell under the click is taken here.
    if (x >= 0 && y >= 0 && x < fullRect.width && y < fullRect.height) procMouseMove(x, y);
    // Without a cell or a palette there is nothing to edit, so the menu of the whole window opens
    // instead.
    if (hoveredCell < 0 || !palette) {
        Window::PopupMenu menu;
        owner->fillWindowMenu(menu);
        menu.show();
        return;
    }
    Effect::PaletteManager* manager = paletteManager();
    if (!manager) return;
    // The menu items work on the cell and palette as they were when the menu opened. The shared
    // pointer keeps that palette alive for them, even if the control changes to another one or the
    // hover is cleared meanwhile.
    const std::int32_t cell = hoveredCell;
    const std::shared_ptr<Effect::Palette> shown = palette;
    const auto index = static_cast<std::size_t>(cell);
    Window::PopupMenu menu;
    menu.insertItem(L"現在の色を登録", [this, manager, shown, index] {
        manager->setColor(*shown, index, owner->currentColor);
        procPaint();
    });
    menu.insertSeparator();
    // Copies the colour without the preset name into the owner's own colour store, from which the
    // paste item below reads.
    menu.insertItem(L"コピー", [this, shown, index] { owner->clipboardColor = shown->colors[index].color; });
    menu.insertItem(L"貼り付け", [this, manager, shown, index] {
        manager->setColor(*shown, index, owner->clipboardColor);
        procPaint();
    });
    menu.insertSeparator();
    menu.insertItem(L"プリセット名を設定", [this, cell] {
        nameCell(cell);
        procPaint();
    });
    const Window::BaseMenu::Item clear = menu.insertItem(L"プリセット名を解除", [this, manager, shown, index] {
        manager->setColorName(*shown, index, std::nullopt);
        procPaint();
    });
    // Removing a name is offered only for a cell that has one.
    Window::BaseMenu::enableItem(clear, !shown->colors[index].name.empty());
    menuOpen = true;
    menu.show([this] {
        // Must be cleared before procMouseLeave, which returns at once while menuOpen is set and
        // would leave the cell outlined.
        menuOpen = false;
        procMouseLeave();
    });
}

// Asks for a preset name and label and gives them to the cell. The dialog edits name and label in
// place, so a refused name comes back with what was typed. Cancelling leaves everything as it was.
void EffectColorPaletteControl::nameCell(std::int32_t cell) {
    Effect::PaletteManager* manager = paletteManager();
    const auto& ask = SettingDialogs::instance().nameLabelFolder;
    if (!manager || !palette || !ask) return;
    const auto index = static_cast<std::size_t>(cell);
    std::wstring name = palette->colors[index].name;
    // The label belongs to the preset of that name, not to the cell, so the dialog starts with the
    // one on record, or with none for a new name.
    const auto preset = manager->presetColors.find(name);
    std::wstring label = preset != manager->presetColors.end() ? std::wstring(preset->second.label) : L"";
    for (;;) {
        if (!ask(L"プリセット名を設定 - 色設定", L"プリセット名", name, label, manager->getPresetColorLabelList()))
            return;
        // The cell's own present name is no conflict, so a change of the label alone raises no
        // question.
        const bool taken = manager->presetColors.count(name) && name != palette->colors[index].name;
        if (taken && !Dialog::confirm(L"同名のプリセットが存在しています\n変更しますか？", false)) continue;
        break;
    }
    if (!manager->setColorName(*palette, index, name)) return;
    // Looked up again under the new name, after setColorName has accepted it. find adds no entry
    // of its own when there is none.
    const auto named = manager->presetColors.find(name);
    if (named != manager->presetColors.end()) named->second.label = label;
}

void EffectColorPaletteControl::selectPalette() {
    Effect::PaletteManager* manager = paletteManager();
    if (!manager) return;
    Window::PopupMenu menu;
    // Every label's sub-menu first (a "\" nests them), so that they come before the palettes without one.
    Menu::MenuDefineCache labels;
    // One sorted list serves two passes that share the labels cache: the first creates the
    // sub-menus, the second puts the palettes into them.
    const std::vector<Effect::PaletteManager::PaletteLabel> sorted = manager->getSortedPalettes();
    for (const auto& entry : sorted)
        if (!entry.label.empty()) Menu::insertMenuDefineItem(entry.label.c_str(), menu, labels);
    for (const auto& entry : sorted) {
        if (!entry.define || !entry.define->palette) continue;
        // The handler keeps a copy of the key and looks the palette up when chosen, so it holds no
        // pointer into the manager's list.
        const std::wstring key = entry.define->palette->name;
        Window::BaseMenu& into = Menu::insertMenuDefineItem(entry.label.c_str(), menu, labels);
        const Window::BaseMenu::Item item = into.setRadioCheck(into.insertLiteralItem(entry.name, [this, key] {
            System::Log::info("Component::EffectColorPaletteControl::selectPalette", L"change palette : %s", key);
            setCurrentPalette(key);
            procPaint();
        }));
        // Marks the palette in use, going by the key that setCurrentPalette stored in the owner.
        if (key == std::wstring(owner->selectPalette)) Menu::markMenuDefineItem(menu, into, item);
    }
    menu.insertSeparator();
    menu.insertItem(L"新しいパレットを作成", [this] {
        createPalette();
        procPaint();
    });
    menu.insertItem(L"パレット名を変更", [this] {
        renamePalette();
        procPaint();
    });
    menu.show();
}

namespace {

// Label "Site" and name "Warm" give "Site.Warm"; without a label the key is the name alone.
// renamePalette splits a key and joins it again through this function, so it has to stay the
// reverse of splitFileName for an unchanged name to be recognised.
std::wstring paletteKey(const std::wstring& name, const std::wstring& label) {
    return label.empty() ? name : label + L"." + name;
}

}  // namespace

// The manager asks the replace question itself: a refusal (or a name it cannot use) brings the dialog
// back with the typed values. Once the name is accepted the manager reads the palettes again, whether or
// not its file could be written, so the grid takes its palette from the new list in either case (the new
// key, or the first palette when it was not made) and never keeps showing one the manager let go.
void EffectColorPaletteControl::createPalette() {
    Effect::PaletteManager* manager = paletteManager();
    const auto& ask = SettingDialogs::instance().nameLabel;
    if (!manager || !palette || !ask) return;
    std::wstring name, label;
    for (;;) {
        if (!ask(L"パレットを作成 - 色設定", name, label, manager->getPaletteLabelList())) return;
        const std::wstring key = paletteKey(name, label);
        // A copy of the colours on show, because the manager replaces its palettes during the
        // call.
        const Effect::Palette source = *palette;
        // Set by the callback, which holds references to locals of this round and so has to run
        // before createPalette returns. The loop ends by acceptance or by cancelling the dialog.
        bool accepted = false;
        // Logged once the name is accepted (a refused replace question creates nothing).
        manager->createPalette(key, source, [&key, &accepted] {
            accepted = true;
            System::Log::info("Component::EffectColorPaletteControl::createPalette", L"create palette : %s", key);
        });
        if (accepted) {
            setCurrentPalette(key);
            return;
        }
    }
}

void EffectColorPaletteControl::renamePalette() {
    Effect::PaletteManager* manager = paletteManager();
    const auto& ask = SettingDialogs::instance().nameLabel;
    if (!manager || !palette || !ask) return;
    const std::wstring oldKey = palette->name;
    // Editable copies of both parts: the dialog starts with the present name and keeps the typed
    // values from one round to the next.
    auto [name, label] = Effect::PaletteManager::splitFileName(oldKey);
    for (;;) {
        if (!ask(L"パレット名を変更", name, label, manager->getPaletteLabelList())) return;
        const std::wstring key = paletteKey(name, label);
        if (key == oldKey) {
            // The same name is accepted as it stands: there is no file to move.
            System::Log::info("Component::EffectColorPaletteControl::renamePalette", L"rename palette : %s", key);
            setCurrentPalette(key);
            return;
        }
        // The same pattern as in createPalette: while the callback has not run, the name was not
        // accepted and the dialog opens again.
        bool accepted = false;
        // A move that fails is reported by the manager, which reads the palettes again all the same.
        manager->renamePalette(oldKey, key, [&key, &accepted] {
            accepted = true;
            System::Log::info("Component::EffectColorPaletteControl::renamePalette", L"rename palette : %s", key);
        });
        if (accepted) {
            setCurrentPalette(key);
            return;
        }
    }
}

void EffectColorPaletteControl::procPaint() {
    if (!paintable(*this) || !brushSet) return;
    ControlDraw draw(*this);
    fillRect(Control::brushOf(brushSet->Grouping));
    const std::int32_t w = fullRect.width, h = fullRect.height;
    // Below 16 pixels a cell would be less than 2 pixels wide or high, so just the background is
    // drawn.
    if (w < 16 || h < 16 || !palette) return;
    const auto format = Control::styleTextFormat(Control::StyleFont::Small);
    // The height of one line in the small font, measured on a sample with a tall letter and a
    // descender; it decides below whether a name fits.
    const std::int32_t lineHeight = Control::textSize(*Control::makeTextLayout(format, L"Ag")).height;
    for (std::int32_t r = 0; r < 8; ++r)
        for (std::int32_t c = 0; c < 8; ++c) {
            const auto index = static_cast<std::size_t>(c + 8 * r);
            if (index >= palette->colors.size()) continue;
            // Neighbouring cells compute their common edge by the same formula, so a remainder is
            // spread without gaps: a width of 100 gives edges at 0, 12, 25 and 37. The fill starts
            // one pixel in, which leaves the grid lines.
            const float x0 = static_cast<float>(c * w / 8), x1 = static_cast<float>((c + 1) * w / 8);
            const float y0 = static_cast<float>(r * h / 8), y1 = static_cast<float>((r + 1) * h / 8);
            const auto& color = palette->colors[index].color;
            fillRectangle(x0 + 1, y0 + 1, x1, y1, *solid(color[0], color[1], color[2]));
            if (const std::wstring& name = palette->colors[index].name; !name.empty()) {
                // A name needs a cell higher than two lines: with 14-pixel lines a grid 240 high
                // has 30-pixel cells and shows names, while one 224 high has 28 and shows frames.
                if (h / 8 <= 2 * lineHeight) {
                    // Too small for the name: a grey frame marks the preset colour.
                    const float g = contrastGrey({color[0], color[1], color[2], 1});
                    draw.frame(x0 + 2.5f, y0 + 2.5f, x1 - 1.5f, y1 - 1.5f, *solid(g, g, g), 1.75f);
                } else {
                    const auto layout = Control::makeTextLayout(format, name);
                    // The half-transparent black band lies along the bottom of the cell, as high
                    // as the laid-out name plus one pixel.
                    const float band = y1 - static_cast<float>(Control::textSize(*layout).height) - 1;
                    fillRectangle(x0 + 1, band, x1, y1, *solid(0, 0, 0, 128 / 255.0f));
                    // The name is cut at the band's edges.
                    if (target) {
                        // The clip goes straight to the target, so the corners need the origin
                        // added, which draw.at does.
                        const Point a = draw.at(x0 + 1, band), b = draw.at(x1, y1);
                        target->pushAxisAlignedClip({a.x, a.y, b.x, b.y}, Platform::Draw2d::AntialiasMode::Aliased);
                        // One pixel in from the band's left edge.
                        drawTextLayout(*layout, x0 + 2, band, Control::brushOf(brushSet->Text));
                        // Balances the push above; without it the following cells would be clipped
                        // to this band.
                        target->popAxisAlignedClip();
                    }
                }
            }
            // Drawn after the cell's colour and name so that it lies on top of both.
            if (static_cast<std::int32_t>(index) == hoveredCell) {
                draw.frame(x0 + 2, y0 + 2, x1 - 1, y1 - 1, Control::brushOf(brushSet->AnchorEdge), 3);
                draw.frame(x0 + 2, y0 + 2, x1 - 1, y1 - 1, Control::brushOf(brushSet->AnchorHover), 2);
            }
        }
}

}  // namespace Component
