#include "window/control/ButtonControl.h"

#include <algorithm>

#include "system/Exception.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Control {

namespace Draw2d = Platform::Draw2d;

// ---- ButtonControl

void ButtonControl::holdPress() {
    Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
    if (dispatcher && dispatcher->pressed() == this) {
        captured = true;
        dispatcher->holdPress();
    }
}

void ButtonControl::procLeftDown(int, int) {
    holdPress();
    procPaint();
    if (clickCallback) clickCallback(*this);
}

void ButtonControl::procMouseEnter() { procPaint(); }
void ButtonControl::procMouseLeave() { procPaint(); }
void ButtonControl::procCaptureEnd() { procPaint(); }

void ButtonControl::procMouseHover() {
    if (!tooltipText.empty()) Window::ToolTips::showAtCursor(tooltipText, -1);
}

Brush& ButtonControl::stateBrush() {
    if (!enabled) return brushSet->ButtonBodyDisable;
    if (captured) return brushSet->ButtonBodyPress;
    if (hovered) return brushSet->ButtonBodyHover;
    return brushSet->ButtonBody;
}

void ButtonControl::drawFrame() {
    drawRectangle(0, 0, fullRect.width, fullRect.height, brushOf(brushSet->Border), 2, nullptr);
}

bool ButtonControl::canPaint() const {
    return visible && brushSet && target && controlRect.width >= 1 && controlRect.height >= 1;
}

namespace {

// The scope of one paint: the clipped rectangle, the origin at the control's full corner.
struct PaintScope {
    PaintScope(Window::WindowControlRenderTarget& c)
        : scope(c, c.controlRect.left, c.controlRect.top, c.controlRect.left + c.controlRect.width,
                c.controlRect.top + c.controlRect.height, true) {
        c.origin = {c.fullRect.left, c.fullRect.top};
    }
    Media::RenderTarget::DrawScope scope;
};

}  // namespace

// ---- BitmapButtonControl

BitmapButtonControl::BitmapButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                         std::int32_t width, std::int32_t height, Bitmap* bitmap)
    : ButtonControl(parent, x, y, width, height), bitmap(bitmap) {
    if (brushSet) backgroundBrush = &brushSet->Background;
}

void BitmapButtonControl::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!canPaint()) return;
    PaintScope scope(*this);
    if (backgroundBrush)
        fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(h),
                      brushOf(framed || hovered || captured ? stateBrush() : *backgroundBrush));
    if (bitmap) drawBitmap(*bitmap->createResource(), 0, 0, w, h, 1.0f, Draw2d::Interpolation::Linear);
    if (framed) drawFrame();
}

// ---- IconButtonControl

IconButtonControl::IconButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                     std::int32_t width, std::int32_t height, const Media::IconShape* icon)
    : ButtonControl(parent, x, y, width, height), icon(icon) {}

void IconButtonControl::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!canPaint()) return;
    PaintScope scope(*this);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (framed || iconBrush) {
        if (backgroundBrush && iconBrush && !hovered && !captured)
            fillRectangle(0, 0, fw, fh, brushOf(*backgroundBrush));
        else
            fillRectangle(0, 0, fw, fh, brushOf(stateBrush()));
    } else if (backgroundBrush) {
        fillRectangle(0, 0, fw, fh, brushOf(*backgroundBrush));
    }
    Brush* colour = iconBrush;
    if (!colour) colour = framed ? (enabled ? &brushSet->Text : &brushSet->TextDisable) : &stateBrush();
    if (icon) fillPolygon(*icon, 0, 0, fw, fh, brushOf(*colour));
    if (framed) drawFrame();
}

// ---- RepeatClickButtonControl

RepeatClickButtonControl::RepeatClickButtonControl(Window::WindowControlParent* parent)
    : IconButtonControl(parent, 0, 0, 0, 0, nullptr) {}

RepeatClickButtonControl::RepeatClickButtonControl(Window::WindowControlParent* parent, const Media::IconShape* icon)
    : IconButtonControl(parent, 0, 0, 0, 0, icon) {}

RepeatClickButtonControl::RepeatClickButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                                   std::int32_t width, std::int32_t height,
                                                   const Media::IconShape* icon)
    : IconButtonControl(parent, x, y, width, height, icon) {
    framed = true;
}

RepeatClickButtonControl::~RepeatClickButtonControl() {
    *alive_ = false;
    try {
        repeatTimer.clear();
    } catch (const std::exception& e) {
        System::Log::emit(System::Log::ERROR, "Control::RepeatClickButtonControl::~RepeatClickButtonControl", e.what());
    }
}

// The desktop's keyboard settings span a delay of 250 to 1000 ms and an interval of 30 to 500 ms; a value the
// desktop reports beyond them (a repeat rate of 1000 a second, or of 1) is held to the nearest bound.
std::int32_t RepeatClickButtonControl::repeatDelay() {
    const auto* settings = System::Singleton<Setting::SettingService>::instance();
    return std::clamp(settings ? settings->system.keyRepeatDelay : 500, 250, 1000);
}

std::int32_t RepeatClickButtonControl::repeatInterval() {
    const auto* settings = System::Singleton<Setting::SettingService>::instance();
    return std::clamp(settings ? settings->system.keyRepeatInterval : 100, 30, 500);
}

void RepeatClickButtonControl::click() {
    if (clickCallback) clickCallback(*this);
}

void RepeatClickButtonControl::procLeftDown(int, int) {
    const std::shared_ptr<bool> alive = alive_;
    if (pressCallback) pressCallback(*this);
    if (!*alive) return;
    holdPress();
    procPaint();
    held_ = true;
    click();
    // The click's command may have ended the press (a message box takes the activation) or taken the
    // button away: no repeating then.
    if (!*alive || !held_) return;
    repeatTimer.set(static_cast<std::uint32_t>(repeatDelay()), [this] {
        if (!repeatClick() || !held_) return;
        repeatTimer.set(static_cast<std::uint32_t>(repeatInterval()), [this] { repeatClick(); });
    });
}

bool RepeatClickButtonControl::repeatClick() {
    // A repeated click is the user's command as much as the first, and is guarded as the dispatcher guards
    // that one (its error, or memory running out, is shown, the repeating stops, and the editor goes on).
    // The timer stops before the error shows: the button may be gone when the message box closes.
    const std::shared_ptr<bool> alive = alive_;
    const bool clicked = Dialog::runUserCommand([&] {
        try {
            click();
        } catch (...) {
            if (*alive) repeatTimer.clear();
            throw;
        }
    });
    return clicked && *alive;
}

void RepeatClickButtonControl::procCaptureEnd() {
    held_ = false;
    repeatTimer.clear();
    procPaint();
    if (releaseCallback) releaseCallback(*this);
}

// ---- CheckButtonControl

CheckButtonControl::CheckButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height)
    : ButtonControl(parent, x, y, width, height) {
    if (brushSet) idleBrush = &brushSet->Grouping;
}

void CheckButtonControl::setCheckCallback(std::function<void(CheckButtonControl&)> callback) {
    checkCallback = std::move(callback);
    clickCallback = [this](ButtonControl&) {
        isChecked = !isChecked;
        if (checkCallback) checkCallback(*this);
    };
}

void CheckButtonControl::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!canPaint()) return;
    PaintScope scope(*this);
    Brush* background = nullptr;
    if (hovered || captured || (framed && isChecked))
        background = &stateBrush();
    else if (backgroundProvider)
        background = backgroundProvider();
    else
        background = idleBrush;
    if (background) fillRectangle(0, 0, static_cast<float>(w), static_cast<float>(h), brushOf(*background));
    drawCheck();
    if (framed) drawFrame();
}

void CheckButtonControl::drawCheck() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    if (!isChecked) return;
    const float s = static_cast<float>(std::min(w, h));
    const Draw2d::Point a{origin.x + 0.2f * s, origin.y + 0.5f * s}, b{origin.x + 0.4f * s, origin.y + 0.75f * s},
        c{origin.x + 0.8f * s, origin.y + 0.25f * s};
    const auto& brush = brushOf(brushSet->Text);
    target->drawLine(a, b, brush, 0.11f * s, nullptr);
    target->drawLine(b, c, brush, 0.11f * s, nullptr);
}

CheckBitmapButtonControl::CheckBitmapButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                                   std::int32_t width, std::int32_t height, bool framed)
    : CheckButtonControl(parent, x, y, width, height) {
    this->framed = framed;
}

void CheckBitmapButtonControl::drawCheck() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    Bitmap* shown = isChecked ? checkedBitmap : uncheckedBitmap;
    if (shown) drawBitmap(*shown->createResource(), 0, 0, w, h, 1.0f, Draw2d::Interpolation::Linear);
}

CheckTextButtonControl::CheckTextButtonControl(Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                                               std::int32_t width, std::int32_t height, const std::wstring& label)
    : CheckButtonControl(parent, x, y, width, height), label(label) {}

void CheckTextButtonControl::drawCheck() {
    // The placed size (w and h are the relative values).
    const std::int32_t w = fullRect.width, h = fullRect.height;
    const auto layout = makeTextLayout(styleTextFormat(StyleFont::Control), label);
    const TextSize size = textSize(*layout);
    const int x = std::max(2, (w - size.width) / 2), y = std::max(2, (h - size.height) / 2);
    drawTextLayout(*layout, static_cast<float>(x), static_cast<float>(y),
                   brushOf(isChecked ? brushSet->Text : brushSet->TextDisable));
}

}  // namespace Control
